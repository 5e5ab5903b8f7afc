/*
 * Loads, holds and saves the application's and the user's settings, along with the list columns
 * and layout names. ReadSettings can start with kiv.ini, because the user named there decides
 * which folder the remaining files come from. The keys of KivUser.ini sit in one table, UserKeys,
 * which both ReadSettings and WriteSettings walk, so a key is read and written under the same name
 * and kind. WriteSettings loads each ini file again before changing it, which keeps the lines it
 * does not set. Recent paths are not held in memory; each call goes to KivPath.dat.
 */
#include "CMyGlobal.h"

#include <cstring>

#include "CMyPath.h"
#include "CMyProfile.h"
#include "CMyProtect.h"
#include "LayoutName.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

std::string FitText(const std::string& text, int capacity) {
    return CMyPath::FitText(text, capacity);
}

const char kSectionUser[] = "USER";
const char kSectionYubin[] = "YUBIN";
const char kKivIni[] = "kiv.ini";
const char kKivUserIni[] = "KivUser.ini";
const char kHyoList[] = "HyoList.dat";
const char kRepList[] = "KivRepList.dat";
const char kPathFile[] = "KivPath.dat";

}  // namespace

// One key of KivUser.ini, in the order WriteSettings writes them.
struct CMyGlobal::KeyDef {
    // Later: an Int written only once it differs from its default or the file holds it, so a
    // file that never used the key stays as it was.
    enum Kind { Bool, Int, Text, Password, Flag, Later };
    const char* section = "";
    const char* key = "";
    // Decides which pointer is used: number for Bool, Int and Later, text for Text and Password,
    // neither for Flag, which goes to mailFg_ by index.
    Kind kind = Int;
    int CMyGlobal::*number = nullptr;        // Bool, Int
    std::string CMyGlobal::*text = nullptr;  // Text, Password
    int defaultValue = 0;
    int capacity = 0;  // Text, Password
    int flag = 0;      // Flag: index into mailFg_
};

// A static member, because KeyDef and the fields it points at are private. The array is static
// too, so the returned pointer stays valid; count receives its length.
const CMyGlobal::KeyDef* CMyGlobal::UserKeys(size_t& count) {
    using K = KeyDef;
    // Values follow the field order of KeyDef: section, key, kind, number, text, default,
    // capacity, flag. The defaults repeat the initial values of the members in the class, so
    // change both together. A Text or Password row needs its capacity, since ReadSettings cuts the
    // value to it.
    static const KeyDef keys[] = {
        {"OPT", "WAREKI", K::Bool, &CMyGlobal::wareki_, nullptr, 1, 0, 0},
        {"OPT", "FURIGANA", K::Bool, &CMyGlobal::furigana_, nullptr, 1, 0, 0},
        {"OPT", "FULL", K::Bool, &CMyGlobal::full_, nullptr, 0, 0, 0},
        {"OPT", "RITU", K::Int, &CMyGlobal::ritu_, nullptr, 100, 0, 0},
        {"OPT", "PRINT_KIND", K::Int, &CMyGlobal::printKind_, nullptr, 0, 0, 0},
        {"MAIL", "HOST", K::Text, nullptr, &CMyGlobal::mailHost_, 0, kMailHostCapacity, 0},
        {"MAIL", "PORTNO", K::Int, &CMyGlobal::mailPortNo_, nullptr, 25, 0, 0},
        {"MAIL", "SMTP", K::Int, &CMyGlobal::mailSmtp_, nullptr, 0, 0, 0},
        {"MAIL", "USER", K::Text, nullptr, &CMyGlobal::mailUser_, 0, kMailUserCapacity, 0},
        {"MAIL", "PASSWORD", K::Password, nullptr, &CMyGlobal::mailPassword_, 0,
         kMailPasswordCapacity, 0},
        {"MAIL", "TURN", K::Int, &CMyGlobal::mailTurn_, nullptr, 80, 0, 0},
        {"MAIL", "TIMEOUT", K::Int, &CMyGlobal::mailTimeout_, nullptr, 60, 0, 0},
        {"MAIL", "FG1", K::Flag, nullptr, nullptr, 1, 0, 0},
        {"MAIL", "FG2", K::Flag, nullptr, nullptr, 1, 0, 1},
        {"MAIL", "FG3", K::Flag, nullptr, nullptr, 1, 0, 2},
        {"MAIL", "FG4", K::Flag, nullptr, nullptr, 1, 0, 3},
        {"MAIL", "TLS", K::Int, &CMyGlobal::mailTls_, nullptr, 0, 0, 0},
        {"MAIL", "BATCH", K::Later, &CMyGlobal::mailBatch_, nullptr, 100, 0, 0},
        {"MAIL", "REST", K::Later, &CMyGlobal::mailRest_, nullptr, 60, 0, 0},
        {"MAIL", "CHARSET", K::Later, &CMyGlobal::mailCharset_, nullptr, 0, 0, 0},
        {"BACK", "YM", K::Int, &CMyGlobal::backYm_, nullptr, 0, 0, 0},
        {"BACK2", "YMD", K::Int, &CMyGlobal::back2Ymd_, nullptr, 0, 0, 0},
        {"HBACK", "ON", K::Int, &CMyGlobal::hbackOn_, nullptr, 0, 0, 0},
        {"HBACK", "PATH", K::Text, nullptr, &CMyGlobal::hbackPath_, 0, kBackupPathCapacity, 0},
        {"HBACK", "SU", K::Int, &CMyGlobal::hbackSu_, nullptr, 3, 0, 0},
        {"HBACK", "HINDO", K::Int, &CMyGlobal::hbackHindo_, nullptr, 7, 0, 0},
        {"HBACK", "SU_CU", K::Int, &CMyGlobal::hbackSuCu_, nullptr, 0, 0, 0},
        {"HBACK", "YMD", K::Int, &CMyGlobal::hbackYmd_, nullptr, 0, 0, 0},
    };
    count = sizeof keys / sizeof keys[0];
    return keys;
}

