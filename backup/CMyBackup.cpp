#include "CMyBackup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CMyGlobal.h"
#include "CMyLine.h"
#include "CMyProfile.h"
#include "Clock.h"
#include "FileSystem.h"
#include "IOpenBook.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

const char kBook[] = "kiv.ndb";
const char kMailFolder[] = "mail";

// A Shift-JIS trail byte is never '/', so the last byte tells.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = name[name.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

void CopyFailed() {
    ShowWarning(Sjis(u8"ファイルのコピーに失敗しました。"));
}

// Every file (not folder) of source whose name ends in extension, in name order; a file that
// cannot be copied ends the pattern.
void CopyPattern(const std::string& source, const std::string& target, const char* extension,
                 const CMyBackup::Progress& progress) {
    std::vector<DirEntry> entries;
    if (!Fs().ListDirectory(source, entries)) return;
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (const DirEntry& e : entries) {
        if (e.isDirectory || !EndsWithNoCase(e.name, extension)) continue;
        const std::string to = target + e.name;
        if (progress) progress(to);
        if (!CopyFileReplacing(source + e.name, to)) {
            ShowWarning(Sjis(u8"ファイルコピーに失敗しました。"));
            return;
        }
    }
}

void CopyIfPresent(const std::string& source, const std::string& target, const char* name,
                   const CMyBackup::Progress& progress) {
    if (!CMyPath::FileExists(source + name)) return;
    if (progress) progress(target + name);
    CopyFileReplacing(source + name, target + name);  // a failure here is skipped silently
}

// Days since 1970-01-01 of a Gregorian date, and back.
int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int YmdFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return y * 10000 + m * 100 + d;
}

int TodayYmd() {
    const LocalDateTime now = Now();
    return now.year * 10000 + now.month * 100 + now.day;
}

}  // namespace

std::string CMyBackup::SetName(int n) {
    return "SV" + std::to_string(n);
}

int CMyBackup::CopyUserFiles(const std::string& source, const std::string& target, bool verifyBook,
                             const Progress& progress) {
    if (target.empty()) {
        ShowWarning(Sjis(u8"コピー先を指定してください。"));
        return kNoTarget;
    }
    if (source.empty()) {
        ShowWarning(Sjis(u8"パスの指定が不正です。"));
        return kNoSource;
    }
    const std::string from = WithSlash(source);
    const std::string to = WithSlash(target);

    if (progress) progress(to + kBook);
    int sourceCount = 0;
    // A book that does not read back (or a source that does not load) must never become a
    // set: the earlier set is all the user may have.
    if (verifyBook && TestLoadBook(from + kBook, &sourceCount) != 0) {
        CopyFailed();
        return kCopyFailed;
    }
    if (!CopyFileReplacing(from + kBook, to + kBook)) {
        CopyFailed();
        return kCopyFailed;
    }
    int copiedCount = -1;
    if (verifyBook && (TestLoadBook(to + kBook, &copiedCount) != 0 || copiedCount != sourceCount)) {
        CopyFailed();
        return kCopyFailed;
    }

    CopyIfPresent(from, to, "KivUser.ini", progress);
    CopyPattern(from, to, ".nms", progress);
    CopyIfPresent(from, to, "userlist.dat", progress);
    CopyIfPresent(from, to, "KivPath.dat", progress);
    CopyIfPresent(from, to, "KivRepList.dat", progress);
    CopyIfPresent(from, to, "HyoList.dat", progress);
    CopyPattern(from, to, ".lst", progress);
    CopyPattern(from, to, ".ndp", progress);
    CopyPattern(from, to, ".prd", progress);

    const std::string mailFrom = from + kMailFolder + "/";
    const std::string mailTo = to + kMailFolder + "/";
    Fs().MakeDirectory(to + kMailFolder);
    CopyPattern(mailFrom, mailTo, ".mlt", progress);
    CopyPattern(mailFrom, mailTo, ".log", progress);
    CopyPattern(mailFrom, mailTo, ".mlb", progress);
    return kDone;
}

int CMyBackup::PeekBackupNo(const CMyGlobal& global) {
    return global.HBackSuCu() < global.HBackSu() ? global.HBackSuCu() + 1 : 1;
}

int CMyBackup::NextBackupNo(CMyGlobal& global) {
    const int number = PeekBackupNo(global);
    const int next = global.HBackSuCu() + 1;
    global.SetHBackSuCu(next >= global.HBackSu() ? 0 : next);
    return number;
}

