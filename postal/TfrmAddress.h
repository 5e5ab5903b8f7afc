// TfrmAddress: the address browser. The user walks from the prefecture list (todo.dat) to the
// cities of a prefecture (sityo%d.dat) to the towns of a city (tyo%d.idx / tyo%d.dat), each
// list narrowed by the first kana of its reading, and takes a town's postal code.
//
// The caller sets the start with SetStart, shows the window modally and afterwards reads
// IsChosen and the Chosen* texts (Shift-JIS): the code as "ddd-dddd", the prefecture, the
// city and the town (empty for a code that stands for the whole city). Chosen is true only
// when a town was taken; cancelling or closing at any level gives false. Missing postal files
// show one empty row; taking it beeps. The postal files are read through the given CMyPostal,
// which must outlive the window.
//
// SetChoices opens the window on the towns of one postal code instead (the rows of LookupAll):
// the user takes one of them, or walks to the prefectures and cities from there. Such a row
// gives its city and town together in ChosenTown (the postal record does not part them), and
// ChosenChoice says which row it was.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "CMyPostal.h"
#include "CMyPostalAreas.h"

class CMyPostal;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmAddress : public QDialog {
    Q_OBJECT

  public:
    // zoom: the zoom percentage of the main list; above 100 the window is laid out larger.
    TfrmAddress(CMyPostal& postal, int zoom = 100, QWidget* parent = nullptr);

    // level 0 (prefectures) or 1 (cities of the prefecture number given).
    void SetStart(int level, int prefecture, const std::string& prefectureName);
    // The towns of one code, at the town level; rows must not be empty.
    void SetChoices(const std::vector<PostalAddress>& rows);
    // The row of SetChoices taken, or -1.
    int ChosenChoice() const { return chosenChoice_; }

    bool IsChosen() const { return chosen_; }
    const std::string& ChosenCode() const { return code_; }
    const std::string& ChosenPrefecture() const { return prefectureName_; }
    const std::string& ChosenCity() const { return cityName_; }
    const std::string& ChosenTown() const { return townName_; }

    QPushButton* cmd_Todo = nullptr;
    QPushButton* cmd_Sityo = nullptr;
    QPushButton* cmd_all = nullptr;
    QPushButton* cmd_a = nullptr;
    QPushButton* cmd_k = nullptr;
    QPushButton* cmd_s = nullptr;
    QPushButton* cmd_t = nullptr;
    QPushButton* cmd_n = nullptr;
    QPushButton* cmd_h = nullptr;
    QPushButton* cmd_m = nullptr;
    QPushButton* cmd_y = nullptr;
    QPushButton* cmd_r = nullptr;
    QPushButton* cmd_w = nullptr;
    QLabel* lbl_Zyusyo = nullptr;
    QFrame* Bevel1 = nullptr;
    QTableWidget* griMain = nullptr;
    QLabel* lbl_Kensu = nullptr;
    QLabel* lbl_Ken = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

    void cmd_TodoClick();
    void cmd_SityoClick();
    void cmd_aClick(int tag);
    void cmd_OkClick();
    void griMainDblClick();
    void FormActivate();

    int Level() const { return level_; }
    int KanaRow() const { return kanaRow_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Layout(int zoom);
    void ClearGrid();
    void SetRow(int row, const std::string& c0, const std::string& c1, const std::string& c2);
    void FinishGrid(int rows);
    bool LoadList();
    bool LoadTowns();
    void LoadCurrent();
    void TakeRow();
    void UpdateLabels();

    CMyPostal& postal_;
    int level_ = 0;
    int prefecture_ = 0;
    int city_ = 1;
    int kanaRow_ = 0;
    std::string prefectureName_;
    std::string cityName_;
    std::string townName_;
    std::string code_;
    bool chosen_ = false;
    // What each grid row shows: the prefectures or cities, or the towns (Shift-JIS).
    std::vector<CMyPostalAreas::Area> areas_;
    std::vector<CMyPostalAreas::Town> towns_;
    // The towns of one code (SetChoices), and the row of them each grid row shows; empty
    // once the user walks to the prefectures or cities.
    std::vector<PostalAddress> choices_;
    std::vector<int> choiceOfRow_;
    int chosenChoice_ = -1;
};
