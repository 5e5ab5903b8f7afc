#include "CMyUserCommands.h"

#include "CMyAddressBook.h"
#include "CMyBackup.h"
#include "Messages.h"
#include "Sjis.h"
#include "TfrmDataBack.h"
#include "TfrmNew.h"
#include "TfrmUserSelect.h"

void CMyUserCommands::Wire(const std::shared_ptr<CMyUserCommands>& self, TfrmMain::Peers& peers) {
    peers.openUser = [self](TfrmMain& main) { self->OpenUser(main); };
    peers.newUser = [self](TfrmMain& main, int tag) { self->NewUser(main, tag); };
    peers.runBackup = [self](TfrmMain& main, const std::string& folder) {
        self->RunBackup(main, folder);
    };
    peers.autoBackupDue = [self](TfrmMain& main) { return self->AutoBackupDue(main); };
}

void CMyUserCommands::AfterUserChange(TfrmMain& main) {
    main.AfterUserChange();
    if (reloadEntryCategories) reloadEntryCategories();
}

void CMyUserCommands::OpenUser(TfrmMain& main) {
    CMyAddressBook& book = main.Book();
    book.FinishMonthlyCopies();
    TfrmUserSelect dialog(main.Global(), book, &main);
    dialog.exec();
    if (!dialog.Result()) return;
    if (!dialog.BookFound()) book.MakeEmpty();
    AfterUserChange(main);
}

void CMyUserCommands::NewUser(TfrmMain& main, int tag) {
    CMyGlobal& global = main.Global();
    CMyAddressBook& book = main.Book();
    book.FinishMonthlyCopies();
    const std::string previous = global.Path().UserName();
    TfrmNew dialog(global, book, &main);
    dialog.SetMode(tag == 1 ? 1 : 0);
    dialog.exec();
    switch (dialog.Result()) {
        case 1:
            global.ReadSettings(false);
            book.ClearRecords();
            // Written at once: an empty book is not saved at the close, and the user's folder
            // would otherwise have no book that says it starts empty.
            if (book.Save(global.Path().UserFile("kiv.ndb")) != 0)
                ShowWarning(Sjis(u8"データの保存に失敗しました。"));
            if (global.WriteSettings() != 0) ShowWarning(Sjis(u8"設定の保存に失敗しました。"));
            break;
        case 2: {
            // The new user is current from here, but the open book and settings are still the
            // previous user's (already saved). A program close before the copy is done (a quit
            // signal) would write them into the new user's folder: the new user starts empty.
            global.ReadSettings(false);
            book.ClearRecords();
            TfrmDataBack copy(global, &main);
            copy.SetJob(0, dialog.SourceFolder(), global.Path().UserFile(""));
            copy.exec();
            CMyBackup::Warnings warnings;
            CMyBackup::CompleteRestore(global, book, copy.LastResult() == CMyBackup::kDone,
                                       previous, AskThroughMessages, warnings);
            ShowWarnings(warnings);
            break;
        }
        default:
            return;
    }
    AfterUserChange(main);
}

void CMyUserCommands::RunBackup(TfrmMain& main, const std::string& folder) {
    main.Book().FinishMonthlyCopies();  // a set holds no half-made safety copy
    TfrmDataBack dialog(main.Global(), &main);
    dialog.SetJob(1, main.Global().Path().UserFile(""), folder);
    // A backup that ended without a word left the user guessing where the set went.
    if (dialog.exec() == QDialog::Accepted && dialog.LastResult() == CMyBackup::kDone) {
        ShowMessage(Sjis(u8"バックアップが完了しました。\n") +
                        CMyBackup::SetFolder(main.Global(), folder, dialog.SetNumber()),
                    Sjis(u8"住所録"), MsgIcon::Information);
    }
}

bool CMyUserCommands::AutoBackupDue(TfrmMain& main) {
    return CMyBackup::AutoBackupDue(main.Global());
}
