// CMyGlobal: the one application-wide object. It holds the program's folders and paths
// (CMyPath, through Path()), every setting of kiv.ini and KivUser.ini, and the user's list
// columns (HyoList.dat) and layout names (KivRepList.dat). It forwards the date conversions
// to its era table (CMyEra).
//
// The main window creates it first and destroys it last; every other window borrows it.
//
// What a caller may rely on:
// - Paths follow the rules of CMyPath (settings/CMyPath.h).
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
#include <vector>

#include "CMyEra.h"
#include "CMyLine.h"
#include "CMyPath.h"
#include "IFormWindow.h"

// The page of the postal service from which the national postal-code data is downloaded;
// the default of [YUBIN] URL.
extern const char* const kPostalDownloadPage;

struct FormRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class CMyGlobal {
  public:
    static constexpr int kMaxPath = CMyPath::kMaxPath;
    static constexpr int kDataVersion = 190;
    static constexpr int kEraSlots = CMyEra::kEraSlots;

    // Capacities in bytes, terminator included (a value holds one byte less).
    static constexpr int kUserNameCapacity = CMyPath::kUserNameCapacity;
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

    // Where the settings and the paths report what they refused (a user name of kiv.ini that
    // is not followed, data of a newer version, layout names left out, a password that could
    // not be protected, a path too long), as warnings (caption "注意") at the moment they
    // arise. The program's windows and norvela-cli pass ShowRequest; unset, nothing is said.
    void SetReport(NoticeFn report);
    // A warning through the report function, for the steps that work on these settings.
    void Report(const std::string& text) const;

    // The folders and the paths built from them; the user is chosen there (SetUser).
    CMyPath& Path() { return path_; }
    const CMyPath& Path() const { return path_; }

    // ---- Settings files -------------------------------------------------------------------
    // withApplicationFile: first kiv.ini ([USER] NAME → Path().SetUser, [USER] VER → DataVer), then
    // KivUser.ini, HyoList.dat (LoadListColumns) and KivRepList.dat of the current user.
    // Missing or unreadable files give the defaults without a message.
    void ReadSettings(bool withApplicationFile);
    // Writes kiv.ini ([USER] NAME, VER), KivUser.ini (every key, in the documented order,
    // keeping every other line of the file) and HyoList.dat, each replaced atomically. 0 when
    // all were written, else the sum of 1 (kiv.ini), 2 (KivUser.ini), 4 (HyoList.dat) for the
    // files that could not be written (their earlier contents stay). No message, except when
    // the SMTP password cannot be protected: then it is not written at all and that is
    // reported.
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

    // ---- Lists of the user ----------------------------------------------------------------
    // Owned by this object; valid for its lifetime.
    CMyLine& ListColumns() { return listColumns_; }
    CMyLine& LayoutNames() { return layoutNames_; }
    // The lines of KivRepList.dat that are no layout name (IsValidLayoutName): left out of
    // LayoutNames, kept in the file when the list is written again.
    const std::vector<std::string>& RefusedLayoutNames() const { return refusedLayoutNames_; }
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
    // [MAIL] BATCH and REST: a mail merge rests REST seconds, the connection closed, after
    // every BATCH messages (a provider's sending limits); a batch of 0 never rests.
    int MailBatch() const { return mailBatch_; }
    void SetMailBatch(int v) { mailBatch_ = v; }
    int MailRest() const { return mailRest_; }
    void SetMailRest(int v) { mailRest_ = v; }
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

    // The postal service's download page shown by the postal import window: [YUBIN] URL of
    // kiv.ini, written there only when it differs from the default.
    const std::string& PostalPage() const { return postalPage_; }
    void SetPostalPage(const std::string& v);

  private:
    struct KeyDef;
    static const KeyDef* UserKeys(size_t& count);

    CMyPath path_;
    NoticeFn report_;

    CMyEra era_;

    CMyLine listColumns_{2048};
    CMyLine layoutNames_{2048};
    std::vector<std::string> refusedLayoutNames_;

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
    int mailBatch_ = 100;
    int mailRest_ = 60;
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
    std::string postalPage_ = kPostalDownloadPage;
};
