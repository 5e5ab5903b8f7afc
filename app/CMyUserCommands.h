// CMyUserCommands: the main window's user and backup commands, the peers openUser, newUser,
// runBackup and autoBackupDue of TfrmMain. They show TfrmUserSelect, TfrmNew and TfrmDataBack
// over the main window's settings and book, and rebuild the main window for the user now
// open (title, tabs, categories, list columns, list).
//
// The peers that Wire sets share the object, so it lives as long as they do.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TfrmMain.h"

class CMyUserCommands {
  public:
    // Sets the four peers to self.
    static void Wire(const std::shared_ptr<CMyUserCommands>& self, TfrmMain::Peers& peers);

    // After every change of user: the entry form reloads its category boxes (set by
    // NorvelaProgram).
    std::function<void()> reloadEntryCategories;

    void OpenUser(TfrmMain& main);
    // tag 0: an empty user; tag 1: a user made from a backup set (the restore).
    void NewUser(TfrmMain& main, int tag);
    // The backup window for the current user into folder (it asks first).
    void RunBackup(TfrmMain& main, const std::string& folder);
    bool AutoBackupDue(TfrmMain& main);

  private:
    void AfterUserChange(TfrmMain& main);
};
