// The own print dialog, offscreen: what it shows, which ranges it offers, what it returns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "CMyObjFont.h"
#include "CMyPrintCalibration.h"
#include "CMyPrintDialogs.h"
#include "CMyReplyCard.h"
#include "TestEnv.h"
#include "TfrmPrnDlg.h"
#include "TfrmPrnPos.h"
#include "TfrmPrnSetup.h"

namespace {

// Widgets need a QApplication, and a process may have only one, so the first caller makes it and
// later callers find it through instance(). QApplication keeps referring to argc and argv, which
// is why they are static and outlive the call. The object is left alive until the process ends.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "print_windows_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Each test gets a fresh temporary folder and a record that prints to a PDF file, so no real
// printer is needed. A dialog is given the record's address and writes the chosen range, face and
// settings into it; the tests read them back after Run().
class TfrmPrnDlgTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        record.settings = CMyPrinterSettings::PdfFile(dir.File("x.pdf"), 100, 148);
    }
    // Clicks 印刷 with the given range choice and returns the dialog's result.
    int Run(TfrmPrnDlg& dialog) {
        // -1 is not a result the tests expect, so it shows that finished was never emitted.
        // click() runs the connected slots before it returns, so the result is already set at the
        // return.
        int result = -1;
        QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
        dialog.show();
        dialog.cmd_Run->click();
        return result;
    }
    TempDir dir;
    PrintRecord record;
};

// The window title takes the job's title in brackets, and the 100 by 148 page is shown under its
// paper name.
TEST_F(TfrmPrnDlgTest, ShowsThePrinterAndTheTitle) {
    TfrmPrnDlg dialog(nullptr, &record, SJ(u8"年賀状"), 0, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("印刷（年賀状）"));
    EXPECT_EQ(dialog.txt_DevName->text(), QStringLiteral("PDF"));
    EXPECT_EQ(dialog.txt_Paper->text(), QString::fromUtf8("はがき"));
    EXPECT_EQ(dialog.txt_Orientation->text(), QString::fromUtf8("縦"));
    EXPECT_TRUE(dialog.txt_DevName->isReadOnly());
    EXPECT_TRUE(dialog.cmd_Run->isDefault());
    // A title of 50 bytes is left out altogether, not shortened, and the window title is the bare
    // word.
    TfrmPrnDlg untitled(nullptr, &record, std::string(50, 'a'), 0, nullptr);
    EXPECT_EQ(untitled.windowTitle(), QString::fromUtf8("印刷"));
    // No sender line for a job that prints no sender; the sender's name for one that does.
    EXPECT_TRUE(untitled.lbl_Sender->isHidden());
    record.senderCaption = SJ(u8"差出人: 見本　太郎");
    TfrmPrnDlg card(nullptr, &record, "t", 0, nullptr);
    // isHidden() is asked rather than isVisible(), because the dialog has not been shown and
    // isVisible() would be false for its children in either case.
    EXPECT_FALSE(card.lbl_Sender->isHidden());
    EXPECT_EQ(card.lbl_Sender->text(), QString::fromUtf8("差出人: 見本　太郎"));
}

// A 往復はがき's face is asked for it alone: the 返信 face first, as the cards go through twice.
TEST_F(TfrmPrnDlgTest, AReplyCardAsksWhichFace) {
    {
        // Without offerCardSide the group stays hidden, and a run leaves the face at 0.
        TfrmPrnDlg plain(nullptr, &record, "", 0, nullptr);
        EXPECT_TRUE(plain.grp_Side->isHidden());
        ASSERT_EQ(Run(plain), 1);
        EXPECT_EQ(record.cardSide, 0);
    }
    record.offerCardSide = true;
    TfrmPrnDlg first(nullptr, &record, "", 0, nullptr);
    EXPECT_FALSE(first.grp_Side->isHidden());
    // The 返信 face is checked from the start, so a run without a further click gives kReply; the
    // other face needs a choice of its own, as the second dialog makes.
    EXPECT_TRUE(first.rdo_SideReply->isChecked());
    ASSERT_EQ(Run(first), 1);
    EXPECT_EQ(record.cardSide, CMyReplyCard::kReply);
    TfrmPrnDlg second(nullptr, &record, "", 0, nullptr);
    second.rdo_SideOutgoing->setChecked(true);
    ASSERT_EQ(Run(second), 1);
    EXPECT_EQ(record.cardSide, CMyReplyCard::kOutgoing);
}

