// Whatever a mail file or the last job's list.log holds: the composer's loader and the reader
// of an interrupted job's deliveries must stay inside their buffers. The first byte picks the
// load kind; the rest is the file.
#include <cstdint>
#include <string>

#include "CMyMailFile.h"
#include "CMyMailLog.h"
#include "FuzzFile.h"
#include "Messages.h"

namespace {
class QuietMessages : public IMessageService {
  public:
    MsgResult Show(const MessageBoxRequest&) override { return MsgResult::Ok; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietMessages quiet;
    SetMessageService(&quiet);
    const std::string folder = "/fuzz/mail";
    const int kind = size ? data[0] % 5 : 0;
    std::string path = FuzzFile(size ? data + 1 : data, size ? size - 1 : 0, folder + "/list.log");
    MailDocument doc;
    std::string message;
    CMyMailFile::Load(path, kind, doc, message);
    CMyMailLog log(folder);
    (void)log.ReadPrevious();
    return 0;
}
