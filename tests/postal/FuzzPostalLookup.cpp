// Any bytes as YubinS.idx and YubinS.dat of the postal folder: the lookups stay inside their
// buffers and every address they return ends inside the address buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "CMyPostal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder =
        "/tmp/norvela-fuzz-postal-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder + "yubin");
    for (const char* name : {"YubinS.idx", "YubinS.dat"}) {
        if (FILE* f = std::fopen((folder + "yubin/" + name).c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    CMyPostal postal(folder, folder + "program/");
    postal.UseDataPostalFolder();
    const char* codes[] = {"100-0001", "000-0000", "999-9999", "123", "", "abc-defg"};
    for (const char* code : codes) {
        if (const PostalIndexEntry* e = postal.FindPostalCode(code)) {
            const char* a = postal.ReadPostalAddress(e->offset);
            (void)std::strlen(a);
            (void)std::strlen(postal.PostalAddressReading());
        }
    }
    for (int32_t offset : {0, 4, 8, 12, static_cast<int32_t>(size)}) {
        (void)std::strlen(postal.ReadPostalAddress(offset));
        (void)std::strlen(postal.PostalAddressReading());
    }
    std::filesystem::remove_all(folder);
    return 0;
}
