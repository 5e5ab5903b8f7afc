// norvela-cli csv import | export and vcard import | export: the exchange of the windows on the
// current user's book, with the same checks and the same messages (on stderr).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AddressBookFields.h"
#include "BookLoad.h"
#include "CMyAddressBook.h"
#include "CMyCSV.h"
#include "CMyCsvExport.h"
#include "CMyCsvFields.h"
#include "CMyCsvImport.h"
#include "CMyCsvMapping.h"
#include "CMyCsvText.h"
#include "CMyDB.h"
#include "CMyGaijiUse.h"
#include "CMyGlobal.h"
#include "CMyGlobalCsvHost.h"
#include "CMyRec.h"
#include "CMyVCardImport.h"
#include "CMyVCardWriter.h"
#include "CliCommands.h"
#include "CsvPath.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// Returns 2 so that a caller can end with `return Usage();`. Across these commands 2 stands for
// arguments that were refused and 1 for a run that failed.
int Usage() {
    std::fprintf(stderr,
                 "usage: norvela-cli csv import FILE [--encoding auto|sjis|utf8|utf16]"
                 " [--replace-unmappable]\n"
                 "       [--register-unmappable] [--map auto|NAME|COLUMN=FIELD,...]\n"
                 "       norvela-cli csv export FILE [--fields F1,F2,...] [--no-header]"
                 " [--where CONDITION] [--sort KEYS]\n"
                 "       [--encoding sjis|utf8]\n");
    return 2;
}

// Loads the current user's book; a missing book is a new empty one. A book that exists but
// does not load whole (damaged, unreadable) is not replaced, nor exported in part: the command
// stops before writing anything, and the book stays for the program to recover.
bool OpenBook(CMyAddressBook& userBook, std::string& bookPath) {
    // Set before the read, so the path is known for a missing book too; the imports pass it to
    // RunAndSave as the place to save.
    bookPath = userBook.BookPath();
    const BookLoad load = userBook.Read();
    // Unlike CliReadWholeBook, which refuses a missing book, this goes on with an empty table.
    // That holds for the exports as well, since they share this function.
    if (load.state == BookLoad::kMissing) {
        userBook.SetStandardFields();
        return true;
    }
    if (load.Writable()) return true;
    std::fprintf(stderr, "norvela-cli: the address book %s %s; nothing was written\n",
                 ToUtf8(bookPath).c_str(), load.Problem().c_str());
    return false;
}

// Characters Shift-JIS cannot hold are listed; they are registered as 外字 or stored as 〓
// only when asked for. What cannot be registered is listed again after the registering.
UnmappableChoice ChooseUnmappable(const std::vector<UnmappableChar>& chars, bool replace,
                                  bool registerThem) {
    // The list is printed whichever options were given, so a run that registers or replaces
    // characters still leaves a trace of them on stderr.
    for (const UnmappableChar& c : chars)
        std::fprintf(stderr, "norvela-cli: %s [%s] %s: no Shift-JIS form\n",
                     ToUtf8(c.where).c_str(), ToUtf8(c.field).c_str(), c.utf8.c_str());
    // Registering comes before replacing when both options are given, but only while the list
    // holds something registrable. With one registrable character and one that is not, the first
    // call returns kRegister. A later call listing only the second falls through to kReplace, or
    // to kCancel if --replace-unmappable is absent.
    if (registerThem && std::any_of(chars.begin(), chars.end(), [](const UnmappableChar& c) {
            return CMyUnmappable::Registrable(c.utf8);
        }))
        return UnmappableChoice::kRegister;
    if (replace) return UnmappableChoice::kReplace;
    std::fprintf(
        stderr,
        "norvela-cli: nothing imported; --register-unmappable registers them as \xE5\xA4\x96"
        "\xE5\xAD\x97, --replace-unmappable stores them as \xE3\x80\x93\n");
    return UnmappableChoice::kCancel;
}

