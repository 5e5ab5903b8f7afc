// norvela-cli: the program's logic for batch work, without windows. It links only logic
// targets, which keeps the logic honest about needing no window.
//
// This file makes two programs: norvela-cli, with every command that does not draw, and
// norvela-cli-print (NORVELA_CLI_DRAWS), with the commands that do. norvela-cli hands a drawing
// command to norvela-cli-print beside it, in its own place (exec), so the arguments, the
// streams, the signals and the exit code stay the caller's, and no other command pays for
// loading what drawing needs.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyPath.h"
#include "CliCommands.h"
#include "Messages.h"
#include "ProgramLock.h"
#include "Sjis.h"
#include "StaleTemporaryFiles.h"

namespace {

// One row of the command table: name is compared whole with the first argument, and what run
// returns becomes the exit code of the process.
struct Command {
    const char* name;
    int (*run)(const CliArgs&);
    const char* usage;
};

int CmdVersion(const CliArgs&) {
    std::printf("norvela-cli 0.1.0\n");
    return 0;
}

#ifndef NORVELA_CLI_DRAWS
std::vector<std::string> g_argv;  // this process's own arguments, for the drawing program

// Replaces this process with norvela-cli-print. The arguments passed in are ignored in favour of
// g_argv, because main has already stripped a leading --yes from them, and the other program runs
// the same main and has to see it again.
int RunDrawingProgram(const CliArgs&) {
    std::string self(4096, '\0');
    // readlink puts no NUL after its result, so the length is known from n alone and the string is
    // cut to it below.
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string path;
    if (n > 0) {
        self.resize(static_cast<size_t>(n));
        const size_t slash = self.rfind('/');
        // "/usr/bin/norvela-cli" has its last slash at 8, so the path becomes
        // "/usr/bin/norvela-cli-print". The folder is that of the running file, whatever argv[0]
        // or PATH say.
        path = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) +
               "/norvela-cli-print";
    }
    // The pointers lead into the strings of g_argv, so nothing may change that vector between here
    // and execv, which also needs the null at the end.
    std::vector<char*> argv;
    for (std::string& a : g_argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A successful exec throws away this program's stdio buffers, so pending output must go out
    // first.
    std::fflush(nullptr);
    if (!path.empty()) ::execv(path.c_str(), argv.data());
    // execv returns only when it fails, so nothing has been started when this line is reached.
    std::fprintf(stderr, "norvela-cli: the drawing commands need %s: %s\n",
                 path.empty() ? "norvela-cli-print" : path.c_str(), std::strerror(errno));
    return 2;
}
#endif

#ifdef NORVELA_CLI_DRAWS
// Stands in the table of norvela-cli-print for the commands that do not draw. It refuses instead
// of starting norvela-cli, so the two programs cannot hand a command back and forth.
int NotDrawing(const CliArgs&) {
    std::fprintf(stderr, "norvela-cli-print: this command is norvela-cli's\n");
    return 2;
}
#define DRAWING(run) run
#define LOGIC(run) NotDrawing
#else
// Both programs share one table, and the macros drop the name of a function the program does not
// run. norvela-cli thus holds no reference to CmdRender here and needs no drawing code for it;
// LOGIC does the same for the other program.
#define DRAWING(run) RunDrawingProgram
#define LOGIC(run) run
#endif

// The help lists the rows in this order. Usage puts two spaces before each text, so the first line
// of a text has no indent and the later ones carry their own. version uses neither macro and runs
// in both programs.
const Command kCommands[] = {
    {"list", LOGIC(CmdList),
     "list --file PATH [--where CONDITION] [--sort KEYS] [--fields F1,F2,...]\n"
     "      print the selected records of a table file as UTF-8 TSV"},
    {"count", LOGIC(CmdCount),
     "count --file PATH [--where CONDITION]\n      print the number of rows"},
    {"postal", LOGIC(CmdPostal),
     "postal import FILE [--data-folder DIR] [--yes]\n"
     "      import the national postal-code CSV into the postal files (message on stdout);\n"
     "      a set of far fewer rows than the installed one replaces it only with --yes;\n"
     "      a FILE without '/' is a file of the documents folder, \".CSV\" added when it has no "
     "extension\n"
     "  postal lookup CODE [--data-folder DIR]\n"
     "      print prefecture, city and town, and the reading of a code (ddd-dddd); exit 1\n"
     "      when it is not found"},
    {"csv", LOGIC(CmdCsv),
     "csv import FILE [--encoding auto|sjis|utf8|utf16] [--replace-unmappable]\n"
     "      [--register-unmappable] [--map auto|NAME|COLUMN=FIELD,...]\n"
     "      add the contacts of a CSV file (header of field names) to the current user's book;\n"
     "      the encoding is found from the bytes unless given; characters Shift-JIS cannot\n"
     "      hold are listed and refused, or stored as \xE3\x80\x93 with --replace-unmappable;\n"
     "      --register-unmappable registers them as \xE5\xA4\x96\xE5\xAD\x97 of the data folder's "
     "table;\n"
     "      --map imports a header of other programs: auto maps known names (氏名, フリガナ,\n"
     "      〒, 住所 ...), NAME a mapping saved in the import window, COLUMN=FIELD each column\n"
     "      (\"auto,COLUMN=FIELD\" changes the automatic one; FIELD also 名前(姓), 名前(名),\n"
     "      カナ(姓), カナ(名), 住所(都道府県+住所１), or - to leave a column out)\n"
     "  csv export FILE [--fields F1,F2,...] [--no-header] [--where CONDITION] [--sort KEYS]\n"
     "      [--encoding sjis|utf8]\n"
     "      write the current user's contacts to a CSV file (an existing file needs --yes),\n"
     "      in Shift-JIS (\xE5\xA4\x96\xE5\xAD\x97 as their codes) or UTF-8 (as their "
     "characters);\n"
     "      a FILE without '/' is a file of the documents folder, \".CSV\" added when it has no "
     "extension"},
    {"vcard", LOGIC(CmdVCard),
     "vcard import FILE [--replace-unmappable] [--register-unmappable] [--yes]\n"
     "      add the contacts of a vCard file (2.1, 3.0, 4.0; readings kept) to the current\n"
     "      user's book; what finds no field is listed and imported past only with --yes\n"
     "  vcard export FILE [--where CONDITION] [--sort KEYS]\n"
     "      write the current user's contacts as vCard 3.0 (an existing file needs --yes);\n"
     "      a FILE without '/' is a file of the documents folder, \".vcf\" added when it has\n"
     "      no extension"},
    {"mail", LOGIC(CmdMail),
     "mail test --host H [--port P] [--auth none|login|cram-md5 --user U]\n"
     "      [--tls auto|starttls|tls|none] [--ca-file PEM] [--timeout S] --from ADDR\n"
     "      [--from-name N] --to ADDR [--to-name N] --subject S --body-file F\n"
     "      [--charset auto|utf-8]\n"
     "      send one message (password from NORVELA_SMTP_PASSWORD); print result and reply\n"
     "  mail send --subject S --body-file F [--where CONDITION] [--batch N] [--rest SECONDS]\n"
     "      [--yes]  mail merge to the marked recipients with the [MAIL] settings (logs as the\n"
     "      window); a rest of SECONDS after every N messages (default the settings', 100/60)"},
    {"demo", LOGIC(CmdDemo),
     "demo\n      fill the current user's empty address book with sample contacts"},
    {"render", DRAWING(CmdRender),
     "render --layout NAME [--where CONDITION] [--sort KEYS] [--side outgoing|reply] [--yes]\n"
     "       (--pdf FILE | --png-dir DIR [--dpi N] [--screen])\n"
     "      draw the address pages of a layout of the current user, as printing does;\n"
     "      --screen draws the pictures as the preview shows them; --side draws one face of\n"
     "      a 往復はがき (the 返信 face, the same on every card, is printed first)"},
    {"print", DRAWING(CmdPrint),
     "print --layout NAME [--printer QUEUE | --pdf FILE] [--pages A-B] [--where CONDITION]\n"
     "      [--sort KEYS] [--start ROW,COLUMN] [--side outgoing|reply]\n"
     "      [--record-sent YEAR | --record-kanchu YEAR]\n"
     "      print the address pages of a layout of the current user without dialogs: to the\n"
     "      layout's printer (or the default one), a CUPS queue, or a PDF file (an existing\n"
     "      file needs --yes); calibrated printers get their offset, PDF files never; label\n"
     "      layouts start at label ROW,COLUMN of the first sheet (default: as last chosen);\n"
     "      年賀状 layouts leave out the contacts in mourning (喪中) over the New Year printed\n"
     "      (YEAR, else the coming one); --record-sent / --record-kanchu mark the printed\n"
     "      contacts as sent (送) or sent a 寒中見舞い (寒) for YEAR and save the book"},
    {"list-print", DRAWING(CmdListPrint),
     "list-print [--printer QUEUE | --pdf FILE] [--pages A-B] [--where CONDITION] [--sort KEYS]\n"
     "      print the current user's contact list as 一覧印刷 does (default printer unless\n"
     "      given; an existing PDF needs --yes); every contact sorted by カナ, 名前 by default"},
    {"backup", LOGIC(CmdBackup),
     "backup [--user NAME]\n"
     "      write the next backup set of the current user (or NAME) into the backup folder of\n"
     "      the options; print the set's folder"},
    {"restore", LOGIC(CmdRestore),
     "restore SETFOLDER --new-user NAME\n"
     "      create the user NAME from a backup set (the folder holding its kiv.ndb)"},
    {"version", CmdVersion, "version\n      print the program's version"},
};

void Usage(FILE* out) {
    std::fprintf(out, "usage: norvela-cli [--yes] COMMAND [OPTIONS]\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.usage);
    std::fprintf(out,
                 "\n--yes answers every question with yes; otherwise a question takes its "
                 "default button.\nMessages are written to stderr as \"caption: text\".\n");
}

}  // namespace

// The first match wins, in either spelling. For the name "file" the flag has 6 characters, so
// "--file=a" is cut from position 7 and gives "a", and "--file=" gives an empty value with found
// set to true. A flag at the very end with no value after it counts as not given.
std::string CliOption(const CliArgs& args, const std::string& name, const std::string& fallback,
                      bool* found) {
    const std::string flag = "--" + name;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag && i + 1 < args.size()) {
            if (found) *found = true;
            return args[i + 1];
        }
        // The '=' is part of the compared prefix, so "--to-name=x" is not taken for "--to".
        if (args[i].rfind(flag + "=", 0) == 0) {
            if (found) *found = true;
            return args[i].substr(flag.size() + 1);
        }
    }
    if (found) *found = false;
    return fallback;
}

