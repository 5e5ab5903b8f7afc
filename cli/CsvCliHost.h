// CsvCliHost: the current user's folders, remembered paths and dates for `norvela-cli csv`,
// found the way the program finds them: the data folder is the program's folder when a
// kiv.ini lies beside it, else $XDG_DATA_HOME/tavrin/kiv; the user is [USER] NAME of kiv.ini
// ("メインユーザー" when missing, the data folder itself when empty).
//
// It carries the few settings operations the CSV exchange needs until the command-line tool
// opens the settings object itself; it reads kiv.ini and KivPath.dat and writes only
// KivPath.dat.
#pragma once

#include <string>

#include "CMyDB.h"
#include "ICsvHost.h"

class CsvCliHost : public ICsvHost {
  public:
    // Finds the folders; false (with a message on stderr) when there is no data folder.
    bool Open();
    const std::string& UserFolder() const { return userFolder_; }

    std::string DocumentFile(const std::string& name) override;
    std::string UserFile(const std::string& name) override;
    std::string FolderOf(const std::string& path) override;
    std::string GetRecentPath(int index) override;
    void SetRecentPath(int index, const std::string& path) override;
    bool IsDate(const std::string& text) override;
    std::string WesternDate(const std::string& text) override;

    // The 24 address-book fields, in their order.
    static void SetAddressBookFields(CMyDB& table);

  private:
    std::string dataFolder_;  // without a trailing '/'
    std::string userFolder_;
    std::string documentFolder_;
};
