#include "CMyGlobal.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "CMyPath.h"
#include "CMyProfile.h"
#include "CMyProtect.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// Position of the last '/' outside double-byte characters, or npos.
size_t LastSlash(const std::string& s) {
    size_t found = std::string::npos;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '/') found = i;
        i += CharLength(s.data() + i, s.size() - i);
    }
    return found;
}

// Start of the last character of s (npos for an empty s).
size_t LastCharStart(const std::string& s) {
    size_t last = std::string::npos;
    size_t i = 0;
    while (i < s.size()) {
        last = i;
        i += CharLength(s.data() + i, s.size() - i);
    }
    return last;
}

bool EndsWithSlash(const std::string& s) {
    const size_t last = LastCharStart(s);
    return last != std::string::npos && s[last] == '/';
}

// A stored or given text cut to what its member holds: before the first control byte (a tab
// stays), then to capacity - 1 bytes on a character boundary.
std::string FitText(const std::string& text, int capacity) {
    size_t n = 0;
    while (n < text.size()) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (c < 0x20 && c != '\t') break;
        ++n;
    }
    const std::string_view head(text.data(), n);
    return std::string(head.substr(0, FitLength(head, static_cast<size_t>(capacity - 1))));
}

std::string ExecutableFolder() {
    char buffer[PATH_MAX + 1] = {};
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    std::string folder;
    if (n > 0) {
        std::string utf8(buffer, static_cast<size_t>(n));
        const size_t slash = utf8.rfind('/');
        if (slash != std::string::npos) utf8.resize(slash + 1);
        if (!FromUtf8(utf8, folder)) folder.clear();
    }
    // A folder Shift-JIS cannot name leaves the program with the working folder.
    if (folder.empty()) return "./";
    // Installed, the program's own files (pictures, manual) lie in <prefix>/share/norvela
    // beside <prefix>/bin; in the build tree they lie beside the executable.
    const std::string bin = "/bin/";
    if (folder.size() > bin.size() &&
        folder.compare(folder.size() - bin.size(), bin.size(), bin) == 0) {
        const std::string shared = folder.substr(0, folder.size() - bin.size()) + "/share/norvela/";
        if (Fs().IsDirectory(shared)) return shared;
    }
    return folder;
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
    enum Kind { Bool, Int, Text, Password, Flag };
    const char* section = "";
    const char* key = "";
    Kind kind = Int;
    int CMyGlobal::*number = nullptr;        // Bool, Int
    std::string CMyGlobal::*text = nullptr;  // Text, Password
    int defaultValue = 0;
    int capacity = 0;  // Text, Password
    int flag = 0;      // Flag: index into mailFg_
};

const CMyGlobal::KeyDef* CMyGlobal::UserKeys(size_t& count) {
    using K = KeyDef;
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
        {"MAIL", "CHARSET", K::Int, &CMyGlobal::mailCharset_, nullptr, 0, 0, 0},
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
const char* const kFormSections[3] = {"FORM0", "FORM1", "FORM2"};
}  // namespace

CMyGlobal::CMyGlobal() {
    Construct(ExecutableFolder());
}

CMyGlobal::CMyGlobal(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!EndsWithSlash(folder)) folder += '/';
    Construct(folder);
}

CMyGlobal::~CMyGlobal() = default;

void CMyGlobal::Construct(const std::string& programFolder) {
    programFolder_ = programFolder;
    // A kiv.ini beside the program makes a portable installation: everything stays there.
    if (Fs().Exists(programFolder_ + kKivIni)) {
        dataFolder_ = programFolder_;
    } else {
        const std::string appData = CMyPath::AppDataPath("tavrin", "kiv");
        dataFolder_ = appData.empty() ? programFolder_ : appData + "/";
    }
    userFolder_ = dataFolder_;
    postal_.SetFolders(dataFolder_, programFolder_);
    postal_.SelectPostalFolder();
    documentFolder_ = CMyPath::DocumentsPath();
}

// ---- Paths ------------------------------------------------------------------------------

