// TfrmMaster: the editor of one category list (大分類 kiv_ms01.nms or 小分類 kiv_ms02.nms):
// add, insert before the selected row, rename, move up or down, delete. A rename also changes
// the category of every contact that carries the old name.
//
// What a caller may rely on:
// - The list file is written when the window closes after a change (ListChanged), replaced
//   atomically: a failed write shows "データの保存に失敗しました。" and keeps the old file.
//   The opener then rebuilds what shows the list (Edit does it through onChanged). A
//   program that ends while the window is open (a signal, the session's end) still gets the
//   changed list written by Edit.
// - Renames() tells which names were renamed (old, new), in order, for windows that hold a
//   choice of the old name.
// - The table must outlive the window; records are changed only by a rename.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CMyDB;
class CMyGlobal;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmMaster : public QDialog {
    Q_OBJECT

  public:
    using Renames = std::vector<std::pair<std::string, std::string>>;

    // path: the list file; title: 大分類 or 小分類 (the caption is title + "の編集"); field:
    // the record field a rename changes. Texts are Shift-JIS.
    TfrmMaster(CMyDB& table, const std::string& path, const std::string& title,
               const std::string& field, QWidget* parent = nullptr);

    // Opens the editor of list 1 (major) or 2 (minor) of the current user modally; when the
    // list changed, onChanged runs after the file was written (or failed to be). The renames.
    static Renames Edit(CMyGlobal& global, CMyDB& table, int list, QWidget* parent,
                        const std::function<void()>& onChanged);

    const Renames& GetRenames() const { return renames_; }
    std::vector<std::string> Items() const;

    bool ListChanged = false;
    bool TextChanged = false;
    int EditItem = -1;

    QLabel* lbl_Title = nullptr;
    QLabel* lbl_Kind = nullptr;
    QListWidget* lst_List = nullptr;
    QLineEdit* txt_Data = nullptr;
    QPushButton* cmd_New = nullptr;
    QPushButton* cmd_Up = nullptr;
    QPushButton* cmd_Down = nullptr;
    QPushButton* cmd_Input = nullptr;
    QPushButton* cmd_Del = nullptr;
    QPushButton* cmd_Close = nullptr;

    void lst_ListDblClick(int row);
    void cmd_NewClick();
    void cmd_InputClick();
    void cmd_UpClick(int tag);  // 0 上へ, 1 下へ
    void cmd_DelClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  public slots:
    void reject() override;
    void done(int result) override;

  private:
    void CreateControls();
    int SelectedRow() const;
    // Appends name, or puts it before row before.
    void AddItem(const std::string& name, int before = -1);
    void StartNewItem();
    bool CanClose();
    // Writes a changed list once, however the window ended.
    void WriteChangedList();

    CMyDB& table_;
    std::string path_;
    std::string field_;
    Renames renames_;
    bool loading_ = false;
    bool listWritten_ = false;
};
