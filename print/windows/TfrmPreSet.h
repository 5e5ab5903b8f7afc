// TfrmPreSet: the layout designer (印字設定). It edits the current layout on a picture of the
// paper: items drawn with their sample texts, picked in the check list or on the page, moved and
// sized with the mouse or the arrow keys, placed exactly in the number edits (millimetres), given
// a font and a writing direction, switched on and off; the paper size, the label sheet, the
// detail settings and the layout's printer setup; every change can be undone (Ctrl+Z / Ctrl+Y).
// The page is shown at 25 … 400 %.
//
// The logic lives in CMyPreSet; this window draws and forwards. The printing context (current
// layout, CMyPrint, settings) is borrowed and outlives the window. OK saves the layout and moves
// the working printer file "_tmp.prd" over the layout's; cancelling keeps the in-memory changes
// but writes nothing, except that a deleted printer setup is gone at once.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <string>

#include "CMyBitmap.h"
#include "CMyPreSet.h"
#include "IFormWindow.h"

class CMyPrintContext;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFont;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QToolButton;
class TfrmPreSetPage;

class TfrmPreSet : public QDialog, public IFormWindow {
  public:
    explicit TfrmPreSet(CMyPrintContext& printing, QWidget* owner = nullptr);
    ~TfrmPreSet() override;

    void SetLayoutIndex(int index) { layoutIndex_ = index; }
    void SetLayoutKind(int kind) { layoutKind_ = kind; }
    // Reads the layout (defaults of its kind, then its file) and shows it; before exec.
    void Open();

    // The font dialog; tests replace it. True with a chosen font.
    std::function<bool(QWidget* owner, QFont& font)> chooseFont;

    CMyPreSet& Designer() { return designer_; }
    int Modified() const { return modified_; }
    QWidget* Page() const;
    // The working printer file and the layout's own.
    std::string TmpPrinterFile() const;
    std::string LayoutPrinterFile() const;

    QMenuBar* MainMenu = nullptr;
    QAction* mnuFileClose = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnusOrient = nullptr;
    QAction* mnusFontChg = nullptr;
    QWidget* pan_Param = nullptr;
    QLineEdit* txt_RepWidth = nullptr;
    QLineEdit* txt_RepHeight = nullptr;
    QPushButton* cmd_Label = nullptr;
    QComboBox* cbo_Zoom = nullptr;  // 25 % … 400 %
    QLineEdit* txt_Label = nullptr;
    QPushButton* cmd_SetDetail = nullptr;
    QPushButton* cmd_PrnSetup = nullptr;
    QToolButton* cmd_PrnSetupDel = nullptr;
    QPushButton* cmd_PrintDlg = nullptr;
    QListWidget* lst_Koumoku = nullptr;
    QLineEdit* txt_Left = nullptr;
    QLineEdit* txt_Top = nullptr;
    QLineEdit* txt_Width = nullptr;
    QLineEdit* txt_Height = nullptr;
    QLineEdit* txt_Font = nullptr;
    QPushButton* cmd_Font = nullptr;
    QComboBox* cbo_Orient = nullptr;
    QLabel* lbl_Text = nullptr;
    QLineEdit* txt_Text = nullptr;
    // The barcode item's size (8–11.5 pt), shown while it is the selected item, and the
    // warnings about its place while it is on.
    QLabel* lbl_BarcodePoints = nullptr;
    QDoubleSpinBox* spn_BarcodePoints = nullptr;
    QLabel* lbl_BarcodeWarning = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;
    QScrollBar* scr_Right = nullptr;
    QScrollBar* scr_Bottom = nullptr;

    void cmd_OkClick();
    void cmd_CloseClick();
    void cmd_FontClick();
    // The label dialog; a label of another size asks whether the items are fitted to it.
    void cmd_LabelClick();
    void cbo_ZoomChange();
    void cmd_SetDetailClick();
    void cmd_PrnSetupClick();
    void cmd_PrnSetupDelClick();
    void cbo_OrientChange();
    void mnusOrientClick();
    void mnuEditUndoClick();
    void mnuEditRedoClick();
    void lst_KoumokuClick(int row);
    void lst_KoumokuClickCheck(QListWidgetItem* item);
    void spn_BarcodePointsChange();
    // The barcode item's side file beside the layout's file; "" without a layout entry.
    std::string BarcodeFile() const;

    // The page's mouse and keys, in the page widget's coordinates.
    void PageMouseDown(Qt::MouseButton button, QPoint at);
    void PageMouseMove(QPoint at, bool pressed);
    void PageMouseUp(QPoint at);
    void PageKey(int key, bool shift);
    void PaintPage(QPainter& painter);

    // IFormWindow
    void SetFormBounds(int left, int top, int width, int height) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool AskClose();
    void SaveRect();
    void ShowItem(int item, bool force = false);
    void ShowPaper();
    void Redraw();
    void UpdateScrollBars();
    void UpdateHistoryActions();
    // The window after an undo or redo: paper, item, checks.
    void ShowHistoryStep();
    void LeaveNumberEdit(QLineEdit* edit);
    void ApplyFont(const QFont& font);
    void SetModified() { modified_ = 1; }
    void LoadBackground();
    void ShowBarcodeWarnings();
    // A point of the page widget in page pixels at the design scale (scroll and zoom undone).
    QPoint PagePoint(QPoint at) const;
    double Zoom() const;

    CMyPrintContext& printing_;
    CMyPreSet designer_;
    CMyBitmap background_;
    TfrmPreSetPage* page_ = nullptr;
    QPixmap buffer_;
    int layoutIndex_ = 0;
    int layoutKind_ = 2;
    int zoomPercent_ = 100;
    int modified_ = 0;
    int edited_ = 0;
    bool hit_ = false;
    // A press on an item arms a drag; the first move with the button held starts it.
    enum class Drag { kNone, kArmed, kMoving };
    Drag dragState_ = Drag::kNone;
    int handle_ = -1;
    QPoint grab_;
    PreSetFrame start_;
    PreSetFrame rubber_;
    bool filling_ = false;
    bool closing_ = false;
};
