// CMyGlobal: the one application-wide object. It knows the folders (program, data, documents,
// the current user's), builds every file path from them, holds every setting of kiv.ini and
// KivUser.ini, the state the main window hands to the entry form, and the user's list columns
// (HyoList.dat) and layout names (KivRepList.dat). It forwards the date conversions to its era
// table (CMyEra) and the postal lookups to its CMyPostal.
//
// The main window creates it first and destroys it last; every other window borrows it.
//
// What a caller may rely on:
// - Paths are Shift-JIS texts with '/' as separator. Every scan for a separator, a dot or a
//   last character steps over double-byte characters whole.
// - The path operations return a text of the caller's own (not a buffer the next call
//   overwrites), so the mail thread may build its log paths while the window thread waits.
// - A path of 260 bytes or more is refused with "ファイル名が長すぎます。"; the result is then
//   the name alone when it is shorter than 260 bytes, else empty.
// - Text settings hold at most their capacity less one byte (the terminator of the Windows
//   program's buffers): a longer value, read from a file or set, is cut on a character
//   boundary, and at its first control byte (a tab stays), so no value can break a line of the
//   settings file.
// - The SMTP password is plain in memory and protected in KivUser.ini (CMyProtect).
// - Nothing here throws; failures are the result codes documented at each operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CMyEra.h"
#include "CMyLine.h"
#include "CMyPostal.h"
#include "IFormWindow.h"

struct FormRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class CMyGlobal {
  public:
    static constexpr int kMaxPath = 260;  // a path holds fewer bytes than this
    static constexpr int kDataVersion = 190;
    static constexpr int kEraSlots = CMyEra::kEraSlots;

    // Capacities in bytes, terminator included (a value holds one byte less).
    static constexpr int kUserNameCapacity = 31;
    static constexpr int kMailHostCapacity = 52;
    static constexpr int kMailUserCapacity = 63;
    static constexpr int kMailPasswordCapacity = 51;
    static constexpr int kBackupPathCapacity = 263;

    // Finds the program folder from the running executable.
    CMyGlobal();
    // The same with a given program folder (ending in '/'); for tests and tools.
    explicit CMyGlobal(const std::string& programFolder);
    ~CMyGlobal();
    CMyGlobal(const CMyGlobal&) = delete;
    CMyGlobal& operator=(const CMyGlobal&) = delete;

    // ---- Folders --------------------------------------------------------------------------
    const std::string& ProgramFolder() const { return programFolder_; }    // ends in '/'
    const std::string& DataFolder() const { return dataFolder_; }          // ends in '/'
    const std::string& DocumentFolder() const { return documentFolder_; }  // no '/' at the end
    // Empty for the legacy main user whose files lie in the data folder itself.
    const std::string& UserName() const { return userName_; }
    // DataFolder + UserName, without '/' at the end unless UserName is empty.
    const std::string& UserFolder() const { return userFolder_; }

    std::string DataFile(const std::string& name) const;
    std::string ProgramFile(const std::string& name) const;
    // UserFolder, '/', name; a '/' left at the end is removed, so UserFile("") is the user
    // folder without a trailing '/'.
    std::string UserFile(const std::string& name) const;
    // DocumentFolder, then '/' and name when name is not empty.
    std::string DocumentFile(const std::string& name) const;
    // The folder of path (text before its last '/', one trailing '/' removed); DocumentFolder
    // when that leaves nothing or path is empty or 260 bytes or longer.
    std::string FolderOf(const std::string& path) const;

    // Makes name (cut to 30 bytes) the current user and creates its folder; true when the
    // folder exists afterwards (a folder that was there already is no error).
    bool SetUser(const std::string& name);

    // ---- Settings files -------------------------------------------------------------------
    // withApplicationFile: first kiv.ini ([USER] NAME → SetUser, [USER] VER → DataVer), then
    // KivUser.ini, HyoList.dat (LoadListColumns) and KivRepList.dat of the current user.
    // Missing or unreadable files give the defaults without a message.
    void ReadSettings(bool withApplicationFile);
    // Writes kiv.ini ([USER] NAME, VER), KivUser.ini (every key, in the documented order,
    // keeping every other line of the file) and HyoList.dat, each replaced atomically. 0 when
    // all were written, else the sum of 1 (kiv.ini), 2 (KivUser.ini), 4 (HyoList.dat) for the
    // files that could not be written (their earlier contents stay). No message, except when
    // the SMTP password cannot be protected: then it is not written at all and the user is
    // told so.
    int WriteSettings();

    // Line index (1 import CSV, 2 export CSV, 3 postal CSV) of KivPath.dat; empty when the
    // file or the line is missing or index is not 1 to 3.
    std::string GetRecentPath(int index) const;
    // Sets line index to path (up to its first control byte other than tab, at most 259
    // bytes), missing lines before it empty; false when index is not 1 to 3 or the file could
    // not be written.
    bool SetRecentPath(int index, const std::string& path);

