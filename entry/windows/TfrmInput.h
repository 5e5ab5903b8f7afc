// TfrmInput: the entry form, in which one contact of the main record set is entered, checked,
// changed and deleted. It is made once at start-up and shown modally for every use (Execute);
// its check boxes and its prefecture text carry over from one showing to the next.
//
// What a caller may rely on:
// - The form works on the open book's record set and settings (CMyAddressBook), which outlive
//   it.
//   Execute opens it on a row of the record set (-1 new) from a tab of the main window (-1
//   the senders tab); EditIndex follows the record the form shows from then on.
// - The form remembers the table record it shows, so a save after the list was re-sorted or
//   re-filtered meanwhile (a category renamed from the form) still writes that record.
// - After a showing in which a record was written (Saved), Hooks::refreshList runs once the
//   form has closed; with 連続処理 it also runs after every save and delete.
// - ReloadCategories may be called at any time (after a user change, after the category
//   editor) and keeps each box's choice when the name still exists.
// - Every message goes through the message service; mail and web addresses are opened through
//   Hooks::openUrl, only as mailto: and http(s) addresses.
#pragma once

#include <QDialog>
#include <QRect>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CMyEntry.h"

class CMyAddressBook;
class CMyGlobal;
class CMyNewYearGrid;
class CMyPostal;
class CMyRec;
struct PostalAddress;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QUrl;

class TfrmInput : public QDialog {
    Q_OBJECT

  public:
    // What the address browser gave back.
    struct AddressPick {
        std::string code, prefecture, cityAndTown;
    };
    // A category renamed in the category editor (old, new).
    using Renames = std::vector<std::pair<std::string, std::string>>;
    struct Hooks {
        // The main window's list refresh.
        std::function<void()> refreshList;
        // The category editor for list 1 (major) or 2 (minor); the renames it made. The opener
        // refreshes the main window; the form reloads its own boxes afterwards. Unset: the
        // buttons stay disabled.
        std::function<Renames(int list)> editCategories;
        // The address browser from a prefecture (its number in the postal files, 0-46; -1
        // none); true when a town was taken.
        // Default: TfrmAddress over the form's postal files.
        std::function<bool(int prefecture, const std::string& name, AddressPick& pick)>
            browseAddress;
        // The towns of a postal code that stands for several (CMyPostal::LookupAll); the row
        // taken, or -1. Default: TfrmAddress on those towns.
        std::function<int(const std::vector<PostalAddress>& rows)> chooseTown;
        // Default: QDesktopServices::openUrl.
        std::function<bool(const QUrl& url)> openUrl;
        // 郵便番号のインポート, offered when 検索 finds no postal data. Unset: only said.
        std::function<void()> importPostal;
    };

    // The form edits the records of book's record set, with book's settings. book and postal
    // (the lookups of the postal-code button and the address browser) must outlive the form.
    TfrmInput(CMyAddressBook& book, CMyPostal& postal, QWidget* parent = nullptr);
    ~TfrmInput() override;

    void SetHooks(Hooks hooks);
    Hooks& GetHooks() { return hooks_; }

    // One showing, modal, on row editIndex of the record set (-1 a new contact) opened from
    // tab editTab (-1 the senders tab: a new contact is a sender): Saved = 0, ShowRecord, the
    // reading capture as [OPT] FURIGANA says.
    void Execute(int editIndex, int editTab);
    // The same steps without waiting (tests show the form and drive it).
    void ShowForm(int editIndex, int editTab);

    void ShowRecord();
    bool SaveRecord();
    void ReloadCategories();
    void ZoomForm(int percent);

    int Saved = 0;
    bool CaptureOn = false;
    // The row of the record set shown (-1 a new contact), and whether the form holds changes
    // not yet saved.
    int EditIndex() const { return editIndex_; }
    bool Modified() const { return modified_; }
    // The table record of the last save of this showing, -1 when none (or it was deleted
    // afterwards): the list shows it selected once the form has closed.
    int LastSavedRecord() const { return lastSaved_; }

