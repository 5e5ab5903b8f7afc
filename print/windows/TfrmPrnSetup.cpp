/*
 * Edits a caller's QPrinter through a printer box, a paper box and an orientation pair, writing to
 * it only in cmd_OkClick. papers_ and the rows of cbo_Paper run in the same order, so a row number
 * picks the page size; FillPapers rebuilds both together whenever a printer is chosen. Row 0 of
 * cbo_Printer is the PDF file and FileChosen goes by that place, so no entry may be put before it.
 */
#include "TfrmPrnSetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CMyPrinterSettings.h"
#include "CMyQueuePaper.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// What a file is offered: the papers Japanese address printing uses.
QList<QPageSize> FilePapers() {
    QList<QPageSize> papers;
    for (const QPageSize::PageSizeId id :
         {QPageSize::Postcard, QPageSize::DoublePostcard, QPageSize::EnvelopeChou3,
          QPageSize::EnvelopeChou4, QPageSize::EnvelopeKaku2, QPageSize::EnvelopeKaku3,
          QPageSize::EnvelopeYou4, QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::JisB4,
          QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal})
        papers << QPageSize(id);
    return papers;
}

// The paper as the print dialog names it ("はがき", "A4シート(210×297mm)"), else the queue's name.
QString PaperCaption(const QPageSize& paper) {
    const std::string name = CMyPrinterSettings::PaperName(paper.windowsId());
    // rfind from position 0 can match only at the start, making this a prefix test: papers without
    // a Windows id, and those PaperName puts under その他用紙, show their own name.
    if (paper.windowsId() > 0 && name.rfind(Sjis(u8"その他用紙"), 0) != 0) return ToQString(name);
    return paper.name();
}

}  // namespace

TfrmPrnSetup::TfrmPrnSetup(QPrinter& printer, QWidget* owner) : QDialog(owner), printer_(printer) {
    setWindowTitle(ToQString(u8"プリンタの設定"));
    cbo_Printer = new QComboBox(this);
    cbo_Paper = new QComboBox(this);
    auto* orientation = new QGroupBox(ToQString(u8"印刷の向き"), this);
    rdo_Portrait = new QRadioButton(ToQString(u8"縦"), orientation);
    rdo_Landscape = new QRadioButton(ToQString(u8"横"), orientation);
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル"), this);
    cmd_Ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ToQString(u8"プリンタ名"), this), 0, 0);
    grid->addWidget(cbo_Printer, 0, 1);
    grid->addWidget(new QLabel(ToQString(u8"用紙"), this), 1, 0);
    grid->addWidget(cbo_Paper, 1, 1);
    auto* turn = new QHBoxLayout(orientation);
    turn->addWidget(rdo_Portrait);
    turn->addWidget(rdo_Landscape);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(orientation);
    main->addLayout(buttons);

    // A PDF file is always on offer, first; its name is asked for when a job prints to it.
    const bool toFile = printer_.outputFormat() == QPrinter::PdfFormat;
    cbo_Printer->addItem(QStringLiteral("PDF"));
    for (const QString& queue : QPrinterInfo::availablePrinterNames()) cbo_Printer->addItem(queue);
    int at = 0;
    if (!toFile) {
        at = -1;
        // The search starts at 1 so that a queue named PDF is not taken for the file entry.
        for (int i = 1; i < cbo_Printer->count() && at < 0; ++i)
            if (cbo_Printer->itemText(i) == printer_.printerName()) at = i;
        // A printer that is set but not listed gets its own entry after PDF, so OK keeps it. With
        // no printer name at all, nothing is selected.
        if (at < 0 && !printer_.printerName().isEmpty()) {
            cbo_Printer->insertItem(1, printer_.printerName());
            at = 1;
        }
    }
    cbo_Printer->setCurrentIndex(at);
    const QPageLayout page = printer_.pageLayout();
    // FillPapers reads the chosen printer, so the printer box must be set before this.
    FillPapers(page.pageSize());
    (page.orientation() == QPageLayout::Landscape ? rdo_Landscape : rdo_Portrait)->setChecked(true);

    // activated fires only on the user's choice, not when the code sets the index.
    connect(cbo_Printer, &QComboBox::activated, this, [this] { cbo_PrinterChange(); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPrnSetup::FillPapers(const QPageSize& select) {
    const QString printer = cbo_Printer->currentText();
    const bool toFile = FileChosen();
    papers_ = toFile ? FilePapers() : QPrinterInfo::printerInfo(printer).supportedPageSizes();
    const QSizeF mm = select.size(QPageSize::Millimeter);
    int at = -1;
    if (select.isValid()) {
        // The first listed paper with an equivalent size or the same key as ForSize's result is
        // selected. Without a match the wanted paper goes in front: a list of three becomes four,
        // with row 0 current.
        const QPageSize same =
            CMyQueuePaper::ForSize(toFile ? QString() : printer, mm.width(), mm.height());
        for (int i = 0; i < papers_.size() && at < 0; ++i)
            if (papers_[i].isEquivalentTo(same) || papers_[i].key() == same.key()) at = i;
        if (at < 0) {
            papers_.prepend(select);
            at = 0;
        }
    }
    cbo_Paper->clear();
    for (const QPageSize& paper : papers_) cbo_Paper->addItem(PaperCaption(paper));
    // An invalid select leaves at on -1, which falls back to the first paper, or to no selection
    // when there are none.
    cbo_Paper->setCurrentIndex(at >= 0 ? at : (papers_.isEmpty() ? -1 : 0));
}

bool TfrmPrnSetup::FileChosen() const {
    // By place, not by name: a CUPS queue may be called PDF too (cups-pdf's is).
    return cbo_Printer->currentIndex() == 0;
}

void TfrmPrnSetup::cbo_PrinterChange() {
    const int at = cbo_Paper->currentIndex();
    // papers_ still holds the previous printer's list here, so the paper carries over to the new
    // one. The conditional yields a copy, which is needed because FillPapers overwrites papers_
    // while it still uses select.
    FillPapers(at >= 0 && at < papers_.size() ? papers_[at] : QPageSize());
}

void TfrmPrnSetup::cmd_OkClick() {
    // Format and printer are set before the paper, since QPrinter settles a page size against the
    // printer it has at that moment.
    if (!FileChosen()) {
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(cbo_Printer->currentText());
    } else if (printer_.outputFormat() != QPrinter::PdfFormat) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
    }
    const int at = cbo_Paper->currentIndex();
    // With no paper selected the printer keeps its page size.
    if (at >= 0 && at < papers_.size()) printer_.setPageSize(papers_[at]);
    printer_.setPageOrientation(rdo_Landscape->isChecked() ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
    // Full page puts the origin at the corner of the sheet instead of the printable area.
    printer_.setFullPage(true);
    accept();
}
