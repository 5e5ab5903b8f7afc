// norvela-cli backup | restore: the backup of the copying window for a timer job, and the
// restore of a set into a new user, with the window's checks and messages (on stderr).
#include <cstdio>
#include <string>
#include <vector>

#include "CMyAddressBook.h"
#include "CMyBackup.h"
#include "CMyGlobal.h"
#include "CMyUsers.h"
#include "CliCommands.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

int BackupUsage() {
    std::fprintf(stderr, "usage: norvela-cli backup [--user NAME]\n");
    return 2;
}

int RestoreUsage() {
    std::fprintf(stderr, "usage: norvela-cli restore SETFOLDER --new-user NAME\n");
    return 2;
}

// The one argument that is neither an option nor an option's value.
std::vector<std::string> Positional(const CliArgs& args, const std::vector<std::string>& valued) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        bool isValued = false;
        for (const std::string& v : valued) isValued = isValued || args[i] == "--" + v;
        if (isValued) {
            ++i;
            continue;
        }
        if (args[i].rfind("--", 0) == 0) continue;
        out.push_back(args[i]);
    }
    return out;
}

}  // namespace

int CmdBackup(const CliArgs& args) {
    if (!Positional(args, {"user"}).empty()) return BackupUsage();
    bool haveUser = false;
    const std::string userUtf8 = CliOption(args, "user", "", &haveUser);
    std::string user;
    if (!CliToSjis(userUtf8, user, "the user name")) return 2;
    if (!CliTakeProgramLock()) return 1;

    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    if (haveUser) {
        CMyUsers users(global, AskThroughMessages);
        users.Load();
        std::string name;
        if (CMyUsers::SameName(user, Sjis(u8"メインユーザー"))) {
            name = users.RowUser(0);
        } else {
            const int index = users.Find(user);
            if (index < 0 || !CMyUsers::IsSafeFolderName(users.Names()[index])) {
                std::fprintf(stderr, "norvela-cli: no such user: %s\n", userUtf8.c_str());
                return 1;
            }
            name = users.Names()[index];
        }
        // Only this user's settings are read; kiv.ini keeps the user the program opens.
        global.Path().SetUser(name);
        global.ReadSettings(false);
    }
    if (global.HBackOn() == 0) {
        ShowWarning(Sjis(u8"バックアップの設定をしてください。"));
        return 1;
    }
    int set = 0;
    CMyBackup::Warnings warnings;
    const int rc = CMyBackup::Backup(global, global.HBackPath(), warnings, {}, &set);
    ShowWarnings(warnings);
    if (rc != CMyBackup::kDone) return 1;
    if (!CMyBackup::WriteScheduleKeys(global)) {
        ShowWarning(Sjis(u8"設定の保存に失敗しました。"));
        return 1;
    }
    std::string folder = global.HBackPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::printf("%s\n",
                ToUtf8(folder + global.Path().UserName() + "/" + CMyBackup::SetName(set)).c_str());
    return 0;
}

int CmdRestore(const CliArgs& args) {
    const std::vector<std::string> positional = Positional(args, {"new-user"});
    bool haveUser = false;
    const std::string userUtf8 = CliOption(args, "new-user", "", &haveUser);
    if (positional.size() != 1 || !haveUser) return RestoreUsage();
    std::string name, source;
    if (!CliToSjis(userUtf8, name, "the user name")) return 2;
    if (!CliToSjis(positional[0], source, "the set folder")) return 2;
    if (!CliTakeProgramLock()) return 1;

    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    CMyUsers users(global, AskThroughMessages);
    users.Load();
    unsigned char bad = 0;
    const int check = users.CheckName(name, &bad);
    if (check != CMyUsers::kNameOk) {
        ShowWarning(CMyUsers::NameMessage(check, bad));
        return 1;
    }
    std::string folder;
    std::string book = source;
    if (!book.empty()) book += book.back() == '/' ? "kiv.ndb" : "/kiv.ndb";
    if (MessageBoxRequest refusal; !CMyUsers::CheckSourceBook(book, folder, refusal)) {
        ShowRequest(refusal);
        return 1;
    }

    // The book the restore loads, as the program's user commands load theirs.
    CMyAddressBook open(global);
    // Nothing is open here: no book or settings of the current user are written, and kiv.ini
    // keeps the user the program opens.
    const std::string previous = global.Path().UserName();
    if (users.Create(name, open, false, false) != CMyUsers::kCreated) return 1;
    CMyBackup::Warnings warnings;
    const int rc = CMyBackup::Restore(folder, global.Path().UserFile(""), warnings);
    ShowWarnings(warnings);
    warnings.clear();
    const bool restored = CMyBackup::CompleteRestore(global, open, rc == CMyBackup::kDone, previous,
                                                     AskThroughMessages, warnings);
    ShowWarnings(warnings);
    if (!restored) return 1;
    if (!CMyBackup::WriteScheduleKeys(global)) ShowWarning(Sjis(u8"設定の保存に失敗しました。"));
    std::printf("%d records restored into %s\n", open.RecordCount(), userUtf8.c_str());
    return 0;
}
