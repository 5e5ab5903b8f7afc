#include "CMyBackup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "CMyProfile.h"
#include "CMyUsers.h"
#include "Clock.h"
#include "FileSystem.h"
#include "IOpenBook.h"
#include "MailFolder.h"
#include "Sjis.h"

namespace {

const char kBook[] = "kiv.ndb";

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

void CopyFailed(CMyBackup::Warnings& warnings, const std::string& file) {
    warnings.push_back(Sjis(u8"ファイルのコピーに失敗しました。") + "\n" + file);
}

// What a restore takes from a set: a crafted one (a sparse file of gigabytes named like a
// layout) must not fill the disk. The book and the mail logs grow with the user's work and
// are bounded only by the disk.
int64_t RestoreLimit(const std::string& name) {
    constexpr int64_t kMb = 1024 * 1024;
    if (name == "kiv.ndb") return -1;
    if (EndsWithNoCase(name, ".ndp") || EndsWithNoCase(name, ".ndx") ||
        EndsWithNoCase(name, ".prd") || EndsWithNoCase(name, ".mlt") ||
        EndsWithNoCase(name, ".mlb"))
        return kMb;
    if (EndsWithNoCase(name, ".log")) return -1;
    return 10 * kMb;  // the list files: categories, users, paths, layouts, columns, settings
}

// The installation's 外字 table travels with every set: a book whose names use its codes
// shows 〓 for them anywhere the table is missing.
bool CopyGaijiTable(const std::string& dataFolder, const std::string& set,
                    CMyBackup::Warnings& warnings) {
    const std::string table = dataFolder + CMyGaiji::kFileName;
    if (!Fs().Exists(table)) return true;
    if (!CopyFileReplacing(table, WithSlash(set) + CMyGaiji::kFileName)) {
        CopyFailed(warnings, WithSlash(set) + CMyGaiji::kFileName);
        return false;
    }
    return true;
}

// A set's table is read before anything is restored: an oversized or damaged one would bring
// back names whose characters no table can say. False (the message in warnings) when it is
// either; a set without a table (made before tables were kept) leaves table empty.
bool ReadSetGaijiTable(const std::string& set, CMyGaiji& table, CMyBackup::Warnings& warnings) {
    const std::string path = WithSlash(set) + CMyGaiji::kFileName;
    if (!Fs().Exists(path)) return true;
    // A full table of every code is some 60 KB.
    constexpr int64_t kLimit = 1024 * 1024;
    auto in = Fs().OpenRead(path);
    if (in && in->Size() > kLimit) {
        warnings.push_back(Sjis(u8"ファイルが大きすぎるためコピーしません。") + "\n" + path);
        return false;
    }
    if (!table.Load(path)) {
        const std::string line = std::to_string(table.DamagedLine());
        warnings.push_back(table.DamagedLine() > 0
                               ? Sjis(u8"外字の表が壊れているため復元しません: ") + path +
                                     Sjis(u8"（") + line + Sjis(u8"行目）")
                               : table.Error());
        return false;
    }
    return true;
}

// The set's entries join the installation's table once its files are in place. An entry
// whose code or character this table gives to another is named and left out: a code once
// given keeps its character here.
void MergeGaijiTable(const CMyGaiji& fromSet, CMyBackup::Warnings& warnings) {
    if (fromSet.Size() == 0) return;
    CMyGaiji::MergeResult merged;
    std::string message;
    if (!Gaiji().Merge(fromSet, merged, &message)) {
        warnings.push_back(Sjis(u8"バックアップの外字を取り込めませんでした。\n") + message);
        return;
    }
    if (!merged.clashes.empty()) {
        warnings.push_back(Sjis(u8"次の外字はこの表の外字と重なるため取り込みませんでした。\n") +
                           CMyGaiji::ClashLines(merged));
    }
}

// The copy of one user's files; the first file that fails ends it, named in its message, so
// a set is either complete or not made.
class FileCopy {
  public:
    FileCopy(std::string from, std::string to, bool bounded, const CMyBackup::Progress& progress,
             CMyBackup::Warnings& warnings)
        : from_(std::move(from)),
          to_(std::move(to)),
          bounded_(bounded),
          progress_(progress),
          warnings_(warnings) {}

    // A file of the list; a missing one is skipped.
    bool Single(const std::string& name) {
        if (!CMyPath::FileExists(from_ + name)) return true;
        return Copy(name);
    }

