/*
 * Lets the user place, size and format the items of a print layout on a picture of its paper.
 * Open() loads the layout and its side files, and ShowItem() fills the edits for the selected
 * item. Changes go into the print context's layout through designer_ or straight into its items,
 * with a Checkpoint() before a direct change so that undo can take it back. Redraw() then paints
 * the page into buffer_, which PaintPage() copies to the window. filling_ keeps the dialog's own
 * updates of its controls from counting as edits, and cmd_OkClick() saves the result.
 */
#include "TfrmPreSet.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "CMyBarcodeItem.h"
#include "CMyBarcodePlacement.h"
#include "CMyCustomerBarcode.h"
#include "CMyDC.h"
#include "CMyEnterMovesFocus.h"
#include "CMyFontFace.h"
#include "CMyGlobal.h"
#include "CMyLatinInput.h"
#include "CMyLayouts.h"
#include "CMyPrintContext.h"
#include "CMySjisValidator.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmLabel.h"
#include "TfrmPreSetDetail.h"

namespace {

// The faces layouts store, by the family this machine draws them with.
std::string StoredFace(const QString& family) {
    // Lets a layout keep the Windows face name although this machine draws it with another family:
    // "ipagothic", in whatever case, is stored as ＭＳ ゴシック. A family outside the table is stored
    // under its own name.
    static const struct {
        const char* family;
        const char8_t* face;
    } faces[] = {{"IPAGothic", u8"ＭＳ ゴシック"},
                 {"IPAMincho", u8"ＭＳ 明朝"},
                 {"IPAPGothic", u8"ＭＳ Ｐゴシック"},
                 {"IPAPMincho", u8"ＭＳ Ｐ明朝"}};
    for (const auto& f : faces)
        if (family.compare(QLatin1String(f.family), Qt::CaseInsensitive) == 0) return Sjis(f.face);
    std::string sjis;
    // A family name that Shift-JIS cannot hold could not be stored, so the item falls back to ＭＳ
    // ゴシック.
    if (!FromQString(family, sjis)) return Sjis(u8"ＭＳ ゴシック");
    return sjis;
}
// The designer's zoom: a label of a few centimetres is edited at 400 %, a sheet seen whole
// at 25 %.
constexpr int kZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};

}  // namespace

// The picture of the paper; it hands its mouse, keys and painting to the designer.
class TfrmPreSetPage : public QWidget {
  public:
    explicit TfrmPreSetPage(TfrmPreSet* owner) : QWidget(owner), owner_(owner) {
        // Without tracking, Qt reports moves only while a button is down, and PageMouseMove()
        // could not change the cursor over the frame and its handles.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        setObjectName(QStringLiteral("pnl_Page"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        owner_->PaintPage(p);
    }
    // The wheel scrolls a page taller (with Shift, wider) than the window, as the bars would.
    void wheelEvent(QWheelEvent* e) override {
        QScrollBar* bar =
            e->modifiers() & Qt::ShiftModifier ? owner_->scr_Bottom : owner_->scr_Right;
        // A bar is disabled when the page fits in its direction, and the wheel then does nothing.
        if (bar->isEnabled()) QCoreApplication::sendEvent(bar, e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The focus moves before the click is handled. An edit that loses it applies its typed
        // number to the item still selected; the other way round the number would land on the item
        // just clicked.
        setFocus();
        owner_->PageMouseDown(e->button(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        owner_->PageMouseMove(e->position().toPoint(), (e->buttons() & Qt::LeftButton) != 0);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Only the left button drags, so releasing another one must not end a drag in progress.
        if (e->button() == Qt::LeftButton) owner_->PageMouseUp(e->position().toPoint());
    }
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
                owner_->PageKey(e->key(), (e->modifiers() & Qt::ShiftModifier) != 0);
                return;
            default:
                // The base class ignores the key, which passes it on to the dialog; Escape reaches
                // reject() this way.
                QWidget::keyPressEvent(e);
        }
    }

  private:
    TfrmPreSet* owner_;
};

// Builds the controls and connects them; the layout is loaded later, by Open(). designer_ works on
// the print context's own layout and not on a copy, so code here may change that layout directly
// and the designer sees it. Initial values are set before the signals are connected, so they set
// off no handler.
TfrmPreSet::TfrmPreSet(CMyPrintContext& printing, QWidget* owner)
    : QDialog(owner), printing_(printing), designer_(printing.Layout()) {
    setWindowTitle(ToQString(u8"印字設定"));
    setMinimumSize(750, 600);
    // The font dialog sits behind a replaceable function. It returns false and leaves font as it
    // was when the user cancels; cmd_FontClick() relies on that result.
    chooseFont = [](QWidget* parent, QFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent, ToQString(u8"フォント"));
        if (ok) font = chosen;
        return ok;
    };

    MainMenu = new QMenuBar(this);
    QMenu* file = MainMenu->addMenu(ToQString(u8"ファイル(&F)"));
    mnuFileClose = file->addAction(ToQString(u8"キャンセル(&C)"));
    QMenu* edit = MainMenu->addMenu(ToQString(u8"編集(&E)"));
    mnuEditUndo = edit->addAction(ToQString(u8"元に戻す(&U)"));
    mnuEditRedo = edit->addAction(ToQString(u8"やり直し(&R)"));
    mnuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEditRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    PopupMenu1 = new QMenu(this);
    mnusOrient = PopupMenu1->addAction(ToQString(u8"文字の向きを変更する"));
    mnusFontChg = PopupMenu1->addAction(ToQString(u8"フォント変更..."));

    page_ = new TfrmPreSetPage(this);
    scr_Right = new QScrollBar(Qt::Vertical, this);
    scr_Bottom = new QScrollBar(Qt::Horizontal, this);

