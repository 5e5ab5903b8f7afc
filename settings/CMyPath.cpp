/*
 * Works out the program's folders from the executable's place, a marker file and the desktop's
 * environment variables, then joins file names to them. Constructing an object fixes the program,
 * data and document folders; SetUser later moves the user folder below the data folder. The
 * builders that join a name to a folder end in CheckedPath, which enforces the length limit.
 * Environment and /proc texts are handled as UTF-8 and converted to Shift-JIS before they reach
 * the file calls, and an empty string stands for "no such folder" throughout.
 */
#include "CMyPath.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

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

// The link text ends with the executable's own name, so it is cut after the last '/'. Searching
// bytes is enough here because UTF-8 never uses '/' inside a longer character.
std::string ExecutableFolder() {
    char buffer[PATH_MAX + 1] = {};
    // readlink writes no terminator; the string below takes its length from n.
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
    // With "/opt/x/bin/" the last five bytes match, leaving "/opt/x" and giving
    // "/opt/x/share/norvela/". When that folder does not exist, the bin folder itself is returned.
    if (folder.size() > bin.size() &&
        folder.compare(folder.size() - bin.size(), bin.size(), bin) == 0) {
        const std::string shared = folder.substr(0, folder.size() - bin.size()) + "/share/norvela/";
        if (Fs().IsDirectory(shared)) return shared;
    }
    return folder;
}

// Only the presence of this file is tested here; its content plays no part in choosing the
// folders.
const char kKivIni[] = "kiv.ini";

// getenv returns null for an unset variable, and a std::string must not be built from null. Unset
// and empty thus look the same to callers.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An absolute folder from the environment (XDG rule: relative values are ignored).
std::string EnvFolder(const char* name) {
    // Trailing slashes go so that callers can append "/name"; the size test keeps a lone "/"
    // whole. "/data//" becomes "/data".
    std::string v = Env(name);
    if (v.empty() || v.front() != '/') return {};
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
}

std::string HomeUtf8() {
    return EnvFolder("HOME");
}

// Empty input and a name Shift-JIS cannot carry both give an empty result, so callers need a
// single test.
std::string ToProgramPath(const std::string& utf8) {
    std::string sjis;
    if (utf8.empty() || !FromUtf8(utf8, sjis)) return {};
    return sjis;
}

std::string DataHomeUtf8() {
    std::string v = EnvFolder("XDG_DATA_HOME");
    if (!v.empty()) return v;
    const std::string home = HomeUtf8();
    return home.empty() ? std::string() : home + "/.local/share";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs, with $HOME expanded.
std::string DocumentsFromUserDirs() {
    const std::string config = CMyPath::ConfigHomeUtf8();
    if (config.empty()) return {};
    std::string text;
    std::string sjisPath;
    // The file's path must be converted for ReadWholeFile, while the text read from it stays UTF-8
    // like the other values here.
    if (!FromUtf8(config + "/user-dirs.dirs", sjisPath) || !ReadWholeFile(sjisPath, text)) {
        return {};
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Moved on before the checks below, so that each continue goes to the next line instead of
        // repeating this one.
        pos = end + 1;
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // The key must start at the line's first byte, so a line commented out with '#' does not
        // match. A line that fails a later check is passed over as well, and the first acceptable
        // one wins.
        if (line.rfind(key, 0) != 0) continue;
        const size_t close = line.find('"', key.size());
        if (close == std::string::npos) continue;
        std::string value = line.substr(key.size(), close - key.size());
        // The 5 is the length of "$HOME": "$HOME/Documents" keeps "/Documents" and gets the home
        // folder in front.
        if (value.rfind("$HOME", 0) == 0) value = HomeUtf8() + value.substr(5);
        if (value.empty() || value.front() != '/') continue;
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        return value;
    }
    return {};
}

}  // namespace

std::string CMyPath::ConfigHomeUtf8() {
    std::string v = EnvFolder("XDG_CONFIG_HOME");
    if (!v.empty()) return v;
    const std::string home = HomeUtf8();
    return home.empty() ? std::string() : home + "/.config";
}