    // Rectangles FORM0 (main window), FORM1 (layout designer), FORM2 (preview); larger
    // indexes are ignored.
    void SetFormRect(int index, int left, int top, int width, int height);
    FormRect GetFormRect(int index) const;
    // Moves and sizes window to the stored rectangle when index is 0 to 2, window is not null
    // and the stored width and height are both non-zero; otherwise does nothing.
    void PlaceForm(int index, IFormWindow* window) const;

    // The number of the next backup set: SU_CU + 1 while SU_CU < SU, else 1.
    int PeekBackupNo() const;
    // The same number; SU_CU then advances, back to 0 when it reaches SU.
    int NextBackupNo();

    // ---- Lists of the user ----------------------------------------------------------------
    // Owned by this object; valid for its lifetime.
    CMyLine& ListColumns() { return listColumns_; }
    CMyLine& LayoutNames() { return layoutNames_; }
    // HyoList.dat into ListColumns, or the six default columns when it cannot be read.
    void LoadListColumns();
    // One 36-byte record of HyoList.dat: width as int32, then the name, zero-filled.
    static std::string ListColumnRecord(const std::string& fieldName, int width);
    // Bytes of one list column: width (int32) and a zero-terminated field name of 32 bytes.
    static constexpr int kListColumnSize = 36;

    // ---- Dates ----------------------------------------------------------------------------
    // The era table and the date conversions are CMyEra's (settings/CMyEra.h), where each is
    // described; these forward to it.
    const CMyEra& Era() const { return era_; }
    const EraEntry* EraTable() const { return era_.Table(); }
    int EraCount() const { return era_.Count(); }
    static bool ReadDateText(const std::string& text, int& year, int& month, int& day) {
        return CMyEra::ReadDateText(text, year, month, day);
    }
    std::string EraToYear(const std::string& text) const { return era_.EraToYear(text); }
    bool IsDate(const std::string& text) const { return era_.IsDate(text); }
    std::string FormatDate(const std::string& text, bool useEra) const {
        return era_.FormatDate(text, useEra);
    }

    // ---- Path and name helpers ------------------------------------------------------------
    // Position of the last '/' in path, or 0 when there is none.
    static size_t FileNamePart(const std::string& path);
    // ext (with its dot) appended when the file name has no dot; with replace, a dot and
    // what follows it are replaced by ext; otherwise path stays.
    static void SetExtension(std::string& path, const std::string& ext, bool replace);
    // A file (not a folder) of that path exists.
    static bool FileExists(const std::string& path);
    // A file "make.chk" can be created (and is removed again) in folder; false for an empty
    // folder or one of 250 bytes or more.
    static bool IsWritableFolder(const std::string& folder);
    // The typing filter of user names.
    static bool IsNameChar(unsigned char c);
    // The first byte of text that no user name may hold (double-byte characters and spaces
    // pass), or 0.
    static unsigned char FindBadNameChar(const std::string& text);
    // 1 New Year card, 2 postcard, 3 envelope front, 4 envelope back.
    static int LayoutKind(const std::string& name);

    // ---- State shared with the entry form -------------------------------------------------
    int EditIndex = -1;  // record of the main record set shown by the entry form; -1 new
    int EditTab = 0;     // tab selected when the entry form opened; -1 the senders tab
    int Modified = 0;    // 1 while the entry form has unsaved changes

    // ---- Settings -------------------------------------------------------------------------
    int DataVer() const { return dataVer_; }
    void SetDataVer(int v) { dataVer_ = v; }

    // [OPT]
    bool Wareki() const { return wareki_ != 0; }
    void SetWareki(bool v) { wareki_ = v ? 1 : 0; }
    bool Furigana() const { return furigana_ != 0; }
    void SetFurigana(bool v) { furigana_ = v ? 1 : 0; }
    bool Full() const { return full_ != 0; }
    void SetFull(bool v) { full_ = v ? 1 : 0; }
    int Ritu() const { return ritu_; }
    void SetRitu(int v) { ritu_ = v; }
    int PrintKind() const { return printKind_; }
    void SetPrintKind(int v) { printKind_ = v; }

