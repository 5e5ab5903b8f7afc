// The column chooser over the main window: what OK writes and the grid the window rebuilds.
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "TfrmHyo.h"

namespace {

// Drives the column chooser both through the main window's peer hook and as a dialog on its own.
// The hook builds the dialog on the window's table and its column list, works the buttons and
// returns whether Changed was set; the grid's headers and widths are then compared with the
// choice. The last test leaves the dialog out and hands damaged bytes to the settings reader.
// Books are written before Open, since the window loads them while opening.
class ColumnChooserWindowTest : public MainWindowFixture {
  protected:
    std::vector<std::string> Headers() {
        std::vector<std::string> out;
        QAbstractItemModel* m = W().griMain->model();
        // Starts at 1 because column 0 is the mark column, which is not part of the chosen list.
        for (int c = 1; c < m->columnCount(); ++c)
            out.push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    }
    static int RowOf(QListWidget* list, const char8_t* name) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == Utf8(name)) return i;
        return -1;
    }
};

TEST_F(ColumnChooserWindowTest, OkWritesTheChosenColumnsAndTheGridShowsThem) {
    WriteBook({{{BookField::kName, u8"青木"},
                {BookField::kSex, u8"男"},
                {BookField::kMail, u8"a@example.jp"}}});
    TfrmMain& w = Open();
    ASSERT_TRUE(w.mnuHyo->isEnabled() == false);
    TfrmMain::Peers peers = w.GetPeers();
    // Captured by reference, so one hook serves both runs: the first leaves by cmd_Close, the
    // second by cmd_Ok.
    bool cancel = false;
    peers.columnChooser = [&](TfrmMain& main) {
        messages_.recorder.beeps = 0;
        TfrmHyo dialog(main.Table(), main.Global().ListColumns(), &main);
        // Defaults: 名前 カナ 電話番号 郵便番号 住所１ 住所２.
        EXPECT_EQ(dialog.lst_To->count(), 6);
        dialog.cmd_LeftAll->click();
        dialog.lst_From->setCurrentRow(RowOf(dialog.lst_From, u8"メール"));
        dialog.cmd_Right->click();
        // A double click moves too.
        QListWidgetItem* sex = dialog.lst_From->item(RowOf(dialog.lst_From, u8"性別"));
        emit dialog.lst_From->itemDoubleClicked(sex);
        dialog.lst_From->setCurrentRow(RowOf(dialog.lst_From, u8"名前"));
        dialog.cmd_Right->click();
        // lst_To now holds メール, 性別, 名前 in the order they were moved, so 名前 sits at index 2; two
        // moves bring it to 0 and the third has nowhere to go.
        dialog.lst_To->setCurrentRow(2);  // 名前 to the top
        dialog.cmd_Up->click();
        dialog.cmd_Up->click();
        dialog.cmd_Up->click();  // already first: beep
        EXPECT_EQ(messages_.recorder.beeps, 1);
        if (cancel) {
            dialog.cmd_Close->click();
        } else {
            dialog.cmd_Ok->click();
        }
        return dialog.Changed == 1;
    };
    w.SetPeers(peers);
    ASSERT_TRUE(w.mnuHyo->isEnabled());

    cancel = true;
    w.mnuHyo->trigger();
    EXPECT_EQ(Headers().size(), 6u);

    cancel = false;
    w.mnuHyo->trigger();
    EXPECT_EQ(Headers(),
              (std::vector<std::string>{Utf8(u8"名前"), Utf8(u8"メール"), Utf8(u8"性別")}));
    QHeaderView* header = w.griMain->horizontalHeader();
    EXPECT_EQ(header->sectionSize(1), 105);
    EXPECT_EQ(header->sectionSize(2), 150);
    EXPECT_EQ(header->sectionSize(3), 25);
    EXPECT_EQ(U8(w.CellText(1, 2)), "a@example.jp");
    // The chooser's widths reach HyoList.dat with the settings.
    w.close();
    CMyGlobal again(Program());
    again.ReadSettings(true);
    ASSERT_EQ(again.ListColumns().Count(), 3);
    // Entry 1 is メール, the second column. The width is stored low byte first, and 150 fits in that
    // one byte.
    EXPECT_EQ(static_cast<unsigned char>(again.ListColumns().Get(1)[0]), 150);
}

TEST_F(ColumnChooserWindowTest, AnEmptyChoiceIsRefusedAndTheDialogStaysOpen) {
    WriteBook({{{BookField::kName, u8"青木"}}});
    TfrmMain& w = Open();
    TfrmHyo dialog(w.Table(), w.Global().ListColumns(), &w);
    dialog.show();
    dialog.cmd_Right->click();  // nothing selected
    dialog.cmd_Left->click();
    dialog.cmd_Down->click();
    EXPECT_EQ(messages_.recorder.beeps, 3);
    // Emptying the right-hand list is what makes OK refuse; Changed stays 0 and the six default
    // columns remain in the settings.
    dialog.cmd_LeftAll->click();
    dialog.cmd_Ok->click();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"表示項目を選択して下さい。"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Changed, 0);
    EXPECT_EQ(w.Global().ListColumns().Count(), 6);
}

TEST_F(ColumnChooserWindowTest, ADamagedColumnListGivesTheDefaultColumns) {
    // The explicit lengths keep the NUL bytes; built from the bare literal, the string would end
    // before the first of them.
    const std::string cutShort("LI\x01\x00\x00\x00\x24\x00\x00\x00\x69", 11);
    const std::string oddEntry("LI\x01\x00\x00\x00\x03\x00\x00\x00\x69\x00\x00\xff\xff\xff\xff",
                               17);
    for (const std::string& bytes : {std::string("名前,カナ\r\n"), cutShort, oddEntry}) {
        WriteFileBytes(UserFileUtf8("HyoList.dat"), bytes);
        global_->ReadSettings(true);
        ASSERT_EQ(global_->ListColumns().Count(), 6);
        // The name begins four bytes into an entry, and byte 0 is the low byte of the width. Index
        // 4 is the fifth default column.
        EXPECT_EQ(U8(std::string(global_->ListColumns().Get(4) + 4)), Utf8(u8"住所１"));
        EXPECT_EQ(static_cast<unsigned char>(global_->ListColumns().Get(4)[0]), 250);
    }
}

}  // namespace