    // Every regular file whose name ends in extension, in name order.
    bool Pattern(const char* extension) {
        std::vector<DirEntry> entries;
        if (!Fs().ListDirectory(from_, entries)) return true;  // no such folder: no match
        std::sort(entries.begin(), entries.end(),
                  [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
        for (const DirEntry& e : entries) {
            if (e.isDirectory || !EndsWithNoCase(e.name, extension)) continue;
            if (!Copy(e.name)) return false;
        }
        return true;
    }

  private:
    bool Copy(const std::string& name) {
        const std::string source = from_ + name;
        const std::string target = to_ + name;
        // Only plain files travel: a link or a device in a set is no file of the user's.
        if (Fs().ResolveLinks(source) != source || Fs().Kind(source) != FileKind::kRegular)
            return true;
        if (progress_) progress_(target);
        if (bounded_) {
            const int64_t limit = RestoreLimit(name);
            auto in = limit >= 0 ? Fs().OpenRead(source) : nullptr;
            if (in && in->Size() > limit) {
                warnings_.push_back(Sjis(u8"ファイルが大きすぎるためコピーしません。") + "\n" +
                                    source);
                return false;
            }
        }
        if (!CopyFileReplacing(source, target)) {
            CopyFailed(warnings_, target);
            return false;
        }
        return true;
    }

    std::string from_;
    std::string to_;
    bool bounded_;
    const CMyBackup::Progress& progress_;
    CMyBackup::Warnings& warnings_;
};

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
                             Warnings& warnings, const Progress& progress, bool bounded) {
    if (target.empty()) {
        warnings.push_back(Sjis(u8"コピー先を指定してください。"));
        return kNoTarget;
    }
    if (source.empty()) {
        warnings.push_back(Sjis(u8"パスの指定が不正です。"));
        return kNoSource;
    }
    const std::string from = WithSlash(source);
    const std::string to = WithSlash(target);

    if (progress) progress(to + kBook);
    int sourceCount = 0;
    // A book that does not read back (or a source that does not load) must never become a
    // set: the earlier set is all the user may have.
    if (verifyBook && TestLoadBook(from + kBook, &sourceCount) != 0) {
        CopyFailed(warnings, from + kBook);
        return kCopyFailed;
    }
    if (!CopyFileReplacing(from + kBook, to + kBook)) {
        CopyFailed(warnings, to + kBook);
        return kCopyFailed;
    }
    int copiedCount = -1;
    if (verifyBook && (TestLoadBook(to + kBook, &copiedCount) != 0 || copiedCount != sourceCount)) {
        CopyFailed(warnings, to + kBook);
        return kCopyFailed;
    }

    FileCopy files(from, to, bounded, progress, warnings);
    const bool copied = files.Single("KivUser.ini") && files.Pattern(".nms") &&
                        files.Single("userlist.dat") && files.Single("KivPath.dat") &&
                        files.Single("KivRepList.dat") && files.Single("HyoList.dat") &&
                        files.Pattern(".lst") && files.Pattern(".ndp") && files.Pattern(".ndx") &&
                        files.Pattern(".prd");
    if (!copied) return kCopyFailed;

    // The mail files come from the folder the source has (Mail in one made on Windows) into
    // the target's own, made when missing.
    const std::string mailTo = MailFolderIn(to.substr(0, to.size() - 1));
    if (!MakeDirectories(mailTo)) {
        CopyFailed(warnings, mailTo);
        return kCopyFailed;
    }
    FileCopy mail(MailFolderIn(from.substr(0, from.size() - 1)) + "/", mailTo + "/", bounded,
                  progress, warnings);
    if (!mail.Pattern(".mlt") || !mail.Pattern(".log") || !mail.Pattern(".mlb")) return kCopyFailed;
    return kDone;
}

// SU_CU comes from a file anyone may edit: a value outside 1 … SU counts as 0, the set before
// the first, so the rotation starts again at SV1 instead of making SV0 or SV-5 (an SU below 1
// counts as 1).
int CMyBackup::PeekBackupNo(const CMyGlobal& global) {
    const int sets = std::max(global.HBackSu(), 1);
    const int current =
        global.HBackSuCu() >= 1 && global.HBackSuCu() <= sets ? global.HBackSuCu() : 0;
    return current < sets ? current + 1 : 1;
}

int CMyBackup::NextBackupNo(CMyGlobal& global) {
    const int number = PeekBackupNo(global);
    global.SetHBackSuCu(number >= std::max(global.HBackSu(), 1) ? 0 : number);
    return number;
}

std::string CMyBackup::SetFolder(const CMyGlobal& global, const std::string& folder,
                                 int setNumber) {
    // The main user of old, whose files lie in the data folder itself, has no name: its sets
    // go under the name the user list shows for it.
    const std::string user =
        global.Path().UserName().empty() ? Sjis(u8"メインユーザー") : global.Path().UserName();
    return WithSlash(folder) + user + "/" + SetName(setNumber);
}

int CMyBackup::Backup(CMyGlobal& global, const std::string& folder, Warnings& warnings,
                      const Progress& progress, int* setNumber) {
    if (folder.empty()) {
        warnings.push_back(Sjis(u8"パスを指定してください。"));
        return kNoFolder;
    }
    // The backup folder is not made: a missing one (a disk not plugged in) fails the backup
    // instead of filling a folder in its place.
    if (!Fs().IsDirectory(folder)) {
        CopyFailed(warnings, folder);
        return kCopyFailed;
    }
    const int n = PeekBackupNo(global);
    const std::string set = SetFolder(global, folder, n);
    const std::string base = set.substr(0, set.rfind('/'));
    Fs().MakeDirectory(base);
    const std::string fresh = set + ".new";
    const std::string old = set + ".old";

    // A run stopped between the two renames of the swap left the set as .old: it goes back
    // into place first. A .new folder left by a run that stopped part-way holds nothing
    // worth keeping.
    if (!Fs().Exists(set) && Fs().IsDirectory(old)) Fs().Rename(old, set);
    RemoveTree(fresh);
    if (!Fs().MakeDirectory(fresh)) {
        CopyFailed(warnings, fresh);
        return kCopyFailed;
    }
    const int rc = CopyUserFiles(global.Path().UserFile(""), fresh, true, warnings, progress);
    if (rc != kDone || !CopyGaijiTable(global.Path().DataFolder(), fresh, warnings)) {
        RemoveTree(fresh);
        return rc != kDone ? rc : kCopyFailed;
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
                CopyFailed(warnings, set);
                return kCopyFailed;
            }
            movedOld = true;
        }
        if (!Fs().Rename(fresh, set)) {
            if (movedOld) Fs().Rename(old, set);
            RemoveTree(fresh);
            CopyFailed(warnings, set);
            return kCopyFailed;
        }
    }
    RemoveTree(old);