namespace {
// Indexed like forms_; the loops in ReadSettings and WriteSettings use one index for both.
const char* const kFormSections[3] = {"FORM0", "FORM1", "FORM2"};
}  // namespace

// The extern declaration in the header gives this constant external linkage. It is initialized at
// compile time, so the default of postalPage_ is there even for a CMyGlobal created during static
// initialization.
const char* const kPostalDownloadPage = "https://www.post.japanpost.jp/zipcode/download.html";

CMyGlobal::CMyGlobal() = default;

CMyGlobal::CMyGlobal(const std::string& programFolder) : path_(programFolder) {}

CMyGlobal::~CMyGlobal() = default;

void CMyGlobal::SetReport(NoticeFn report) {
    // path_ gets its function before report is moved from; the other way round it would be handed
    // a moved-from one.
    path_.SetReport(report);
    report_ = std::move(report);
}

void CMyGlobal::Report(const std::string& text) const {
    Tell(report_, WarningRequest(text));
}

// ---- Settings files ---------------------------------------------------------------------

void CMyGlobal::ReadSettings(bool withApplicationFile) {
    // With false, the user already set in path_ stays, and only the files of that user are read.
    if (withApplicationFile) {
        CMyProfile app;
        app.Load(path_.DataFile(kKivIni));
        const std::string mainUser = Sjis(u8"メインユーザー");
        std::string name =
            FitText(app.GetString(kSectionUser, "NAME", mainUser), kUserNameCapacity);
        // The name becomes a folder inside the data folder: one that could climb out of it
        // ("..", a '/') or that no user could have been given is not followed.
        if (CMyPath::FindBadNameChar(name) != 0 || name == "." || name == "..") {
            Report(Sjis(u8"kiv.ini のユーザー名「") + name +
                   Sjis(u8"」は使用出来ない文字を含むため、メインユーザーを開きます。"));
            name = mainUser;
        }
        // Must come before the first UserFile call below, which builds its path for the user set
        // here.
        path_.SetUser(name);
        SetPostalPage(app.GetString(kSectionYubin, "URL", kPostalDownloadPage));
        // A file without VER reads as 0 and is raised to kDataVersion, 190. A higher number such
        // as 200 is reported but kept, so WriteSettings writes it back unchanged.
        dataVer_ = app.GetInt(kSectionUser, "VER", 0);
        if (dataVer_ > kDataVersion) {
            Report(
                Sjis(u8"古いバージョンのアプリケーションによる起動がされました。\n"
                     u8"上位データとの互換がない可能性があります。\n"
                     u8"最新バージョンのもので起動し直して下さい。"));
        } else if (dataVer_ < kDataVersion) {
            dataVer_ = kDataVersion;
        }
    }

    CMyProfile user;
    user.Load(path_.UserFile(kKivUserIni));
    size_t count = 0;
    const KeyDef* keys = UserKeys(count);
    for (size_t i = 0; i < count; ++i) {
        const KeyDef& k = keys[i];
        switch (k.kind) {
            case KeyDef::Bool:
                this->*k.number = user.GetBool(k.section, k.key, k.defaultValue != 0) ? 1 : 0;
                break;
            case KeyDef::Int:
            case KeyDef::Later:
                this->*k.number = user.GetInt(k.section, k.key, k.defaultValue);
                break;
            case KeyDef::Flag:
                mailFg_[k.flag] = user.GetBool(k.section, k.key, k.defaultValue != 0) ? 1 : 0;
                break;
            case KeyDef::Text:
                this->*k.text = FitText(user.GetString(k.section, k.key), k.capacity);
                break;
            case KeyDef::Password: {
                const std::string stored = user.GetString(k.section, k.key);
                std::string plain;
                // A value that does not open is a password written in the clear (by hand or
                // by an older program); it is used as it is and protected at the next write.
                if (!CMyProtect::Unprotect(stored, plain)) plain = stored;
                // The capacity limits the plain password; the protected form in the file is not
                // cut before it is opened.
                this->*k.text = FitText(plain, k.capacity);
                break;
            }
        }
    }
    for (int f = 0; f < 3; ++f) {
        // Missing keys read as 0, and PlaceForm takes a zero width or height as no stored place.
        forms_[f].left = user.GetInt(kFormSections[f], "LEFT", 0);
        forms_[f].top = user.GetInt(kFormSections[f], "TOP", 0);
        forms_[f].width = user.GetInt(kFormSections[f], "WIDTH", 0);
        forms_[f].height = user.GetInt(kFormSections[f], "HEIGHT", 0);
    }

    LoadListColumns();

    // Both lists are emptied first, because refusedLayoutNames_ is only appended to below and a
    // second read would otherwise repeat its names.
    layoutNames_.Clear();
    refusedLayoutNames_.clear();
    if (layoutNames_.ReadLines(path_.UserFile(kRepList)) >= 0) {
        // A listed name becomes file names in the user folder: one that the layout windows
        // would refuse ("../../evil") is not shown, and said once.
        CMyLine kept(2048);
        for (int i = 0; i < layoutNames_.Count(); ++i) {
            // Built from the stored length rather than up to a zero byte, so the check sees the
            // whole line.
            const std::string name(layoutNames_.Get(i),
                                   static_cast<size_t>(layoutNames_.Length(i)));
            if (IsValidLayoutName(name, true))
                kept.Add(name.data(), static_cast<int>(name.size()));
            else if (!name.empty())
                refusedLayoutNames_.push_back(name);
        }
        // The list is rebuilt from kept only when a name was refused; otherwise it stays as it was
        // read. One warning names all the refused lines together.
        if (!refusedLayoutNames_.empty()) {
            std::string text = Sjis(u8"用紙リストの次の印刷名は使えないため表示しません:");
            for (const std::string& n : refusedLayoutNames_) text += "\n" + n;
            Report(text);
            layoutNames_.Clear();
            for (int i = 0; i < kept.Count(); ++i) layoutNames_.Add(kept.Get(i), kept.Length(i));
        }
    }
    // Reached with a missing file, an empty one, or one whose names were all refused, so the
    // layout list starts with five names instead of none.
    if (layoutNames_.Count() == 0) {
        layoutNames_.Clear();
        for (const char8_t* n : {u8"年賀状", u8"普通はがき(１)", u8"普通はがき(２)",
                                 u8"封筒(４号)(表)", u8"封筒(４号)(裏)"}) {
            layoutNames_.Add(Sjis(n).c_str(), static_cast<int>(Sjis(n).size()));
        }
    }
}