    // ---- Controls (named as the form names them) -----------------------------------------
    QMenuBar* MainMenu = nullptr;
    QAction* mnu_Input = nullptr;
    QAction* mnu_Close = nullptr;
    QWidget* client = nullptr;
    QLineEdit* txt_Name = nullptr;
    QLineEdit* txt_Kana = nullptr;
    QComboBox* cbo_Keisyou = nullptr;
    QComboBox* cbo_Seibetu = nullptr;
    QLineEdit* txt_Seinengappi = nullptr;
    QLabel* lbl_Age = nullptr;
    QLabel* lbl_Sai = nullptr;
    QLineEdit* txt_Yubin = nullptr;
    QPushButton* cmd_Address = nullptr;
    QComboBox* cbo_Ken = nullptr;
    QLineEdit* txt_Zyusyo1 = nullptr;
    QLineEdit* txt_Zyusyo2 = nullptr;
    QLineEdit* txt_Tel1 = nullptr;
    QLineEdit* txt_Tel2 = nullptr;
    QLineEdit* txt_Tel3 = nullptr;
    QLineEdit* txt_EMail = nullptr;
    QPushButton* cmd_Mail = nullptr;
    QLineEdit* txt_URL = nullptr;
    QPushButton* cmd_WWW = nullptr;
    QComboBox* cbo_Div1 = nullptr;
    QPushButton* cmd_Db1 = nullptr;
    QComboBox* cbo_Div2 = nullptr;
    QPushButton* cmd_Db2 = nullptr;
    QLineEdit* txt_Bikou1 = nullptr;
    QLineEdit* txt_Bikou2 = nullptr;
    // The 連名 group: four names, each with its honorific; and the sender record to use.
    QLineEdit* txt_Joint[4] = {};
    QComboBox* cbo_JointKeisyou[4] = {};
    QComboBox* cbo_SenderName = nullptr;
    // The New Year record, a row a year.
    CMyNewYearGrid* grd_NewYear = nullptr;
    QCheckBox* chk_Sender = nullptr;
    QCheckBox* chk_Print = nullptr;
    QFrame* pan_Ctl = nullptr;
    QPushButton* cmd_New = nullptr;
    QPushButton* cmd_Left = nullptr;
    QPushButton* cmd_Right = nullptr;
    QPushButton* cmd_Input = nullptr;
    QPushButton* cmd_Del = nullptr;
    QCheckBox* chk_Continu = nullptr;
    QPushButton* cmd_Close = nullptr;

    // ---- Handlers (by control and event) --------------------------------------------------
    void cmd_InputClick();
    void cmd_NewClick();
    void cmd_MoveClick(int step);  // -1 cmd_Left, 1 cmd_Right
    void cmd_DelClick();
    void cmd_AddressClick();
    void cmd_MailClick();
    void cmd_WWWClick();
    void cmd_DbClick(int list);  // 1 cmd_Db1, 2 cmd_Db2
    void txt_SeinengappiExit();
    void txt_YubinExit();
    void txt_KanaExit();
    void txt_NameKeyUp();
    // A 連名 typed into an empty row gets 様, as a new contact does.
    void txt_JointChange(int row);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    void reject() override;
    void done(int result) override;

  private:
    void CreateControls();
    void ConnectHandlers();
    // Places a control at its design rectangle and font height (pixels at 100 %).
    template <class W>
    W* Place(W* w, int left, int top, int width, int height, int fontPx = 12);
    EntryValues Values() const;
    // The sender records' names (宛名区分 1) in record order, empty first, with text kept
    // when it names none of them.
    void LoadSenderNames(const std::string& current);
    void ShowAge(const std::string& birthday);
    void ChangeMade();
    // Confirms closing with unsaved changes; true when the form may close.
    bool CanClose();
    // The record set's row of the record shown, made current; -1 when it is not in the view.
    int LocateShownRecord();
    void OpenAddressBrowser();
    // Fills the code, prefecture and first address line from one postal row, as 検索 does;
    // chosen: the user took the row from several, so nothing sends them to the browser again.
    void FillFromPostalRow(const PostalAddress& row, bool chosen);
    static void SelectItem(QComboBox* box, const std::vector<std::string>& items,
                           const std::string& text);

    CMyGlobal& global_;
    CMyPostal& postal_;
    CMyRec& rec_;
    Hooks hooks_;
    int editIndex_ = -1;
    int editTab_ = 0;
    bool modified_ = false;
    int shownRecord_ = -1;  // table record of the contact shown; -1 a new one
    int lastSaved_ = -1;
    bool loading_ = false;
    std::vector<std::string> div1Items_;
    std::vector<std::string> div2Items_;
    struct Design {
        QWidget* widget = nullptr;
        QRect rect;
        int fontPx = 12;
    };
    std::vector<Design> design_;
    // The controls that hold one field's text as it is stored, bound to their field where they
    // are made: showing a contact and saving it both walk these.
    struct FieldEdit {
        BookField field;
        QLineEdit* edit;
    };
    struct FieldBox {
        BookField field;
        QComboBox* box;  // editable: its text is the field's
    };
    std::vector<FieldEdit> fieldEdits_;
    std::vector<FieldBox> fieldBoxes_;
};