    pan_Param = new QWidget(this);
    pan_Param->setFixedWidth(250);
    auto* whole = new QGroupBox(ToQString(u8" 全体設定"), pan_Param);
    txt_RepWidth = new QLineEdit(whole);
    txt_RepHeight = new QLineEdit(whole);
    cmd_Label = new QPushButton(ToQString(u8"ラベル設定..."), whole);
    txt_Label = new QLineEdit(whole);
    txt_Label->setReadOnly(true);
    cmd_SetDetail = new QPushButton(ToQString(u8"詳細設定..."), whole);
    cmd_PrnSetup = new QPushButton(ToQString(u8"プリンタ設定..."), whole);
    cmd_PrnSetupDel = new QToolButton(whole);
    cmd_PrnSetupDel->setText(QStringLiteral("×"));
    cmd_PrnSetupDel->setToolTip(ToQString(u8"プリンタ設定の削除"));
    // Enabled once there are printer settings to delete: by Open() when the layout's printer file
    // was copied, or by cmd_PrnSetupClick().
    cmd_PrnSetupDel->setEnabled(false);
    cbo_Zoom = new QComboBox(whole);
    // The entries follow kZoomSteps in order, because cbo_ZoomChange() uses the combo box index as
    // an index into that table.
    for (const int percent : kZoomSteps) cbo_Zoom->addItem(QString::number(percent) + u'%');
    cbo_Zoom->setCurrentText(QStringLiteral("100%"));
    cbo_Zoom->setToolTip(ToQString(u8"表示倍率"));
    cmd_PrintDlg = new QPushButton(ToQString(u8"印刷設定"), whole);
    cmd_PrintDlg->hide();
    auto* wholeGrid = new QGridLayout(whole);
    wholeGrid->addWidget(new QLabel(ToQString(u8"幅"), whole), 0, 0);
    wholeGrid->addWidget(txt_RepWidth, 0, 1);
    wholeGrid->addWidget(new QLabel(ToQString(u8"高さ"), whole), 0, 2);
    wholeGrid->addWidget(txt_RepHeight, 0, 3);
    wholeGrid->addWidget(cmd_Label, 1, 0, 1, 2);
    wholeGrid->addWidget(cbo_Zoom, 1, 2, 1, 2);
    wholeGrid->addWidget(txt_Label, 2, 0, 1, 4);
    wholeGrid->addWidget(cmd_SetDetail, 3, 0, 1, 2);
    wholeGrid->addWidget(cmd_PrnSetup, 3, 2, 1, 1);
    wholeGrid->addWidget(cmd_PrnSetupDel, 3, 3, 1, 1);

    lst_Koumoku = new QListWidget(pan_Param);
    // Row i of the list is item i of the designer. The row is passed on as the item number
    // throughout, so the list must not be sorted or given extra rows.
    for (int i = 0; i < CMyPreSet::kItemCount; ++i) {
        auto* item = new QListWidgetItem(ToQString(CMyPreSet::ItemLabel(i)), lst_Koumoku);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    txt_Left = new QLineEdit(pan_Param);
    txt_Top = new QLineEdit(pan_Param);
    txt_Width = new QLineEdit(pan_Param);
    txt_Height = new QLineEdit(pan_Param);
    txt_Font = new QLineEdit(pan_Param);
    txt_Font->setReadOnly(true);
    cmd_Font = new QPushButton(ToQString(u8"選択..."), pan_Param);
    cbo_Orient = new QComboBox(pan_Param);
    cbo_Orient->addItem(ToQString(u8"横向き"));
    cbo_Orient->addItem(ToQString(u8"縦向き"));
    lbl_Text = new QLabel(ToQString(u8"テキスト"), pan_Param);
    txt_Text = new QLineEdit(pan_Param);
    CMySjisValidator::Attach(txt_Text, 200);
    lbl_BarcodePoints = new QLabel(ToQString(u8"大きさ(pt)"), pan_Param);
    spn_BarcodePoints = new QDoubleSpinBox(pan_Param);
    spn_BarcodePoints->setObjectName(QStringLiteral("spn_BarcodePoints"));
    spn_BarcodePoints->setRange(CMyCustomerBarcode::kMinPoints, CMyCustomerBarcode::kMaxPoints);
    spn_BarcodePoints->setDecimals(1);
    spn_BarcodePoints->setSingleStep(0.5);
    // The value is reported when typing ends and not at each key, so typing 10.5 does not resize
    // the barcode to 1 and then 10 on the way.
    spn_BarcodePoints->setKeyboardTracking(false);
    lbl_BarcodeWarning = new QLabel(pan_Param);
    lbl_BarcodeWarning->setObjectName(QStringLiteral("lbl_BarcodeWarning"));
    lbl_BarcodeWarning->setWordWrap(true);
    lbl_BarcodeWarning->setStyleSheet(QStringLiteral("color: #c00000;"));
    lbl_BarcodeWarning->hide();
    for (QLineEdit* e : {txt_RepWidth, txt_RepHeight, txt_Left, txt_Top, txt_Width, txt_Height}) {
        e->setMaxLength(6);
        CMyLatinInput::Attach(e, Qt::ImhFormattedNumbersOnly);
        // The filter sees the focus come and go: a typed number is applied when its edit loses the
        // focus.
        e->installEventFilter(this);
        // textEdited is sent for the user's typing and not for setText(), so filling the edits
        // from ShowItem() or ShowPaper() does not mark them as edited.
        connect(e, &QLineEdit::textEdited, this, [this] {
            edited_ = 1;
            SetModified();
        });
    }
    txt_Text->installEventFilter(this);
    CMyEnterMovesFocus::Attach(
        {txt_RepWidth, txt_RepHeight, txt_Left, txt_Top, txt_Width, txt_Height, txt_Text});
    auto* props = new QGridLayout;
    props->addWidget(new QLabel(ToQString(u8"位置(XY)"), pan_Param), 0, 0);
    props->addWidget(txt_Left, 0, 1);
    props->addWidget(txt_Top, 0, 2);
    props->addWidget(new QLabel(ToQString(u8"サイズ(WH)"), pan_Param), 1, 0);
    props->addWidget(txt_Width, 1, 1);
    props->addWidget(txt_Height, 1, 2);
    props->addWidget(new QLabel(ToQString(u8"フォント"), pan_Param), 2, 0);
    props->addWidget(txt_Font, 2, 1);
    props->addWidget(cmd_Font, 2, 2);
    props->addWidget(new QLabel(ToQString(u8"文字向き"), pan_Param), 3, 0);
    props->addWidget(cbo_Orient, 3, 1, 1, 2);
    props->addWidget(lbl_Text, 4, 0);
    props->addWidget(txt_Text, 4, 1, 1, 2);
    props->addWidget(lbl_BarcodePoints, 5, 0);
    props->addWidget(spn_BarcodePoints, 5, 1, 1, 2);
    props->addWidget(lbl_BarcodeWarning, 6, 0, 1, 3);
    // The text and size rows keep their place while hidden: the item list above them never
    // changes height, so an entry chosen at its end stays in sight.
    for (QWidget* w :
         {static_cast<QWidget*>(lbl_Text), static_cast<QWidget*>(txt_Text),
          static_cast<QWidget*>(lbl_BarcodePoints), static_cast<QWidget*>(spn_BarcodePoints)}) {
        // A hidden widget normally gives up its space in a layout; this policy makes it keep the
        // space.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    cmd_Ok = new QPushButton(QStringLiteral("OK"), pan_Param);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), pan_Param);
    // Push buttons in a QDialog are auto-default, so Enter in an edit would press one of them.
    // Here Enter moves to the next field instead.
    for (QPushButton* b : {cmd_Ok, cmd_Close, cmd_Label, cmd_SetDetail, cmd_PrnSetup, cmd_Font})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    auto* panel = new QVBoxLayout(pan_Param);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addWidget(whole);
    // The stretch of 1 gives the list the spare height of the panel.
    panel->addWidget(lst_Koumoku, 1);
    panel->addLayout(props);
    panel->addLayout(buttons);

    auto* area = new QGridLayout;
    area->setSpacing(0);
    area->addWidget(page_, 0, 0);
    area->addWidget(scr_Right, 0, 1);
    area->addWidget(scr_Bottom, 1, 0);
    auto* main = new QHBoxLayout(this);
    main->setMenuBar(MainMenu);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(area, 1);
    main->addWidget(pan_Param);

    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_CloseClick(); });
    connect(mnuFileClose, &QAction::triggered, this, [this] { cmd_CloseClick(); });
    connect(mnuEditUndo, &QAction::triggered, this, [this] { mnuEditUndoClick(); });
    connect(mnuEditRedo, &QAction::triggered, this, [this] { mnuEditRedoClick(); });
    connect(cmd_Font, &QPushButton::clicked, this, [this] { cmd_FontClick(); });
    connect(mnusFontChg, &QAction::triggered, this, [this] { cmd_FontClick(); });
    connect(mnusOrient, &QAction::triggered, this, [this] { mnusOrientClick(); });
    // activated is sent for the user's choice only, so ShowItem() can set the index without
    // turning the item.
    connect(cbo_Orient, &QComboBox::activated, this, [this] { cbo_OrientChange(); });
    connect(cmd_Label, &QPushButton::clicked, this, [this] { cmd_LabelClick(); });
    connect(cbo_Zoom, &QComboBox::currentIndexChanged, this, [this] { cbo_ZoomChange(); });
    connect(cmd_SetDetail, &QPushButton::clicked, this, [this] { cmd_SetDetailClick(); });
    connect(cmd_PrnSetup, &QPushButton::clicked, this, [this] { cmd_PrnSetupClick(); });
    connect(cmd_PrnSetupDel, &QToolButton::clicked, this, [this] { cmd_PrnSetupDelClick(); });
    connect(lst_Koumoku, &QListWidget::currentRowChanged, this,
            [this](int row) { lst_KoumokuClick(row); });
    connect(lst_Koumoku, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lst_KoumokuClickCheck(item); });
    connect(spn_BarcodePoints, &QDoubleSpinBox::valueChanged, this,
            [this] { spn_BarcodePointsChange(); });
    // Scrolling needs no Redraw(): the page is already in buffer_, and PaintPage() copies it at
    // the new offset.
    connect(scr_Right, &QScrollBar::valueChanged, page_, [this] { page_->update(); });
    connect(scr_Bottom, &QScrollBar::valueChanged, page_, [this] { page_->update(); });
    UpdateHistoryActions();
}

