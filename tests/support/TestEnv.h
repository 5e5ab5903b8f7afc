// Test helpers shared by every suite: a scratch folder that is removed afterwards, scratch
// HOME / XDG folders, and small byte helpers for Shift-JIS fixtures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Creates a fresh folder under the system temp folder and removes it (recursively) when
// destroyed. Paths are UTF-8 (ASCII) and therefore also valid Shift-JIS program paths.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DOCUMENTS_DIR and XDG_RUNTIME_DIR at
// folders inside a TempDir for the life of the object, restoring them afterwards.
class ScopedTestHome {
  public:
    ScopedTestHome();
    ~ScopedTestHome();
    ScopedTestHome(const ScopedTestHome&) = delete;
    ScopedTestHome& operator=(const ScopedTestHome&) = delete;
    const TempDir& dir() const { return dir_; }
    std::string home() const { return dir_.path() + "/home"; }

  private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
    std::vector<std::string> unset_;
};

// Whole-file read and write by the real file system, for fixtures (UTF-8 paths).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Shift-JIS of a UTF-8 literal, for fixtures.
std::string SJ(const char8_t* utf8);
// UTF-8 of a Shift-JIS text, for readable assertions.
std::string U8(const std::string& sjis);
// A u8 literal as a std::string of UTF-8 bytes.
inline std::string Utf8(const char8_t* s) {
    return std::string(reinterpret_cast<const char*>(s));
}
