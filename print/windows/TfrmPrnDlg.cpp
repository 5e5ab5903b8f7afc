/*
 * Builds the print dialog over a borrowed PrintRecord and carries the answers back into it. The
 * constructor fills the widgets from the record and narrows the page choices by currentPage before
 * any signal is connected. cmd_SettingClick replaces the record's printer settings at once, while
 * the page range and card face are written only in cmd_RunClick, so closing after a printer change
 * still leaves the new settings in the record. printerChanged_ links the two: it decides whether
 * the dialog ends with 2 or 1.
 */
#include "TfrmPrnDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CMyReplyCard.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// The edit's number, or fallback when it holds none.
int PageNumber(const QLineEdit* edit, int fallback) {
    // Blank or non-numeric text leaves ok false and yields the fallback; whatever toInt accepts is
    // returned as it stands, so "0" gives 0.
    bool ok = false;
    const int n = edit->text().trimmed().toInt(&ok);
    return ok ? n : fallback;
}

void SetEditEnabled(QLineEdit* edit, bool on) {
    edit->setEnabled(on);
    // Window colour while usable, button face while not, as the user knows it.
    QPalette p = edit->palette();
    // The colours come from the application palette, not the edit's own, whose Base an earlier
    // call may already have replaced; that is how switching back on restores the window colour.
    const QPalette app = QApplication::palette();
    p.setColor(QPalette::Base, on ? app.color(QPalette::Base) : app.color(QPalette::Button));
    edit->setPalette(p);
}

}  // namespace

TfrmPrnDlg::TfrmPrnDlg(QWidget* owner, PrintRecord* record, const std::string& title,
                       int currentPage, SetupDialog setup)
    : QDialog(owner), record_(record), currentPage_(currentPage), setup_(std::move(setup)) {
    setWindowTitle(ToQString(u8"印刷"));
    // size() counts bytes: a title of 25 two-byte characters is 50 bytes and keeps the plain
    // caption set above.
    if (!title.empty() && title.size() <= 49)
        setWindowTitle(ToQString(u8"印刷（") + ToQString(title) + ToQString(u8"）"));
    if (owner != nullptr) move(owner->geometry().topLeft() + QPoint(60, 100));

    txt_DevName = new QLineEdit(this);
    txt_Paper = new QLineEdit(this);
    txt_Orientation = new QLineEdit(this);
    for (QLineEdit* e : {txt_DevName, txt_Paper, txt_Orientation}) e->setReadOnly(true);
    cmd_Setting = new QPushButton(ToQString(u8"プリンタ設定..."), this);

    grp_Side = new QGroupBox(ToQString(u8"印刷する面"), this);
    // Radio buttons exclude one another among siblings, so each set is parented to its own group
    // box; with a shared parent, choosing a face would clear the page choice.
    rdo_SideReply =
        new QRadioButton(ToQString(u8"返信面（差出人・全部同じ面、先に印刷）"), grp_Side);
    rdo_SideOutgoing = new QRadioButton(ToQString(u8"往信面（宛先）"), grp_Side);
    rdo_SideReply->setChecked(true);
    auto* sides = new QVBoxLayout(grp_Side);
    sides->addWidget(rdo_SideReply);
    sides->addWidget(rdo_SideOutgoing);
    grp_Side->setVisible(record_->offerCardSide);
    grp_Range = new QGroupBox(ToQString(u8"印刷範囲"), this);
    rdo_PageAll = new QRadioButton(ToQString(u8"全て"), grp_Range);
    rdo_PageGen = new QRadioButton(ToQString(u8"現在のページ"), grp_Range);
    rdo_PageSel = new QRadioButton(ToQString(u8"ページ指定"), grp_Range);
    txt_PageFrom = new QLineEdit(QStringLiteral("1"), grp_Range);
    txt_PageTo = new QLineEdit(QStringLiteral("9999"), grp_Range);
    // Four characters limit the entry to 9999, the same upper bound cmd_RunClick starts from.
    txt_PageFrom->setMaxLength(4);
    txt_PageTo->setMaxLength(4);
    rdo_PageAll->setChecked(true);

    cmd_Run = new QPushButton(ToQString(u8"印刷(&P)"), this);
    cmd_Close = new QPushButton(ToQString(u8"閉じる(&C)"), this);
    cmd_Run->setDefault(true);

    auto* printer = new QGridLayout;
    printer->addWidget(new QLabel(ToQString(u8"プリンタ名"), this), 0, 0);
    printer->addWidget(txt_DevName, 0, 1);
    printer->addWidget(new QLabel(ToQString(u8"用紙"), this), 1, 0);
    printer->addWidget(txt_Paper, 1, 1);
    printer->addWidget(new QLabel(ToQString(u8"印刷の向き"), this), 2, 0);
    printer->addWidget(txt_Orientation, 2, 1);
    printer->addWidget(cmd_Setting, 3, 1, Qt::AlignRight);
    lbl_Sender = new QLabel(ToQString(record_->senderCaption), this);
    lbl_Sender->setHidden(record_->senderCaption.empty());
    printer->addWidget(lbl_Sender, 4, 0, 1, 2);
    auto* range = new QGridLayout(grp_Range);
    range->addWidget(rdo_PageAll, 0, 0);
    range->addWidget(rdo_PageGen, 1, 0);
    range->addWidget(rdo_PageSel, 2, 0);
    range->addWidget(txt_PageFrom, 2, 1);
    range->addWidget(new QLabel(ToQString(u8"～"), grp_Range), 2, 2);
    range->addWidget(txt_PageTo, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Run);
    buttons->addWidget(cmd_Close);
    auto* main = new QVBoxLayout(this);
    main->addLayout(printer);
    main->addWidget(grp_Side);
    main->addWidget(grp_Range);
    main->addLayout(buttons);

    // A positive page, say 3, matches no branch and leaves all three choices open with 全て checked.
    // 0 removes the current page, -1 allows only the current page, and anything lower allows only
    // 全て.
    if (currentPage == 0) {
        rdo_PageGen->setEnabled(false);
    } else if (currentPage == -1) {
        rdo_PageGen->setEnabled(true);
        rdo_PageGen->setChecked(true);
        rdo_PageAll->setEnabled(false);
        rdo_PageSel->setEnabled(false);
    } else if (currentPage < 0) {
        rdo_PageAll->setEnabled(true);
        rdo_PageAll->setChecked(true);
        rdo_PageGen->setEnabled(false);
        rdo_PageSel->setEnabled(false);
    }
    // Nothing is connected yet, so the changes above triggered no update; this call gives the page
    // fields their first state.
    rdo_PageClick();
    ShowPrinter();

    connect(cmd_Setting, &QPushButton::clicked, this, [this] { cmd_SettingClick(); });
    connect(cmd_Run, &QPushButton::clicked, this, [this] { cmd_RunClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_CloseClick(); });
    // One change of choice toggles two buttons and so calls rdo_PageClick twice, which does no
    // harm because it recomputes everything from the buttons' state.
    for (QRadioButton* r : {rdo_PageAll, rdo_PageGen, rdo_PageSel})
        connect(r, &QRadioButton::toggled, this, [this] { rdo_PageClick(); });
}

