// The layout designer and the label dialog, offscreen, with synthetic mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <functional>

#include "CMyBarcodeItem.h"
#include "CMyBarcodePlacement.h"
#include "CMyDB.h"
#include "CMyFontFace.h"
#include "CMyGlobal.h"
#include "CMyLayouts.h"
#include "CMyPrintContext.h"
#include "FileSystem.h"
#include "Messages.h"
#include "TestEnv.h"
#include "TfrmLabel.h"
#include "TfrmPreSet.h"
#include "TfrmPreSetDetail.h"

namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "print_windows_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Print setup that "chooses" the printer it was given.
class AcceptingDialogs : public IPrintDialogs {
  public:
    int OwnPrintDialog(QWidget*, PrintRecord&, const std::string&, int) override { return 0; }
    bool SystemPrintDialog(QWidget*, QPrinter&, PrintRecord&) override { return false; }
    bool PrintSetupDialog(QWidget*, QPrinter& printer) override {
        printer.setOutputFileName(QStringLiteral("/tmp/never-written.pdf"));
        return true;
    }
};

// Runs step on the modal window once it is shown (the command's exec waits meanwhile).
void WhenModal(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            WhenModal(step);
            return;
        }
        step(modal);
    });
}

class PreSetWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        std::filesystem::create_directories(home.dir().File("prog"));
        global = std::make_unique<CMyGlobal>(home.dir().File("prog/"));
        global->ReadSettings(true);
        MakeDirectories(global->Path().UserFolder());
        printing = std::make_unique<CMyPrintContext>(*global, &db, ShowRequest, AskThroughMessages);
        printing->Printer().SetDialogs(&dialogs);
    }
    // The designer on entry index of the layout names (0 年賀状, kind 1).
    TfrmPreSet& Open(int index = 0, int kind = 1) {
        window = std::make_unique<TfrmPreSet>(*printing);
        window->SetLayoutIndex(index);
        window->SetLayoutKind(kind);
        window->Open();
        window->show();
        // Focus moves (leaving an edit applies it) need the window to be the active one.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    std::string LayoutFile() {
        return CMyLayouts::LayoutFile(*global, global->LayoutNames().GetText(0));
    }
    std::string Bytes() {
        const std::string path = home.dir().File("snapshot.ndp");
        EXPECT_EQ(SaveLayoutFile(printing->Layout(), path), 0);
        return ReadFileBytes(path);
    }
    QPoint CentreOf(int item) {
        const PreSetFrame f = window->Designer().FrameOf(item);
        return QPoint((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    }
    void Type(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        window->Page()->setFocus();  // leaving the edit applies it
    }

    ScopedTestHome home;
    ScopedMessageRecorder messages;
    AcceptingDialogs dialogs;
    CMyDB db;
    std::unique_ptr<CMyGlobal> global;
    std::unique_ptr<CMyPrintContext> printing;
    std::unique_ptr<TfrmPreSet> window;
};

TEST_F(PreSetWindowTest, OpensTheLayoutWithItsSamplesAndClosesWithoutAQuestion) {
    TfrmPreSet& w = Open();
    EXPECT_EQ(w.windowTitle().toStdString(), Utf8(u8"印字設定(年賀状)"));
    EXPECT_EQ(w.txt_RepWidth->text().toStdString(), "100.00");
    EXPECT_EQ(w.txt_RepHeight->text().toStdString(), "148.00");
    EXPECT_EQ(w.lst_Koumoku->count(), 54);  // the layout's 53 and the barcode
    EXPECT_EQ(U8(printing->Layout().Items[1].Font.Text), Utf8(u8"宛名_氏名　様"));
    EXPECT_EQ(w.Modified(), 0);
    EXPECT_FALSE(w.cmd_PrnSetupDel->isEnabled());
    w.cmd_Close->click();
    EXPECT_TRUE(messages.recorder.boxes.empty());
    EXPECT_FALSE(w.isVisible());
}

// An envelope is taller than the window: the wheel over the page scrolls it, in steps a
// person can use.
TEST_F(PreSetWindowTest, TheWheelScrollsAPageTallerThanTheWindow) {
    TfrmPreSet& w = Open(3, 3);
    w.resize(800, 600);
    QApplication::processEvents();
    ASSERT_TRUE(w.scr_Right->isEnabled());
    EXPECT_GE(w.scr_Right->singleStep(), 10);
    const QPointF at(20, 20);
    QWheelEvent down(at, w.Page()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.Page(), &down);
    EXPECT_GT(w.scr_Right->value(), 10);
    EXPECT_EQ(w.scr_Bottom->value(), 0);
    w.cmd_Close->click();
}

// Choosing a fixed text (items 48-52) shows its text edit without shrinking the item list,
// so the chosen entry at the list's end stays in sight.
TEST_F(PreSetWindowTest, AFixedTextItemStaysInSightWhenItsTextEditAppears) {
    TfrmPreSet& w = Open();
    QApplication::processEvents();
    const int height = w.lst_Koumoku->height();
    w.lst_Koumoku->setCurrentRow(52);
    QApplication::processEvents();
    EXPECT_TRUE(w.txt_Text->isVisible());
    EXPECT_EQ(w.lst_Koumoku->height(), height);
    const QRect row = w.lst_Koumoku->visualItemRect(w.lst_Koumoku->item(52));
    EXPECT_TRUE(w.lst_Koumoku->viewport()->rect().contains(row)) << row.y();
    w.cmd_Close->click();
}

TEST_F(PreSetWindowTest, CancelAfterAChangeAsksAndNoKeepsTheDesignerOpen) {
    TfrmPreSet& w = Open();
    QListWidgetItem* item = w.lst_Koumoku->item(20);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    EXPECT_EQ(w.Modified(), 1);
    messages.recorder.Answer(MsgResult::No);
    w.cmd_Close->click();
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"更新があります。破棄しますか？"));
    EXPECT_TRUE(w.isVisible());
    messages.recorder.Answer(MsgResult::Yes);
    w.mnuFileClose->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(std::filesystem::exists(U8(LayoutFile())));  // nothing written
}