// A folder named by the environment or by user-dirs.dirs is taken without testing that it exists;
// only the guessed ~/Documents must be a directory, else the home folder serves.
std::string CMyPath::DocumentsPath() {
    std::string folder = EnvFolder("XDG_DOCUMENTS_DIR");
    if (folder.empty()) folder = DocumentsFromUserDirs();
    if (folder.empty()) {
        const std::string home = HomeUtf8();
        if (home.empty()) return {};
        const std::string documents = ToProgramPath(home + "/Documents");
        if (!documents.empty() && Fs().IsDirectory(documents)) return documents;
        folder = home;
    }
    return ToProgramPath(folder);
}

std::string CMyPath::AppDataFolder(const std::string& vendor, const std::string& app) {
    const std::string base = ToProgramPath(DataHomeUtf8());
    return base.empty() ? std::string() : base + "/" + vendor + "/" + app;
}

// The folders are made from the outside in, since each needs its parent. The results of the single
// steps are not examined: creating the test file fails if any level is missing or the last one is
// not writable.
std::string CMyPath::AppDataPath(const std::string& vendor, const std::string& app) {
    const std::string base = ToProgramPath(DataHomeUtf8());
    if (base.empty()) return {};
    // A fresh account may not have ~/.local/share yet; the desktop would create it as well.
    MakeDirectories(base);
    std::string folder = base + "/" + vendor;
    Fs().MakeDirectory(folder);
    folder += "/" + app;
    Fs().MakeDirectory(folder);
    const std::string check = folder + "/make.chk";
    auto file = Fs().Create(check);
    if (!file) return {};
    file->Close();
    // The file object is released before its file is removed.
    file.reset();
    Fs().Remove(check);
    return folder;
}

// ---- Folders and paths ------------------------------------------------------------------

CMyPath::CMyPath() : CMyPath(ExecutableFolder()) {}

// The size test leaves a lone "/" alone, so the next line can recognise the constructor's mark for
// a missing data folder.
std::string CMyPath::DataFolderMessage() const {
    std::string folder = dataFolder_;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder == "/") folder = "$XDG_DATA_HOME/tavrin/kiv";  // no home folder to name
    return Sjis(u8"データフォルダに書き込めません: ") + folder;
}

// The data folder must be settled before userFolder_ copies it; until SetUser runs, user files
// therefore resolve to the data folder itself.
CMyPath::CMyPath(const std::string& programFolder) {
    programFolder_ = programFolder;
    if (!EndsWithSlash(programFolder_)) programFolder_ += '/';
    // A kiv.ini beside the program makes a portable installation: everything stays there.
    // A data folder that cannot be written is reported, never replaced by the program's
    // folder: the user's book would be left behind and an empty one written beside the program.
    if (Fs().Exists(programFolder_ + kKivIni)) {
        dataFolder_ = programFolder_;
        dataFolderUsable_ = IsWritableFolder(programFolder_);
    } else {
        const std::string appData = AppDataPath("tavrin", "kiv");
        dataFolderUsable_ = !appData.empty();
        // AppDataPath gives nothing on failure, so the name is asked for separately to let
        // DataFolderMessage show which folder was meant.
        const std::string folder = dataFolderUsable_ ? appData : AppDataFolder("tavrin", "kiv");
        dataFolder_ = folder.empty() ? std::string("/") : folder + "/";
    }
    userFolder_ = dataFolder_;
    documentFolder_ = DocumentsPath();
}

// 259 bytes pass and 260 are refused. The fallback is the bare name, a relative path, and it must
// meet the same limit.
std::string CMyPath::CheckedPath(std::string path, const std::string& name) const {
    if (path.size() < static_cast<size_t>(kMaxPath)) return path;
    Tell(report_, WarningRequest(Sjis(u8"ファイル名が長すぎます。")));
    return name.size() < static_cast<size_t>(kMaxPath) ? name : std::string();
}

std::string CMyPath::DataFile(const std::string& name) const {
    return CheckedPath(dataFolder_ + name, name);
}

std::string CMyPath::ProgramFile(const std::string& name) const {
    return CheckedPath(programFolder_ + name, name);
}

