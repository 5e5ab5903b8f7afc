// Any file handed to the CSV reader and to the whole import (header check, validation,
// adding pass) of a small book.
#include <algorithm>
#include <cstdint>
#include <string>

#include "CMyCSV.h"
#include "CMyCsvImport.h"
#include "FileSystem.h"
#include "FuzzFile.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

class FuzzHost : public ICsvHost {
  public:
    FuzzHost() { MakeDirectories(folder_); }
    std::string DocumentFile(const std::string& name) override { return folder_ + "/" + name; }
    std::string UserFile(const std::string& name) override { return folder_ + "/" + name; }
    std::string FolderOf(const std::string&) override { return folder_; }
    std::string GetRecentPath(int) override { return std::string(); }
    void SetRecentPath(int, const std::string&) override {}
    bool IsDate(const std::string& text) override { return text.size() == 10 && text[4] == '/'; }
    std::string WesternDate(const std::string& text) override { return text; }
    void Clean() {
        Fs().Remove(UserFile("kiv_ms01.nms"));
        Fs().Remove(UserFile("kiv_ms02.nms"));
    }

  private:
    std::string folder_ = "/fuzz/user";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size);
    for (bool header : {true, false}) {
        CMyCSV csv;
        if (csv.Load(path, header) != 0) continue;
        for (int i = 0; i < csv.FieldCount(); ++i) (void)csv.FieldName(i)[0];
        // Every cell of the first rows, and the first columns of every row: a file of many
        // lines and many commas would otherwise make each input cost lines times columns.
        for (int r = 0; r < csv.RowCount(); ++r) {
            const int columns = r < 4 ? csv.FieldCount() : std::min(csv.FieldCount(), 64);
            for (int c = 0; c < columns; ++c) (void)csv.Cell(r, c)[0];
        }
    }

    static FuzzHost host;
    RecordingMessageService recorder;
    IMessageService* previous = SetMessageService(&recorder);
    static const CMyField fields = [] {
        CMyField f;
        f.Add(MakeFieldDef(Sjis(u8"名前"), 30));
        f.Add(MakeFieldDef(Sjis(u8"大分類"), 30));
        f.Add(MakeFieldDef(Sjis(u8"小分類"), 30));
        f.Add(MakeFieldDef(Sjis(u8"生年月日"), 10));
        f.Add(MakeFieldDef(Sjis(u8"宛名区分"), 1));
        f.Add(MakeFieldDef(Sjis(u8"印字区分"), 1));
        f.Add(MakeFieldDef("a", 5));
        return f;
    }();
    CMyDB book;
    book.SetFields(fields);
    CMyCsvImport importer(host, book);
    importer.ask = AnswerThroughMessages;
    std::string typed = path;
    importer.Run(typed);
    for (int r = 0; r < book.RecordCount(); ++r)
        for (int f = 0; f < book.FieldCount(); ++f) (void)book.GetValue(f, r);
    host.Clean();
    SetMessageService(previous);
    return 0;
}
