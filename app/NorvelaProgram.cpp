#include "NorvelaProgram.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "AddressBookFields.h"
#include "CMyAddressBook.h"
#include "CMyGlobal.h"
#include "CMyLabelStart.h"
#include "CMyListPrint.h"
#include "CMyNewYearRun.h"
#include "CMyObjFont.h"
#include "CMyPostal.h"
#include "CMyPrintCalibration.h"
#include "CMyPrintContext.h"
#include "CMyPrintDialogs.h"
#include "CMyUserCommands.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "ProgramLock.h"
#include "QtText.h"
#include "QuitSignals.h"
#include "SingleInstanceLock.h"
#include "Sjis.h"
#include "TfrmExport.h"
#include "TfrmHyo.h"
#include "TfrmInport.h"
#include "TfrmInput.h"
#include "TfrmLabelStart.h"
#include "TfrmLog.h"
#include "TfrmMailNew.h"
#include "TfrmMailSend.h"
#include "TfrmMain.h"
#include "TfrmMaster.h"
#include "TfrmNewRep.h"
#include "TfrmOption.h"
#include "TfrmPreSet.h"
#include "TfrmPreview.h"
#include "TfrmPrnPos.h"
#include "TfrmPrnSelect.h"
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
    printDialogs_.reset();
    bookCodes_.reset();
    main_.reset();
}

int NorvelaProgram::TakeInstance(SingleInstanceLock& lock, const std::string& path) {
    if (lock.Acquire(path)) return 0;
    ShowMessage(Sjis(u8"「Norvela」は既に起動されています"), Sjis(u8"キヴトモ"), MsgIcon::Warning);
    return 1;
}

int NorvelaProgram::TakeInstance(const std::string& dataFolder) {
    if (ProgramLock::Take(dataFolder) == ProgramLock::kTaken) return 0;
    ShowMessage(Sjis(u8"「Norvela」は既に起動されています"), Sjis(u8"キヴトモ"), MsgIcon::Warning);
    return 1;
}

void NorvelaProgram::SetupApplication(QApplication& app) {
    // No display name: the X11 and Wayland windows would append " — Norvela" to every title,
    // and the main window's title already is "Norvela（user）". Boxes fall back to this name.
    QApplication::setApplicationName(QStringLiteral("Norvela"));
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
    // The program speaks Japanese, so do the system's dialogs it opens (fonts, printing,
    // files, the buttons of message boxes), whatever the session's language.
    static QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
}

void NorvelaProgram::CreateWindows(const std::string& programFolder) {
    // Items made fresh (a new layout's, the designer's) take the real screen's scales.
    CMyObjFont::TakeScreenScale();
    global_ = programFolder.empty() ? std::make_unique<CMyGlobal>()
                                    : std::make_unique<CMyGlobal>(programFolder);
    global_->SetReport(ShowRequest);
    book_ = std::make_unique<CMyAddressBook>(*global_);
    // The main window reads the settings and opens the book as it is made.
    main_ = std::make_unique<TfrmMain>(*book_);
    bookCodes_ = std::make_unique<CMyGaijiUse::BookCodes>(book_->Table(), global_->Path());
    // The printing objects live beside the settings and the book.
    printing_ = std::make_unique<CMyPrintContext>(main_->Global(), &main_->Table(), ShowRequest,
                                                  AskThroughMessages);
    // The print dialogs of [OPT] PRINT_KIND 0 and 1 are windows; without them every way of
    // opening the printer would print without a dialog.
    printDialogs_ = std::make_unique<CMyPrintDialogs>();
    printing_->Printer().SetDialogs(printDialogs_.get());
    // One postal lookup for the program: the entry form's button and browser, and the import
    // that replaces its files.
    postal_ = std::make_unique<CMyPostal>(main_->Global().Path().DataFolder(),
                                          main_->Global().Path().ProgramFolder());
    postal_->SelectPostalFolder();
    // The customer barcode takes the town of the recipient's code from the same dictionary.
    printing_->Renderer().Barcode.SetPostal(postal_.get());
    input_ = std::make_unique<TfrmInput>(*book_, *postal_, main_.get());
    search_ = new TfrmSearch(main_->Rec(), main_->Global(), *main_, main_.get());
    mailSend_ = std::make_unique<TfrmMailSend>(main_.get());
    // A running mail job walks the book: it is canceled and joined before the book is saved,
    // its boxes going to stderr meanwhile, as nobody may be there to answer them.
    AddJobStop([this] {
        if (!mailSend_->Running()) return;
        StderrMessageService quiet;
        IMessageService* previous = SetMessageService(&quiet);
        mailSend_->CancelAndJoin();
        SetMessageService(previous);
    });
    WirePeers();
}