TEST_F(PreSetWindowTest, ADraggedItemIsStoredWhereItWasDroppedAndSavedByOk) {
    TfrmPreSet& w = Open();
    int item = 0;  // the first horizontal item shown
    while (item < 53 && (printing->Layout().Items[item].Font.Vertical != 0 ||
                         printing->Layout().Items[item].Enabled != 1))
        ++item;
    ASSERT_LT(item, 53);
    w.lst_Koumoku->setCurrentRow(item);
    const QPoint from = CentreOf(item);
    const PreSetFrame before = w.Designer().FrameOf(item);
    QWidget* page = w.Page();
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    QTest::mouseMove(page, from + QPoint(-30, 40));
    // Qt's offscreen mouse moves carry no button state; send the drag as the platform would.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(-31, 41)),
                     page->mapToGlobal(QPointF(from + QPoint(-31, 41))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    QTest::mouseRelease(page, Qt::LeftButton, {}, from + QPoint(-31, 41));
    const CMyObjFont& f = printing->Layout().Items[item].Font;
    const int expectLeft = static_cast<int>((before.left - 31) / f.ScaleX);
    EXPECT_EQ(f.Left, (expectLeft + 50) / 100 * 100);
    EXPECT_EQ(f.Left % 100, 0);
    EXPECT_EQ(f.Top % 100, 0);
    EXPECT_EQ(w.txt_Left->text().toStdString(), CMyPreSet::Millimetres(f.Left));
    EXPECT_EQ(w.Modified(), 1);
    const int left = f.Left;

    // Arrow keys: 0.1 mm, with Shift 1 mm.
    QTest::keyClick(page, Qt::Key_Right);
    QTest::keyClick(page, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.Left, left + 10);
    EXPECT_EQ(w.txt_Left->text().toStdString(), CMyPreSet::Millimetres(left + 10));

    w.cmd_Ok->click();
    EXPECT_FALSE(w.isVisible());
    PrintLayout saved;
    ASSERT_EQ(ReadLayoutFile(saved, LayoutFile(), 1), kLayoutRead);
    EXPECT_EQ(saved.Items[item].Font.Left, left + 10);
}

// The barcode item: no side file until it is used; then checked, placed, sized, warned about
// and saved beside the layout, whose own file keeps its 53 items.
TEST_F(PreSetWindowTest, TheBarcodeItemIsPlacedSizedWarnedAndSavedBesideTheLayout) {
    const std::string side = CMyBarcodeItem::SideFilePath(LayoutFile());
    Open().cmd_Ok->click();
    EXPECT_FALSE(Fs().Exists(side));

    TfrmPreSet& w = Open();
    QListWidgetItem* entry = w.lst_Koumoku->item(CMyPreSet::kBarcodeItem);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().toStdString(), Utf8(u8"宛名_カスタマバーコード"));
    EXPECT_EQ(entry->checkState(), Qt::Unchecked);
    w.lst_Koumoku->setCurrentRow(CMyPreSet::kBarcodeItem);
    EXPECT_TRUE(w.spn_BarcodePoints->isVisible());
    EXPECT_FALSE(w.cmd_Font->isEnabled());
    EXPECT_TRUE(w.txt_Width->isReadOnly());
    EXPECT_FALSE(w.lbl_BarcodeWarning->isVisible());  // an item that is off warns of nothing
    entry->setCheckState(Qt::Checked);
    EXPECT_TRUE(w.Designer().Barcode().Enabled);
    EXPECT_EQ(w.Modified(), 1);

    Type(w.txt_Left, "5");
    Type(w.txt_Top, "120");
    EXPECT_EQ(w.Designer().Barcode().Left, 500);
    EXPECT_TRUE(w.lbl_BarcodeWarning->isVisible());
    EXPECT_NE(w.lbl_BarcodeWarning->text().toStdString().find(
                  Utf8(u8"カスタマバーコードが郵便物の縁から10mmの範囲にかかっています。")),
              std::string::npos);
    w.spn_BarcodePoints->setValue(11.5);
    EXPECT_EQ(w.Designer().Barcode().TenthPoints, 115);
    EXPECT_EQ(w.txt_Width->text().toStdString(), "91.77");
    // Small enough for the card, in from the border, below the sender's boxes: no warning.
    w.spn_BarcodePoints->setValue(8);
    Type(w.txt_Left, "10");
    Type(w.txt_Top, "131");
    EXPECT_FALSE(w.lbl_BarcodeWarning->isVisible()) << w.lbl_BarcodeWarning->text().toStdString();
    // The page shows bars in the item's frame.
    const QImage shown = w.Page()->grab().toImage();
    const PreSetFrame f = w.Designer().FrameOf(CMyPreSet::kBarcodeItem);
    const qreal ratio = shown.devicePixelRatio();
    int dark = 0;
    for (int y = f.top + 1; y < f.bottom - 1; ++y)
        for (int x = f.left + 1; x < f.right - 1; ++x)
            if (qGray(shown.pixel(int(x * ratio), int(y * ratio))) < 100) ++dark;
    EXPECT_GT(dark, (f.right - f.left) * (f.bottom - f.top) / 5);

    w.cmd_Ok->click();
    BarcodeItem saved;
    ASSERT_TRUE(CMyBarcodeItem::Read(side, saved));
    EXPECT_TRUE(saved.Enabled);
    EXPECT_EQ(saved.Left, 1000);
    EXPECT_EQ(saved.Top, 13100);
    EXPECT_EQ(saved.TenthPoints, 80);
    EXPECT_EQ(ReadFileBytes(U8(LayoutFile())).substr(4, 4), std::string("\x35\0\0\0", 4));
}