    MarkBackupDone(global);
    NextBackupNo(global);
    if (!WriteSetList(global, n)) {
        warnings.push_back(Sjis(u8"バックアップの一覧（back.ls2）を保存できませんでした。"));
    }
    if (setNumber) *setNumber = n;
    return kDone;
}

int CMyBackup::Restore(const std::string& source, const std::string& target, Warnings& warnings,
                       const Progress& progress) {
    if (target.empty()) return CopyUserFiles(source, target, false, warnings, progress);
    CMyGaiji setTable;
    if (!source.empty() && !ReadSetGaijiTable(source, setTable, warnings)) return kCopyFailed;
    std::string folder = target;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    const std::string parent =
        slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string staging = parent + "/." + name + ".restore";
    const std::string aside = parent + "/." + name + ".old";
    RemoveTree(staging);
    RemoveTree(aside);
    if (!Fs().MakeDirectory(staging)) {
        CopyFailed(warnings, staging);
        return kCopyFailed;
    }
    const int rc = CopyUserFiles(source, staging, true, warnings, progress, true);
    if (rc != kDone) {
        RemoveTree(staging);
        return rc;
    }
    if (Fs().IsDirectory(folder) && Fs().Exchange(staging, folder)) {
        RemoveTree(staging);  // now the earlier files
        MergeGaijiTable(setTable, warnings);
        return kDone;
    }
    const bool hadFolder = Fs().Exists(folder);
    if (hadFolder && !Fs().Rename(folder, aside)) {
        RemoveTree(staging);
        CopyFailed(warnings, folder);
        return kCopyFailed;
    }
    if (!Fs().Rename(staging, folder)) {
        if (hadFolder) Fs().Rename(aside, folder);
        RemoveTree(staging);
        CopyFailed(warnings, folder);
        return kCopyFailed;
    }
    RemoveTree(aside);
    MergeGaijiTable(setTable, warnings);
    return kDone;
}

bool CMyBackup::CompleteRestore(CMyGlobal& global, IOpenBook& book, bool copied,
                                const std::string& previousUser, const ConfirmFn& confirm,
                                Warnings& warnings) {
    if (copied) {
        CMyUsers users(global, confirm);
        users.Load();
        if (users.AddName(global.Path().UserName()))
            return FinishRestore(global, book, true, warnings);
        // Never listed, it could never be opened: it goes, as a failed copy would.
        RemoveTree(global.Path().UserFolder());
    }
    Fs().RemoveDirectory(
        global.Path().UserFolder());  // only when empty: a deleted user's data stays
    global.Path().SetUser(previousUser);
    global.ReadSettings(false);
    const std::string path = global.Path().UserFile(kBook);
    if (!Fs().Exists(path) || book.Load(path) != 0) book.MakeEmpty();
    return false;
}

bool CMyBackup::FinishRestore(CMyGlobal& global, IOpenBook& book, bool copied, Warnings& warnings) {
    global.ReadSettings(false);
    global.SetHBackSuCu(0);
    global.SetHBackYmd(0);
    if (!copied) {
        book.MakeEmpty();
        return false;
    }
    const std::string path = global.Path().UserFile(kBook);
    if (TestLoadBook(path) == 0 && book.Load(path) == 0) return true;
    warnings.push_back(Sjis(u8"読み込みに失敗しました。"));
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
