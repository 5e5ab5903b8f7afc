// Any bytes as a background picture: the reader must stay inside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CMyBitmap.h"
#include "FileSystem.h"
#include "Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingMessageService quiet;
    static bool once = [] {
        SetMessageService(&quiet);
        return true;
    }();
    (void)once;
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/norvela_bitmap_fuzz.bmp";
    WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));
    CMyBitmap bitmap;
    bitmap.Load(path);
    quiet.Clear();
    Fs().Remove(path);
    return 0;
}