TEST_F(PreSetWindowTest, AFailedSaveSaysSoAndKeepsTheDesignerAndTheFile) {
    TfrmPreSet& w = Open();
    // Something that is no file stands where the layout file goes.
    std::filesystem::create_directories(U8(LayoutFile()));
    QTest::keyClick(w.Page(), Qt::Key_Right);
    const int left = printing->Layout().Items[w.Designer().Selected()].Font.Left;
    w.cmd_Ok->click();
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"保存に失敗しました。"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Modified(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(U8(LayoutFile())));
    EXPECT_EQ(printing->Layout().Items[w.Designer().Selected()].Font.Left, left);
}

TEST_F(PreSetWindowTest, NumberEditsShowTheStoredValueOrSayWhy) {
    TfrmPreSet& w = Open();
    w.lst_Koumoku->setCurrentRow(0);
    Type(w.txt_Left, "12.345");
    EXPECT_EQ(w.txt_Left->text().toStdString(), "12.34");
    EXPECT_EQ(printing->Layout().Items[0].Font.Left, 1234);
    Type(w.txt_Left, "1000");
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"サイズがオーバーしました。"));
    Type(w.txt_Width, "0.09");
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"サイズが小さすぎます。"));
    const int beeps = messages.recorder.beeps;
    Type(w.txt_Top, "1e2");
    EXPECT_EQ(messages.recorder.beeps, beeps + 1);
    Type(w.txt_RepWidth, "600.01");
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"サイズが大きいです。"));
}