int CMyGlobal::WriteSettings() {
    // One bit for each file and no early return: if kiv.ini and HyoList.dat fail, the result is 1
    // | 4 = 5 and KivUser.ini is still written.
    int failed = 0;

    CMyProfile app;
    const std::string appPath = path_.DataFile(kKivIni);
    app.Load(appPath);
    app.SetString(kSectionUser, "NAME", path_.UserName());
    app.SetInt(kSectionUser, "VER", dataVer_);
    if (postalPage_ != kPostalDownloadPage) app.SetString(kSectionYubin, "URL", postalPage_);
    // An empty path counts as a failed write, and Save is then not called.
    if (appPath.empty() || !app.Save(appPath)) failed |= 1;

    CMyProfile user;
    const std::string userPath = path_.UserFile(kKivUserIni);
    user.Load(userPath);
    size_t count = 0;
    const KeyDef* keys = UserKeys(count);
    for (size_t i = 0; i < count; ++i) {
        const KeyDef& k = keys[i];
        switch (k.kind) {
            case KeyDef::Bool:
                user.SetBool(k.section, k.key, this->*k.number != 0);
                break;
            case KeyDef::Int:
                user.SetInt(k.section, k.key, this->*k.number);
                break;
            case KeyDef::Later:
                // BATCH at its default of 100 is left out of a file that lacks the key. Once the
                // file holds it, say as 50, going back to 100 has to be written, or the next read
                // would bring 50 back.
                if (this->*k.number != k.defaultValue || user.HasKey(k.section, k.key))
                    user.SetInt(k.section, k.key, this->*k.number);
                break;
            case KeyDef::Flag:
                user.SetBool(k.section, k.key, mailFg_[k.flag] != 0);
                break;
            case KeyDef::Text:
                user.SetString(k.section, k.key, this->*k.text);
                break;
            // A password that cannot be protected does not change failed; the caller hears of it
            // only through Report.
            case KeyDef::Password: {
                const std::string& plain = this->*k.text;
                std::string sealed;
                if (plain.empty()) {
                    // Clearing the password needs no Protect call, and the empty value replaces
                    // the protected one in the file.
                    user.SetString(k.section, k.key, "");
                } else if (CMyProtect::Protect(plain, sealed)) {
                    user.SetString(k.section, k.key, sealed);
                } else {
                    // Never in the clear: the line keeps what it held before.
                    Report(
                        Sjis(u8"SMTPパスワードを暗号化出来なかったため、"
                             u8"パスワードは保存されませんでした。"));
                }
                break;
            }
        }
    }
    for (int f = 0; f < 3; ++f) {
        user.SetInt(kFormSections[f], "LEFT", forms_[f].left);
        user.SetInt(kFormSections[f], "TOP", forms_[f].top);
        user.SetInt(kFormSections[f], "WIDTH", forms_[f].width);
        user.SetInt(kFormSections[f], "HEIGHT", forms_[f].height);
    }
    if (userPath.empty() || !user.Save(userPath)) failed |= 2;

    const std::string listPath = path_.UserFile(kHyoList);
    // The list is written whole from memory, so defaults put in by LoadListColumns replace the
    // columns the file held.
    if (listPath.empty() || listColumns_.WriteList(listPath) < 0) failed |= 4;
    return failed;
}