// The current page number also decides which choices are offered. A real page such as 3 offers all
// three, 0 takes away the current page, -1 leaves nothing but the current page, and -2 nothing but
// the whole job.
TEST_F(TfrmPrnDlgTest, RangeChoicesByCurrentPage) {
    const struct {
        int currentPage;
        bool all, current, select, allChecked, currentChecked;
    } cases[] = {
        {0, true, false, true, true, false},
        {-1, false, true, false, false, true},
        {-2, true, false, false, true, false},
        {3, true, true, true, true, false},
    };
    for (const auto& c : cases) {
        TfrmPrnDlg dialog(nullptr, &record, "t", c.currentPage, nullptr);
        SCOPED_TRACE(c.currentPage);
        EXPECT_EQ(dialog.rdo_PageAll->isEnabled(), c.all);
        EXPECT_EQ(dialog.rdo_PageGen->isEnabled(), c.current);
        EXPECT_EQ(dialog.rdo_PageSel->isEnabled(), c.select);
        EXPECT_EQ(dialog.rdo_PageAll->isChecked(), c.allChecked);
        EXPECT_EQ(dialog.rdo_PageGen->isChecked(), c.currentChecked);
        // The range choice is not the checked one when the dialog opens, so its edit is disabled
        // in each case, even where the choice itself is offered.
        EXPECT_FALSE(dialog.txt_PageFrom->isEnabled());
        // With currentPage -1 the dialog's own range is the whole job; callers use their page.
        if (c.currentPage == -1) {
            EXPECT_EQ(Run(dialog), 1);
            EXPECT_EQ(record.fromPage, 1);
            EXPECT_EQ(record.toPage, 9999);
        }
    }
}

// A field that is empty or no number falls back to its open end: "abc" gives 1 as the first page
// and an empty second field gives 9999 as the last. The ends are not put in order, so "5" and "2"
// come back as 5 and 2, and code that reads the record must expect a first page above the last.
TEST_F(TfrmPrnDlgTest, PageRangeFromTheEdits) {
    const struct {
        const char* from;
        const char* to;
        int expectFrom, expectTo;
    } cases[] = {{"2", "3", 2, 3}, {"abc", "", 1, 9999}, {"", "7", 1, 7}, {"5", "2", 5, 2}};
    for (const auto& c : cases) {
        TfrmPrnDlg dialog(nullptr, &record, "t", 0, nullptr);
        // Checking this choice is what enables the edits.
        dialog.rdo_PageSel->setChecked(true);
        EXPECT_TRUE(dialog.txt_PageFrom->isEnabled());
        dialog.txt_PageFrom->setText(QString::fromLatin1(c.from));
        dialog.txt_PageTo->setText(QString::fromLatin1(c.to));
        EXPECT_EQ(Run(dialog), 1);
        EXPECT_EQ(record.fromPage, c.expectFrom) << c.from;
        EXPECT_EQ(record.toPage, c.expectTo) << c.to;
    }
    // Four characters allow at most 9999, the same number that marks an open end.
    EXPECT_EQ(TfrmPrnDlg(nullptr, &record, "t", 0, nullptr).txt_PageFrom->maxLength(), 4);
}

// The current page choice sets both ends to that page, here 4 and 4. Closing gives 0, which
// callers can tell from 1 for a run and 2 for a run after the printer was changed.
TEST_F(TfrmPrnDlgTest, CurrentPageAndClose) {
    TfrmPrnDlg dialog(nullptr, &record, "t", 4, nullptr);
    dialog.rdo_PageGen->setChecked(true);
    EXPECT_EQ(Run(dialog), 1);
    EXPECT_EQ(record.fromPage, 4);
    EXPECT_EQ(record.toPage, 4);
    TfrmPrnDlg closing(nullptr, &record, "t", 4, nullptr);
    int result = -1;
    QObject::connect(&closing, &QDialog::finished, [&](int r) { result = r; });
    closing.show();
    closing.cmd_Close->click();
    EXPECT_EQ(result, 0);
}

TEST_F(TfrmPrnDlgTest, ChangedPrinterIsShownAndReported) {
    // The last argument takes the place of the setup dialog: it may change the printer it is
    // handed, and its return value says whether the change counts.
    TfrmPrnDlg dialog(nullptr, &record, "t", 0, [](QWidget*, QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    dialog.cmd_Setting->click();
    EXPECT_EQ(dialog.txt_Paper->text(), QString::fromUtf8("A4シート(210×297mm)"));
    EXPECT_EQ(dialog.txt_Orientation->text(), QString::fromUtf8("横"));
    // The accepted change turns the result from 1 into 2, and the record now holds landscape,
    // stored as 2.
    EXPECT_EQ(Run(dialog), 2);
    EXPECT_EQ(record.settings.Orientation(), 2);
    // A cancelled setup changes nothing.
    PrintRecord other;
    other.settings = CMyPrinterSettings::PdfFile(dir.File("y.pdf"), 100, 148);
    TfrmPrnDlg cancelled(nullptr, &other, "t", 0, [](QWidget*, QPrinter&) { return false; });
    cancelled.cmd_Setting->click();
    EXPECT_EQ(Run(cancelled), 1);
}

// プリンタ設定... opens the setup dialog of printer, paper and orientation, which prints nothing;
// on a file it offers the papers of address printing and starts on the paper set.
TEST_F(TfrmPrnDlgTest, PrinterSetupIsASetupDialogOfPaperAndOrientation) {
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(record.settings.ApplyTo(printer));
    bool shown = false;
    // PrintSetupDialog does not return before its window is closed, so the test works the window
    // from a timer that fires inside the modal loop. A tick that comes before the window is up
    // finds no modal widget and leaves the work to the next one.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        auto* setup = dynamic_cast<TfrmPrnSetup*>(modal);
        // A window of another kind is dismissed, as the modal loop would otherwise never end;
        // shown then stays false and the test fails instead of hanging.
        if (setup == nullptr) {
            static_cast<QDialog*>(modal)->reject();  // a print dialog: the fault
            return;
        }
        shown = true;
        EXPECT_EQ(setup->windowTitle(), QString::fromUtf8("プリンタの設定"));
        EXPECT_EQ(setup->cbo_Printer->currentText(), QStringLiteral("PDF"));
        EXPECT_EQ(setup->cbo_Paper->currentText(), QString::fromUtf8("はがき"));
        EXPECT_TRUE(setup->rdo_Portrait->isChecked());
        setup->cbo_Paper->setCurrentIndex(
            setup->cbo_Paper->findText(QString::fromUtf8("A4シート(210×297mm)")));
        setup->rdo_Landscape->setChecked(true);
        // Closes the window and ends the modal loop, so the paper and orientation have to be set
        // before this.
        setup->cmd_Ok->click();
    });
    driver.start(10);
    CMyPrintDialogs dialogs;
    const bool ok = dialogs.PrintSetupDialog(nullptr, printer);
    driver.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ok);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // Cancel leaves the printer as it was.
    TfrmPrnSetup cancelled(printer);
    // The printer is in landscape by now, so a portrait choice that slipped through Cancel would
    // show.
    cancelled.rdo_Portrait->setChecked(true);
    cancelled.cmd_Cancel->click();
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