TEST_F(PreSetWindowTest, AFontChosenForAVerticalItemKeepsItsVerticalFace) {
    TfrmPreSet& w = Open();
    const int item = 1;  // the name, vertical on a New Year card
    ASSERT_EQ(printing->Layout().Items[item].Font.Vertical, 1);
    w.lst_Koumoku->setCurrentRow(item);
    w.chooseFont = [](QWidget*, QFont& font) {
        font = QFont(QStringLiteral("IPAMincho"));
        font.setPointSizeF(20);
        return true;
    };
    w.cmd_FontClick();
    const LogFontA& lf = printing->Layout().Items[item].Font.LogFont;
    EXPECT_EQ(U8(lf.FaceName), Utf8(u8"@ＭＳ 明朝"));
    EXPECT_LT(lf.Height, 0);
    EXPECT_EQ(w.txt_Font->text().toStdString(), Utf8(u8"@ＭＳ 明朝"));
    // Turning it horizontal swaps its size and keeps the face.
    const int height = printing->Layout().Items[item].Font.Height;
    w.cbo_Orient->setCurrentIndex(0);
    w.cbo_OrientChange();
    EXPECT_EQ(printing->Layout().Items[item].Font.Vertical, 0);
    EXPECT_EQ(printing->Layout().Items[item].Font.Width, height);
    EXPECT_EQ(w.txt_Width->text().toStdString(), CMyPreSet::Millimetres(height));
}

// The font dialog opens on the item's own font as installed (ＭＳ ゴシック → IPAGothic) at its
// size on paper, so that OK at once keeps the face and the size.
TEST_F(PreSetWindowTest, TheFontDialogOpensOnTheItemsFontAndSize) {
    TfrmPreSet& w = Open();
    const int item = 1;
    w.lst_Koumoku->setCurrentRow(item);
    const CMyObjFont& f = printing->Layout().Items[item].Font;
    ASSERT_EQ(U8(f.LogFont.FaceName), Utf8(u8"@ＭＳ ゴシック"));
    // The character height on paper, in 1/100 mm (a positive size is the cell's).
    const double em = CMyFontFace::EmSize(f.LogFont, f.FontSize);
    ASSERT_GT(em, 100);
    QFont offered;
    w.chooseFont = [&](QWidget*, QFont& font) {
        offered = font;
        return true;
    };
    w.cmd_FontClick();
    EXPECT_EQ(offered.family(), QStringLiteral("IPAGothic"));
    EXPECT_NEAR(offered.pointSizeF(), em * 72.0 / 2540.0, 0.01);
    EXPECT_FALSE(offered.bold());
    EXPECT_FALSE(offered.italic());
    EXPECT_EQ(U8(f.LogFont.FaceName), Utf8(u8"@ＭＳ ゴシック"));
    EXPECT_NEAR(CMyFontFace::EmSize(f.LogFont, f.FontSize), em, 1 / f.ScaleY + 1);
    EXPECT_NE(f.LogFont.Weight, 700);
}