TfrmPreSet::~TfrmPreSet() = default;

QWidget* TfrmPreSet::Page() const {
    return page_;
}

// Holds the printer settings while the dialog is open. Open() copies the layout's printer file
// here, cmd_PrnSetupClick() works on this copy, and cmd_OkClick() renames it over the layout's own
// file.
std::string TfrmPreSet::TmpPrinterFile() const {
    return printing_.Global().Path().UserFile("_tmp.prd");
}

// Empty when layoutIndex_ names no entry of the layout list; callers that write must check for
// that.
std::string TfrmPreSet::LayoutPrinterFile() const {
    const CMyLine& names = printing_.Global().LayoutNames();
    if (layoutIndex_ < 0 || layoutIndex_ >= names.Count()) return std::string();
    return CMyLayouts::PrinterFile(printing_.Global(), names.GetText(layoutIndex_));
}

// The barcode is kept in a file beside the layout file, whose path is derived from the layout's.
// Empty when layoutIndex_ names no layout, which Open() takes as no stored barcode and
// cmd_OkClick() as nothing to write.
std::string TfrmPreSet::BarcodeFile() const {
    const CMyLine& names = printing_.Global().LayoutNames();
    if (layoutIndex_ < 0 || layoutIndex_ >= names.Count()) return std::string();
    return CMyBarcodeItem::SideFilePath(
        CMyLayouts::LayoutFile(printing_.Global(), names.GetText(layoutIndex_)));
}

// Raises a smaller size to the dialog's minimum: a stored width of 640 becomes 750.
void TfrmPreSet::SetFormBounds(int left, int top, int width, int height) {
    setGeometry(left, top, std::max(width, 750), std::max(height, 600));
}

// Loads the layout that layoutIndex_ and layoutKind_ name, so both must be set before the call.
// The built-in layout of the kind comes first and the file, if there is one, is read over it; a
// layout without a file thus opens with the defaults. filling_ stays set until the list is filled,
// so that setting rows and check marks does not run the handlers for user input.
void TfrmPreSet::Open() {
    filling_ = true;
    lst_Koumoku->setCurrentRow(0);
    // No item is selected while loading. The layout on hand is still the previous one, and nothing
    // should be drawn or edited in it.
    designer_.Select(-1);
    // The same slot number 1 is used in SaveRect(), so the window comes back where it was closed.
    printing_.Global().PlaceForm(1, this);
    dragState_ = Drag::kNone;
    modified_ = 0;

    PrintLayout& layout = printing_.Layout();
    SetBuiltInLayout(layout, layoutKind_);
    SetDrawInFrame(layout, 1);
    const CMyLine& names = printing_.Global().LayoutNames();
    if (layoutIndex_ >= 0 && layoutIndex_ < names.Count()) {
        const std::string name = names.GetText(layoutIndex_);
        const std::string file = CMyLayouts::LayoutFile(printing_.Global(), name);
        if (Fs().Exists(file)) {
            const std::string tmp = TmpPrinterFile();
            const std::string printer = LayoutPrinterFile();
            ReadLayoutFile(layout, file, layoutKind_, [&](PrintLayout& l) {
                // A temporary file left from an earlier run must go first; otherwise cmd_OkClick()
                // could move it over this layout's printer file.
                Fs().Remove(tmp);
                // The settings count as present only when the copy succeeded, since editing and
                // saving both work from the copy.
                if (Fs().Exists(printer) && CopyFileReplacing(printer, tmp)) {
                    l.HasPrinter = 1;
                    cmd_PrnSetupDel->setEnabled(true);
                }
            });
            // Set again after the read, so that it holds whatever the file put into the layout.
            SetDrawInFrame(layout, 1);
        }
    }
    // A layout that never had the barcode offers it off, at a place that keeps Japan Post's
    // rules.
    BarcodeItem& barcode = designer_.Barcode();
    const std::string barcodeFile = BarcodeFile();
    // This has to follow the reading of the layout, because the default place is worked out from
    // it.
    if (barcodeFile.empty() || !CMyBarcodeItem::Read(barcodeFile, barcode))
        barcode = CMyBarcodePlacement::DefaultItem(layout);
    if (layoutIndex_ < names.Count())
        setWindowTitle(ToQString(u8"印字設定(") + ToQString(names.GetText(layoutIndex_)) +
                       ToQString(u8")"));
    ShowPaper();
    LoadBackground();
    // Setting a check mark sends itemChanged; with filling_ set, lst_KoumokuClickCheck() ignores
    // it.
    for (int i = 0; i < CMyPreSet::kItemCount; ++i)
        lst_Koumoku->item(i)->setCheckState(designer_.Enabled(i) ? Qt::Checked : Qt::Unchecked);
    designer_.SetSampleTexts();
    // Released before ShowItem(), which with Redraw() uses the flag for its own updates and leaves
    // it false.
    filling_ = false;
    ShowItem(lst_Koumoku->currentRow(), true);
    // Cleared last, so that a layout just opened closes without the question about unsaved
    // changes.
    modified_ = 0;
}