void NorvelaProgram::WirePeers() {
    TfrmMain::Peers peers = main_->GetPeers();
    peers.search = search_;
    peers.showEntryForm = [this](TfrmMain& main, int editIndex, int editTab) {
        input_->Execute(editIndex, editTab);
        // The contact just entered stands selected, ready for 編集 or a mark.
        if (input_->LastSavedRecord() >= 0) main.SelectRecord(input_->LastSavedRecord());
    };
    peers.entryZoom = [this](int percent) { input_->ZoomForm(percent); };
    peers.majorCategories = [this](TfrmMain& main) { EditCategories(main, 1, &main); };
    peers.minorCategories = [this](TfrmMain& main) { EditCategories(main, 2, &main); };
    TfrmInput::Hooks hooks;
    hooks.refreshList = [this] { main_->RefreshList(); };
    hooks.importPostal = [this] {
        TfrmYubinInport dialog(main_->Global(), *postal_, input_.get());
        dialog.exec();
        postal_->SelectPostalFolder();
    };
    hooks.editCategories = [this](int list) { return EditCategories(*main_, list, input_.get()); };
    input_->SetHooks(std::move(hooks));
    peers.options = [this](TfrmMain& main, int page) {
        TfrmOption dialog(main.Global(), &main);
        dialog.SetBook(&main.Table());
        if (page == 1) dialog.ShowMailPage();
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // 外字 imported there show at once, whichever button closed the options.
        if (!accepted && dialog.GaijiChanged()) main.RefreshList();
        if (!accepted) return;
        // The print dialog choice and the era form of dates may have changed.
        printing_->ApplySettings();
        main.RefreshList();
    };
    peers.postalImport = [this](TfrmMain& main) {
        TfrmYubinInport dialog(main.Global(), *postal_, &main);
        dialog.exec();
        postal_->SelectPostalFolder();
    };
    peers.csvImport = [this](TfrmMain& main) {
        TfrmInport dialog(main.Global(), main.Table(), &main);
        CMyCsvImport& import = dialog.Import();
        import.setAddressBookFields = [](CMyDB & db) { ::SetAddressBookFields(db);
    };
    import.categoriesChanged = [ this, &main ] { main.BuildTabs();
    main.FillMinorCategories();
    input_->ReloadCategories();
};
import.listChanged = [&main] { main.RefreshList();
}
;
dialog.exec();
}
;
peers.csvExport = [](TfrmMain& main) {
    TfrmExport dialog(main.Global(), main.Rec(), &main);
    // From the menu the whole book is meant: the tab alone would leave out the senders.
    dialog.SetAllContacts(true);
    dialog.exec();
};
peers.mailComposer = [this](TfrmMain& main, const std::string& senderName,
                            const std::string& senderAddress, CMyRec& recipients) {
    TfrmMailNew composer(main.Global(), *mailSend_, &main);
    composer.SetSender(senderName, senderAddress);
    composer.SetRecipients(&recipients);
    composer.exec();
};
peers.showLog = [](TfrmMain& main, const std::string& path) {
    TfrmLog log(&main);
    if (log.LoadFile(path)) log.exec();
};
peers.printMarked = [this](TfrmMain& main, bool preview) {
    TfrmPrnSelect select(main.Global(), printing_->Layout(), &main);
    select.SetChoiceOnly(true);
    select.exec();
    const int index = select.SelectedIndex();
    if (index < 0 || index >= main.Global().LayoutNames().Count()) return;
    const std::string name = main.Global().LayoutNames().GetText(index);
    printing_->Renderer().RecordFileRuns = main.mnuNenRecordPdf->isChecked();
    if (!preview) {
        if (printing_->Run().Print(&main, name, LayoutKind(name), main.PrintCondition(),
                                   main.SortText()) == CMyPrintRun::kPrinted) {
            ShowRequest(WarningRequest(CMyNewYearRun::RecordAfterRun(
                printing_->Renderer(), name, LayoutKind(name), AskThroughMessages)));
            main.RefreshList();
        }
        return;
    }
    CPrn& prn = printing_->Renderer();
    if (!prn.PrepareRun(name, LayoutKind(name), main.PrintCondition(), main.SortText())) return;
    TfrmPreview window(*printing_, name, &main);
    window.exec();
    main.RefreshList();
};
peers.printerCalibration = [](TfrmMain& main) {
    CMyPrintCalibration calibration(main.Global());
    TfrmPrnPos dialog(calibration, &main);
    dialog.exec();
};
// A run on a label layout starts at the label the user chooses (remembered per layout).
printing_->Renderer().ChooseStart = [this] {
    CPrn& prn = printing_->Renderer();
    const PrintLayout& l = prn.Layout();
    CMyLabelStart starts(main_->Global());
    TfrmLabelStart dialog(l.Rows(), l.Columns(), starts.Get(prn.LayoutName, l.Rows(), l.Columns()),
                          main_.get());
    if (dialog.exec() != 1) return false;
    if (!starts.Set(prn.LayoutName, dialog.Start()))
        ShowWarning(Sjis(u8"設定の保存に失敗しました。"));
    prn.SetStartLabel(CMyLabelStart::Slot(dialog.Start(), l.Columns()));
    return true;
};
// 印字設定 is where the user manages the list: new, rename and delete stay usable.
peers.layoutSettings = [this](TfrmMain& main) {
    TfrmPrnSelect select(main.Global(), printing_->Layout(), &main);
    select.exec();
    const int index = select.SelectedIndex();
    if (index < 0 || index >= main.Global().LayoutNames().Count()) return;
    TfrmPreSet designer(*printing_, &main);
    designer.SetLayoutIndex(index);
    designer.SetLayoutKind(LayoutKind(main.Global().LayoutNames().GetText(index)));
    designer.Open();
    designer.exec();
};
peers.newLayout = [this](TfrmMain& main) {
    TfrmNewRep dialog(main.Global(), printing_->Layout(), &main);
    dialog.exec();
};
peers.listPrint = [this](TfrmMain& main) {
    CMyListPrint::Print(printing_->Printer(), &main, main.Rec(), ShowRequest);
};
peers.columnChooser = [](TfrmMain& main) {
    TfrmHyo dialog(main.Table(), main.Global().ListColumns(), &main);
    dialog.exec();
    return dialog.Changed == 1;
};
// Users, backup and restore; after a change of user the entry form reloads its categories.
auto users = std::make_shared<CMyUserCommands>();
users->reloadEntryCategories = [this] { input_->ReloadCategories(); };
CMyUserCommands::Wire(users, peers);
peers.about = [](TfrmMain& main) {
    TfrmVersion dialog(main.Global(), &main);
    dialog.exec();
};
main_->SetPeers(std::move(peers));
}