// A label preset of another size fits the items into the new label when the question is
// answered はい (its default), as one step of the history; いいえ leaves them where they were.
TEST_F(PreSetWindowTest, ANewLabelSizeAsksAndFitsTheItemsIntoTheLabel) {
    TfrmPreSet& w = Open(4, 7);  // the built-in label layout, 83.8 x 42.3 mm
    const PrintLayout before = printing->Layout();
    auto choosePreset = [&](const char8_t* name) {
        WhenModal([name](QWidget* modal) {
            auto* label = dynamic_cast<TfrmLabel*>(modal);
            ASSERT_NE(label, nullptr);
            const int at =
                label->cbo_Preset->findText(QString::fromUtf8(reinterpret_cast<const char*>(name)));
            ASSERT_GT(at, 0);
            label->cbo_Preset->setCurrentIndex(at);
            label->cbo_PresetChange(at);
            label->cmd_OkClick();
        });
        w.cmd_LabelClick();
    };
    choosePreset(u8"A4 24面 3×8 66×33.9mm");
    ASSERT_EQ(messages.recorder.TextsUtf8(),
              std::vector<std::string>{Utf8(u8"項目の位置と大きさをラベルに合わせますか？")});
    const PrintLayout& l = printing->Layout();
    ASSERT_EQ(l.PaperWidth, 6600);
    ASSERT_EQ(l.PaperHeight, 3390);
    for (int i = 0; i < kLayoutItemCount; ++i) {
        const CMyObjFont& was = before.Items[i].Font;
        const CMyObjFont& now = l.Items[i].Font;
        EXPECT_EQ(now.Left, std::lround(was.Left * 6600.0 / 8380)) << i;
        EXPECT_EQ(now.Top, std::lround(was.Top * 3390.0 / 4230)) << i;
        if (l.Items[i].Enabled == 1 && was.Top + was.Height <= before.PaperHeight) {
            EXPECT_LE(now.Top + now.Height, l.PaperHeight + 1) << i;
        }
        EXPECT_EQ(now.FontSize, std::lround(was.FontSize * (6600.0 / 8380))) << i;
    }
    // One undo gives the old label and the old places back.
    w.mnuEditUndo->trigger();
    EXPECT_EQ(printing->Layout().PaperWidth, 8380);
    EXPECT_EQ(printing->Layout().Items[1].Font.Left, before.Items[1].Font.Left);

    messages.recorder.Clear();
    messages.recorder.Answer(MsgResult::No);
    choosePreset(u8"A4 24面 3×8 66×33.9mm");
    EXPECT_EQ(printing->Layout().PaperWidth, 6600);
    EXPECT_EQ(printing->Layout().Items[1].Font.Left, before.Items[1].Font.Left);

    // The label's width typed in the designer asks the same.
    messages.recorder.Clear();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Type(w.txt_RepWidth, "33");
    ASSERT_EQ(printing->Layout().PaperWidth, 3300);
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"項目の位置と大きさをラベルに合わせますか？"));
    EXPECT_EQ(printing->Layout().Items[1].Font.Left,
              std::lround(before.Items[1].Font.Left * 3300.0 / 6600));
}

