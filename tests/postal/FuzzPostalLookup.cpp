// Any bytes as YubinS.idx and YubinS.dat of the postal folder: the lookups stay inside their
// buffers and every address they return ends inside the address buffer.
#include <cstdint>
#include <cstring>
#include <string>

#include "CMyPostal.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = "/fuzz/postal/";
    for (const char* name : {"YubinS.idx", "YubinS.dat"})
        FuzzFile(data, size, folder + "yubin/" + name);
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
    return 0;
}