// The capacity counts the terminator, so 52 leaves at most 51 bytes. The other text setters cut in
// the same way with their own capacities.
void CMyGlobal::SetMailHost(const std::string& v) {
    mailHost_ = FitText(v, kMailHostCapacity);
}
void CMyGlobal::SetMailUser(const std::string& v) {
    mailUser_ = FitText(v, kMailUserCapacity);
}
void CMyGlobal::SetMailPassword(const std::string& v) {
    mailPassword_ = FitText(v, kMailPasswordCapacity);
}
// ReadSettings goes through this setter as well, so a page from kiv.ini and one set by a window
// obey the same limit.
void CMyGlobal::SetPostalPage(const std::string& v) {
    postalPage_ = FitText(v, kMaxPath);
}

void CMyGlobal::SetHBackPath(const std::string& v) {
    hbackPath_ = FitText(v, kBackupPathCapacity);
}

void CMyGlobal::SetMailTurn(int n) {
    // The result lies in 10 to 255: 9 gives 10, and 300 gives 255.
    mailTurn_ = n < 10 ? 10 : (n >= 256 ? 255 : n);
}

// ---- Recent files and window places ----------------------------------------

std::string CMyGlobal::GetRecentPath(int index) const {
    if (index < 1 || index > 3) return {};
    CMyLine lines(1024);
    if (lines.ReadLines(path_.UserFile(kPathFile)) < 0 || index >= lines.Count()) return {};
    return FitText(lines.GetText(index), kMaxPath);
}

