// TfrmMain: the main window, a view of the open address book (CMyAddressBook). The program
// makes the settings (CMyGlobal) and the book with its table and main record set and lends them
// to the window (a window opened alone makes its own); it lists the current view of the book in
// griMain, and carries every command of the tool bar, the menus
// and the grid's pop-up menu. The list follows every replacement of the book through the
// book's change signal, whoever makes it.
//
// What a caller may rely on:
// - Global(), Book(), Table() and Rec() live at least as long as the window; other windows
//   borrow them.
// - Grid rows are counted as the user sees them: row 1 is the first record of the view, row
//   Rec().Count() + 1 the new-record row at the end ("(新規)"); 0 means no current row. The
//   header is not a row of the model, so model row r is grid row r + 1.
// - RefreshList, BuildTabs, FillMinorCategories and AfterUserChange are the call-backs for
//   windows that change records, category lists or the user.
// - Commands whose window belongs to another subsystem run through Peers; an item whose
//   peer is not set stays in its place, disabled.
// - Every message goes through the message service (platform/Messages.h).
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMyAddressBook.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyRec.h"
#include "CMyViewCondition.h"
#include "IFormWindow.h"
#include "ISearchHost.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class CMyTabRows;
class QSpinBox;
class QTabWidget;
class TfrmReceiveCheck;
class QTableView;
class QToolBar;
class QToolButton;
class CMyListModel;

class TfrmMain : public QMainWindow, public IFormWindow, public ISearchHost {
    Q_OBJECT

  public:
    // The windows of other subsystems, reached through the main window. Each is set by the
    // program's start-up once its window exists.
    struct Peers {
        // Entry form, modal, on a row of the view (-1 a new contact) from a tab (-1 the
        // senders tab).
        std::function<void(TfrmMain&, int editIndex, int editTab)> showEntryForm;
        // The search window, shown without waiting; not owned.
        QWidget* search = nullptr;
        // Layout list and print run or preview of the marked records (after the sender check).
        std::function<void(TfrmMain&, bool preview)> printMarked;
        // The printer calibration dialog (印刷位置の調整...).
        std::function<void(TfrmMain&)> printerCalibration;
        std::function<void(TfrmMain&)> layoutSettings;
        std::function<void(TfrmMain&)> newLayout;
        std::function<void(TfrmMain&)> listPrint;
        // Column chooser; true when the columns changed.
        std::function<bool(TfrmMain&)> columnChooser;
        // Mail composer for the record set of the marked recipients (owned by the caller).
        std::function<void(TfrmMain&, const std::string& senderName,
                           const std::string& senderAddress, CMyRec& recipients)>
            mailComposer;
        std::function<void(TfrmMain&, const std::string& logPath)> showLog;
        std::function<void(TfrmMain&, int page)> options;
        std::function<void(TfrmMain&)> about;
        // Users: open another user / new user (tag 0) or restore into a new user (tag 1). The
        // peer reloads what it must and calls AfterUserChange.
        std::function<void(TfrmMain&)> openUser;
        std::function<void(TfrmMain&, int tag)> newUser;
        // Backup window over the user folder into folder, asking first.
        std::function<void(TfrmMain&, const std::string& folder)> runBackup;
        // True when the automatic backup is due (checked at the first show).
        std::function<bool(TfrmMain&)> autoBackupDue;
        std::function<void(TfrmMain&)> postalImport;
        std::function<void(TfrmMain&)> csvImport;
        std::function<void(TfrmMain&)> csvExport;
        std::function<void(TfrmMain&)> majorCategories;
        std::function<void(TfrmMain&)> minorCategories;
        // The entry form takes a zoom percentage.
        std::function<void(int percent)> entryZoom;
    };

