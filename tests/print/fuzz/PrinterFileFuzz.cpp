// Any bytes as a printer file: the reader and every accessor of the blocks it keeps must stay
// inside their buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CMyPrint.h"
#include "FuzzFile.h"
#include "Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingMessageService quiet;
    static bool once = [] {
        SetMessageService(&quiet);
        return true;
    }();
    (void)once;
    const std::string path = FuzzFile(data, size, "/fuzz/norvela_printer_fuzz.prd");
    CMyPrint print;
    if (print.LoadPrinterFile(path) == 0) {
        const CMyPrinterSettings& s = print.LayoutSettings();
        (void)s.DeviceName();
        (void)s.PaperSize();
        (void)s.Orientation();
        (void)s.Driver();
        (void)s.Device();
        (void)s.Port();
        (void)CMyPrinterSettings::PaperName(s.PaperSize());
    }
    quiet.Clear();
    return 0;
}