bool CMyGlobal::SetRecentPath(int index, const std::string& path) {
    if (index < 1 || index > 3) return false;
    const std::string file = path_.UserFile(kPathFile);
    if (file.empty()) return false;
    CMyLine lines(1024);
    // A file that cannot be read is treated as an empty list. The loop then adds empty lines until
    // 0 to index - 1 exist: for index 3 and no file, that is three. Lines already read stay and
    // are written back with the new one.
    if (lines.ReadLines(file) < 0) lines.Clear();
    while (lines.Count() < index) lines.Add("", 0);
    if (!lines.SetText(index, FitText(path, kMaxPath))) return false;
    return lines.WriteLines(file) >= 0;
}

void CMyGlobal::SetFormRect(int index, int left, int top, int width, int height) {
    if (index < 0 || index > 2) return;
    forms_[index] = FormRect{left, top, width, height};
}

FormRect CMyGlobal::GetFormRect(int index) const {
    return (index >= 0 && index <= 2) ? forms_[index] : FormRect{};
}

void CMyGlobal::PlaceForm(int index, IFormWindow* window) const {
    if (index < 0 || index > 2 || !window) return;
    const FormRect& r = forms_[index];
    // No place has been stored yet, so the window keeps the bounds it has. left and top are not
    // tested, since 0 is a valid position.
    if (r.width == 0 || r.height == 0) return;
    window->SetFormBounds(r.left, r.top, r.width, r.height);
}

// ---- Lists ------------------------------------------------------------------------------

std::string CMyGlobal::ListColumnRecord(const std::string& fieldName, int width) {
    std::string record(kListColumnSize, '\0');
    // Unsigned, so the shifts are well defined for a negative width too. The lowest byte goes
    // first on any machine: 105 is stored as 69 00 00 00 in hex, 250 as FA 00 00 00.
    const auto u = static_cast<uint32_t>(width);
    for (int i = 0; i < 4; ++i) record[static_cast<size_t>(i)] = static_cast<char>(u >> (8 * i));
    // The name field has 32 bytes; a limit of 31 leaves the last one zero as the terminator.
    const size_t n = FitLength(fieldName, 31);
    std::memcpy(record.data() + 4, fieldName.data(), n);
    return record;
}

void CMyGlobal::LoadListColumns() {
    // A list that reads but holds no column of the stored form (cut short, or entries of
    // another size) would leave the main list without a single column: take the defaults.
    if (listColumns_.ReadList(path_.UserFile(kHyoList)) == 0 && listColumns_.Count() > 0) {
        // A single bad record rejects the whole list. The length is tested first, because byte 4,
        // where the name starts, can only be read once the record is known to be long enough.
        bool whole = true;
        for (int i = 0; i < listColumns_.Count() && whole; ++i)
            whole = listColumns_.Length(i) == kListColumnSize && listColumns_.Get(i)[4] != '\0';
        if (whole) return;
    }
    // Also drops records that were read but did not pass the check, so defaults and stored columns
    // do not mix.
    listColumns_.Clear();
    const struct {
        const char8_t* name;
        int width;
    } columns[] = {{u8"名前", 105},    {u8"カナ", 105},   {u8"電話番号", 105},
                   {u8"郵便番号", 65}, {u8"住所１", 250}, {u8"住所２", 250}};
    for (const auto& c : columns) {
        // The same record form as in the file, so these columns pass the check above when they are
        // read back after WriteSettings.
        const std::string record = ListColumnRecord(Sjis(c.name), c.width);
        listColumns_.Add(record.data(), static_cast<int>(record.size()));
    }
}
