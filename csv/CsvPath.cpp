/*
 * Completes a typed path with the documents folder and a default extension, and recognises vCard
 * paths by their last four bytes.
 */
#include "CsvPath.h"

#include "Sjis.h"

std::string ResolveCsvPath(ICsvHost& host, const std::string& typed, const char* extension) {
    size_t nameStart = 0;
    bool hasFolder = false;
    for (size_t i = 0; i < typed.size(); i += CharLength(typed.data() + i, typed.size() - i)) {
        if (typed[i] == '/') {
            hasFolder = true;
            nameStart = i + 1;
        }
    }
    std::string path = hasFolder ? typed : host.DocumentFile(typed);
    if (path.empty()) return path;  // the folder and name were too long; already reported
    // The folder put in front has moved the name, so its start is searched again in the full path.
    if (!hasFolder) {
        nameStart = 0;
        for (size_t i = 0; i < path.size(); i += CharLength(path.data() + i, path.size() - i))
            if (path[i] == '/') nameStart = i + 1;
    }
    // Dots in folder names do not count: in C:/a.b/list the name starts at 7 and has no dot, so
    // the extension is added.
    bool hasDot = false;
    for (size_t i = nameStart; i < path.size(); i += CharLength(path.data() + i, path.size() - i))
        if (path[i] == '.') hasDot = true;
    if (!hasDot) path += extension;
    return path;
}

bool IsVCardPath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".vcf";
}
