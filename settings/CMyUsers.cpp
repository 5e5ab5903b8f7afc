/*
 * Keeps the list of users in step with its file and carries out creating, opening and deleting a
 * user. Create and Open ask first, save the open book and settings where called for, and switch
 * the current user in global_'s path object; when a later step of Create fails, the former user is
 * put back, while Open switches only after loading has succeeded. Create relies on a name that
 * CheckName has passed, whereas Open tests a listed name itself. Rows index names_ shifted by one,
 * so Load has to run before rows are used.
 */
#include "CMyUsers.h"

#include <cstdio>
#include <utility>

#include "CMyGlobal.h"
#include "CMyLine.h"
#include "Clock.h"
#include "FileSystem.h"
#include "IOpenBook.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

const char kUserList[] = "userlist.dat";
const char kKivUserIni[] = "KivUser.ini";

std::string MainUser() {
    return Sjis(u8"メインユーザー");
}

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Windows reserves these names for devices in every folder, with or without an extension.
bool IsDeviceName(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Folding byte by byte is enough here: a double-byte character keeps its lead byte, which
    // occurs in no device name.
    for (char& c : name) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
    // "COM1" followed by a blank becomes "com1" and is refused, while "com0" and "com10" pass.
    return name.size() == 4 && (name.compare(0, 3, "com") == 0 || name.compare(0, 3, "lpt") == 0) &&
           name[3] >= '1' && name[3] <= '9';
}

// First control code of name (0x01-0x1F), or 0. Windows refuses them in folder names.
unsigned char FindControlCode(const std::string& name) {
    size_t i = 0;
    while (i < name.size()) {
        const size_t n = CharLength(name.data() + i, name.size() - i);
        const auto c = static_cast<unsigned char>(name[i]);
        if (n == 1 && c >= 0x01 && c <= 0x1F) return c;
        i += n;
    }
    return 0;
}

// False for an empty folder and also for one that cannot be listed.
bool HoldsFiles(const std::string& folder) {
    std::vector<DirEntry> entries;
    return Fs().ListDirectory(folder, entries) && !entries.empty();
}

// folder renamed to folder.yyyymmdd-hhmmss.old (with -2, -3 … when taken). The dots keep the
// name apart from every user name, which may hold none. Empty when the rename failed.
std::string SetAside(const std::string& folder) {
    const LocalDateTime now = Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    // The stamp is only exact to the second, so a taken name is tried again with "-2" up to "-99".
    // The first free name decides: if the rename to it fails, no other is tried.
    for (int n = 1; n < 100; ++n) {
        const std::string aside =
            folder + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".old";
        if (Fs().Exists(aside)) continue;
        return Fs().Rename(folder, aside) ? aside : std::string();
    }
    return {};
}

}  // namespace

CMyUsers::CMyUsers(CMyGlobal& global, ConfirmFn confirm)
    : global_(global), confirm_(std::move(confirm)) {}

// The old names go first, so a failed read leaves an empty list rather than a stale one.
void CMyUsers::Load() {
    names_.clear();
    CMyLine lines(1024);
    if (lines.ReadLines(global_.Path().DataFile(kUserList)) < 0) return;
    for (int i = 0; i < lines.Count(); ++i) {
        // An empty line would stand for the data folder itself: it names no user.
        if (lines.Length(i) > 0) names_.emplace_back(lines.Get(i), lines.Length(i));
    }
}

// Rewrites the whole list from names_. Callers therefore change names_ first and undo the change
// when this returns false.
bool CMyUsers::Save() const {
    CMyLine lines(1024);
    for (const std::string& n : names_) lines.Add(n.data(), static_cast<int>(n.size()));
    return lines.WriteLines(global_.Path().DataFile(kUserList)) >= 0;
}

