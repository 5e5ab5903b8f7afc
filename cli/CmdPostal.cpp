// norvela-cli postal import FILE / postal lookup CODE: the postal-code dictionary without the
// windows. The import is the window's: same files, same messages (on stdout), progress on
// stderr.

#include <cstdio>
#include <cstring>
#include <string>

#include "CMyGlobal.h"
#include "CMyPostal.h"
#include "CMyPostalImport.h"
#include "CliCommands.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// The data and program folders as the program finds them (CMyGlobal), or the data folder
// given with --data-folder.
bool Folders(const CliArgs& args, std::string& dataFolder, std::string& programFolder,
             bool& dataGiven) {
    CMyGlobal global;
    global.SetReport(ShowRequest);
    programFolder = global.Path().ProgramFolder();
    std::string dataUtf8 = CliOption(args, "data-folder", std::string(), &dataGiven);
    if (!dataGiven) {
        dataFolder = global.Path().DataFolder();
        return true;
    }
    if (dataUtf8.empty() || dataUtf8.back() != '/') dataUtf8 += '/';
    return CliToSjis(dataUtf8, dataFolder, "the data folder");
}

// First argument that is not an option or an option's value.
std::string Positional(const CliArgs& args, size_t from) {
    for (size_t i = from; i < args.size(); ++i) {
        if (args[i] == "--data-folder") {
            ++i;
            continue;
        }
        if (args[i].rfind("--", 0) == 0) continue;
        return args[i];
    }
    return std::string();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: norvela-cli postal import FILE [--data-folder DIR] [--yes]\n"
                 "       norvela-cli postal lookup CODE [--data-folder DIR]\n");
    return 2;
}

int Import(const CliArgs& args) {
    const std::string fileUtf8 = Positional(args, 1);
    if (fileUtf8.empty()) return Usage();
    std::string file;
    std::string dataFolder;
    std::string programFolder;
    bool dataGiven = false;
    if (!CliToSjisPath(fileUtf8, file, "the file name") ||
        !Folders(args, dataFolder, programFolder, dataGiven)) {
        return 2;
    }
    // The postal files are shared by every user of the data folder: two imports at once would
    // install a mix of both sets. A folder given with --data-folder has its own lock.
    if (!CliTakeProgramLock() || !CliTakeDataFolderLock(dataFolder)) return 1;
    // The path is absolute already; only the window's rule for the extension applies.
    const std::string path =
        CMyPostalImport::ResolvePath(file, CMyGlobal().Path().DocumentFolder());
    CMyPostalImport import;
    const auto progress = [&](CMyPostalImport::Stage stage, int rows) {
        switch (stage) {
            case CMyPostalImport::Stage::Reading:
                std::fprintf(stderr, "postal: reading %s\n", ToUtf8(path).c_str());
                break;
            case CMyPostalImport::Stage::Sorting:
                std::fprintf(stderr, "postal: sorting %d rows\n", rows);
                break;
            case CMyPostalImport::Stage::Writing:
                std::fprintf(stderr, "postal: writing %d rows to %syubin\n", rows,
                             ToUtf8(dataFolder).c_str());
                break;
            case CMyPostalImport::Stage::Done:
                break;
        }
    };
    // The question goes to stderr and takes its default, No, unless --yes answers it.
    const int result = import.Run(path, dataFolder, progress, [](const std::string& question) {
        return AskYesNo(question, MsgResult::No);
    });
    std::printf("%s\n", ToUtf8(import.Message(result)).c_str());
    return result == kPostalImportOk ? 0 : 1;
}

int Lookup(const CliArgs& args) {
    const std::string codeUtf8 = Positional(args, 1);
    if (codeUtf8.empty()) return Usage();
    std::string code;
    std::string dataFolder;
    std::string programFolder;
    bool dataGiven = false;
    if (!CliToSjis(codeUtf8, code, "the postal code") ||
        !Folders(args, dataFolder, programFolder, dataGiven)) {
        return 2;
    }
    // Seven digits as typed at a terminal take the form of the entry form.
    if (code.size() == 7 && code.find_first_not_of("0123456789") == std::string::npos)
        code = code.substr(0, 3) + "-" + code.substr(3);
    CMyPostal postal(dataFolder, programFolder);
    if (dataGiven) {
        postal.UseDataPostalFolder();
    } else {
        postal.SelectPostalFolder();
    }
    const bool found = postal.FindPostalCode(code) != nullptr;
    ShowRequest(WarningRequest(postal.TakeWarning()));
    if (!found) {
        std::fprintf(stderr, "postal: %s not found\n", codeUtf8.c_str());
        return 1;
    }
    // A code that stands for several towns prints each of them, one a line.
    const std::vector<PostalAddress> rows = postal.LookupAll(code);
    ShowRequest(WarningRequest(postal.TakeWarning()));
    if (rows.empty()) {
        std::fprintf(stderr, "postal: the record of %s cannot be read\n", codeUtf8.c_str());
        return 1;
    }
    for (const PostalAddress& row : rows) {
        std::printf("%s\t%s\t%s\n", ToUtf8(row.prefecture).c_str(), ToUtf8(row.cityAndTown).c_str(),
                    ToUtf8(row.reading).c_str());
    }
    return 0;
}

}  // namespace

int CmdPostal(const CliArgs& args) {
    if (args.empty()) return Usage();
    if (args[0] == "import") return Import(args);
    if (args[0] == "lookup") return Lookup(args);
    return Usage();
}
