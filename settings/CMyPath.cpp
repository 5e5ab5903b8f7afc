#include "CMyPath.h"

#include <cstdlib>

#include "FileSystem.h"
#include "Sjis.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An absolute folder from the environment (XDG rule: relative values are ignored).
std::string EnvFolder(const char* name) {
    std::string v = Env(name);
    if (v.empty() || v.front() != '/') return {};
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
}

std::string HomeUtf8() {
    return EnvFolder("HOME");
}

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
    if (!FromUtf8(config + "/user-dirs.dirs", sjisPath) || !ReadWholeFile(sjisPath, text)) {
        return {};
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        if (line.rfind(key, 0) != 0) continue;
        const size_t close = line.find('"', key.size());
        if (close == std::string::npos) continue;
        std::string value = line.substr(key.size(), close - key.size());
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
    file.reset();
    Fs().Remove(check);
    return folder;
}