// Folding never changes a character's length, so names of different size cannot match. For the
// same reason a half-width letter never equals its full-width form.
bool CMyUsers::SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    while (i < a.size()) {
        const size_t n = CharLength(a.data() + i, a.size() - i);
        // Both names must have their character boundaries in the same places, or a single byte
        // would be compared with half of a double-byte character.
        if (n != CharLength(b.data() + i, b.size() - i)) return false;
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (n == 1) {
            if (FoldAscii(x) != FoldAscii(y)) return false;
        } else {
            if (x != y) return false;
            auto x2 = static_cast<unsigned char>(a[i + 1]);
            auto y2 = static_cast<unsigned char>(b[i + 1]);
            // Full-width Ａ-Ｚ (82 60-79) and ａ-ｚ (82 81-9A) are one letter each.
            if (x == 0x82) {
                // The distance 0x21 maps 0x60 to 0x81 and 0x79 to 0x9A, the two ends of the small
                // letters.
                if (x2 >= 0x60 && x2 <= 0x79) x2 = static_cast<unsigned char>(x2 + 0x21);
                if (y2 >= 0x60 && y2 <= 0x79) y2 = static_cast<unsigned char>(y2 + 0x21);
            }
            if (x2 != y2) return false;
        }
        i += n;
    }
    return true;
}

int CMyUsers::Find(const std::string& name) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (SameName(names_[i], name)) return static_cast<int>(i);
    }
    return -1;
}

// Unlike CheckName, this accepts reserved and already listed names, since Open applies it to names
// that come from the list.
bool CMyUsers::IsSafeFolderName(const std::string& name) {
    return !name.empty() && name.size() <= static_cast<size_t>(kMaxNameBytes) &&
           CMyPath::FindBadNameChar(name) == 0 && FindControlCode(name) == 0 && !IsDeviceName(name);
}

// The first test that fails decides the message, so a name that is both too long and holds a bad
// character is reported for the character. bad is written only for kNameBadChar.
int CMyUsers::CheckName(const std::string& name, unsigned char* bad) const {
    if (name.empty()) return kNameEmpty;
    unsigned char c = CMyPath::FindBadNameChar(name);
    if (c == 0) c = FindControlCode(name);
    if (c != 0) {
        if (bad) *bad = c;
        return kNameBadChar;
    }
    // The limit counts bytes: 15 double-byte characters or 30 half-width ones just fit.
    if (name.size() > static_cast<size_t>(kMaxNameBytes)) return kNameTooLong;
    if (name == MainUser()) return kNameMainUser;
    // The case of letters is ignored, so "Mail" is refused as well as "mail".
    if (SameName(name, "yubin") || SameName(name, "mail") || IsDeviceName(name)) return kNameSystem;
    if (Find(name) >= 0) return kNameExists;
    return kNameOk;
}

std::string CMyUsers::NameMessage(int check, unsigned char bad) {
    switch (check) {
        case kNameEmpty:
            return Sjis(u8"ユーザー名を入力して下さい。");
        case kNameBadChar: {
            std::string shown(1, static_cast<char>(bad));
            // A control code would show as nothing (or break the line): its code is shown.
            if (bad < 0x20) {
                char code[8];
                // A tab, for instance, is shown as "0x09".
                std::snprintf(code, sizeof code, "0x%02X", bad);
                shown = code;
            }
            return Sjis(u8"使用出来ない文字(") + shown + Sjis(u8")が使われました。");
        }
        case kNameMainUser:
            return Sjis(u8"メインユーザーは作成出来ません。別のユーザー名を入力して下さい。");
        case kNameSystem:
            return Sjis(u8"システムが使用しています。別のユーザー名を入力して下さい。");
        case kNameExists:
            return Sjis(u8"既に存在するユーザーです。");
        case kNameTooLong:
            return Sjis(u8"ユーザー名は全角１５文字（半角３０文字）以内で入力して下さい。");
        default:
            return {};
    }
}

bool CMyUsers::CheckSourceBook(const std::string& path, std::string& folder,
                               MessageBoxRequest& refusal) {
    folder.clear();
    if (path.empty()) {
        refusal = WarningRequest(Sjis(u8"パスの指定がありません。"));
        return false;
    }
    const size_t slash = CMyPath::FileNamePart(path);
    // A path without a folder leaves dir empty, and so does a slash at position 0; both are
    // refused below.
    const bool hasSlash = slash < path.size() && path[slash] == '/';
    const std::string dir = hasSlash ? path.substr(0, slash) : std::string();
    if (dir.empty()) {
        refusal = WarningRequest(Sjis(u8"コピー元の指定がありません。"));
        return false;
    }
    // The test is for kiv.ndb in that folder, whatever file name the path itself ends with.
    if (!CMyPath::FileExists(dir + "/kiv.ndb")) {
        refusal = WarningRequest(Sjis(u8"コピー元のファイルが存在しません。"));
        return false;
    }
    folder = dir + "/";
    return true;
}