std::string CMyGlobal::CheckedPath(std::string path, const std::string& name) const {
    if (path.size() < static_cast<size_t>(kMaxPath)) return path;
    ShowWarning(Sjis(u8"ファイル名が長すぎます。"));
    return name.size() < static_cast<size_t>(kMaxPath) ? name : std::string();
}

std::string CMyGlobal::DataFile(const std::string& name) const {
    return CheckedPath(dataFolder_ + name, name);
}

std::string CMyGlobal::ProgramFile(const std::string& name) const {
    return CheckedPath(programFolder_ + name, name);
}

std::string CMyGlobal::UserFile(const std::string& name) const {
    std::string path = userFolder_;
    if (!EndsWithSlash(path)) path += '/';
    path += name;
    if (EndsWithSlash(path)) path.pop_back();
    return CheckedPath(std::move(path), name);
}

std::string CMyGlobal::DocumentFile(const std::string& name) const {
    std::string path = documentFolder_;
    if (!name.empty()) path += "/" + name;
    return CheckedPath(std::move(path), name);
}

std::string CMyGlobal::FolderOf(const std::string& path) const {
    if (path.empty() || path.size() >= static_cast<size_t>(kMaxPath)) return documentFolder_;
    const size_t slash = LastSlash(path);
    if (slash == std::string::npos) return documentFolder_;
    std::string folder = path.substr(0, slash);
    if (EndsWithSlash(folder)) folder.pop_back();
    return folder.empty() ? documentFolder_ : folder;
}

bool CMyGlobal::SetUser(const std::string& name) {
    userName_ = FitText(name, kUserNameCapacity);
    userFolder_ = dataFolder_ + userName_;
    if (userName_.empty()) return Fs().IsDirectory(dataFolder_);
    Fs().MakeDirectory(userFolder_);
    return Fs().IsDirectory(userFolder_);
}

// ---- Settings files ---------------------------------------------------------------------

void CMyGlobal::ReadSettings(bool withApplicationFile) {
    if (withApplicationFile) {
        CMyProfile app;
        app.Load(DataFile(kKivIni));
        const std::string mainUser = Sjis(u8"メインユーザー");
        std::string name =
            FitText(app.GetString(kSectionUser, "NAME", mainUser), kUserNameCapacity);
        // The name becomes a folder inside the data folder: one that could climb out of it
        // ("..", a '/') or that no user could have been given is not followed.
        if (FindBadNameChar(name) != 0 || name == "." || name == "..") {
            ShowWarning(Sjis(u8"kiv.ini のユーザー名「") + name +
                        Sjis(u8"」は使用出来ない文字を含むため、メインユーザーを開きます。"));
            name = mainUser;
        }
        SetUser(name);
        SetPostalPage(app.GetString(kSectionYubin, "URL", kPostalDownloadPage));
        dataVer_ = app.GetInt(kSectionUser, "VER", 0);
        if (dataVer_ > kDataVersion) {
            ShowWarning(
                Sjis(u8"古いバージョンのアプリケーションによる起動がされました。\n"
                     u8"上位データとの互換がない可能性があります。\n"
                     u8"最新バージョンのもので起動し直して下さい。"));
        } else if (dataVer_ < kDataVersion) {
            dataVer_ = kDataVersion;
        }
    }

    CMyProfile user;
    user.Load(UserFile(kKivUserIni));
    size_t count = 0;
    const KeyDef* keys = UserKeys(count);
    for (size_t i = 0; i < count; ++i) {
        const KeyDef& k = keys[i];
        switch (k.kind) {
            case KeyDef::Bool:
                this->*k.number = user.GetBool(k.section, k.key, k.defaultValue != 0) ? 1 : 0;
                break;
            case KeyDef::Int:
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
                this->*k.text = FitText(plain, k.capacity);
                break;
            }
        }
    }
    for (int f = 0; f < 3; ++f) {
        forms_[f].left = user.GetInt(kFormSections[f], "LEFT", 0);
        forms_[f].top = user.GetInt(kFormSections[f], "TOP", 0);
        forms_[f].width = user.GetInt(kFormSections[f], "WIDTH", 0);
        forms_[f].height = user.GetInt(kFormSections[f], "HEIGHT", 0);
    }

    LoadListColumns();

    layoutNames_.Clear();
    if (layoutNames_.ReadLines(UserFile(kRepList)) < 0 || layoutNames_.Count() == 0) {
        layoutNames_.Clear();
        for (const char8_t* n : {u8"年賀状", u8"普通はがき(１)", u8"普通はがき(２)",
                                 u8"封筒(４号)(表)", u8"封筒(４号)(裏)"}) {
            layoutNames_.Add(Sjis(n).c_str(), static_cast<int>(Sjis(n).size()));
        }
    }
}