// The page zooms from 25 to 400 %; a click and a drag at 200 % land where the page shows them.
TEST_F(PreSetWindowTest, TheZoomedPageTakesTheMouseWhereItShowsTheItems) {
    TfrmPreSet& w = Open();
    ASSERT_EQ(w.cbo_Zoom->itemText(0), QStringLiteral("25%"));
    ASSERT_EQ(w.cbo_Zoom->itemText(w.cbo_Zoom->count() - 1), QStringLiteral("400%"));
    EXPECT_EQ(w.cbo_Zoom->currentText(), QStringLiteral("100%"));
    const int height = w.scr_Right->maximum() + w.Page()->height();
    w.cbo_Zoom->setCurrentText(QStringLiteral("200%"));
    EXPECT_GT(w.scr_Right->maximum() + w.Page()->height(), height);
    int item = 0;
    while (item < 53 && (printing->Layout().Items[item].Font.Vertical != 0 ||
                         printing->Layout().Items[item].Enabled != 1))
        ++item;
    ASSERT_LT(item, 53);
    w.lst_Koumoku->setCurrentRow(0);
    const QPoint from = CentreOf(item) * 2;  // the page is not scrolled
    QWidget* page = w.Page();
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    EXPECT_EQ(w.Designer().Selected(), item);
    const int left = printing->Layout().Items[item].Font.Left;
    const PreSetFrame frame = w.Designer().FrameOf(item);
    // 64 screen pixels at 200 % are 32 page pixels: 10 mm at 3.2 pixels a millimetre.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(64, 0)),
                     page->mapToGlobal(QPointF(from + QPoint(64, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    QTest::mouseRelease(page, Qt::LeftButton, {}, from + QPoint(64, 0));
    const CMyObjFont& f = printing->Layout().Items[item].Font;
    const int expect = static_cast<int>((frame.left + 32) / f.ScaleX);
    EXPECT_EQ(f.Left, (expect + 50) / 100 * 100);
    EXPECT_NEAR(f.Left - left, 1000, 100);
}

TEST_F(PreSetWindowTest, PrinterSetupGoesToTheWorkingCopyUntilOk) {
    TfrmPreSet& w = Open();
    w.cmd_PrnSetup->click();
    EXPECT_TRUE(std::filesystem::exists(U8(w.TmpPrinterFile())));
    EXPECT_FALSE(std::filesystem::exists(U8(w.LayoutPrinterFile())));
    EXPECT_TRUE(w.cmd_PrnSetupDel->isEnabled());
    messages.recorder.Answer(MsgResult::Yes);
    w.cmd_Close->click();  // cancelled: the layout keeps no printer file
    EXPECT_FALSE(std::filesystem::exists(U8(w.LayoutPrinterFile())));

    TfrmPreSet& again = Open();
    again.cmd_PrnSetup->click();
    again.cmd_Ok->click();
    EXPECT_TRUE(std::filesystem::exists(U8(again.LayoutPrinterFile())));
    EXPECT_FALSE(std::filesystem::exists(U8(again.TmpPrinterFile())));

    // Opening again copies it to the working file; deleting it asks, then removes it at once.
    TfrmPreSet& third = Open();
    EXPECT_TRUE(third.cmd_PrnSetupDel->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(U8(third.TmpPrinterFile())));
    messages.recorder.Answer(MsgResult::Yes);
    third.cmd_PrnSetupDel->click();
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"プリンタ設定を削除します。よろしいですか？"));
    EXPECT_FALSE(std::filesystem::exists(U8(third.LayoutPrinterFile())));
    third.cmd_PrnSetupDel->click();
    EXPECT_FALSE(third.cmd_PrnSetupDel->isEnabled());
}

TEST_F(PreSetWindowTest, UndoAndRedoOfAMoveAndALabelChangeRestoreTheExactLayout) {
    TfrmPreSet& w = Open(4, 7);  // no such entry: the defaults of the label layout
    const std::string original = Bytes();
    w.lst_Koumoku->setCurrentRow(0);
    QTest::keyClick(w.Page(), Qt::Key_Left, Qt::ShiftModifier);
    const std::string moved = Bytes();
    ASSERT_FALSE(moved == original);
    // What the label button does after the dialog's OK.
    const PrintLayout before = printing->Layout();
    printing->Layout().LabelRows = 4;
    w.Designer().Checkpoint(before);
    const std::string labelled = Bytes();
    EXPECT_TRUE(w.mnuEditUndo->isEnabled());
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Bytes() == moved);
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Bytes() == original);
    EXPECT_FALSE(w.mnuEditUndo->isEnabled());
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Bytes() == moved);
    w.mnuEditRedo->trigger();
    EXPECT_TRUE(Bytes() == labelled);
    EXPECT_EQ(w.Modified(), 1);
}

class LabelWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        SetBuiltInLayout(layout, 7);
    }
    ScopedMessageRecorder messages;
    PrintLayout layout;
};

TEST_F(LabelWindowTest, OkStopsAtTheFirstBadFieldWithItsFocus) {
    TfrmLabel d(layout);
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_TRUE(d.chk_Label->isChecked());
    EXPECT_EQ(d.txt_Sx->text().toStdString(), "20.30");
    d.txt_Width->setText(QStringLiteral("210.01"));
    d.txt_Col->setText(QStringLiteral("0"));
    d.cmd_OkClick();
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"「用紙幅」が「幅」より小さいです。"));
    EXPECT_EQ(QApplication::focusWidget(), d.txt_Pw);
    d.txt_Width->setText(QStringLiteral("100"));
    d.cmd_OkClick();
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"列数に０以上の値を入力して下さい。"));
    EXPECT_EQ(QApplication::focusWidget(), d.txt_Col);
    EXPECT_EQ(layout.PaperWidth, 8380);  // nothing stored yet
    d.txt_Col->setText(QStringLiteral("3"));
    d.cmd_OkClick();
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(layout.PaperWidth, 10000);
    EXPECT_EQ(layout.LabelColumns, 3);
}