void CMyUsers::Notice(const std::string& text) const {
    global_.Report(text);
}

int CMyUsers::Create(const std::string& name, IOpenBook& book, bool saveCurrent, bool list) {
    // Cleared before the question, so that even a declined call does not leave an earlier call's
    // folder here.
    setAside_.clear();
    if (!Confirmed(confirm_, YesNoRequest(Sjis(u8"ユーザーを作成します。よろしいですか？"))))
        return kCreateDeclined;
    if (saveCurrent) {
        // An empty book is not written, so a file already on disk stays as it is. A failed save of
        // the book ends the call, while a failed write of the settings below only warns.
        if (book.RecordCount() > 0) {
            if (!global_.Path().UserName().empty()) MakeDirectories(global_.Path().UserFolder());
            if (book.Save(global_.Path().UserFile("kiv.ndb")) != 0) {
                Notice(Sjis(u8"開く前のデータ保存に失敗しました。"));
                return kCreateSaveFailed;
            }
        }
        if (global_.WriteSettings() != 0) Notice(Sjis(u8"設定の保存に失敗しました。"));
    }
    // Kept as a copy because SetUser changes the current name. Each failure after the switch has
    // to hand it back.
    const std::string noted = global_.Path().UserName();

    // The switch comes before the folder tests because UserFolder follows the current user.
    global_.Path().SetUser(name);
    if (!CMyPath::IsWritableFolder(global_.Path().UserFolder())) {
        global_.Path().SetUser(noted);
        Notice(Sjis(u8"不正なユーザー名です。"));
        return kCreateBadFolder;
    }
    if (HoldsFiles(global_.Path().UserFolder())) {
        const MessageBoxRequest overwrite{
            Sjis(u8"既存データが存在します。\n上書きしますがよろしいですか？"), Sjis(u8"確認"),
            MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No};
        if (!Confirmed(confirm_, overwrite)) {
            global_.Path().SetUser(noted);
            return kCreateKeptData;
        }
        // Cleared only in memory, the old book would come back at the next start; deleted, it
        // would be gone for good. It is set aside whole and the user starts in a new folder.
        const std::string aside = SetAside(global_.Path().UserFolder());
        // The rename frees the path, so the new folder can only be made after it.
        if (aside.empty() || !Fs().MakeDirectory(global_.Path().UserFolder())) {
            global_.Path().SetUser(noted);
            Notice(Sjis(u8"既存データを退避できませんでした。"));
            return kCreateSetAsideFailed;
        }
        // Recorded only once the old folder is moved and the new one exists.
        setAside_ = aside;
    }
    // A user missing from the list could never be opened again: the switch is undone.
    if (list && !List(name)) {
        // The new folder has to go before the old one can take its name again. If the rename back
        // fails, setAside_ keeps its value, so the caller can still tell where the files are.
        if (!setAside_.empty()) {
            Fs().RemoveDirectory(global_.Path().UserFolder());
            if (Fs().Rename(setAside_, global_.Path().UserFolder())) setAside_.clear();
        }
        global_.Path().SetUser(noted);
        return kCreateListFailed;
    }
    // The book in memory still holds the former user's records; Create neither empties nor reloads
    // it.
    return kCreated;
}

bool CMyUsers::AddName(const std::string& name) {
    return List(name);
}

// Adds the name without looking for duplicates, which is CheckName's task. It is taken off again
// when the file cannot be written, so list and file agree.
bool CMyUsers::List(const std::string& name) {
    names_.push_back(name);
    if (Save()) return true;
    names_.pop_back();
    Notice(
        Sjis(u8"ユーザー一覧（userlist."
             u8"dat）を保存できなかったため、ユーザーを作成できませんでした。"));
    return false;
}

bool CMyUsers::IsOpen(int row) const {
    const std::string& user = global_.Path().UserName();
    // The main user is current under either of two names: empty when the files lie in the data
    // folder itself, or the main user's own name.
    if (row == 0) return user.empty() || user == MainUser();
    if (row < 1 || row > static_cast<int>(names_.size())) return false;
    return SameName(user, names_[static_cast<size_t>(row - 1)]);
}

