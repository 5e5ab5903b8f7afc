// CMyBackup: numbered backup sets of a user's files, the automatic backup's schedule, and
// restore. TfrmDataBack and norvela-cli backup / restore run the same steps and show the same
// messages: nothing here shows one itself; each step leaves its warnings (Shift-JIS, caption
// "注意") in the order they arose in the caller's Warnings, which the caller shows.
//
// A set is the folder SV<n> (n = 1 … [HBACK] SU) inside the folder of the user's name inside
// the backup folder; it holds the user's files in the order of CopyUserFiles and a subfolder
// "mail" with the mail files. back.ls2 in the user folder dates each set ("n:保存日：yyyy/mm/dd"
// on line n-1).
//
// What a caller may rely on:
// - A backup never replaces a good set with a broken one. The set is written into SV<n>.new
//   beside it; its kiv.ndb is read back and must load with the record count of the user's
//   book; only then the new set is swapped into place (in one step where the file system
//   can, else by renaming the old one to SV<n>.old first) and the old one removed. Any
//   failure before that leaves the earlier set byte for byte and
//   [HBACK] SU_CU, [HBACK] YMD and back.ls2 unchanged, so the same set is tried again.
// - The backup folder itself is never created (only the user's and the set's folders inside
//   it): a missing folder, such as an unplugged disk, fails the backup.
// - A set also holds the installation's 外字 table (gaiji.tbl) as it was. A restore refuses a
//   set whose table is damaged or oversized before copying anything; once the files are in
//   place, the set's entries join this installation's table where their codes are free
//   (CMyGaiji::Merge), and the ones that clash are named.
// - A restore only reads the set.
// - SU_CU and YMD change in CMyGlobal's memory only; they reach KivUser.ini with the next
//   WriteSettings (or WriteScheduleKeys).
// - Dates come from the program clock (platform/Clock.h), so tests fix "today".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Messages.h"

class CMyGlobal;
class IOpenBook;

class CMyBackup {
  public:
    // Result codes.
    enum Result {
        kDone = 0,
        kNoUser,    // "ユーザーの取得に失敗しました。" (no longer given: see Backup)
        kNoFolder,  // "パスを指定してください。"
        kCopyFailed,  // "ファイルのコピーに失敗しました。" (kiv.ndb, its read-back, the swap)
        kNoTarget,  // "コピー先を指定してください。"
        kNoSource,  // "パスの指定が不正です。"
    };

    // Called with the path of each target file before it is copied (the window shows it).
    using Progress = std::function<void(const std::string& targetFile)>;
    // The warnings a step leaves for its caller to show, in order.
    using Warnings = std::vector<std::string>;

    // The user's files from source into target, in their order: kiv.ndb, KivUser.ini, *.nms,
    // userlist.dat, KivPath.dat, KivRepList.dat, HyoList.dat, *.lst, *.ndp, *.prd, then from
    // the source's mail folder ("mail" or "Mail") into the target's (made when missing) *.mlt,
    // *.log, *.mlb. Only regular files are copied; a missing single file is skipped. Any file
    // that cannot be copied stops the copy with "ファイルのコピーに失敗しました。" and its
    // path, so a set is complete or it fails. With verifyBook the copied kiv.ndb must load
    // with the record count of the source's. bounded refuses (naming it) a file larger than
    // a real one of its kind: a layout, printer or mail file over 1 MB, another list file
    // over 10 MB (the book and the logs are not bounded). kDone, kCopyFailed, kNoTarget or
    // kNoSource.
    static int CopyUserFiles(const std::string& source, const std::string& target, bool verifyBook,
                             Warnings& warnings, const Progress& progress = {},
                             bool bounded = false);

    // The number of the next backup set: [HBACK] SU_CU + 1 while SU_CU < SU, else 1; an SU_CU
    // outside 1 … SU counts as 0 (and an SU below 1 as 1).
    static int PeekBackupNo(const CMyGlobal& global);
    // The same number; SU_CU then advances, back to 0 when it reaches SU.
    static int NextBackupNo(CMyGlobal& global);

    // The backup of the current user into folder (the "Ok" of the backup window): the set
    // PeekBackupNo written as described above, then MarkBackupDone, NextBackupNo and
    // back.ls2. setNumber receives the set written. A Result code.
    // A kDone run may still leave a warning (back.ls2 could not be written).
    static int Backup(CMyGlobal& global, const std::string& folder, Warnings& warnings,
                      const Progress& progress = {}, int* setNumber = nullptr);

    // The copy of a set (source) into a user folder (target), whole or not at all: the set's
    // files (bounded, as CopyUserFiles says) go into a hidden folder beside target, its
    // kiv.ndb must load with the set's record count, and only then that folder takes
    // target's place (target's earlier files go). Any failure, or a stop at any step, leaves
    // target as it was; what a stop leaves of the hidden folder the next restore removes.
    static int Restore(const std::string& source, const std::string& target, Warnings& warnings,
                       const Progress& progress = {});
    // The end of a restore into a new user that CMyUsers::Create(…, list false) made current:
    // when copied, the user is listed (last, so that nothing else is ever listed) and its book
    // loaded (FinishRestore); otherwise, or when the list cannot be written, the user's
    // folder goes when it holds nothing else and previousUser is current again with its
    // settings and book. The user list asks its questions through confirm. True when the
    // restored user is open.
    static bool CompleteRestore(CMyGlobal& global, IOpenBook& book, bool copied,
                                const std::string& previousUser, const ConfirmFn& confirm,
                                Warnings& warnings);
    // After Restore into the current (new) user: its settings are read, SU_CU and YMD start
    // at 0, and the restored kiv.ndb is test-loaded and then loaded into book. When it does not
    // load ("読み込みに失敗しました。") or copied is false, book becomes the program's empty
    // book and a restored file that does not load is kept aside as kiv_ndb.err. True when
    // book holds the restored book.
    static bool FinishRestore(CMyGlobal& global, IOpenBook& book, bool copied, Warnings& warnings);

    // The automatic check: false when [HBACK] HINDO is 0; the interval is 7 days for 7, 31
    // for 31, else 1; with YMD 0, YMD becomes today and the answer is false; else whether
    // the day one interval before today is on or after YMD.
    static bool AutoBackupDue(CMyGlobal& global);
    // [HBACK] YMD = today.
    static void MarkBackupDone(CMyGlobal& global);
    // Writes [HBACK] SU_CU and YMD of global into the current user's KivUser.ini, keeping
    // every other line (for norvela-cli, which writes no other setting). False on failure.
    static bool WriteScheduleKeys(const CMyGlobal& global);

    // Line n-1 of the user's back.ls2 becomes "n:保存日：yyyy/mm/dd" (today); false when
    // the file could not be written.
    static bool WriteSetList(const CMyGlobal& global, int setNumber);
    // The set folder's name for number n: "SV<n>".
    static std::string SetName(int n);
    // The folder of set setNumber of the current user inside the backup folder.
    static std::string SetFolder(const CMyGlobal& global, const std::string& folder, int setNumber);

    // Removes a folder and everything inside it; a symbolic link inside is removed, never
    // followed. False when something stayed.
    static bool RemoveTree(const std::string& folder);
};