int CMyBackup::Backup(CMyGlobal& global, const std::string& folder, const Progress& progress,
                      int* setNumber) {
    if (global.Path().UserName().empty()) {
        ShowWarning(Sjis(u8"ユーザーの取得に失敗しました。"));
        return kNoUser;
    }
    if (folder.empty()) {
        ShowWarning(Sjis(u8"パスを指定してください。"));
        return kNoFolder;
    }
    // The backup folder is not made: a missing one (a disk not plugged in) fails the backup
    // instead of filling a folder in its place.
    if (!Fs().IsDirectory(folder)) {
        CopyFailed();
        return kCopyFailed;
    }
    const std::string base = WithSlash(folder) + global.Path().UserName();
    Fs().MakeDirectory(base);
    const int n = PeekBackupNo(global);
    const std::string set = base + "/" + SetName(n);
    const std::string fresh = set + ".new";
    const std::string old = set + ".old";

    // A run stopped between the two renames of the swap left the set as .old: it goes back
    // into place first. A .new folder left by a run that stopped part-way holds nothing
    // worth keeping.
    if (!Fs().Exists(set) && Fs().IsDirectory(old)) Fs().Rename(old, set);
    RemoveTree(fresh);
    if (!Fs().MakeDirectory(fresh)) {
        CopyFailed();
        return kCopyFailed;
    }
    const int rc = CopyUserFiles(global.Path().UserFile(""), fresh, true, progress);
    if (rc != kDone) {
        RemoveTree(fresh);
        return rc;
    }

    // The new set takes the old one's place in one step where the file system can swap two
    // folders; the .new name then holds the old set until it is removed.
    if (Fs().IsDirectory(set) && Fs().Exchange(fresh, set)) {
        RemoveTree(fresh);
    } else {
        // Two renames: the old set waits as .old until the new one is in place.
        bool movedOld = false;
        if (Fs().Exists(set)) {
            RemoveTree(old);
            if (!Fs().Rename(set, old)) {
                RemoveTree(fresh);
                CopyFailed();
                return kCopyFailed;
            }
            movedOld = true;
        }
        if (!Fs().Rename(fresh, set)) {
            if (movedOld) Fs().Rename(old, set);
            RemoveTree(fresh);
            CopyFailed();
            return kCopyFailed;
        }
    }
    RemoveTree(old);

    MarkBackupDone(global);
    NextBackupNo(global);
    if (!WriteSetList(global, n)) {
        ShowWarning(Sjis(u8"バックアップの一覧（back.ls2）を保存できませんでした。"));
    }
    if (setNumber) *setNumber = n;
    return kDone;
}

int CMyBackup::Restore(const std::string& source, const std::string& target,
                       const Progress& progress) {
    // The set's book is tested when it is loaded (FinishRestore), with its own message.
    return CopyUserFiles(source, target, false, progress);
}

bool CMyBackup::FinishRestore(CMyGlobal& global, IOpenBook& book, bool copied) {
    global.ReadSettings(false);
    global.SetHBackSuCu(0);
    global.SetHBackYmd(0);
    if (!copied) {
        book.MakeEmpty();
        return false;
    }
    const std::string path = global.Path().UserFile(kBook);
    if (TestLoadBook(path) == 0 && book.Load(path) == 0) return true;
    ShowWarning(Sjis(u8"読み込みに失敗しました。"));
    // The new user starts with the program's empty book; the file that did not load is kept
    // aside, so that it is neither loaded at the next start nor lost.
    if (Fs().Exists(path)) Fs().Rename(path, global.Path().UserFile("kiv_ndb.err"));
    book.MakeEmpty();
    return false;
}

bool CMyBackup::AutoBackupDue(CMyGlobal& global) {
    const int hindo = global.HBackHindo();
    if (hindo == 0) return false;
    const int days = hindo == 7 ? 7 : hindo == 31 ? 31 : 1;
    const LocalDateTime now = Now();
    if (global.HBackYmd() == 0) {
        global.SetHBackYmd(TodayYmd());
        return false;
    }
    const int before = YmdFromDays(DaysFromCivil(now.year, now.month, now.day) - days);
    return before >= global.HBackYmd();
}

void CMyBackup::MarkBackupDone(CMyGlobal& global) {
    global.SetHBackYmd(TodayYmd());
}

bool CMyBackup::WriteScheduleKeys(const CMyGlobal& global) {
    CMyProfile profile;
    const std::string path = global.Path().UserFile("KivUser.ini");
    profile.Load(path);  // a missing file starts empty
    profile.SetInt("HBACK", "SU_CU", global.HBackSuCu());
    profile.SetInt("HBACK", "YMD", global.HBackYmd());
    return profile.Save(path);
}

bool CMyBackup::WriteSetList(const CMyGlobal& global, int setNumber) {
    if (setNumber < 1) return false;
    const std::string path = global.Path().UserFile("back.ls2");
    CMyLine lines(1024);
    if (lines.ReadLines(path) < 0) lines.Clear();
    while (lines.Count() < setNumber) lines.Add("", 0);
    const LocalDateTime now = Now();
    char date[16];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", now.year, now.month, now.day);
    const std::string text = std::to_string(setNumber) + Sjis(u8":保存日：") + date;
    lines.SetText(setNumber - 1, text);
    return lines.WriteLines(path) >= 0;
}

bool CMyBackup::RemoveTree(const std::string& folder) {
    // A file or a link goes by itself; a link to a folder is never followed into it.
    if (Fs().Remove(folder)) return true;
    std::vector<DirEntry> entries;
    if (Fs().ListDirectory(folder, entries)) {
        for (const DirEntry& e : entries) RemoveTree(folder + "/" + e.name);
    }
    Fs().RemoveDirectory(folder);
    return !Fs().Exists(folder);
}
