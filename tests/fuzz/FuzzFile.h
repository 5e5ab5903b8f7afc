// Fuzz inputs reach the readers as files of a memory file system installed for the whole
// process: each input costs a copy instead of a write, an fsync and a rename on the disk, and
// no harness ever leaves a file behind or touches the user's folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "MemoryFileSystem.h"

// The memory file system in force, installed on first use.
inline MemoryFileSystem& FuzzFs() {
    static MemoryFileSystem fs;
    static const bool installed = (SetFileSystem(&fs), true);
    (void)installed;
    return fs;
}

// Puts the input at path (its folders made as needed) and returns path.
inline std::string FuzzFile(const uint8_t* data, size_t size,
                            const std::string& path = "/fuzz/input") {
    FuzzFs().SetFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    return path;
}
