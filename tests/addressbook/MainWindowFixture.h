// A scratch user with a small address book, and the main window opened over it offscreen.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "Clock.h"
#include "Messages.h"
#include "TestEnv.h"
#include "TfrmMain.h"

// One contact: its fields with their values in UTF-8; 宛名区分 and 印字区分 default to "0".
using Contact = std::vector<std::pair<BookField, const char8_t*>>;

class MainWindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(home_.dir().File("prog"));
        SetFixedClock(2024, 6, 1);
        global_ = std::make_unique<CMyGlobal>(Program());
        global_->ReadSettings(true);
    }
    void TearDown() override {
        window_.reset();
        ClearFixedClock();
    }

    std::string Program() const { return home_.dir().File("prog/"); }
    // Program path (Shift-JIS) and file path (UTF-8) of a file in the user folder.
    std::string UserFile(const char* name) const { return global_->Path().UserFile(name); }
    std::string UserFileUtf8(const char* name) const { return U8(global_->Path().UserFile(name)); }

    static void Fill(CMyDB& db, const std::vector<Contact>& contacts) {
        ASSERT_EQ(SetAddressBookFields(db), 0);
        for (const Contact& c : contacts) {
            db.NewRecord();
            db.SetValueByName(FieldName(BookField::kSender), "0");
            db.SetValueByName(FieldName(BookField::kPrint), "0");
            for (const auto& [field, value] : c) {
                ASSERT_EQ(db.SetValueByName(FieldName(field), SJ(value)), 0)
                    << U8(FieldName(field));
            }
            ASSERT_EQ(db.WriteRecord(), 0);
        }
    }
    void WriteBook(const std::vector<Contact>& contacts) {
        CMyDB db;
        Fill(db, contacts);
        ASSERT_EQ(db.Save(UserFile("kiv.ndb")), 0);
    }
    void WriteLines(const char* name, const std::vector<const char8_t*>& lines) {
        std::string bytes;
        for (const char8_t* l : lines) bytes += SJ(l) + "\r\n";
        WriteFileBytes(UserFileUtf8(name), bytes);
    }

    TfrmMain& Open() {
        window_ = std::make_unique<TfrmMain>(Program());
        window_->show();
        return *window_;
    }
    TfrmMain& W() { return *window_; }

    // UTF-8 texts of one column over the data rows.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> out;
        for (int row = 1; row < W().GridRowCount(); ++row)
            out.push_back(U8(W().CellText(row, column)));
        return out;
    }
    std::vector<std::string> Names() { return Column(1); }
    std::string Status(int panel) { return W().StatusText(panel).toStdString(); }

    QPoint CellCenter(int row, int column) {
        return W().griMain->visualRect(W().griMain->model()->index(row - 1, column)).center();
    }
    void Click(int row, int column, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(W().griMain->viewport(), Qt::LeftButton, mods, CellCenter(row, column));
    }
    // 印字区分 of the record shown in grid row `row`, as stored in the table.
    std::string StoredMark(int row) {
        return W().Table().GetValueByName(FieldName(BookField::kPrint),
                                          W().Rec().RecordAt(row - 1));
    }

    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    std::unique_ptr<CMyGlobal> global_;
    std::unique_ptr<TfrmMain> window_;
};