// Names are matched exactly, in lower case, and a missing option means auto. On an unknown name
// the message is already printed and encoding is left as it was, so the caller only has to exit
// with 2.
bool ParseEncoding(const CliArgs& args, CsvEncoding& encoding) {
    const std::string name = CliOption(args, "encoding", "auto");
    if (name == "auto") {
        encoding = CsvEncoding::kAuto;
    } else if (name == "sjis" || name == "shift-jis" || name == "cp932") {
        encoding = CsvEncoding::kShiftJis;
    } else if (name == "utf8" || name == "utf-8") {
        encoding = CsvEncoding::kUtf8;
    } else if (name == "utf16" || name == "utf-16") {
        encoding = CsvEncoding::kUtf16;
    } else {
        std::fprintf(stderr, "norvela-cli: unknown encoding %s\n", name.c_str());
        return false;
    }
    return true;
}

// The encoding is checked before the book is opened, and the mapping before the importer runs, so
// a refused argument ends the command with 2 while the book file is still untouched.
int Import(CMyAddressBook& userBook, ICsvHost& host, const std::string& file, const CliArgs& args) {
    CsvEncoding encoding = CsvEncoding::kAuto;
    if (!ParseEncoding(args, encoding)) return 2;
    std::string bookPath;
    if (!OpenBook(userBook, bookPath)) return 1;
    CMyDB& book = userBook.Table();
    // Built after OpenBook, so the table it receives already holds the loaded records. It is a
    // named object rather than a temporary and therefore lives until the function returns, past
    // the import and its save.
    const CMyGaijiUse::BookCodes inUse(book, userBook.Global().Path());
    CMyCsvImport importer(host, book);
    importer.setAddressBookFields = [](CMyDB& table) { SetAddressBookFields(table); };
    importer.encoding = encoding;
    bool haveMap = false;
    std::string spec;
    if (!CliToSjis(CliOption(args, "map", "", &haveMap), spec, "the mapping")) return 2;
    // Declared outside the block below because the importer is given only its address: it has to
    // outlive RunAndSave. The text and csv objects are needed just for the header and may go
    // earlier.
    CMyCsvMapping mapping;
    if (haveMap) {
        // The columns are named by the file's own header, read as the import will read it.
        CMyCsvText text;
        CMyCSV csv;
        if (text.LoadCsv(ResolveCsvPath(host, file), encoding, csv) == 0) {
            mapping.Reset(csv);
            std::string error;
            // A value of auto, or one with a '=' in it, is parsed as a mapping written out on the
            // command line; anything else is looked up as the name of a saved one. So "A=B" is
            // parsed, while "Friends" is searched for in the saved file.
            if (spec == "auto" || spec.find('=') != std::string::npos) {
                if (!mapping.Parse(spec, error)) {
                    std::fprintf(stderr, "norvela-cli: %s\n", ToUtf8(error).c_str());
                    return 2;
                }
            } else if (!mapping.LoadSaved(host.UserFile(CMyCsvMapping::kSavedFile), spec)) {
                std::fprintf(stderr, "norvela-cli: no saved mapping named %s\n",
                             ToUtf8(spec).c_str());
                return 2;
            }
            if (!mapping.ImportsAnything()) {
                std::fprintf(stderr, "norvela-cli: the mapping imports no column\n");
                return 2;
            }
            importer.mapping = &mapping;
        }  // otherwise the import says what is wrong with the file
    }
    const bool replace = CliFlag(args, "replace-unmappable");
    const bool registerThem = CliFlag(args, "register-unmappable");
    // Stands in for the window's question: the two options are the answer given in advance. They
    // are captured by value, so the callback does not depend on the locals and may be called more
    // than once.
    importer.chooseUnmappable = [replace, registerThem](const std::vector<UnmappableChar>& chars) {
        return ChooseUnmappable(chars, replace, registerThem);
    };
    importer.ask = AnswerThroughMessages;
    std::string path = file;
    // The book is saved before the category lists and KivPath.dat are written: a save that
    // fails leaves all of them as they were.
    const int rc = importer.RunAndSave(path, bookPath);
    // Shown before the result is judged, so that a failed import gives its reasons too. Only the
    // counts of a successful one go to stdout.
    for (const MessageBoxRequest& notice : importer.Notices()) ShowRequest(notice);
    if (rc != CMyCsvImport::kImported) return 1;
    std::printf("%d added, %d skipped\n", importer.AddedCount(), importer.SkippedCount());
    return 0;
}