void TfrmPrnDlg::ShowPrinter() {
    const CMyPrinterSettings& s = record_->settings;
    // The device name stands in when the settings hold no device.
    const std::string device = s.Device().empty() ? s.DeviceName() : s.Device();
    txt_DevName->setText(ToQString(device));
    txt_Paper->setText(ToQString(CMyPrinterSettings::PaperName(s.PaperSize())));
    txt_Orientation->setText(s.Orientation() == 2 ? ToQString(u8"横") : ToQString(u8"縦"));
}

void TfrmPrnDlg::rdo_PageClick() {
    const bool range = rdo_PageSel->isChecked() && rdo_PageSel->isEnabled();
    SetEditEnabled(txt_PageFrom, range);
    SetEditEnabled(txt_PageTo, range);
}

void TfrmPrnDlg::cmd_SettingClick() {
    if (!setup_) return;
    // The setup dialog works on a temporary printer loaded from the record, so a cancel returns
    // before the record is touched.
    QPrinter printer(QPrinter::HighResolution);
    record_->settings.ApplyTo(printer);
    if (!setup_(this, printer)) return;
    record_->settings = CMyPrinterSettings::FromPrinter(printer);
    printerChanged_ = true;
    ShowPrinter();
}

void TfrmPrnDlg::cmd_RunClick() {
    int from = 1, to = 9999;
    if (rdo_PageSel->isChecked()) {
        from = PageNumber(txt_PageFrom, 1);
        to = PageNumber(txt_PageTo, 9999);
    }
    // With currentPage_ 3 and 現在のページ checked the record gets 3 to 3. When the dialog was opened
    // with -1 that button is checked too, but the test for a positive page fails and the record
    // gets 1 to 9999.
    if (currentPage_ > 0 && rdo_PageGen->isChecked()) from = to = currentPage_;
    record_->fromPage = from;
    record_->toPage = to;
    // The hidden group still has 返信 checked, so offerCardSide is tested first and gives 0 when no
    // face was offered.
    record_->cardSide = !record_->offerCardSide      ? 0
                        : rdo_SideReply->isChecked() ? CMyReplyCard::kReply
                                                     : CMyReplyCard::kOutgoing;
    done(printerChanged_ ? 2 : 1);
}

void TfrmPrnDlg::cmd_CloseClick() {
    done(0);
}
