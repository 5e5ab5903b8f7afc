// Whatever a mail file or the last job's list.log holds: the composer's loader and the reader
// of an interrupted job's deliveries must stay inside their buffers. The first byte picks the
// load kind; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "CMyMailFile.h"
#include "CMyMailLog.h"
#include "FileSystem.h"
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
    static const std::string folder = "/tmp/norvela-fuzz-mail-" + std::to_string(::getpid());
    MakeDirectories(folder);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int kind = size ? data[0] % 5 : 0;
    const std::string content = size ? bytes.substr(1) : std::string();
    std::string path = folder + "/list.log";
    WriteFileAtomic(path, content);
    MailDocument doc;
    CMyMailFile::Load(path, kind, doc);
    CMyMailLog log(folder);
    (void)log.ReadPrevious();
    return 0;
}
