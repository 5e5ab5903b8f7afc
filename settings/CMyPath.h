// CMyPath: where the per-user folders of the desktop are. No state of its own.
//
// Both operations answer with Shift-JIS program paths using '/' and without a trailing '/'.
// A folder whose name Shift-JIS cannot carry counts as not reported (empty result), since the
// program could not name the files inside it.
#pragma once

#include <string>

class CMyPath {
  public:
    // The XDG documents folder: $XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR of
    // $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents when it exists, else the home folder;
    // empty when there is no home folder either.
    static std::string DocumentsPath();
    // The folder app inside the folder vendor inside the application-data folder
    // ($XDG_DATA_HOME, default ~/.local/share), created when missing. Empty when there is no
    // application-data folder or a test file "make.chk" cannot be created in the result.
    static std::string AppDataPath(const std::string& vendor, const std::string& app);
    // $XDG_CONFIG_HOME (default ~/.config) in UTF-8, for files that never leave this machine;
    // empty when there is no home folder.
    static std::string ConfigHomeUtf8();
};