// Only the bare form counts: "--yes=1" is not "--yes".
bool CliFlag(const CliArgs& args, const std::string& name) {
    for (const auto& a : args)
        if (a == "--" + name) return true;
    return false;
}

namespace {

void SayDataFolderBusy(const std::string& dataFolder) {
    ShowMessage(Sjis(u8"「Norvela」は既に起動されています"), Sjis(u8"キヴトモ"), MsgIcon::Warning);
    std::fprintf(stderr, "norvela-cli: Norvela or another norvela-cli command is working on %s\n",
                 ToUtf8(dataFolder).c_str());
}

}  // namespace

// False means that the user has already been told why and the command should stop; true means that
// the lock is held. The order matters: removing leftovers before taking the lock could delete a
// file that another process is still writing.
bool CliTakeProgramLock() {
    // The data folder as the commands find it: beside the tool when portable, else the user's.
    // A writing command stops when it cannot be written, rather than write somewhere else.
    const CMyPath folders;
    if (!folders.DataFolderUsable()) {
        ShowWarning(folders.DataFolderMessage());
        return false;
    }
    const std::string dataFolder = folders.DataFolder();
    switch (ProgramLock::Take(dataFolder)) {
        case ProgramLock::kTaken:
            // Under the lock no other Norvela writes here: what a killed save left can go.
            RemoveStaleTemporaryFiles(dataFolder);
            // A table that fails to load brings a warning and not a stop: the result is still
            // true.
            if (!Gaiji().Load(dataFolder + CMyGaiji::kFileName)) ShowWarning(Gaiji().Error());
            return true;
        case ProgramLock::kProgramRuns:
            ShowMessage(Sjis(u8"「Norvela」は既に起動されています"), Sjis(u8"キヴトモ"),
                        MsgIcon::Warning);
            return false;
        case ProgramLock::kDataFolderBusy:
            SayDataFolderBusy(dataFolder);
            return false;
    }
    // Reached by none of the cases above; a result without a case of its own counts as not locked.
    return false;
}