    // [MAIL]
    const std::string& MailHost() const { return mailHost_; }
    void SetMailHost(const std::string& v);
    int MailPortNo() const { return mailPortNo_; }
    void SetMailPortNo(int v) { mailPortNo_ = v; }
    int MailSmtp() const { return mailSmtp_; }
    void SetMailSmtp(int v) { mailSmtp_ = v; }
    const std::string& MailUser() const { return mailUser_; }
    void SetMailUser(const std::string& v);
    const std::string& MailPassword() const { return mailPassword_; }
    void SetMailPassword(const std::string& v);
    int MailTurn() const { return mailTurn_; }
    // Below 10 becomes 10, 256 and more becomes 255.
    void SetMailTurn(int n);
    int MailTimeout() const { return mailTimeout_; }
    void SetMailTimeout(int v) { mailTimeout_ = v; }
    // FG1 to FG4 (n = 1..4; other n read false and are ignored when set).
    bool MailFg(int n) const { return n >= 1 && n <= 4 && mailFg_[n - 1] != 0; }
    void SetMailFg(int n, bool v) {
        if (n >= 1 && n <= 4) mailFg_[n - 1] = v ? 1 : 0;
    }
    // [MAIL] TLS: the transport security of the SMTP connection, for the mail subsystem.
    int MailTls() const { return mailTls_; }
    void SetMailTls(int v) { mailTls_ = v; }
    // [MAIL] CHARSET: 0 automatic (ISO-2022-JP when every character is in JIS X 0208, UTF-8
    // otherwise), 1 always UTF-8.
    int MailCharset() const { return mailCharset_; }
    void SetMailCharset(int v) { mailCharset_ = v; }

    // [BACK], [BACK2]
    int BackYm() const { return backYm_; }
    void SetBackYm(int v) { backYm_ = v; }
    int Back2Ymd() const { return back2Ymd_; }
    void SetBack2Ymd(int v) { back2Ymd_ = v; }

    // [HBACK]
    int HBackOn() const { return hbackOn_; }
    void SetHBackOn(int v) { hbackOn_ = v; }
    const std::string& HBackPath() const { return hbackPath_; }
    void SetHBackPath(const std::string& v);
    int HBackSu() const { return hbackSu_; }
    void SetHBackSu(int v) { hbackSu_ = v; }
    int HBackHindo() const { return hbackHindo_; }
    void SetHBackHindo(int v) { hbackHindo_ = v; }
    int HBackSuCu() const { return hbackSuCu_; }
    void SetHBackSuCu(int v) { hbackSuCu_ = v; }
    int HBackYmd() const { return hbackYmd_; }
    void SetHBackYmd(int v) { hbackYmd_ = v; }

    // The current print layout is not kept here: CMyPrintContext (print/CMyPrintContext.h)
    // owns it beside the printer and the renderer, because the settings sit below the
    // printing subsystem. LayoutNames is read here with the settings; the print code edits
    // and saves it.

    // ---- Postal lookup (postal subsystem) -------------------------------------------------
    // The choice of the "yubin" folder (data folder or program folder) is made at
    // construction right after the data folder is known. The lookups forward to CMyPostal
    // (postal/CMyPostal.h): FindPostalCode returns its entry buffer or null, ReadPostalAddress
    // its address buffer ("" on failure); each lookup overwrites both.
    void SelectPostalFolder() { postal_.SelectPostalFolder(); }
    void UseDataPostalFolder() { postal_.UseDataPostalFolder(); }
    std::string PostalFilePath(const std::string& name) const {
        return postal_.PostalFilePath(name);
    }
    const PostalIndexEntry* FindPostalCode(const std::string& text) {
        return postal_.FindPostalCode(text);
    }
    const char* ReadPostalAddress(int32_t offset) { return postal_.ReadPostalAddress(offset); }
    CMyPostal& Postal() { return postal_; }
    // The postal service's download page shown by the postal import window: [YUBIN] URL of
    // kiv.ini, written there only when it differs from the default.
    const std::string& PostalPage() const { return postalPage_; }
    void SetPostalPage(const std::string& v);

  private:
    struct KeyDef;
    static const KeyDef* UserKeys(size_t& count);

    void Construct(const std::string& programFolder);
    // Shows "ファイル名が長すぎます。" and applies the fallback when path is too long.
    std::string CheckedPath(std::string path, const std::string& name) const;

    std::string programFolder_;
    std::string dataFolder_;
    std::string documentFolder_;
    std::string userName_;
    std::string userFolder_;

    CMyEra era_;

    CMyLine listColumns_{2048};
    CMyLine layoutNames_{2048};

    int dataVer_ = 0;
    int wareki_ = 1;
    int furigana_ = 1;
    int full_ = 0;
    int ritu_ = 100;
    int printKind_ = 0;
    std::string mailHost_;
    int mailPortNo_ = 25;
    int mailSmtp_ = 0;
    std::string mailUser_;
    std::string mailPassword_;
    int mailTurn_ = 80;
    int mailTimeout_ = 60;
    int mailFg_[4] = {1, 1, 1, 1};
    int mailTls_ = 0;
    int mailCharset_ = 0;
    int backYm_ = 0;
    int back2Ymd_ = 0;
    int hbackOn_ = 0;
    std::string hbackPath_;
    int hbackSu_ = 3;
    int hbackHindo_ = 7;
    int hbackSuCu_ = 0;
    int hbackYmd_ = 0;
    FormRect forms_[3];
    CMyPostal postal_;
    std::string postalPage_ = kPostalDownloadPage;
};
