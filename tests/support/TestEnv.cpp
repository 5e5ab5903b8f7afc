/*
 * Gives tests scratch folders and an environment of their own, and plain byte access to files.
 * ScopedTestHome builds on TempDir: it makes its folders inside dir_, points the variables at them
 * and keeps the old values. Its destructor body puts the variables back first, and only then does
 * dir_ remove the folders.
 */
#include "TestEnv.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Sjis.h"

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "norvela-test-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's, so it needs the writable buffer of tmpl.
    char* made = ::mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    // With an error_code a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedTestHome::ScopedTestHome() {
    const std::pair<const char*, std::string> vars[] = {
        {"HOME", "/home"},
        {"XDG_DATA_HOME", "/home/.local/share"},
        {"XDG_CONFIG_HOME", "/home/.config"},
        {"XDG_DOCUMENTS_DIR", "/home/Documents"},
        {"XDG_RUNTIME_DIR", "/runtime"},
    };
    for (const auto& [name, rel] : vars) {
        const std::string value = dir_.path() + rel;
        std::filesystem::create_directories(value);
        // Unset variables are listed apart, since restoring them as empty would not be the same.
        if (const char* old = ::getenv(name)) {
            saved_.emplace_back(name, old);
        } else {
            unset_.emplace_back(name);
        }
        ::setenv(name, value.c_str(), 1);
    }
    std::filesystem::permissions(dir_.path() + "/runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

ScopedTestHome::~ScopedTestHome() {
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : unset_) ::unsetenv(name.c_str());
}

std::string ReadFileBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SJ(const char8_t* utf8) {
    return Sjis(std::u8string_view(utf8));
}
std::string U8(const std::string& sjis) {
    return ToUtf8(sjis);
}
