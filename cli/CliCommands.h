// The subcommands of norvela-cli. Each subsystem adds its handler in a Cmd*.cpp file of its
// own and one row in the table of main.cpp. Arguments arrive as UTF-8 (after the command
// words); a handler returns the process exit code and writes results to stdout in UTF-8.
#pragma once

#include <memory>
#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

class QGuiApplication;
// The Qt application of a command that draws, on the offscreen platform unless one is set.
std::unique_ptr<QGuiApplication> CliGuiApplication();
class CMyDB;

// Value of "--name VALUE" or "--name=VALUE" in args, or fallback; found is set when present.
std::string CliOption(const CliArgs& args, const std::string& name,
                      const std::string& fallback = std::string(), bool* found = nullptr);
bool CliFlag(const CliArgs& args, const std::string& name);
// Commands that write the current user's files take the program's locks for their run: while
// Norvela is open its book lives in memory and would overwrite theirs at exit. Both locks of
// ProgramLock are taken, the session's and the one inside the data folder, so a command
// started without XDG_RUNTIME_DIR (cron) still meets the program. False (after the program's
// message on stderr) when Norvela or another such command runs.
bool CliTakeProgramLock();
// Reads the data folder's 外字 table for a command that takes no lock (list, count), so that
// its values show the characters the codes stand for; a table already read stays.
void CliReadGaijiTable();
// Takes only the lock inside dataFolder (Shift-JIS, ending in '/' or not), for commands that
// write the data folder's shared files (the postal files); false (after the message) when
// Norvela or another command works on that folder. Holding it already is no refusal.
bool CliTakeDataFolderLock(const std::string& dataFolder);
// UTF-8 argument to Shift-JIS; prints a message and returns false when it cannot be carried.
bool CliToSjis(const std::string& utf8, std::string& sjis, const char* what);
// The same for a text that stands for what a book holds (a condition, a subject, a body): a
// character of the 外字 table becomes its code. Not for paths, where the code would name
// another file.
bool CliToSjisText(const std::string& utf8, std::string& sjis, const char* what);
// A file argument as CliToSjis gives it, made absolute against the current folder, as every
// command-line tool takes its paths (the windows' rule of the documents folder is theirs).
bool CliToSjisPath(const std::string& utf8, std::string& sjis, const char* what);
// True when the Shift-JIS condition compiles against table's fields; otherwise prints
// "condition refused (MakeSql code N): reason" on stderr (the caller exits 2).
bool CliConditionCompiles(const CMyDB& table, const std::string& where);
class CMyAddressBook;
// Reads the current user's book into book; true when it loaded whole. Otherwise (missing,
// damaged or unreadable) prints "norvela-cli COMMAND: the address book PATH ...; nothing was
// written" on stderr and the caller exits 1.
bool CliReadWholeBook(CMyAddressBook& book, const char* command);

struct TextOverflow;
// One warning line on stderr per record whose text is cut at an item's box (the run goes on).
void CliReportOverflows(const char* command, const std::vector<TextOverflow>& overflows);

int CmdList(const CliArgs& args);
int CmdCount(const CliArgs& args);
int CmdPostal(const CliArgs& args);
int CmdCsv(const CliArgs& args);
int CmdVCard(const CliArgs& args);
int CmdMail(const CliArgs& args);
int CmdDemo(const CliArgs& args);
int CmdRender(const CliArgs& args);
int CmdPrint(const CliArgs& args);
int CmdListPrint(const CliArgs& args);
int CmdBackup(const CliArgs& args);
int CmdRestore(const CliArgs& args);