int CMyGlobal::WriteSettings() {
    int failed = 0;

    CMyProfile app;
    const std::string appPath = DataFile(kKivIni);
    app.Load(appPath);
    app.SetString(kSectionUser, "NAME", userName_);
    app.SetInt(kSectionUser, "VER", dataVer_);
    if (postalPage_ != kPostalDownloadPage) app.SetString(kSectionYubin, "URL", postalPage_);
    if (appPath.empty() || !app.Save(appPath)) failed |= 1;

    CMyProfile user;
    const std::string userPath = UserFile(kKivUserIni);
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
            case KeyDef::Flag:
                user.SetBool(k.section, k.key, mailFg_[k.flag] != 0);
                break;
            case KeyDef::Text:
                user.SetString(k.section, k.key, this->*k.text);
                break;
            case KeyDef::Password: {
                const std::string& plain = this->*k.text;
                std::string sealed;
                if (plain.empty()) {
                    user.SetString(k.section, k.key, "");
                } else if (CMyProtect::Protect(plain, sealed)) {
                    user.SetString(k.section, k.key, sealed);
                } else {
                    // Never in the clear: the line keeps what it held before.
                    ShowWarning(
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

    const std::string listPath = UserFile(kHyoList);
    if (listPath.empty() || listColumns_.WriteList(listPath) < 0) failed |= 4;
    return failed;
}

void CMyGlobal::SetMailHost(const std::string& v) {
    mailHost_ = FitText(v, kMailHostCapacity);
}
void CMyGlobal::SetMailUser(const std::string& v) {
    mailUser_ = FitText(v, kMailUserCapacity);
}
void CMyGlobal::SetMailPassword(const std::string& v) {
    mailPassword_ = FitText(v, kMailPasswordCapacity);
}
void CMyGlobal::SetPostalPage(const std::string& v) {
    postalPage_ = FitText(v, kMaxPath);
}

void CMyGlobal::SetHBackPath(const std::string& v) {
    hbackPath_ = FitText(v, kBackupPathCapacity);
}

void CMyGlobal::SetMailTurn(int n) {
    mailTurn_ = n < 10 ? 10 : (n >= 256 ? 255 : n);
}

// ---- Recent files, window places, backup numbers ----------------------------------------

std::string CMyGlobal::GetRecentPath(int index) const {
    if (index < 1 || index > 3) return {};
    CMyLine lines(1024);
    if (lines.ReadLines(UserFile(kPathFile)) < 0 || index >= lines.Count()) return {};
    return FitText(lines.GetText(index), kMaxPath);
}

bool CMyGlobal::SetRecentPath(int index, const std::string& path) {
    if (index < 1 || index > 3) return false;
    const std::string file = UserFile(kPathFile);
    if (file.empty()) return false;
    CMyLine lines(1024);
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
    if (r.width == 0 || r.height == 0) return;
    window->SetFormBounds(r.left, r.top, r.width, r.height);
}

int CMyGlobal::PeekBackupNo() const {
    return hbackSuCu_ < hbackSu_ ? hbackSuCu_ + 1 : 1;
}

int CMyGlobal::NextBackupNo() {
    const int number = PeekBackupNo();
    if (++hbackSuCu_ >= hbackSu_) hbackSuCu_ = 0;
    return number;
}

// ---- Lists ------------------------------------------------------------------------------

std::string CMyGlobal::ListColumnRecord(const std::string& fieldName, int width) {
    std::string record(kListColumnSize, '\0');
    const auto u = static_cast<uint32_t>(width);
    for (int i = 0; i < 4; ++i) record[static_cast<size_t>(i)] = static_cast<char>(u >> (8 * i));
    const size_t n = FitLength(fieldName, 31);
    std::memcpy(record.data() + 4, fieldName.data(), n);
    return record;
}

void CMyGlobal::LoadListColumns() {
    // A list that reads but holds no column of the stored form (cut short, or entries of
    // another size) would leave the main list without a single column: take the defaults.
    if (listColumns_.ReadList(UserFile(kHyoList)) == 0 && listColumns_.Count() > 0) {
        bool whole = true;
        for (int i = 0; i < listColumns_.Count() && whole; ++i)
            whole = listColumns_.Length(i) == kListColumnSize && listColumns_.Get(i)[4] != '\0';
        if (whole) return;
    }
    listColumns_.Clear();
    const struct {
        const char8_t* name;
        int width;
    } columns[] = {{u8"名前", 105},    {u8"カナ", 105},   {u8"電話番号", 105},
                   {u8"郵便番号", 65}, {u8"住所１", 250}, {u8"住所２", 250}};
    for (const auto& c : columns) {
        const std::string record = ListColumnRecord(Sjis(c.name), c.width);
        listColumns_.Add(record.data(), static_cast<int>(record.size()));
    }
}

// ---- Path and name helpers --------------------------------------------------------------

size_t CMyGlobal::FileNamePart(const std::string& path) {
    const size_t slash = LastSlash(path);
    return slash == std::string::npos ? 0 : slash;
}

void CMyGlobal::SetExtension(std::string& path, const std::string& ext, bool replace) {
    size_t i = FileNamePart(path);
    while (i < path.size()) {
        if (path[i] == '.') {
            if (replace) path = path.substr(0, i) + ext;
            return;
        }
        i += CharLength(path.data() + i, path.size() - i);
    }
    path += ext;
}

bool CMyGlobal::FileExists(const std::string& path) {
    return !path.empty() && Fs().Exists(path) && !Fs().IsDirectory(path);
}

bool CMyGlobal::IsWritableFolder(const std::string& folder) {
    if (folder.empty() || folder.size() + 10 >= static_cast<size_t>(kMaxPath)) return false;
    const std::string check = folder + "/make.chk";
    auto file = Fs().Create(check);
    if (!file) return false;
    file->Close();
    file.reset();
    Fs().Remove(check);
    return true;
}

bool CMyGlobal::IsNameChar(unsigned char c) {
    if (c >= 0x20 && c <= 0x2F) return c == 0x28 || c == 0x29;
    if (c >= 0x3A && c <= 0x3F) return false;
    if (c >= 0x5B && c <= 0x5E) return false;
    if (c >= 0x7B && c <= 0x7E) return false;
    return true;
}

unsigned char CMyGlobal::FindBadNameChar(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        const auto c = static_cast<unsigned char>(text[i]);
        if (n == 1 && c != ' ' && !IsNameChar(c)) return c;
        i += n;
    }
    return 0;
}

int CMyGlobal::LayoutKind(const std::string& name) {
    if (name.size() < 4) return 2;
    const std::string nenga = Sjis(u8"年賀");
    const std::string envelope = Sjis(u8"封筒");
    if (name.compare(0, nenga.size(), nenga) == 0) return 1;
    if (name.compare(0, envelope.size(), envelope) != 0) return 2;
    const std::string back = Sjis(u8"裏");
    size_t i = 0;
    while (i < name.size()) {
        const size_t n = CharLength(name.data() + i, name.size() - i);
        if (name.compare(i, n, back) == 0) return 4;
        i += n;
    }
    return 3;
}