// The file a PDF job is printed to: a save dialog on the suggested name, which adds .pdf to a
// name typed without it; cancel gives no file.
TEST_F(TfrmPrnDlgTest, APdfJobAsksForItsFileInASaveDialog) {
    const QString folder = QString::fromStdString(dir.path());
    // Steers the driver below: a text is typed and accepted, an empty one cancels the dialog. The
    // driver holds it by reference, so a later change reaches the next dialog.
    QString typed = QStringLiteral("card");
    QString shownName;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("PDFファイルに印刷"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->directory().absolutePath(), folder);
        // This is the object name of the name field in Qt's own file dialog; a native dialog of
        // the desktop would have no such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Taken before the typed name replaces it, as this is the suggested name.
        shownName = name->text();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        name->setText(typed);
        // QFileDialog makes accept() protected, so it is called by its name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    driver.start(10);
    CMyPrintDialogs dialogs;
    const QString file = dialogs.PdfFileName(nullptr, folder + QString::fromUtf8("/はがき.pdf"));
    EXPECT_EQ(shownName, QString::fromUtf8("はがき.pdf"));
    EXPECT_EQ(file, folder + QStringLiteral("/card.pdf"));
    // From here on the driver cancels, and the answer is an empty name in place of the suggested
    // one.
    typed.clear();
    EXPECT_EQ(dialogs.PdfFileName(nullptr, folder + QStringLiteral("/x.pdf")), QString());
    driver.stop();
}

}  // namespace

namespace {

// The scale is in pixels per hundredth of a millimetre, so scale times millimetres times 100 gives
// device pixels. At 96 dots per inch it is 96 / 2540, about 0.0378, and 100 mm are about 378
// pixels. The screen's geometry is in logical pixels and has to be multiplied by the device pixel
// ratio to match.
TEST(ScreenScale, FreshItemsTakeTheScreens) {
    EnsureApp();
    CMyObjFont::TakeScreenScale();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_NEAR(CMyObjFont::ScreenScaleX() * screen->physicalSize().width() * 100,
                screen->geometry().width() * screen->devicePixelRatio(), 1.0);
    const CMyObjFont fresh;
    EXPECT_DOUBLE_EQ(fresh.ScaleX, CMyObjFont::ScreenScaleX());
    // The scale is shared by the whole process, so it is set to a fixed 96 dots per inch for
    // whatever runs next. An inch has 2540 hundredths of a millimetre.
    CMyObjFont::SetScreenScale(96.0 / 2540, 96.0 / 2540);
}

}  // namespace

namespace {

// With no printer set up (as on this test machine) the calibration window says why all it
// offers is キャンセル.
TEST(PrnPosWindow, WithoutAnyPrinterItSaysSo) {
    EnsureApp();
    ScopedTestHome home;
    TempDir dir;
    CMyPrintCalibration calibration(dir.File("KivUser.ini"));
    TfrmPrnPos dialog(calibration);
    // Where a printer does exist the window is right to offer it, so the test is skipped rather
    // than failed.
    if (dialog.cbo_Printer->count() > 0) GTEST_SKIP() << "a printer is set up here";
    EXPECT_FALSE(dialog.cmd_Ok->isEnabled());
    EXPECT_FALSE(dialog.cmd_PrintPage->isEnabled());
    EXPECT_EQ(dialog.cbo_Printer->placeholderText().toStdString(),
              Utf8(u8"（プリンタが設定されていません）"));
}

}  // namespace
