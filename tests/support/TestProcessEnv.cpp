// Compiled into every test executable: what each test process needs however it is started
// (by ctest, by scripts/test, or by hand).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Plain storage: the constructor below runs before any C++ static object is made.
char g_scratch[4096] = {};
pid_t g_owner = 0;

void RemoveScratch() {
    // A forked child that exits normally must not take the parent's folder with it.
    if (!g_scratch[0] || ::getpid() != g_owner) return;
    std::error_code ec;
    std::filesystem::remove_all(g_scratch, ec);
}

// Before anything else runs (static objects of the program and the tests included), HOME and
// the XDG folders point into a scratch folder of this process, removed at exit: no test, and
// nothing a test starts, ever reads or writes a user's own files.
__attribute__((constructor(101))) void UseScratchHome() {
    const char* tmp = ::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/norvela-test-home-XXXXXX";
    if (tmpl.size() >= sizeof g_scratch || !::mkdtemp(tmpl.data())) {
        std::perror("norvela tests: no scratch home folder");
        ::_exit(2);
    }
    std::snprintf(g_scratch, sizeof g_scratch, "%s", tmpl.c_str());
    g_owner = ::getpid();
    const std::pair<const char*, const char*> vars[] = {
        {"HOME", "/home"},
        {"XDG_DATA_HOME", "/home/.local/share"},
        {"XDG_CONFIG_HOME", "/home/.config"},
        {"XDG_CACHE_HOME", "/home/.cache"},
        {"XDG_STATE_HOME", "/home/.local/state"},
        {"XDG_DOCUMENTS_DIR", "/home/Documents"},
        {"XDG_RUNTIME_DIR", "/runtime"},
    };
    std::error_code ec;
    for (const auto& [name, rel] : vars) {
        const std::string value = std::string(g_scratch) + rel;
        std::filesystem::create_directories(value, ec);
        ::setenv(name, value.c_str(), 1);
    }
    std::filesystem::permissions(std::string(g_scratch) + "/runtime",
                                 std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    std::atexit(RemoveScratch);
}

// Windows are tested offscreen unless a test run asks for a real display.
const bool kOffscreen = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

}  // namespace

// Libraries that keep caches for the life of the process; not the program's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6\nleak:libglib\nleak:libdbus\nleak:libharfbuzz\n"
           "leak:libfreetype\nleak:libcups\n";
}