// For row 0, KivUser.ini directly in the data folder marks the layout without a folder for the
// main user, and the empty name is returned. Row 3 is names_[2]; a row out of range also gives an
// empty name.
std::string CMyUsers::RowUser(int row) const {
    if (row == 0)
        return CMyPath::FileExists(global_.Path().DataFile(kKivUserIni)) ? std::string()
                                                                         : MainUser();
    if (row < 1 || row > static_cast<int>(names_.size())) return {};
    return names_[static_cast<size_t>(row - 1)];
}

bool CMyUsers::Open(int row, IOpenBook& book, bool& savedBefore, bool& bookFound) {
    if (row < 0 || row > static_cast<int>(names_.size())) {
        Notice(Sjis(u8"ユーザーを選択してください。"));
        return false;
    }
    if (IsOpen(row)) {
        Notice(Sjis(u8"既に開かれています。"));
        return false;
    }
    const std::string user = RowUser(row);
    // A hand-edited list could name a folder outside the data folder.
    if (row > 0 && !IsSafeFolderName(user)) {
        Notice(Sjis(u8"不正なユーザー名です。"));
        return false;
    }
    if (!Confirmed(confirm_, YesNoRequest(Sjis(u8"ユーザーを開きます。よろしいですか？"))))
        return false;
    // Taken before the switch, since UserFile follows the current user. It is both the target of
    // the save and the way back when loading fails.
    const std::string previousBook = global_.Path().UserFile("kiv.ndb");
    if (!savedBefore) {
        if (book.RecordCount() > 0) {
            if (!global_.Path().UserName().empty()) MakeDirectories(global_.Path().UserFolder());
            if (book.Save(previousBook) != 0) {
                Notice(Sjis(u8"開く前のデータ保存に失敗しました。"));
                return false;
            }
        }
        // Set even when the book had no records to save. A later attempt with the same flag skips
        // the book, but writes the settings again.
        savedBefore = true;
    }
    if (global_.WriteSettings() != 0) Notice(Sjis(u8"設定の保存に失敗しました。"));

    // The chosen user's folder; the main user's is made on first use.
    const std::string folder =
        user.empty() ? global_.Path().DataFolder() : global_.Path().DataFile(user);
    if (!user.empty()) Fs().MakeDirectory(folder);
    const std::string path = user.empty() ? folder + "kiv.ndb" : folder + "/kiv.ndb";

    {
        WaitCursor wait;
        bookFound = Fs().Exists(path);
        if (bookFound) {
            // The file is first loaded into a separate book, so a damaged one is refused while the
            // open book is still untouched.
            if (TestLoadBook(path) != 0) {
                Notice(Sjis(u8"読み込みに失敗しました。"));
                return false;
            }
            if (book.Load(path) != 0) {
                // The open book is half replaced: it goes back to what was saved above.
                if (book.Load(previousBook) != 0) book.MakeEmpty();
                Notice(Sjis(u8"読み込みに失敗しました。"));
                return false;
            }
        }
    }
    // Reached only when the book was loaded or no file was there. In the second case the book
    // still holds the former records, and bookFound tells the caller so. The former settings were
    // written before the switch, and the new ones are read after it.
    global_.Path().SetUser(user);
    global_.ReadSettings(false);
    return true;
}

// Only the list changes: row 0 and the open user are refused, and no file in the user's folder is
// touched.
bool CMyUsers::Delete(int row) {
    if (row < 0 || row > static_cast<int>(names_.size())) {
        Notice(Sjis(u8"ユーザーを選択してください。"));
        return false;
    }
    if (row == 0) {
        Notice(Sjis(u8"削除できないデータです。"));
        return false;
    }
    if (IsOpen(row)) {
        Notice(Sjis(u8"開いているユーザーは削除できません。"));
        return false;
    }
    if (!Confirmed(confirm_, YesNoRequest(Sjis(u8"ユーザーを削除します。よろしいですか？"))))
        return false;
    // A copy is needed to put the name back in its old place when saving fails: row 2 is erased
    // from index 1 and inserted there again.
    const std::string removed = names_[static_cast<size_t>(row - 1)];
    names_.erase(names_.begin() + (row - 1));
    // The list stays as the file holds it, so the window never shows what is not saved.
    if (!Save()) {
        names_.insert(names_.begin() + (row - 1), removed);
        Notice(Sjis(u8"削除に失敗しました。"));
        return false;
    }
    return true;
}