// The rows an export writes: --sort and --where over the book. Returns 0, or the exit code.
int SelectRows(CMyDB& book, CMyRec& rows, const CliArgs& args) {
    // The rows must be bound to the book before keys or a condition are set. Without --sort the
    // sort step is skipped; without --where an empty condition still goes through the compile and
    // the filter below.
    rows.Bind(&book);
    std::string sort;
    if (!CliToSjis(CliOption(args, "sort"), sort, "the sort keys")) return 2;
    if (!sort.empty()) {
        const int src = rows.SetSort(sort, 0);
        if (src != 0) {
            std::fprintf(stderr, "norvela-cli: sort keys refused (code %d)\n", src);
            return 2;
        }
    }
    std::string where;
    // Unlike the sort keys, the condition is compared with stored text, so characters of the 外字
    // table must become their codes. The table has to be read by then, which CmdCsv and CmdVCard
    // do before an export.
    if (!CliToSjisText(CliOption(args, "where"), where, "the condition")) return 2;
    if (!CliConditionCompiles(book, where)) return 2;
    // The condition compiles, so a negative result is the table's: a damaged record.
    const int frc = rows.SetFilter(where);
    // Warnings alone do not stop the export; only a negative result does.
    ShowWarnings(rows.Warnings());
    if (frc < 0) return 1;
    return 0;
}

int Export(CMyAddressBook& userBook, ICsvHost& host, const std::string& file, const CliArgs& args) {
    std::string bookPath;
    if (!OpenBook(userBook, bookPath)) return 1;
    CMyDB& book = userBook.Table();
    CMyRec rows;
    if (const int rc = SelectRows(book, rows, args); rc != 0) return rc;

    CMyCsvFields chosen;
    chosen.Reset(book);
    // The list CMyCsvFields gives after Reset is the default, used as it stands when --fields is
    // absent.
    std::vector<std::string> fields = chosen.To();
    bool haveFields = false;
    const std::string wanted = CliOption(args, "fields", "", &haveFields);
    if (haveFields) {
        fields.clear();
        size_t start = 0;
        // The `<=` lets the piece after the last comma be taken, even an empty one. For "A,,B" the
        // pieces start at 0, 2 and 3: A is kept, the empty piece dropped, B kept, and start
        // becomes 5, past the size of 4. The split is made on the UTF-8 text, where a comma byte
        // cannot be part of a longer character.
        while (start <= wanted.size()) {
            size_t comma = wanted.find(',', start);
            if (comma == std::string::npos) comma = wanted.size();
            std::string name;
            if (!CliToSjis(wanted.substr(start, comma - start), name, "a field name")) return 2;
            if (!name.empty()) fields.push_back(name);
            start = comma + 1;
        }
    }
    CMyCsvExport exporter(host);
    // ParseEncoding is not used here because it also accepts auto and utf16, which an export
    // refuses. The Shift-JIS names set nothing and leave the exporter at its own default.
    const std::string encoding = CliOption(args, "encoding", "sjis");
    if (encoding == "utf8" || encoding == "utf-8") {
        exporter.utf8 = true;
    } else if (encoding != "sjis" && encoding != "shift-jis" && encoding != "cp932") {
        std::fprintf(stderr, "norvela-cli: the export writes sjis or utf8, not %s\n",
                     encoding.c_str());
        return 2;
    }
    std::string path = file;
    const int rc =
        exporter.Run(path, fields, !CliFlag(args, "no-header"), rows, AskThroughMessages);
    // The message is shown for success and failure alike, before the result decides the exit code.
    ShowRequest(exporter.Message());
    if (rc != CMyCsvExport::kExported) return 1;
    std::printf("%d written to %s\n", exporter.WrittenCount(), ToUtf8(path).c_str());
    return 0;
}

int VCardUsage() {
    std::fprintf(
        stderr,
        "usage: norvela-cli vcard import FILE [--replace-unmappable] [--register-unmappable]"
        " [--yes]\n"
        "       norvela-cli vcard export FILE [--where CONDITION] [--sort KEYS]\n");
    return 2;
}