// The picture that explains the distances: every name is readable, inside the picture, clear
// of the others, and either clear of the drawn labels or wholly inside one.
TEST_F(LabelWindowTest, TheExplainingPictureKeepsEveryNameReadable) {
    TfrmLabel d(layout);
    d.show();
    d.img_Explain->grab();
    const QVariantList texts = d.img_Explain->property("textBoxes").toList();
    const QVariantList labels = d.img_Explain->property("labelBoxes").toList();
    ASSERT_EQ(texts.size(), 9);  // the eight distances and the caption
    ASSERT_EQ(labels.size(), 6);
    const QRect area = d.img_Explain->rect();
    for (int i = 0; i < texts.size(); ++i) {
        const QRect t = texts[i].toRect();
        EXPECT_TRUE(area.contains(t)) << i;
        for (int j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(t.intersects(texts[j].toRect())) << i << " " << j;
        for (const QVariant& l : labels) {
            const QRect label = l.toRect();
            EXPECT_TRUE(!t.intersects(label) || label.adjusted(1, 1, -1, -1).contains(t)) << i;
        }
    }
}

TEST_F(LabelWindowTest, APresetFillsTheEditsAndUncheckedOkOnlyTurnsLabelsOff) {
    TfrmLabel d(layout);
    d.show();
    d.cbo_Preset->setCurrentIndex(1);
    d.cbo_PresetChange(1);
    int count = 0;
    const CMyLabelSheet::Preset& first = CMyLabelSheet::Presets(count)[0];
    EXPECT_EQ(d.txt_Width->text().toStdString(), CMyPreSet::Millimetres(first.width));
    EXPECT_EQ(d.txt_Row->text().toStdString(), std::to_string(first.rows));
    d.chk_Label->click();
    EXPECT_FALSE(d.txt_Pw->isEnabled());
    const PrintLayout before = layout;
    d.cmd_OkClick();
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(layout.LabelSheet, 0);
    EXPECT_EQ(layout.PaperWidth, before.PaperWidth);
    EXPECT_EQ(layout.LabelRows, before.LabelRows);
}

}  // namespace

namespace {

TEST(TfrmPreSetDetailTest, AddressNumbersAndTwoDigitsAcrossAreChosenAndShown) {
    EnsureApp();
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    layout.KanjiDigits = 2;
    layout.Reserved = 1;
    {
        TfrmPreSetDetail dialog(layout);
        EXPECT_EQ(dialog.cbo_KanNum->currentIndex(), 2);
        EXPECT_EQ(dialog.cbo_KanNum->currentText(), QString::fromUtf8(u8"漢数字（十）"));
        EXPECT_TRUE(dialog.chk_TateChuYoko->isChecked());
        // The sample column changes with every choice.
        const QImage counting = dialog.lbl_Sample->pixmap().toImage();
        dialog.cbo_KanNum->setCurrentIndex(0);
        const QImage asTyped = dialog.lbl_Sample->pixmap().toImage();
        EXPECT_NE(counting, asTyped);
        dialog.chk_TateChuYoko->setChecked(false);
        EXPECT_NE(dialog.lbl_Sample->pixmap().toImage(), asTyped);
        dialog.cbo_KanNum->setCurrentIndex(1);
        dialog.cmd_OkClick();
        EXPECT_EQ(dialog.result(), 1);
    }
    EXPECT_EQ(layout.KanjiDigits, 1);
    EXPECT_EQ(layout.Reserved, 0);
    // Cancelling leaves the layout as it was.
    {
        TfrmPreSetDetail dialog(layout);
        EXPECT_EQ(dialog.cbo_KanNum->currentIndex(), 1);
        dialog.cbo_KanNum->setCurrentIndex(2);
        dialog.chk_TateChuYoko->setChecked(true);
        dialog.cmd_Close->click();
    }
    EXPECT_EQ(layout.KanjiDigits, 1);
    EXPECT_EQ(layout.Reserved, 0);
}

}  // namespace
