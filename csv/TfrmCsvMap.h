// TfrmCsvMap: the mapping step of the import for a file whose header is not this program's
// own: every column of the file beside a choice of the field it fills (CMyCsvMapping's
// targets, pre-set by AutoMap), the first five rows as they would be stored, and the saved
// mappings to choose from or to add to. The dialog edits the mapping it is given; the import
// window imports with it when the dialog is accepted.
#pragma once

#include <QDialog>
#include <vector>

#include "CMyCSV.h"
#include "CMyCsvMapping.h"
#include "ICsvHost.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmCsvMap : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPreviewRows = 5;

    // csv, mapping and host must outlive the dialog.
    TfrmCsvMap(ICsvHost& host, const CMyCSV& csv, CMyCsvMapping& mapping,
               QWidget* parent = nullptr);

    QLabel* lbl_Title = nullptr;
    std::vector<QLabel*> lbl_Column;      // the file's header names
    std::vector<QComboBox*> cbo_Target;   // per column, the targets in CMyCsvMapping order
    QTableWidget* gri_Preview = nullptr;  // the fields filled, five rows as stored
    QComboBox* cbo_Saved = nullptr;       // "" then the saved mappings' names
    QLineEdit* txt_SaveName = nullptr;
    QPushButton* cmd_Save = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    void cbo_TargetChange(int column);
    void cbo_SavedChange();
    void cmd_SaveClick();
    void cmd_OkClick();

  private:
    void ShowMapping();
    void RefreshPreview();

    ICsvHost& host_;
    const CMyCSV& csv_;
    CMyCsvMapping& mapping_;
    bool showing_ = false;
};