// The old picture is dropped first: with no path, or when loading fails, the page is drawn without
// a background and not with the previous one. Load() returning 0 means failure, and its message is
// shown.
void TfrmPreSet::LoadBackground() {
    const std::string path = printing_.BackImagePath();
    background_.Clear();
    if (!path.empty() && background_.Load(path) == 0) ShowRequest(background_.Message());
}

// To be called when the paper size or the label settings may have changed; the scroll ranges
// depend on the paper size too.
void TfrmPreSet::ShowPaper() {
    const PrintLayout& l = printing_.Layout();
    txt_RepWidth->setText(ToQString(CMyPreSet::Millimetres(l.PaperWidth)));
    txt_RepHeight->setText(ToQString(CMyPreSet::Millimetres(l.PaperHeight)));
    txt_Label->setText(ToQString(designer_.LabelSummary()));
    UpdateScrollBars();
}

// Makes item the selected one, fills the edits from it and redraws the page. Without force, the
// item already selected is left alone, which also ends the round trip when the list and the page
// select each other. Callers pass force after they changed the item itself, since its edits then
// show old values. An item number outside the list is ignored.
void TfrmPreSet::ShowItem(int item, bool force) {
    if (item < 0 || item >= CMyPreSet::kItemCount) return;
    if (!force && item == designer_.Selected()) return;
    // Showing an item is not an edit: the flag is put back at the end, whatever filling the
    // controls did to it.
    const int modified = modified_;
    designer_.Select(item);
    const bool barcode = item == CMyPreSet::kBarcodeItem;
    // Items from 48 on carry a text of their own, which txt_Text edits. eventFilter() uses the
    // same limit, so the two must change together. The barcode comes after them in the list but
    // has no entry in Items.
    const bool fixed = item >= 48 && !barcode;
    if (barcode) {
        // Its size follows from its points: the size edits show it, the font and the
        // direction are not its own.
        const BarcodeItem& b = designer_.Barcode();
        const BarcodeBox box = CMyBarcodePlacement::BoxOf(b);
        txt_Left->setText(ToQString(CMyPreSet::Millimetres(b.Left)));
        txt_Top->setText(ToQString(CMyPreSet::Millimetres(b.Top)));
        txt_Width->setText(ToQString(CMyPreSet::Millimetres(box.right - box.left)));
        txt_Height->setText(ToQString(CMyPreSet::Millimetres(box.bottom - box.top)));
        txt_Font->clear();
        cbo_Orient->setCurrentIndex(0);
        // setValue() sends valueChanged, which would otherwise come back through
        // spn_BarcodePointsChange() as a new size. The size is stored in tenths of a point: 105 is
        // shown as 10.5.
        filling_ = true;
        spn_BarcodePoints->setValue(b.TenthPoints / 10.0);
        filling_ = false;
    } else {
        const CMyObjFont& f = printing_.Layout().Items[item].Font;
        txt_Left->setText(ToQString(CMyPreSet::Millimetres(f.Left)));
        txt_Top->setText(ToQString(CMyPreSet::Millimetres(f.Top)));
        txt_Width->setText(ToQString(CMyPreSet::Millimetres(f.Width)));
        txt_Height->setText(ToQString(CMyPreSet::Millimetres(f.Height)));
        txt_Font->setText(ToQString(std::string(
            f.LogFont.FaceName, strnlen(f.LogFont.FaceName, sizeof f.LogFont.FaceName))));
        cbo_Orient->setCurrentIndex(f.Vertical == 1 ? 1 : 0);
        txt_Text->setText(fixed ? ToQString(f.Text) : QString());
    }
    if (!fixed) txt_Text->clear();
    // The barcode's width and height follow from its points. Read-only edits send no textEdited,
    // so LeaveNumberEdit() is not led to apply them.
    for (QLineEdit* e : {txt_Width, txt_Height}) e->setReadOnly(barcode);
    cmd_Font->setEnabled(!barcode);
    cbo_Orient->setEnabled(!barcode);
    lbl_Text->setVisible(fixed);
    txt_Text->setVisible(fixed);
    lbl_BarcodePoints->setVisible(barcode);
    spn_BarcodePoints->setVisible(barcode);
    modified_ = modified;
    Redraw();
}

// Puts the broken placement rules one to a line. A barcode that is switched off has none to
// report, and the label is hidden when its text is empty.
void TfrmPreSet::ShowBarcodeWarnings() {
    const BarcodeItem& b = designer_.Barcode();
    QString text;
    if (b.Enabled) {
        for (const std::string& m :
             CMyBarcodePlacement::Messages(CMyBarcodePlacement::Check(printing_.Layout(), b))) {
            if (!text.isEmpty()) text += u'\n';
            text += ToQString(m);
        }
    }
    lbl_BarcodeWarning->setText(text);
    lbl_BarcodeWarning->setVisible(!text.isEmpty());
}

void TfrmPreSet::spn_BarcodePointsChange() {
    if (filling_) return;
    // Rounded and not truncated, since a decimal value times 10 may come out just below the whole
    // number. When the designer refuses the value, nothing is marked or redrawn.
    if (!designer_.SetBarcodePoints(static_cast<int>(std::lround(spn_BarcodePoints->value() * 10))))
        return;
    SetModified();
    // The width and height edits depend on the points, so the item is shown again even though it
    // is already selected.
    ShowItem(CMyPreSet::kBarcodeItem, true);
}

