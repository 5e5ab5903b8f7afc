#include "NorvelaProgram.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "AddressBookFields.h"
#include "CMyListPrint.h"
#include "CMyPrintContext.h"
#include "CMyUserCommands.h"
#include "Messages.h"
#include "QtText.h"
#include "SingleInstanceLock.h"
#include "Sjis.h"
#include "TfrmExport.h"
#include "TfrmHyo.h"
#include "TfrmInport.h"
#include "TfrmInput.h"
#include "TfrmMailSend.h"
#include "TfrmMain.h"
#include "TfrmOption.h"
#include "TfrmSearch.h"
#include "TfrmVersion.h"
#include "TfrmYubinInport.h"

namespace {
// The entry form's category boxes follow the user's category lists. The stand-in form that
// keeps the entry form's place has no boxes, so this does nothing until the real form is built.
template <typename Form>
void ReloadEntryCategories(Form& form) {
    if constexpr (requires { form.ReloadCategories(); }) form.ReloadCategories();
}
}  // namespace

NorvelaProgram::NorvelaProgram() = default;

NorvelaProgram::~NorvelaProgram() {
    mailSend_.reset();
    input_.reset();
    printing_.reset();
    main_.reset();
}

int NorvelaProgram::TakeInstance(SingleInstanceLock& lock, const std::string& path) {
    if (lock.Acquire(path)) return 0;
    ShowMessage(Sjis(u8"「Norvela」は既に起動されています"), Sjis(u8"キヴトモ"), MsgIcon::Warning);
    return 1;
}

void NorvelaProgram::SetupApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Norvela"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norvela"));
    // Layouts and settings name the faces of Windows; the IPA faces have the same metrics.
    const struct {
        const char8_t* windows;
        const char* ipa;
    } faces[] = {
        {u8"ＭＳ ゴシック", "IPAGothic"},    {u8"ＭＳ 明朝", "IPAMincho"},
        {u8"ＭＳ Ｐゴシック", "IPAPGothic"}, {u8"ＭＳ Ｐ明朝", "IPAPMincho"},
        {u8"MS UI Gothic", "IPAPGothic"},    {u8"MS Shell Dlg", "IPAPGothic"},
        {u8"MS Shell Dlg 2", "IPAPGothic"},
    };
    for (const auto& f : faces)
        QFont::insertSubstitution(ToQString(f.windows), QString::fromLatin1(f.ipa));
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    app.setFont(font);
}

void NorvelaProgram::CreateWindows(const std::string& programFolder) {
    main_ = std::make_unique<TfrmMain>(programFolder);
    // The printing objects live beside the settings and the book the main window owns.
    printing_ = std::make_unique<CMyPrintContext>(main_->Global(), &main_->Table());
    input_ = std::make_unique<TfrmInput>(main_.get());
    search_ = new TfrmSearch(main_->Rec(), main_->Global(), *main_, main_.get());
    mailSend_ = std::make_unique<TfrmMailSend>(main_.get());
    WirePeers();
}

void NorvelaProgram::WirePeers() {
    TfrmMain::Peers peers = main_->GetPeers();
    peers.search = search_;
    peers.options = [this](TfrmMain& main, int page) {
        TfrmOption dialog(main.Global(), &main);
        if (page == 1) dialog.ShowMailPage();
        if (dialog.exec() != QDialog::Accepted) return;
        // The print dialog choice and the era form of dates may have changed.
        printing_->ApplySettings();
        main.RefreshList();
    };
    peers.postalImport = [](TfrmMain& main) {
        TfrmYubinInport dialog(main.Global(), &main);
        dialog.exec();
        main.Global().SelectPostalFolder();
    };
    peers.csvImport = [](TfrmMain& main) {
        TfrmInport dialog(main.Global(), main.Table(), &main);
        CMyCsvImport& import = dialog.Import();
        import.setAddressBookFields = [](CMyDB & db) { ::SetAddressBookFields(db);
    };
    import.categoriesChanged = [&main] { main.BuildTabs();
    main.FillMinorCategories();
};
import.listChanged = [&main] { main.RefreshList();
}
;
dialog.exec();
}
;
peers.csvExport = [](TfrmMain& main) {
    TfrmExport dialog(main.Global(), main.Rec(), &main);
    dialog.exec();
};
peers.listPrint = [this](TfrmMain& main) {
    CMyListPrint::Print(printing_->Printer(), &main, main.Rec());
};
peers.columnChooser = [](TfrmMain& main) {
    TfrmHyo dialog(main.Table(), main.Global().ListColumns(), &main);
    dialog.exec();
    return dialog.Changed == 1;
};
// Users, backup and restore; after a change of user the entry form reloads its categories.
auto users = std::make_shared<CMyUserCommands>();
users->reloadEntryCategories = [this] { ReloadEntryCategories(*input_); };
CMyUserCommands::Wire(users, peers);
peers.about = [](TfrmMain& main) {
    TfrmVersion dialog(main.Global(), &main);
    dialog.exec();
};
main_->SetPeers(std::move(peers));
}

int NorvelaProgram::Run(QApplication& app) {
    // The search window may stay open beside the main window; closing the main window ends
    // the program all the same.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(main_.get(), &TfrmMain::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    main_->show();
    app.exec();
    // A loop ended by the session (log-out) rather than by the main window still saves the
    // book; after a normal close this does nothing more.
    main_->close();
    return 0;
}
