// Little-endian integers in the program's binary files (tables, lists, layouts, postal files),
// read and written byte by byte so that neither alignment nor the host's byte order matters.
#pragma once

#include <cstdint>
#include <string>

inline void PutLe32(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                       static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    out.append(b, 4);
}

inline int32_t GetLe32(const unsigned char* b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
}

inline void PutLe16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

inline uint16_t GetLe16(const unsigned char* b) {
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
