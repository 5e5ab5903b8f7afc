// Compiled into every test executable: what each test process needs however it is started
// (by ctest, by scripts/test, or by hand).
#include <cstdlib>

namespace {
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
