// Any file handed to the import's CSV reader (reading and sorting; nothing is written).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "CMyPostalImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/norvela-fuzz-csv-" + std::to_string(::getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CMyPostalImport import;
    if (import.Load(path) == kPostalImportOk) {
        for (int i = 0; i < import.RowCount(); ++i) (void)import.RowFields(i);
    }
    (void)import.Message(kPostalImportLineTooLong);
    ::unlink(path.c_str());
    return 0;
}