std::vector<std::pair<std::string, std::string>> NorvelaProgram::EditCategories(TfrmMain& main,
                                                                                int list,
                                                                                QWidget* parent) {
    return TfrmMaster::Edit(main.Global(), main.Table(), list, parent, [this, &main] {
        main.BuildTabs();
        main.FillMinorCategories();
        main.RefreshList();
        input_->ReloadCategories();
    });
}

int NorvelaProgram::Run(QApplication& app) {
    // The search window may stay open beside the main window; closing the main window ends
    // the program all the same.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(main_.get(), &TfrmMain::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The session may end the process right after asking for its data: the book and the
    // settings are saved then, and again by the close that follows.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main_.get(), [this] {
        StderrMessageService quiet;
        IMessageService* previous = SetMessageService(&quiet);
        main_->SaveState();
        SetMessageService(previous);
    });
    QuitSignals quitSignals([this](int) { CloseWithoutQuestions(); });
    main_->show();
    app.exec();
    // A loop ended by the session (log-out) rather than by the main window still saves the
    // book; after a normal close this does nothing more.
    if (main_->isVisible()) CloseWithoutQuestions();
    main_->close();
    if (quiet_) {
        SetMessageService(previousMessages_);
        quiet_.reset();
    }
    return 0;
}

void NorvelaProgram::CloseWithoutQuestions() {
    if (closingWithoutQuestions_) return;
    closingWithoutQuestions_ = true;
    for (const auto& stop : jobStops_) stop();
    quiet_ = std::make_unique<StderrMessageService>();
    previousMessages_ = SetMessageService(quiet_.get());
    main_->close();
    // Every loop ends, a modal window's too, without asking each window to close: a window
    // that asks about its changes would have nobody to answer it.
    QCoreApplication::exit(0);
}