    // A view of book, which must outlive the window; the window reads the settings and opens
    // the book as the program's start.
    explicit TfrmMain(CMyAddressBook& book, QWidget* parent = nullptr);
    // A window alone, with settings and a book of its own. programFolder: where the program's
    // own files lie (ending in '/'); empty for the folder of the running executable.
    explicit TfrmMain(const std::string& programFolder = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    CMyGlobal& Global() { return *global_; }
    CMyAddressBook& Book() { return *book_; }
    CMyDB& Table() { return book_->Table(); }
    CMyRec& Rec() { return book_->Rec(); }

    void SetPeers(Peers peers);
    const Peers& GetPeers() const { return peers_; }

    // ---- Address book ---------------------------------------------------------------------
    // The book (when it holds contacts), the column widths, the window's place and the
    // settings; a failure is shown.
    void SaveState();
    void ShowTitle();
    // After another user was opened or created: tabs, categories, title, columns, list.
    void AfterUserChange();

    // ---- List -----------------------------------------------------------------------------
    void BuildColumns();
    void RefreshList();
    void BuildTabs();
    void FillMinorCategories();
    std::string PrintCondition() const;
    void ApplyZoom(int percent);
    // The print-mark column at a zoom: 25 pixels, or 26 per hundred above 100 %.
    static int MarkColumnWidth(int percent);
    void UncheckSortMenu();

    const std::string& ExtractionText() const { return view_.Extraction(); }
    int ExtractionCount() const { return view_.ExtractionCount(); }
    const std::string& SortText() const { return sortText_; }
    bool SenderTabSelected() const;

    // Current grid row (see above) and moving it; rows outside the grid are ignored.
    int GridRow() const;
    void SetGridRow(int row) override;
    // Makes the row of a table record current (the contact just saved); false when the view
    // does not show it.
    bool SelectRecord(int tableRecord);
    int GridRowCount() const override;  // data rows + the new-record row
    // What a cell shows, as Shift-JIS (grid row, column).
    std::string CellText(int row, int column) const;
    // Text of status panel 0..2.
    QString StatusText(int panel) const;

    // The 20 fields offered by "（全項目）" and by the search window, in their order.
    static const std::vector<std::string>& ExtractFieldNames();

    // ---- Controls (named as the form names them) -----------------------------------------
    CMyTabRows* tag_Main = nullptr;
    QTableView* griMain = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* cmd_Kana[10] = {};
    QPushButton* cmd_KanaAll = nullptr;
    QComboBox* cbo_SelName = nullptr;
    QLineEdit* txt_SelText = nullptr;
    QComboBox* cbo_SelDiv2 = nullptr;
    QComboBox* cbo_SelElse = nullptr;
    QComboBox* cbo_SelKind = nullptr;
    QCheckBox* chk_icmp = nullptr;
    QCheckBox* chk_SelAdd = nullptr;
    QPushButton* cmd_SelRun = nullptr;
    QPushButton* cmd_SelAll = nullptr;
    // The 年賀状 page: a ready view of the New Year record for a year.
    QComboBox* cbo_NenView = nullptr;
    QSpinBox* spn_NenYear = nullptr;
    QPushButton* cmd_NenRun = nullptr;
    QComboBox* cbo_Ritu = nullptr;
    QToolButton* cmd_RituDown = nullptr;
    QToolButton* cmd_RituUp = nullptr;
    QLabel* StatusBar1[3] = {};
    // Shown over the list while the book holds no contact.
    QLabel* lbl_Empty = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnus_MarkOn = nullptr;
    QAction* mnus_MarkOff = nullptr;
    QAction* mnus_SortUp = nullptr;
    QAction* mnus_SortDown = nullptr;
    QAction* mnus_Find = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QAction* tcmd_New = nullptr;
    QAction* tcmd_Edit = nullptr;
    QAction* tcmd_Search = nullptr;
    QAction* tcmd_Mark = nullptr;
    QAction* tcmd_Print = nullptr;
    QAction* tcmd_Preview = nullptr;
    QAction* tcmd_PreSet = nullptr;
    QAction* tcmd_Quit = nullptr;

    QAction* mnuFileNew = nullptr;
    QAction* mnuFileRead = nullptr;
    QAction* mnuFileBackBak = nullptr;
    QAction* mnuFileBackRecaver = nullptr;
    QAction* mnuFileYubinInport = nullptr;
    QAction* mnu_Inport = nullptr;
    QAction* mnu_Export = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPreview = nullptr;
    QAction* mnuPrnPos = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnu_FileClear = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuEditMark = nullptr;
    QAction* mnuEditFind = nullptr;
    QAction* mnuSortNo = nullptr;
    QAction* mnuSortName = nullptr;
    QAction* mnuSortKana = nullptr;
    QAction* mnuSortTel = nullptr;
    QAction* mnuSortYYYYMMDD = nullptr;
    QAction* mnuSortYubin = nullptr;
    QAction* mnuSortMail = nullptr;
    QAction* mnuSortDiv1 = nullptr;
    QAction* mnuSortDiv2 = nullptr;
    QAction* mnuSortDiv1Div2 = nullptr;
    QAction* mnuSortDate1 = nullptr;
    QAction* mnuSortDate2 = nullptr;
    QAction* mnuNetSend = nullptr;
    QAction* mnuNetSendList = nullptr;
    QAction* mnuNetMailCheck = nullptr;
    QAction* mnuNetMailSet = nullptr;
    QAction* mnuNenCheck = nullptr;
    // Ticked: a print into a PDF file also records the cards as sent.
    QAction* mnuNenRecordPdf = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* mnuNewPrn = nullptr;
    QAction* mnuHyo = nullptr;
    QAction* mnuPreSet = nullptr;
    QAction* mnuOptionPublic = nullptr;
    QAction* mnuHelpHelp = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // ---- Handlers (by control and event) --------------------------------------------------
    void tag_MainChange(int index);
    void cmd_KanaClick(int tag);  // 1..10; 0 for "全て"
    void cbo_SelNameChange();
    void cmd_SelRunClick();
    void cmd_SelAllClick();
    void cmd_NenRunClick();
    // 受取チェック over the list; the window stays until closed.
    void mnuNenCheckClick();
    TfrmReceiveCheck* ReceiveCheck() const;
    void cbo_RituChange();
    void cmd_RituClick(int tag);  // -1 down, 1 up
    void SortItemClick(QAction* item);
    // Prepares the pop-up menu for the pointer's last position over the grid.
    void PopupMenu1Popup();
    void mnus_SortClick(bool descending);
    void mnus_MarkClick(int tag);  // 0 on, 1 off
    void MarkAllClick();
    void griMainMouseDown(const QPoint& pos);
    void griMainMouseMove(const QPoint& pos);
    void griMainClick();
    void griMainDblClick();
    // True when the key was used.
    bool griMainKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void NewClick();
    void EditClick();
    void SearchClick();
    void PrintClick(bool preview);
    void mnuNetSendClick();
    void MailLogClick(bool sendList);
    void mnu_FileClearClick();
    void mnuFileBackBakClick();
    void mnuHelpHelpClick();

    // IFormWindow
    void SetFormBounds(int left, int top, int width, int height) override;

  signals:
    // The window has closed and saved; the program ends after it.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Either lent or own is set.
    TfrmMain(CMyAddressBook* lent, std::unique_ptr<CMyGlobal> own, QWidget* parent);
    void CreateControls();
    void CreateMenus();
    void CreateToolBar();
    void UpdateCommandStates();
    void Startup();
    // The book's change signal: the list model resets around every replacement of the book.
    void BookChange(CMyAddressBook::Change change);
    void SelectZoomAtStart();
    void SetSortText(const std::string& keys);
    void UpdatePositionPanel();
    void ShowEmptyHint();
    // Sets 印字区分 of grid rows (ascending) to marked; false after a failed read-back.
    bool MarkRows(const std::vector<int>& gridRows, bool marked);
    int ListColumnWidth(int index) const;
    void SetListColumnWidth(int index, int width);

    // Set only for a window alone; before the borrowed pointers, which may point at them.
    std::unique_ptr<CMyGlobal> ownGlobal_;
    std::unique_ptr<CMyAddressBook> ownBook_;
    CMyGlobal* global_;
    CMyAddressBook* book_;
    // The window's listener on the book, removed with the window: a lent book outlives it.
    int bookListener_ = 0;
    // Short names for the book's table and record set, which live as long as the book.
    CMyDB& table_;
    CMyRec& rec_;
    Peers peers_;
    CMyListModel* model_ = nullptr;
    // The tab, the kana row and the extraction, and the conditions built from them.
    CMyViewCondition view_;

    std::vector<std::string> minorCategories_;
    std::vector<QAction*> sortItems_;

    std::string sortText_;
    QPoint lastMouse_;
    bool mouseDown_ = false;
    std::string columnField_;
    bool firstShowDone_ = false;
    bool closing_ = false;
    bool copiesStarted_ = false;
    QPointer<TfrmReceiveCheck> receiveCheck_;  // a child of the window, deleted when closed
};
