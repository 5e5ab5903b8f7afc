// TfrmSearch: the search window. It finds records inside the main window's current view and
// moves the main grid's current row to them, upwards or downwards, through the search list of
// the main record set, so the view's filter and sort stay as they are.
//
// Made once at start-up beside the main window and shown without waiting; "閉じる(&C)" and Esc
// only hide it. It borrows the record set, the settings and the host, which must outlive it.
//
//     frmSearch = new TfrmSearch(rec, global, host, mainWindow);   // at start-up
//     frmSearch->ShowSearch();                                      // "検索", Ctrl+F, F3
//
// show() + raise() + activateWindow() does the same as ShowSearch(): showing the hidden
// window resets it (showEvent).
//
// Each show and each change of the field, text, kind or case option makes the next search
// start again from the first row (downwards) or the last (upwards); repeated presses without
// changes step from match to match.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class CMyGlobal;
class CMyRec;
class ISearchHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSearch : public QDialog {
    Q_OBJECT

  public:
    // Items of cbo_Kind, in order.
    enum SearchKind { kExact = 0, kStartsWith = 1, kEndsWith = 2, kContains = 3 };
    static constexpr int kMaxText = 50;  // bytes of txt_Data

    TfrmSearch(CMyRec& rec, CMyGlobal& global, ISearchHost& host, QWidget* parent = nullptr);

    // Shows the window (or brings it to the front when it is shown already) with the focus on
    // the text to find.
    void ShowSearch();

    // "（全項目）", Shift-JIS.
    static const std::string& AllFieldsItem();

    // The condition of a search: for one field "field=" + ("=" with matchCase, else " ") +
    // quoted pattern; for AllFieldsItem() the same clause for each of allFields (the book's own,
    // BookSearchFields) joined by " or " inside parentheses. Quotes in text are doubled; for
    // 生年月日 the text is first read as an era date (EraToYear).
    static std::string BuildCondition(const std::string& field, const std::string& text,
                                      SearchKind kind, bool matchCase, const CMyGlobal& global,
                                      const std::vector<std::string>& allFields);

    // Controls, named as the form names them.
    QComboBox* cbo_Name = nullptr;
    QLineEdit* txt_Data = nullptr;
    QComboBox* cbo_Kind = nullptr;
    QCheckBox* chk_icmp = nullptr;
    QPushButton* cmd_UpFind = nullptr;
    QPushButton* cmd_DownFind = nullptr;
    QPushButton* cmd_Close = nullptr;
    QLabel* lbl_Name = nullptr;
    QLabel* lbl_Data = nullptr;
    QLabel* lbl_Kind = nullptr;

    // 1 when the next search builds a new condition and starts from the end.
    int Changed() const { return changed_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    void FormShow();
    void ControlChange();  // cbo_Name, txt_Data, cbo_Kind, chk_icmp
    void cmd_UpFindClick();
    void cmd_DownFindClick();
    void cmd_CloseClick();
    void Find(bool down);

    CMyRec& rec_;
    CMyGlobal& global_;
    ISearchHost& host_;
    int changed_ = 1;
};
