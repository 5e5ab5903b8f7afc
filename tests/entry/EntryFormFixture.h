// The main window over a scratch book with the entry form made beside it, as the program makes
// them, with the address browser and the system's "open" stood in for by recorders.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "CMyPostal.h"
#include "MainWindowFixture.h"
#include "QtText.h"
#include "TfrmInput.h"

class EntryFormFixture : public MainWindowFixture {
  protected:
    void TearDown() override {
        form_.reset();
        postal_.reset();
        MainWindowFixture::TearDown();
    }

    // A book of the given contacts, the categories 東京 大阪 名古屋 / 個人 仕事, the main window
    // and the form.
    TfrmInput& OpenForm(const std::vector<Contact>& contacts) {
        WriteBook(contacts);
        WriteLines("kiv_ms01.nms", {u8"東京", u8"大阪", u8"名古屋"});
        WriteLines("kiv_ms02.nms", {u8"個人", u8"仕事"});
        Open();
        postal_ = std::make_unique<CMyPostal>(W().Global().Path().DataFolder(),
                                              W().Global().Path().ProgramFolder());
        postal_->SelectPostalFolder();
        form_ = std::make_unique<TfrmInput>(W().Book(), *postal_, &W());
        TfrmInput::Hooks hooks;
        hooks.refreshList = [this] {
            ++refreshes_;
            W().RefreshList();
        };
        hooks.browseAddress = [this](int prefecture, const std::string& name,
                                     TfrmInput::AddressPick& pick) {
            browsed_.emplace_back(prefecture, U8(name));
            if (pickAddress_) pick = *pickAddress_;
            return pickAddress_ != nullptr;
        };
        hooks.openUrl = [this](const QUrl& url) {
            opened_.push_back(url.toString(QUrl::FullyEncoded).toStdString());
            return true;
        };
        form_->SetHooks(std::move(hooks));
        return *form_;
    }
    TfrmInput& F() { return *form_; }

    // Shows the form for the record at view row `row` (0-based; -1 new) from tab `tab`.
    void Show(int row, int tab = 0) {
        F().ShowForm(row, tab);
        F().show();
        QApplication::setActiveWindow(&F());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F()));
        messages_.recorder.Clear();
    }
    // Types into a field (replacing its text) and leaves it, as a user does.
    void Type(QWidget* field, const char8_t* utf8, bool leave = true) {
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->clear();
        if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
            combo->lineEdit()->clear();
        TypeText(field, QString::fromUtf8(reinterpret_cast<const char*>(utf8)));
        if (leave) F().txt_Bikou2->setFocus();
    }
    // Key presses carrying each character, as a keyboard without an input method sends them
    // (QTest::keyClicks knows ASCII only).
    static void TypeText(QWidget* widget, const QString& text) {
        QWidget* target = widget;
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
            target = combo->lineEdit();
        for (const uint code : text.toUcs4()) {
            const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
            QApplication::sendEvent(target, &release);
        }
    }
    std::string Shown(const QLineEdit* e) { return e->text().toStdString(); }
    std::string Shown(const QComboBox* c) { return c->currentText().toStdString(); }
    // A field of the table record `record`, UTF-8.
    std::string Stored(int record, const char8_t* field) {
        const char* v = W().Table().GetValueByName(SJ(field), record);
        return v ? U8(v) : "";
    }
    std::vector<std::string> Texts() { return messages_.recorder.TextsUtf8(); }

    std::unique_ptr<CMyPostal> postal_;
    std::unique_ptr<TfrmInput> form_;
    int refreshes_ = 0;
    std::vector<std::pair<int, std::string>> browsed_;
    const TfrmInput::AddressPick* pickAddress_ = nullptr;
    std::vector<std::string> opened_;
};