// Paints the page into buffer_: background, enabled items with grey frames, the barcode, and last
// the selected item with its red frame and handles. It works in design pixels, the paper size
// times the scale of item 0, and the painter enlarges them by the zoom. It also refreshes the
// barcode warnings and the undo menu, so a handler that ends here need not do so.
void TfrmPreSet::Redraw() {
    const PrintLayout& l = printing_.Layout();
    const CMyObjFont& f0 = l.Items[0].Font;
    // At least one pixel, so that a tiny or zero paper size still gives a pixmap that can be
    // painted on.
    const int width = std::max(TruncToInt(l.PaperWidth * f0.ScaleX), 1);
    const int height = std::max(TruncToInt(l.PaperHeight * f0.ScaleY), 1);
    // Drawn at the zoom and the screen's pixel ratio, so that text and lines stay sharp; the
    // items are laid out at the design scale as ever.
    const qreal ratio = devicePixelRatioF();
    const double z = Zoom();
    // Limits the pixmap before it is made. On this return the previous picture stays in buffer_.
    if (width * z > 20000 || height * z > 20000) {
        ShowWarning(Sjis(u8"メモリが足りません。"));
        return;
    }
    WaitCursor wait;
    // The pixmap is made in device pixels. A page 400 wide at 200 % is 800 wide on screen, and at
    // a pixel ratio of 1.5 the pixmap gets 1200; setDevicePixelRatio() makes the painter count in
    // the 800 again, and scale() in the 400.
    buffer_ = QPixmap(QSize(TruncToInt(width * z), TruncToInt(height * z)) * ratio);
    buffer_.setDevicePixelRatio(ratio);
    buffer_.fill(Qt::white);
    QPainter p(&buffer_);
    p.scale(z, z);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    CMyDC dc(&p, width, height, std::max(l.PaperWidth / 100, 1), std::max(l.PaperHeight / 100, 1));
    if (background_.HasPicture()) background_.Draw(dc, 0, 0);
    auto outline = [&](const PreSetFrame& r) {
        // QRect counts its second corner as inside. For left 10 and right 60 the corners are 10
        // and 59, which gives a width of 50.
        p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    };
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < kLayoutItemCount; ++i) {
        if (l.Items[i].Enabled != 1) continue;
        l.Items[i].Font.Draw(dc, 0, 0, false);
        // A pen of width 0 is cosmetic: it stays one pixel wide at any zoom. The pen is set for
        // each item because drawing the item may have changed it.
        p.setPen(QPen(QColor(150, 150, 150), 0));
        outline(designer_.FrameOf(i));
    }
    const BarcodeItem& barcode = designer_.Barcode();
    if (barcode.Enabled) {
        // Bars of a sample address: the real ones differ by record but not in size.
        static const std::string sample = CMyCustomerBarcode::Encode("100-0001", "1-1")->bars;
        CMyBarcodeItem::Draw(p, barcode, sample, f0.ScaleX * 100, f0.ScaleY * 100);
        p.setPen(QPen(QColor(150, 150, 150), 0));
        outline(designer_.FrameOf(CMyPreSet::kBarcodeItem));
    }
    const int s = designer_.Selected();
    if (s >= 0) {
        // A selection made on the page has to show in the list as well. filling_ stops the row
        // change from calling ShowItem() and, through it, Redraw() again.
        if (lst_Koumoku->currentRow() != s) {
            filling_ = true;
            lst_Koumoku->setCurrentRow(s);
            filling_ = false;
        }
        if (designer_.Enabled(s)) {
            // Drawn a second time so that the selected item lies on top of items that overlap it.
            if (s != CMyPreSet::kBarcodeItem) l.Items[s].Font.Draw(dc, 0, 0, false);
            p.setPen(QPen(QColor(255, 0, 0), 0));
            const PreSetFrame r = designer_.FrameOf(s);
            outline(r);
            const int m = r.left + (r.right - r.left) / 2, n = r.top + (r.bottom - r.top) / 2;
            // Four corner marks of 4 by 4 pixels, then the middles of the top, bottom, left and
            // right sides, just inside the frame. With left 10 and right 60 the middle is 35, and
            // the top mark covers 34 to 36. The order matches the handle numbers 0 to 7 that
            // PageMouseMove() turns into cursors.
            const QRect marks[8] = {
                QRect(QPoint(r.left + 1, r.top + 1), QPoint(r.left + 4, r.top + 4)),
                QRect(QPoint(r.right - 4, r.top + 1), QPoint(r.right - 1, r.top + 4)),
                QRect(QPoint(r.left + 1, r.bottom - 4), QPoint(r.left + 4, r.bottom - 1)),
                QRect(QPoint(r.right - 4, r.bottom - 4), QPoint(r.right - 1, r.bottom - 1)),
                QRect(QPoint(m - 1, r.top + 1), QPoint(m + 1, r.top + 2)),
                QRect(QPoint(m - 1, r.bottom - 2), QPoint(m + 1, r.bottom - 1)),
                QRect(QPoint(r.left + 1, n - 1), QPoint(r.left + 2, n + 1)),
                QRect(QPoint(r.right - 2, n - 1), QPoint(r.right - 1, n + 1)),
            };
            for (const QRect& mark : marks) p.drawRect(mark);
        }
    }
    p.end();
    ShowBarcodeWarnings();
    UpdateHistoryActions();
    page_->update();
}

// Copies buffer_ at the scroll offset. While an item is dragged it draws the rubber frame over the
// copy, so a mouse move costs a repaint and not a full Redraw().
void TfrmPreSet::PaintPage(QPainter& p) {
    p.fillRect(page_->rect(), QColor(128, 128, 128));
    const QPoint origin(-scr_Bottom->value(), -scr_Right->value());
    p.drawPixmap(origin, buffer_);
    if (dragState_ == Drag::kMoving) {
        // The rubber frame and its marks over the page.
        p.setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        const double z = Zoom();
        // Turns design pixels into window pixels, the reverse of PagePoint(). At 200 % with the
        // page scrolled by 30, x = 50 is drawn at 100 - 30 = 70.
        auto screen = [&](int x, int y) { return QPoint(TruncToInt(x * z), TruncToInt(y * z)); };
        const QRect r(screen(rubber_.left, rubber_.top) + origin,
                      screen(rubber_.right, rubber_.bottom) - QPoint(1, 1) + origin);
        p.drawRect(r);
        p.setPen(QPen(QColor(150, 150, 150), 0));
        for (const QPoint c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            p.drawRect(QRect(c - QPoint(2, 2), QSize(4, 4)));
    }
}

// Sets the scroll ranges from the zoomed page size and the window size. Needed after a change of
// paper, zoom or window size.
void TfrmPreSet::UpdateScrollBars() {
    const PrintLayout& l = printing_.Layout();
    const CMyObjFont& f0 = l.Items[0].Font;
    const int v = TruncToInt(l.PaperHeight * f0.ScaleY * Zoom());
    const int h = TruncToInt(l.PaperWidth * f0.ScaleX * Zoom());
    auto set = [](QScrollBar* bar, int extent, int visible) {
        // One pixel of overhang is tolerated without scrolling. A page 900 high in a window of 600
        // gets the range 0 to 300, which ends with the page's lower edge at the window's.
        if (extent > visible + 1) {
            bar->setRange(0, extent - visible);
            bar->setPageStep(visible);
            bar->setSingleStep(16);
            bar->setEnabled(true);
        } else {
            // An empty range also puts the value back to 0, so a page that now fits is drawn from
            // its top left corner.
            bar->setRange(0, 0);
            bar->setEnabled(false);
        }
    };
    set(scr_Right, v, page_->height());
    set(scr_Bottom, h, page_->width());
}

void TfrmPreSet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    UpdateScrollBars();
}

