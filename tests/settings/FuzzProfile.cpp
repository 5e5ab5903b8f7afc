// A settings file of any bytes is read and written back without leaving its buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CMyProfile.h"
#include "CMyProtect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMyProfile p;
    p.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* section : {"USER", "OPT", "MAIL", "\x83\x41", ""}) {
        for (const char* key : {"NAME", "VER", "RITU", "PASSWORD", "\x83"}) {
            const std::string v = p.GetString(section, key, "d");
            if (v.size() > CMyProfile::kMaxValue) __builtin_trap();
            p.GetInt(section, key, 0);
            std::string plain;
            CMyProtect::Unprotect(v, plain);
        }
    }
    p.SetString("MAIL", "HOST", std::string(reinterpret_cast<const char*>(data), size));
    p.SetInt("NEW", "KEY", 1);
    CMyProfile again;
    again.Parse(p.Text());
    // Writing is stable, and what was set reads back.
    if (again.Text() != p.Text()) __builtin_trap();
    if (p.GetInt("NEW", "KEY", 0) != 1 || again.GetInt("new", "key", 0) != 1) __builtin_trap();
    return 0;
}
