// CMyPath: the program's folders (program, data, documents, the current user's) and every
// file path built from them, with the path and user-name rules they follow.
//
// What a caller may rely on:
// - Paths are Shift-JIS texts with '/' as separator. Every scan for a separator, a dot or a
//   last character steps over double-byte characters whole.
// - The path operations return a text of the caller's own (not a buffer the next call
//   overwrites), so the mail thread may build its log paths while the window thread waits.
// - A path of 260 bytes or more is refused: the result is then the name alone when it is
//   shorter than 260 bytes, else empty, and "ファイル名が長すぎます。" goes to the report
//   function (SetReport), once for each refused path.
// - The desktop folders (DocumentsPath, AppDataPath, ConfigHomeUtf8) answer without a trailing
//   '/'. A folder whose name Shift-JIS cannot carry counts as not reported (empty result),
//   since the program could not name the files inside it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "Messages.h"

class CMyPath {
  public:
    static constexpr int kMaxPath = 260;          // a path holds fewer bytes than this
    static constexpr int kUserNameCapacity = 31;  // terminator included

    // Finds the program folder from the running executable.
    CMyPath();
    // The same with a given program folder ('/' added when missing); for tests and tools.
    explicit CMyPath(const std::string& programFolder);

    // Where a refused path is told; unset, it is refused without a word (tests, tools). Paths
    // are built on the mail thread too, so the function must be callable from any thread.
    void SetReport(NoticeFn report) { report_ = std::move(report); }

    // ---- Folders --------------------------------------------------------------------------
    // A kiv.ini beside the program makes a portable installation whose data folder is the
    // program folder; otherwise the data folder is AppDataPath("tavrin", "kiv").
    const std::string& ProgramFolder() const { return programFolder_; }  // ends in '/'
    const std::string& DataFolder() const { return dataFolder_; }        // ends in '/'
    // Whether the data folder could be made and written when this object was made; when not,
    // the program says DataFolderMessage ("データフォルダに書き込めません: PATH") and stops.
    bool DataFolderUsable() const { return dataFolderUsable_; }
    std::string DataFolderMessage() const;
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

    // Makes name (cut to 30 bytes, and at its first control byte) the current user and creates
    // its folder; true when the folder exists afterwards (a folder that was there already is
    // no error).
    bool SetUser(const std::string& name);

    // ---- Path and name rules --------------------------------------------------------------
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
    // The typing filter of user names (a user name becomes a folder).
    static bool IsNameChar(unsigned char c);
    // The first byte of text that no user name may hold (double-byte characters and spaces
    // pass), or 0.
    static unsigned char FindBadNameChar(const std::string& text);
    // A stored or given text cut to what a buffer of capacity bytes held in the Windows
    // program: before the first control byte (a tab stays), then to capacity - 1 bytes on a
    // character boundary.
    static std::string FitText(const std::string& text, int capacity);
    // A '/' is the last character of s (a trail byte of a double-byte character is not).
    static bool EndsWithSlash(const std::string& s);

    // ---- Desktop folders ------------------------------------------------------------------
    // The XDG documents folder: $XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR of
    // $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents when it exists, else the home folder;
    // empty when there is no home folder either.
    static std::string DocumentsPath();
    // The folder app inside the folder vendor inside the application-data folder
    // ($XDG_DATA_HOME, default ~/.local/share), created when missing. Empty when there is no
    // application-data folder or a test file "make.chk" cannot be created in the result.
    static std::string AppDataPath(const std::string& vendor, const std::string& app);
    // The same folder's name, without making or checking it; empty when there is no
    // application-data folder.
    static std::string AppDataFolder(const std::string& vendor, const std::string& app);
    // $XDG_CONFIG_HOME (default ~/.config) in UTF-8, for files that never leave this machine;
    // empty when there is no home folder.
    static std::string ConfigHomeUtf8();

  private:
    // Reports "ファイル名が長すぎます。" and applies the fallback when path is too long.
    std::string CheckedPath(std::string path, const std::string& name) const;

    std::string programFolder_;
    std::string dataFolder_;
    bool dataFolderUsable_ = true;
    std::string documentFolder_;
    std::string userName_;
    std::string userFolder_;
    NoticeFn report_;
};
