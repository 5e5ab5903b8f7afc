// Any file handed to the plain line reader.
#include <cstdint>
#include <string>

#include "CMyLine.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size);
    CMyLine l(64);
    l.ReadLines(path);
    for (int i = 0; i < l.Count(); ++i) (void)l.GetText(i)[0];
    return 0;
}
