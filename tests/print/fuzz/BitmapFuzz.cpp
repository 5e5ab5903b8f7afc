// Any bytes as a background picture: the reader must stay inside its buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CMyBitmap.h"
#include "FuzzFile.h"
#include "Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingMessageService quiet;
    static bool once = [] {
        SetMessageService(&quiet);
        return true;
    }();
    (void)once;
    const std::string path = FuzzFile(data, size, "/fuzz/norvela_bitmap_fuzz.bmp");
    CMyBitmap bitmap;
    bitmap.Load(path);
    quiet.Clear();
    return 0;
}