// With data folder "/d/" and user "bob", "a.txt" gives "/d/bob/a.txt". Without a user the folder
// already ends in '/', hence the test before adding one.
std::string CMyPath::UserFile(const std::string& name) const {
    std::string path = userFolder_;
    if (!EndsWithSlash(path)) path += '/';
    path += name;
    if (EndsWithSlash(path)) path.pop_back();
    return CheckedPath(std::move(path), name);
}

std::string CMyPath::DocumentFile(const std::string& name) const {
    std::string path = documentFolder_;
    if (!name.empty()) path += "/" + name;
    return CheckedPath(std::move(path), name);
}

std::string CMyPath::FolderOf(const std::string& path) const {
    if (path.empty() || path.size() >= static_cast<size_t>(kMaxPath)) return documentFolder_;
    const size_t slash = LastSlash(path);
    if (slash == std::string::npos) return documentFolder_;
    std::string folder = path.substr(0, slash);
    if (EndsWithSlash(folder)) folder.pop_back();
    return folder.empty() ? documentFolder_ : folder;
}

// An empty name selects the data folder itself, and nothing is created. Otherwise the answer comes
// from looking at the folder afterwards, not from the result of making it.
bool CMyPath::SetUser(const std::string& name) {
    userName_ = FitText(name, kUserNameCapacity);
    userFolder_ = dataFolder_ + userName_;
    if (userName_.empty()) return Fs().IsDirectory(dataFolder_);
    Fs().MakeDirectory(userFolder_);
    return Fs().IsDirectory(userFolder_);
}

// ---- Path and name rules ------------------------------------------------------------------

size_t CMyPath::FileNamePart(const std::string& path) {
    const size_t slash = LastSlash(path);
    return slash == std::string::npos ? 0 : slash;
}

void CMyPath::SetExtension(std::string& path, const std::string& ext, bool replace) {
    // Starting at the last '/' keeps dots in folder names out of the search: "v1.2/log" gets ext
    // appended. The scan stops at the first dot of the file name.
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

bool CMyPath::FileExists(const std::string& path) {
    return !path.empty() && Fs().Exists(path) && !Fs().IsDirectory(path);
}

bool CMyPath::IsWritableFolder(const std::string& folder) {
    // The longest folder accepted has 249 bytes; with the nine of "/make.chk" the test path has
    // 258 and stays under the limit.
    if (folder.empty() || folder.size() + 10 >= static_cast<size_t>(kMaxPath)) return false;
    const std::string check = folder + "/make.chk";
    auto file = Fs().Create(check);
    if (!file) return false;
    file->Close();
    file.reset();
    Fs().Remove(check);
    return true;
}

// Of the signs from space to '/', only the parentheses pass. '/' is refused, so a name cannot add
// a folder level. '@', '_' and bytes from 0x80 up pass.
bool CMyPath::IsNameChar(unsigned char c) {
    if (c >= 0x20 && c <= 0x2F) return c == 0x28 || c == 0x29;
    if (c >= 0x3A && c <= 0x3F) return false;
    if (c >= 0x5B && c <= 0x5E) return false;
    if (c >= 0x7B && c <= 0x7E) return false;
    return true;
}

unsigned char CMyPath::FindBadNameChar(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        const auto c = static_cast<unsigned char>(text[i]);
        // Only single-byte characters are tested, because the second byte of a double-byte one may
        // equal a refused sign. A zero byte passes IsNameChar, so the result 0 can only mean that
        // nothing was found.
        if (n == 1 && c != ' ' && !IsNameChar(c)) return c;
        i += n;
    }
    return 0;
}

// A stored or given text cut to what its member holds: before the first control byte (a tab
// stays), then to capacity - 1 bytes on a character boundary.
std::string CMyPath::FitText(const std::string& text, int capacity) {
    size_t n = 0;
    while (n < text.size()) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (c < 0x20 && c != '\t') break;
        ++n;
    }
    const std::string_view head(text.data(), n);
    // capacity counts a terminator and must be at least 1; 31 leaves 30 bytes.
    return std::string(head.substr(0, FitLength(head, static_cast<size_t>(capacity - 1))));
}

bool CMyPath::EndsWithSlash(const std::string& s) {
    const size_t last = LastCharStart(s);
    return last != std::string::npos && s[last] == '/';
}
