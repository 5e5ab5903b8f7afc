// Any file handed to the import's CSV reader (reading and sorting; nothing is written).
#include <cstdint>
#include <string>

#include "CMyPostalImport.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size);
    CMyPostalImport import;
    if (import.Load(path) == kPostalImportOk) {
        for (int i = 0; i < import.RowCount(); ++i) (void)import.RowFields(i);
    }
    (void)import.Message(kPostalImportLineTooLong);
    return 0;
}
