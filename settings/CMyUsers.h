// CMyUsers: the users of one data folder. It keeps the list userlist.dat (the users other than
// the main user, in the order of creation), checks a new user's name, and runs the steps that
// create, open and delete a user, switching CMyGlobal's current user and the open book.
//
// The windows TfrmNew and TfrmUserSelect and norvela-cli restore share these steps, so they
// show the same messages in the same order: the questions go to the caller's confirm, the
// warnings to the settings' report function (CMyGlobal::SetReport) as they arise, among the
// settings' own.
//
// What a caller may rely on:
// - A user name never leaves the data folder: names with '/', '\', '.', control codes or
//   names that Windows refuses as folder names (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 in
//   any letter case) are refused, also when they were pasted or stand in userlist.dat.
// - Names are compared without regard to the case of Latin letters (half- and full-width).
// - Every refused step leaves the previous user current; the open book and the settings of
//   the previous user are written before the switch, as the steps below say.
// - Rows of the open/delete list are counted as TfrmUserSelect shows them: row 0 is the main
//   user, row i the i-th name of the list.
#pragma once

#include <string>
#include <vector>
#include "Messages.h"

class CMyGlobal;
class IOpenBook;

class CMyUsers {
  public:
    static constexpr int kMaxNameBytes = 30;

    // CheckName results; each but kNameOk has its message (NameMessage).
    enum NameCheck {
        kNameOk = 0,
        kNameEmpty,     // "ユーザー名を入力して下さい。"
        kNameBadChar,   // "使用出来ない文字(%c)が使われました。"
        kNameMainUser,  // "メインユーザーは作成出来ません。…"
        kNameSystem,    // "システムが使用しています。…" (yubin, mail, device names)
        kNameExists,    // "既に存在するユーザーです。"
        kNameTooLong,   // over 30 bytes (only a name that was not typed can be)
    };

    // Results of Create.
    enum CreateResult {
        kCreated = 0,
        kCreateDeclined,    // "No" to the question
        kCreateSaveFailed,  // the open book could not be saved first
        kCreateBadFolder,   // the folder cannot be written: "不正なユーザー名です。"
        kCreateKeptData,    // "No" to overwriting a deleted user's data
        kCreateListFailed,  // userlist.dat could not be written
        // the old files could not be set aside: "既存データを退避できませんでした。"
        kCreateSetAsideFailed,
    };

    // The questions of the steps (create? open? delete? overwrite a deleted user's data?) go
    // to confirm: the windows and norvela-cli pass AskThroughMessages.
    CMyUsers(CMyGlobal& global, ConfirmFn confirm);

    // Reads userlist.dat of the data folder; a missing file is an empty list.
    void Load();
    // Writes userlist.dat, one name and CR LF per line; false when it could not be written.
    bool Save() const;
    const std::vector<std::string>& Names() const { return names_; }
    // Index of name in the list (case of Latin letters ignored), or -1.
    int Find(const std::string& name) const;

    // The tests 1 to 5 of a new name, in their order; bad receives the refused byte.
    int CheckName(const std::string& name, unsigned char* bad = nullptr) const;
    // Message of a CheckName result (Shift-JIS); empty for kNameOk.
    static std::string NameMessage(int check, unsigned char bad);
    // The rule of a folder name inside the data folder (no '/', no dots, no device names).
    static bool IsSafeFolderName(const std::string& name);
    static bool SameName(const std::string& a, const std::string& b);

    // Test 6, the backup source: folder receives the folder of path with a '/' at the end.
    // False, with the warning in refusal, when path is empty, has no folder part or the
    // folder holds no kiv.ndb.
    static bool CheckSourceBook(const std::string& path, std::string& folder,
                                MessageBoxRequest& refusal);

    // Steps 7 to 12 of "作成" for a name that passed the tests: the question, the open book
    // saved (when it holds records) and the settings written (both only with saveCurrent),
    // the new user made current with its folder, the existing-data question, the name listed.
    // A folder of that name that already holds files (a deleted user's) is renamed to
    // "<name>.yyyymmdd-hhmmss.old" once the question is answered はい, so the new user starts
    // in an empty folder and nothing of the old one is lost (SetAsideFolder names it). Without
    // list the name is not listed: a restore lists the user once the set's files are all in
    // place (AddName).
    int Create(const std::string& name, IOpenBook& book, bool saveCurrent = true, bool list = true);
    // Lists name (userlist.dat written); false, with its warning and the list as it was, when
    // the list cannot be written.
    bool AddName(const std::string& name);
    // The folder the last Create set the old files aside into; empty when it set none aside.
    const std::string& SetAsideFolder() const { return setAside_; }

    // The row shows the user that is open now.
    bool IsOpen(int row) const;
    // Name that SetUser takes for a row: the listed name, "メインユーザー", or "" for the
    // legacy main user whose files lie in the data folder itself.
    std::string RowUser(int row) const;

    // "開く(&O)" for a row (steps 1 to 8). savedBefore is kept by the window across attempts;
    // bookFound tells whether the opened user had a kiv.ndb (then the book holds it). True
    // when the user was opened.
    bool Open(int row, IOpenBook& book, bool& savedBefore, bool& bookFound);
    // "削除(&D)" for a row: true when it left the list (userlist.dat written). The folder of
    // the user stays on the disk.
    bool Delete(int row);

  private:
    void Notice(const std::string& text) const;
    bool List(const std::string& name);

    CMyGlobal& global_;
    ConfirmFn confirm_;
    std::vector<std::string> names_;
    std::string setAside_;
};