void TfrmPreSet::UpdateHistoryActions() {
    mnuEditUndo->setEnabled(designer_.CanUndo());
    mnuEditRedo->setEnabled(designer_.CanRedo());
}

// Turns a window position into design pixels, the unit of the frames: the scroll offset is added,
// then the zoom divided out. At 200 %, scrolled by 30, x = 71 gives 101 / 2 = 50.5, so 50. floor()
// keeps the steps even for positions left of or above the page, where a cast alone would round
// towards 0.
QPoint TfrmPreSet::PagePoint(QPoint at) const {
    const QPoint scrolled = at + QPoint(scr_Bottom->value(), scr_Right->value());
    const double z = Zoom();
    return QPoint(static_cast<int>(std::floor(scrolled.x() / z)),
                  static_cast<int>(std::floor(scrolled.y() / z)));
}

double TfrmPreSet::Zoom() const {
    return zoomPercent_ / 100.0;
}

void TfrmPreSet::cbo_ZoomChange() {
    const int index = cbo_Zoom->currentIndex();
    // The index is -1 when no entry is chosen; the zoom then stays as it is.
    if (index < 0 || index >= static_cast<int>(std::size(kZoomSteps))) return;
    zoomPercent_ = kZoomSteps[index];
    Redraw();
    UpdateScrollBars();
}

// Selects the item under the pointer. The right button opens the menu for it; the left one
// prepares a drag, which starts with the first move.
void TfrmPreSet::PageMouseDown(Qt::MouseButton button, QPoint at) {
    const QPoint pt = PagePoint(at);
    int handle = -1;
    const int item = designer_.HitTest(pt.x(), pt.y(), handle);
    hit_ = item >= 0;
    if (button == Qt::RightButton) {
        mnusOrient->setEnabled(hit_);
        mnusFontChg->setEnabled(hit_);
        // The menu's commands act on the selected item, so the item clicked must be selected
        // before the menu opens.
        if (hit_ && item != designer_.Selected()) ShowItem(item);
        PopupMenu1->popup(page_->mapToGlobal(at));
        return;
    }
    if (!hit_ || button != Qt::LeftButton) return;
    if (item != designer_.Selected()) {
        ShowItem(item);
        // A press on an item not yet selected can only move it. Its handles were not visible, so
        // hitting the place of one must not resize it.
        handle = -1;
    }
    handle_ = handle;
    // Armed but not yet moving: a click released without a move leaves the layout and the undo
    // history alone.
    dragState_ = Drag::kArmed;
    start_ = designer_.FrameOf(item);
    // Where the pointer took hold inside the frame. With the frame at 40 and the pointer at 55
    // this is 15, which DragFrame() needs to place the frame relative to the pointer.
    grab_ = pt - QPoint(start_.left, start_.top);
    rubber_ = start_;
}

void TfrmPreSet::PageMouseMove(QPoint at, bool pressed) {
    const QPoint pt = PagePoint(at);
    // With no drag under way a move only picks the cursor. Without the left button the frame must
    // not follow the pointer either, whatever dragState_ says.
    if (dragState_ == Drag::kNone || !pressed) {
        const int s = designer_.Selected();
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (s >= 0 && designer_.Enabled(s)) {
            // 0 to 3 are the corners, 4 and 5 the top and bottom, 6 and 7 the sides; -1 stands for
            // moving the whole frame. Other results keep the arrow.
            switch (CMyPreSet::HandleAt(designer_.FrameOf(s), pt.x(), pt.y())) {
                case 0:
                case 3:
                    shape = Qt::SizeFDiagCursor;
                    break;
                case 1:
                case 2:
                    shape = Qt::SizeBDiagCursor;
                    break;
                case 4:
                case 5:
                    shape = Qt::SizeVerCursor;
                    break;
                case 6:
                case 7:
                    shape = Qt::SizeHorCursor;
                    break;
                case -1:
                    shape = Qt::SizeAllCursor;
                    break;
                default:
                    break;
            }
        }
        page_->setCursor(shape);
        return;
    }
    // Worked out from the frame at the press and not from the last rubber frame, so rounding does
    // not add up over many moves. The layout itself changes in PageMouseUp().
    rubber_ = CMyPreSet::DragFrame(start_, handle_, pt.x(), pt.y(), grab_.x(), grab_.y());
    dragState_ = Drag::kMoving;
    SetModified();
    page_->update();
}

void TfrmPreSet::PageMouseUp(QPoint) {
    if (dragState_ == Drag::kMoving && designer_.Selected() >= 0) {
        // The checkpoint has to come before Release() changes the item. A whole drag is thus one
        // undo step.
        designer_.Checkpoint();
        designer_.Release(rubber_, handle_);
        // Reset before ShowItem(), so that a repaint does not draw the rubber frame over the item
        // in its new place.
        dragState_ = Drag::kNone;
        ShowItem(designer_.Selected(), true);
    }
    dragState_ = Drag::kNone;
    handle_ = -1;
    page_->update();
}

// An arrow key passes a step of 10 to the designer, with Shift 100; up and left are negative. When
// Nudge() reports no change, nothing is marked or redrawn.
void TfrmPreSet::PageKey(int key, bool shift) {
    const int step = shift ? 100 : 10;
    const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    if (!designer_.Nudge(dx, dy)) return;
    SetModified();
    ShowItem(designer_.Selected(), true);
}

