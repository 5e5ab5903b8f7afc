// ICsvHost: what the CSV import and export need from the settings object of the running
// program: the folders of the current user, the remembered import and export paths, and the
// date conversions. The windows and norvela-cli hand in the settings object behind it; tests
// hand in a small stand-in with scratch folders.
//
// Paths are Shift-JIS with '/' as separator, as everywhere in the program.
#pragma once

#include <string>

class ICsvHost {
  public:
    virtual ~ICsvHost() = default;
    // The user's documents folder followed by '/' and name (the folder alone for "").
    virtual std::string DocumentFile(const std::string& name) = 0;
    // A file of the current user's folder.
    virtual std::string UserFile(const std::string& name) = 0;
    // Start folder of a file dialog for path (the documents folder when path has none).
    virtual std::string FolderOf(const std::string& path) = 0;
    // Remembered path: 1 the last CSV imported, 2 the last CSV exported; "" when none.
    virtual std::string GetRecentPath(int index) = 0;
    virtual void SetRecentPath(int index, const std::string& path) = 0;
    // A date in Western or era form ("1989/1/8", "H1/1/8").
    virtual bool IsDate(const std::string& text) = 0;
    // The date as stored, "yyyy/mm/dd"; "" when text is no date.
    virtual std::string WesternDate(const std::string& text) = 0;
};