// Loads the table without taking a lock. A table that already has a path is left alone, and an
// unusable data folder is passed over in silence, where CliTakeProgramLock warns and gives up.
void CliReadGaijiTable() {
    if (!Gaiji().Path().empty()) return;
    const CMyPath folders;
    if (!folders.DataFolderUsable()) return;
    if (!Gaiji().Load(folders.DataFolder() + CMyGaiji::kFileName)) ShowWarning(Gaiji().Error());
}

// Locks the folder it is given rather than the one CMyPath finds, and unlike CliTakeProgramLock
// neither cleans it nor loads the table.
bool CliTakeDataFolderLock(const std::string& dataFolder) {
    if (ProgramLock::TakeDataFolder(dataFolder)) return true;
    SayDataFolderBusy(dataFolder);
    return false;
}

// The caller may use sjis only when this returns true; what names the input in the message, such
// as an option.
bool CliToSjis(const std::string& utf8, std::string& sjis, const char* what) {
    std::string bad;
    if (FromUtf8(utf8, sjis, &bad)) return true;
    std::fprintf(stderr, "norvela-cli: %s holds a character that Shift-JIS cannot carry: %s\n",
                 what, bad.c_str());
    return false;
}

// Differs from CliToSjis in converting through the Gaiji table, so that table should be loaded
// first, by CliTakeProgramLock or CliReadGaijiTable.
bool CliToSjisText(const std::string& utf8, std::string& sjis, const char* what) {
    std::string bad;
    if (Gaiji().FromUtf8(utf8, sjis, &bad)) return true;
    std::fprintf(stderr, "norvela-cli: %s holds a character that Shift-JIS cannot carry: %s\n",
                 what, bad.c_str());
    return false;
}