// Watches the focus of the edits and applies what was typed when one loses it. The value goes to
// the item selected at that moment, so the focus must leave before the selection changes. Events
// are passed on to the base class in each case; the filter only looks on.
bool TfrmPreSet::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Nothing has been typed yet, so leaving the edit again without typing must not apply the
        // number shown, which may be rounded.
        edited_ = 0;
    } else if (event->type() == QEvent::FocusOut) {
        if (edit == txt_Text) {
            const int s = designer_.Selected();
            std::string text;
            // Only items with a text of their own take it, and only a text that Shift-JIS can hold
            // and that differs. Leaving the edit unchanged thus adds no undo step.
            if (s >= 48 && s < kLayoutItemCount && FromQString(txt_Text->text(), text) &&
                text != printing_.Layout().Items[s].Font.Text) {
                designer_.Checkpoint();
                printing_.Layout().Items[s].Font.SetText(text);
                SetModified();
                Redraw();
            }
        } else {
            LeaveNumberEdit(edit);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Applies the number typed into edit, if the user typed one since it got the focus. It runs on
// loss of the focus, and before undo and OK, which can come while the edit still has it. A refused
// text stays in the edit and is tried again once the user types in it.
void TfrmPreSet::LeaveNumberEdit(QLineEdit* edit) {
    if (edited_ != 1 || closing_) return;
    // Cleared before anything else: a message box opened below takes the focus away, and the
    // FocusOut would apply the same text a second time.
    edited_ = 0;
    CMyPreSet::Edit which = CMyPreSet::kLeft;
    if (edit == txt_Top) which = CMyPreSet::kTop;
    if (edit == txt_Width) which = CMyPreSet::kWidth;
    if (edit == txt_Height) which = CMyPreSet::kHeight;
    if (edit == txt_RepWidth) which = CMyPreSet::kPaperWidth;
    if (edit == txt_RepHeight) which = CMyPreSet::kPaperHeight;
    std::string text;
    FromQString(edit->text(), text);
    int value = 0;
    // Taken before ApplyEdit() changes the paper, since FitItems() needs the old size to work
    // from.
    const int oldWidth = printing_.Layout().PaperWidth;
    const int oldHeight = printing_.Layout().PaperHeight;
    const int rc = designer_.ApplyEdit(which, text, value);
    if (rc == CMyPreSet::kEditNoItem) return;
    if (rc == CMyPreSet::kEditBadCharacter) {
        Messages().Beep();
        return;
    }
    if (rc != CMyPreSet::kEditApplied) {
        Messages().Beep();
        ShowWarning(CMyPreSet::Message(rc));
        return;
    }
    // Shows the value as it was stored, in the form the other edits use.
    edit->setText(ToQString(CMyPreSet::Millimetres(value)));
    const PrintLayout& l = printing_.Layout();
    // On a label layout the page is the label: a typed size is a new label, as in ラベル設定.
    if (l.LabelSheet == 1 && (l.PaperWidth != oldWidth || l.PaperHeight != oldHeight) &&
        AskYesNo(Sjis(u8"項目の位置と大きさをラベルに合わせますか？"))) {
        designer_.FitItems(oldWidth, oldHeight);
        ShowItem(designer_.Selected() >= 0 ? designer_.Selected() : 0, true);
    }
    // A new paper size changes how far the page can be scrolled.
    if (which == CMyPreSet::kPaperWidth || which == CMyPreSet::kPaperHeight) UpdateScrollBars();
    Redraw();
}

void TfrmPreSet::lst_KoumokuClick(int row) {
    if (filling_) return;
    ShowItem(row);
}

void TfrmPreSet::lst_KoumokuClickCheck(QListWidgetItem* item) {
    if (filling_) return;
    // False means that the designer changed nothing, so there is nothing to mark or draw.
    if (!designer_.SetEnabled(lst_Koumoku->row(item), item->checkState() == Qt::Checked)) return;
    SetModified();
    Redraw();
}

void TfrmPreSet::cmd_FontClick() {
    const int s = designer_.Selected();
    // The barcode has no entry in Items and no font of its own, so it stops here, as does no
    // selection.
    if (s < 0 || s >= kLayoutItemCount) return;
    const CMyObjFont& f = printing_.Layout().Items[s].Font;
    // The dialog opens on the item's own font as this machine has it, at its size on paper.
    QFont font = CMyFontFace::DialogFont(f.LogFont, f.FontSize);
    if (!chooseFont(this, font)) return;
    ApplyFont(font);
}

// Turns a Qt font into the Windows font record that the layout stores. Vertical items need the "@"
// form of the face, and the height has to be in design pixels. FitToFont() then adapts the item's
// size, and the forced ShowItem() puts the new width and height into the edits.
void TfrmPreSet::ApplyFont(const QFont& font) {
    const int s = designer_.Selected();
    if (s < 0 || s >= kLayoutItemCount) return;
    designer_.Checkpoint();
    CMyObjFont& f = printing_.Layout().Items[s].Font;
    // Starts from a copy of the current record, so that fields without a counterpart in the Qt
    // font keep their values.
    LogFontA lf = f.LogFont;
    std::string face = StoredFace(font.family());
    // A vertical item keeps its vertical ("@") face, so its glyphs stand upright.
    if (f.Vertical == 1 && face.rfind('@', 0) != 0) face = "@" + face;
    std::memset(lf.FaceName, 0, sizeof lf.FaceName);
    // One byte less than the field is offered, so that the zero written by memset ends even a long
    // name.
    std::memcpy(lf.FaceName, face.data(), FitLength(face, sizeof lf.FaceName - 1));
    // The character height in page pixels, from points at the paper's scale.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // 2540 / 72 turns points into hundredths of a millimetre, the unit of the paper: 12 pt is
    // about 423, and at a scale of 0.04 that gives 17 pixels. The sign makes it a character
    // height, where a positive number would mean the cell height in a Windows font record. It is
    // at least 1, because 0 would ask for a default size.
    lf.Height = -std::max(1, static_cast<int>(std::lround(points * 2540.0 / 72.0 * f.ScaleY)));
    lf.Weight = font.bold() ? 700 : 400;
    lf.Italic = font.italic() ? 1 : 0;
    lf.Underline = font.underline() ? 1 : 0;
    lf.StrikeOut = font.strikeOut() ? 1 : 0;
    lf.CharSet = 128;
    f.SetLogFont(lf);
    f.FitToFont();
    txt_Font->setText(
        ToQString(std::string(lf.FaceName, strnlen(lf.FaceName, sizeof lf.FaceName))));
    SetModified();
    ShowItem(s, true);
}

void TfrmPreSet::cbo_OrientChange() {
    edited_ = 1;
    SetModified();
    const int s = designer_.Selected();
    const int index = cbo_Orient->currentIndex();
    if (s < 0 || s >= kLayoutItemCount || index < 0) return;
    CMyObjFont& f = printing_.Layout().Items[s].Font;
    // The index equals the Vertical value, 0 for horizontal and 1 for vertical. Choosing the
    // direction the item already has adds no undo step.
    if (f.Vertical == index) return;
    designer_.Checkpoint();
    f.SetVertical(index);
    // Turning the text changes the room it needs, so the size is fitted and the width and height
    // edits are filled again.
    f.FitToFont();
    txt_Width->setText(ToQString(CMyPreSet::Millimetres(f.Width)));
    txt_Height->setText(ToQString(CMyPreSet::Millimetres(f.Height)));
    edited_ = 0;
    Redraw();
}

void TfrmPreSet::mnusOrientClick() {
    cbo_Orient->setCurrentIndex(cbo_Orient->currentIndex() == 1 ? 0 : 1);
    // Called directly because setCurrentIndex() does not send activated, the signal the combo box
    // is connected to.
    cbo_OrientChange();
}

void TfrmPreSet::cmd_LabelClick() {
    // The dialog changes the layout in place, so the state to return to has to be copied before it
    // opens.
    const PrintLayout before = printing_.Layout();
    TfrmLabel dialog(printing_.Layout(), this);
    if (dialog.exec() != 1) return;
    // A new label size would leave the items where the old label had them: past its edges on
    // a smaller one.
    const PrintLayout& l = printing_.Layout();
    if (l.LabelSheet == 1 &&
        (l.PaperWidth != before.PaperWidth || l.PaperHeight != before.PaperHeight) &&
        AskYesNo(Sjis(u8"項目の位置と大きさをラベルに合わせますか？"))) {
        designer_.FitItems(before.PaperWidth, before.PaperHeight);
        ShowItem(designer_.Selected() >= 0 ? designer_.Selected() : 0, true);
    }
    // The checkpoint takes the copy and comes after the fitting, so one undo takes back the label
    // and the items together. A cancelled dialog returns earlier and leaves no step.
    designer_.Checkpoint(before);
    ShowPaper();
    SetModified();
    Redraw();
}

void TfrmPreSet::cmd_SetDetailClick() {
    const PrintLayout before = printing_.Layout();
    TfrmPreSetDetail dialog(printing_.Layout(), this);
    if (dialog.exec() != 1) return;
    // As in cmd_LabelClick(), the copy made before the dialog becomes the undo step once the user
    // has accepted.
    designer_.Checkpoint(before);
    SetModified();
    // The details may name another background picture, so it is loaded again before the page is
    // drawn.
    LoadBackground();
    Redraw();
}

// The settings go to the temporary file, and the layout's own printer file is replaced at OK. Any
// result other than 0 leaves the layout's printer flag as it was.
void TfrmPreSet::cmd_PrnSetupClick() {
    PrintLayout& l = printing_.Layout();
    if (printing_.Printer().SetupLayoutPrinter(this, TmpPrinterFile(), l.HasPrinter) != 0) return;
    l.HasPrinter = 1;
    SetModified();
    cmd_PrnSetupDel->setEnabled(true);
}

void TfrmPreSet::cmd_PrnSetupDelClick() {
    PrintLayout& l = printing_.Layout();
    if (l.HasPrinter != 1) {
        ShowWarning(Sjis(u8"プリンタ設定されていません。"));
        return;
    }
    if (ShowMessage(Sjis(u8"プリンタ設定を削除します。よろしいですか？"), Sjis(u8"確認"),
                    MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes)
        return;
    // The file is removed here and now, not at OK. Clearing HasPrinter also keeps cmd_OkClick()
    // from moving the temporary copy into its place.
    Fs().Remove(LayoutPrinterFile());
    l.HasPrinter = 0;
    cmd_PrnSetupDel->setEnabled(false);
}

void TfrmPreSet::mnuEditUndoClick() {
    // An edit being typed into is taken first, so that undo takes it back too.
    if (QLineEdit* e = qobject_cast<QLineEdit*>(focusWidget())) LeaveNumberEdit(e);
    if (designer_.Undo()) ShowHistoryStep();
}

void TfrmPreSet::mnuEditRedoClick() {
    if (designer_.Redo()) ShowHistoryStep();
}

// Brings the controls in line with the layout after undo or redo, which may have changed the
// paper, the items and what is switched on. Without a selected item it shows item 0.
void TfrmPreSet::ShowHistoryStep() {
    ShowPaper();
    ShowItem(designer_.Selected() >= 0 ? designer_.Selected() : 0, true);
    // Set after ShowItem(), which can leave the flag false. Without it the check marks would come
    // back through lst_KoumokuClickCheck() as new edits.
    filling_ = true;
    for (int i = 0; i < CMyPreSet::kItemCount; ++i)
        lst_Koumoku->item(i)->setCheckState(designer_.Enabled(i) ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    SetModified();
}

// Saves the layout, then its printer settings and its barcode, and closes. A failure to save the
// layout stops everything and keeps the dialog open; a failure of a side file is reported, but the
// dialog still closes, since the layout itself is already saved.
void TfrmPreSet::cmd_OkClick() {
    if (QLineEdit* e = qobject_cast<QLineEdit*>(focusWidget())) LeaveNumberEdit(e);
    PrintLayout& l = printing_.Layout();
    // The list has a row for the barcode as well; the loop stops before it, as its state is
    // written with the barcode file.
    for (int i = 0; i < kLayoutItemCount; ++i)
        l.Items[i].Enabled = lst_Koumoku->item(i)->checkState() == Qt::Checked ? 1 : 0;
    if (printing_.SaveLayout(layoutIndex_) != 0) {
        // The file and the open designer both stay as they were.
        ShowWarning(Sjis(u8"保存に失敗しました。"));
        return;
    }
    const std::string tmp = TmpPrinterFile();
    const std::string printer = LayoutPrinterFile();
    // One rename replaces the printer file: no moment without printer settings.
    if (l.HasPrinter == 1 && Fs().Exists(tmp) && !printer.empty() && !Fs().Rename(tmp, printer))
        ShowWarning(Sjis(u8"プリンタ設定の保存に失敗しました。"));
    // A layout that never used the barcode gets no side file.
    const std::string barcodeFile = BarcodeFile();
    // A barcode that was switched off is still written when the file exists; otherwise the file
    // would switch it on again at the next Open().
    if (!barcodeFile.empty() && (designer_.Barcode().Enabled || Fs().Exists(barcodeFile)) &&
        !CMyBarcodeItem::Write(barcodeFile, designer_.Barcode()))
        ShowWarning(Sjis(u8"保存に失敗しました。") + "\n" + barcodeFile);
    modified_ = 0;
    // Set before closing, because an edit that loses the focus while the window goes away must not
    // be applied any more.
    closing_ = true;
    SaveRect();
    accept();
}

void TfrmPreSet::cmd_CloseClick() {
    reject();
}

// True when the dialog may close: nothing was changed, or the user agrees to drop the changes. No
// is the default answer, so a hasty Enter keeps them.
bool TfrmPreSet::AskClose() {
    if (modified_ != 1) return true;
    return ShowMessage(Sjis(u8"更新があります。破棄しますか？"), Sjis(u8"確認"), MsgIcon::Warning,
                       MsgButtons::YesNo, MsgResult::No) == MsgResult::Yes;
}

// The cancel button, the menu entry, Escape and the window's close button all end here, so the
// question is asked on each of these ways. Returning without the base call leaves the dialog open.
void TfrmPreSet::reject() {
    if (!AskClose()) return;
    closing_ = true;
    SaveRect();
    QDialog::reject();
}

// geometry() leaves out the window frame, as setGeometry() in SetFormBounds() does, so the window
// does not creep from one opening to the next.
void TfrmPreSet::SaveRect() {
    const QRect r = geometry();
    printing_.Global().SetFormRect(1, r.left(), r.top(), r.width(), r.height());
}