// Follows the steps of Import without a mapping or an encoding. The callbacks are set on
// importer.Rows(), while the run, the notices and the counts are asked of the importer itself; its
// result is compared with the CSV import's kImported.
int VCardImport(CMyAddressBook& userBook, ICsvHost& host, const std::string& file,
                const CliArgs& args) {
    std::string bookPath;
    if (!OpenBook(userBook, bookPath)) return 1;
    CMyDB& book = userBook.Table();
    const CMyGaijiUse::BookCodes inUse(book, userBook.Global().Path());
    CMyVCardImport importer(host, book);
    importer.Rows().setAddressBookFields = [](CMyDB& table) { SetAddressBookFields(table); };
    const bool replace = CliFlag(args, "replace-unmappable");
    const bool registerThem = CliFlag(args, "register-unmappable");
    importer.Rows().chooseUnmappable = [replace,
                                        registerThem](const std::vector<UnmappableChar>& chars) {
        return ChooseUnmappable(chars, replace, registerThem);
    };
    std::string path = file;
    importer.Rows().ask = AnswerThroughMessages;
    const int rc = importer.RunAndSave(path, bookPath);
    for (const MessageBoxRequest& notice : importer.Notices()) ShowRequest(notice);
    if (rc != CMyCsvImport::kImported) return 1;
    std::printf("%d added, %d skipped\n", importer.AddedCount(), importer.SkippedCount());
    return 0;
}

// Rows are chosen by SelectRows, so --where and --sort mean the same as in a CSV export; there is
// no choice of fields.
int VCardExport(CMyAddressBook& userBook, ICsvHost& host, const std::string& file,
                const CliArgs& args) {
    std::string bookPath;
    if (!OpenBook(userBook, bookPath)) return 1;
    CMyDB& book = userBook.Table();
    CMyRec rows;
    if (const int rc = SelectRows(book, rows, args); rc != 0) return rc;
    CMyVCardWriter writer(host);
    std::string path = file;
    const int rc = writer.Run(path, rows, AskThroughMessages);
    ShowRequest(writer.Message());
    if (rc != CMyVCardWriter::kExported) return 1;
    std::printf("%d written to %s\n", writer.WrittenCount(), ToUtf8(path).c_str());
    return 0;
}

}  // namespace

int CmdVCard(const CliArgs& args) {
    if (args.empty()) return VCardUsage();
    const std::string& verb = args[0];
    if (verb != "import" && verb != "export") return VCardUsage();
    std::vector<std::string> positional;
    // Starts after the verb and steps over the value of each option listed here, so "export --sort
    // KEY out.vcf" leaves only out.vcf. The "--sort=KEY" form is a single argument and needs no
    // step. A new option with a separate value must be added, or its value counts as a second file
    // and brings up the usage text.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--where" || a == "--sort") {
            ++i;
        } else if (a.rfind("--", 0) != 0) {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1) return VCardUsage();
    std::string file;
    if (!CliToSjisPath(positional[0], file, "the file name")) return 2;
    // Taken before the settings and the book are read, so that what the import loads and later
    // saves is not changed meanwhile by the program.
    if (verb == "import" && !CliTakeProgramLock()) return 1;
    if (verb == "export") CliReadGaijiTable();
    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    // The host and the book are both given global, so they are created after its settings are read
    // and, being declared later, are destroyed before it.
    CMyGlobalCsvHost host(global);
    CMyAddressBook userBook(global);
    return verb == "import" ? VCardImport(userBook, host, file, args)
                            : VCardExport(userBook, host, file, args);
}

int CmdCsv(const CliArgs& args) {
    if (args.empty()) return Usage();
    const std::string& verb = args[0];
    if (verb != "import" && verb != "export") return Usage();
    // FILE is the one argument that is neither an option nor an option's value.
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every csv option that takes a value belongs in this list, for import and export alike,
        // since the loop does not look at the verb.
        if (a == "--fields" || a == "--where" || a == "--sort" || a == "--encoding" ||
            a == "--map") {
            ++i;
        } else if (a.rfind("--", 0) != 0) {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1) return Usage();
    std::string file;
    if (!CliToSjisPath(positional[0], file, "the file name")) return 2;
    if (verb == "import" && !CliTakeProgramLock()) return 1;
    // An export leaves the user's files alone and takes no lock, so it can run beside the open
    // program; it reads the 外字 table here for itself, before any condition is converted.
    if (verb == "export") CliReadGaijiTable();
    // The current user, found exactly as the program finds it at start-up.
    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    CMyGlobalCsvHost host(global);
    CMyAddressBook userBook(global);
    return verb == "import" ? Import(userBook, host, file, args)
                            : Export(userBook, host, file, args);
}