// Makes a relative path absolute before converting it: in /tmp, "./a.csv" becomes "/tmp/a.csv",
// while "../a.csv" keeps its dots as "/tmp/../a.csv". An empty path stays empty. The current
// folder's name is converted too, so one that Shift-JIS cannot hold fails even a plain ASCII
// argument.
bool CliToSjisPath(const std::string& utf8, std::string& sjis, const char* what) {
    std::string path = utf8;
    if (!path.empty() && path.front() != '/') {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        if (error) {
            std::fprintf(stderr, "norvela-cli: the current folder cannot be read: %s\n",
                         error.message().c_str());
            return false;
        }
        while (path.rfind("./", 0) == 0) path.erase(0, 2);
        std::string folder = here.string();
        // The root folder already ends in a slash and gets no second one.
        if (folder.empty() || folder.back() != '/') folder += '/';
        path = folder + path;
    }
    return CliToSjis(path, sjis, what);
}

int main(int argc, char** argv) {
    // SetMessageService is given only the address, so the object has to outlive the commands that
    // show messages through it.
    static StderrMessageService messages;
    SetMessageService(&messages);
#ifndef NORVELA_CLI_DRAWS
    g_argv.assign(argv, argv + argc);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    // Leaves the command at args[0]: "--yes list --file a" becomes "list --file a".
    while (!args.empty() && args[0] == "--yes") {
        messages.SetAssumeYes(true);
        args.erase(args.begin());
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(stdout);
        // A call without a command counts as a usage error (2), a request for help as success (0).
        return args.empty() ? 2 : 0;
    }
    // --yes may also follow the command. It is not removed then, so the command still finds it
    // among its own arguments.
    if (CliFlag(args, "yes")) messages.SetAssumeYes(true);
    for (const Command& c : kCommands) {
        if (args[0] == c.name) {
            const CliArgs rest(args.begin() + 1, args.end());
            return c.run(rest);
        }
    }
    std::fprintf(stderr, "norvela-cli: unknown command '%s'\n\n", args[0].c_str());
    Usage(stderr);
    return 2;
}
