/*
 * Prints and previews address cards by laying one record, its sender and the layout's fixed texts
 * onto a page or a label of a sheet. PrepareRun must come first: it loads the senders, sorts and
 * filters the records, leaves out mourning households and only then loads the layout. Drawing goes
 * from DrawPages, DrawPageAt or DrawPreview through DrawSheet to DrawPage, where ItemText supplies
 * each item's text from the current record. The position in Records is shared state that decides
 * whose card is drawn, so methods that move it to draw or measure a sheet put it back. Sheets are
 * counted from 0 inside and from 1 in DrawPages and ConfirmCutTexts, and the start label shifts
 * which rows fall on which sheet.
 */
#include "CPrn.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "AddressBookFields.h"
#include "CMyAddressText.h"
#include "CMyBookOrder.h"
#include "CMyDB.h"
#include "CMyDC.h"
#include "CMyNewYearFields.h"
#include "CMyNewYearRun.h"
#include "CMyReplyCard.h"
#include "CMySender.h"
#include "CMyTextLayout.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

std::string Value(const char* v) {
    // A null field value becomes an empty string, so callers can join fields without testing each
    // one.
    return v ? std::string(v) : std::string();
}

// Byte p of a postal code for box p (0..6): the boxes take bytes 0, 1, 2, 4, 5, 6, 7 of a
// code written "123-4567".
std::string PostalByte(const std::string& code, int box) {
    // Byte 3 is the hyphen, so boxes from 3 on read one byte further: box 2 of "123-4567" takes
    // byte 2, "3", and box 3 takes byte 4, "4". A code too short for the box leaves it empty.
    const size_t p = static_cast<size_t>(box > 2 ? box + 1 : box);
    return p < code.size() ? code.substr(p, 1) : std::string();
}

// The white of a page or a sheet on the device. A scale that is not finite or a size no
// paper has (a layout the reader did not bound) gives at most a picture's worth of pixels,
// never an overflowing rectangle.
QRect PaperRect(int32_t width, int32_t height, double scaleX, double scaleY) {
    // The limit is 1048576 pixels a side, and a negative size becomes 0.
    static constexpr int kMaxPixels = 1 << 20;
    auto pixels = [](double v) { return std::clamp(TruncToInt(v), 0, kMaxPixels); };
    return QRect(0, 0, pixels(width * scaleX), pixels(height * scaleY));
}

// Where label n of a row or column starts on the sheet (1/100 mm), in a range that adding
// an item's own position cannot overflow.
int LabelOffset(int32_t start, int n, int32_t size, int32_t gap) {
    // The sum is formed in 64 bits and then held within 268435456 either way, which leaves an int
    // room for the item's own position. With start 1000, size 5000 and gap 200, label 2 starts at
    // 1000 + 2 * 5200 = 11400.
    constexpr int64_t kLimit = int64_t{1} << 28;
    const int64_t at = int64_t{start} + int64_t{n} * (int64_t{size} + gap);
    return static_cast<int>(std::clamp(at, -kLimit, kLimit));
}

}  // namespace

// The layout is kept by pointer, not copied. Drawing and measuring write texts and scales into it,
// so it has to outlive this object and must not be shared with code that expects those to stay
// put.
CPrn::CPrn(PrintLayout* layout) : layout_(layout) {}

// Call this before LoadLayout, which builds its paths from both folders.
void CPrn::SetFolders(const std::string& userFolder, const std::string& programFolder) {
    userFolder_ = userFolder;
    programFolder_ = programFolder;
}

// Reads the layout file, then the background picture and the barcode settings that go with it. The
// picture comes after the layout because its path is worked out from the layout just read; if it
// cannot be loaded, the user is told and loading goes on.
void CPrn::LoadLayout(const std::string& name, int kind) {
    PrintLayout& layout = *layout_;
    const std::string printerFile = PrinterFilePath(userFolder_, name);
    layoutKind_ = kind;
    ReadLayoutFile(layout, LayoutFilePath(userFolder_, name), kind, [&](PrintLayout& l) {
        // Cleared first, so a value from the file or an earlier layout does not survive. It
        // becomes 1 only when a reader is set, the printer file exists and reading it succeeds.
        l.HasPrinter = 0;
        if (ReadPrinterFile && Fs().Exists(printerFile) && ReadPrinterFile(printerFile))
            l.HasPrinter = 1;
    });
    const std::string picture = BackImagePath(layout, programFolder_);
    if (!picture.empty() && Background.Load(picture) == 0) Tell(Notice, Background.Message());
    Barcode.Load(LayoutFilePath(userFolder_, name));
}

int CPrn::LoadSender() {
    return senders_.Load(table_, Records);
}

// Looks up the sender named by the current record, so the result can change from card to card as
// Records moves.
const SenderData& CPrn::CardSender() const {
    return senders_.For(Records.GetValue(FieldName(BookField::kSenderName)));
}

// Without a table the index is -1; callers take a negative index as "no card names a sender" and
// skip the count.
int CPrn::OwnSenderField() const {
    return table_ ? table_->FieldIndex(FieldName(BookField::kSenderName)) : -1;
}

// Reads the table directly and leaves the position in Records alone. An empty name is not unknown:
// such a card simply names no sender. The table must be set and field must be a valid index.
bool CPrn::NamesUnknownSender(int field, int record) const {
    const char* own = table_->GetValue(field, record);
    return own && *own && !senders_.Knows(own);
}

int CPrn::UnknownSenders() const {
    const int field = OwnSenderField();
    if (field < 0) return 0;
    const std::vector<int> records = CMyBookOrder::Of(Records);
    // One counter for each part of the read: the callback touches only its own part's counter, and
    // the sum is taken once reading is over.
    std::vector<int> unknown(CMyBookOrder::Parts(records.size()), 0);
    CMyBookOrder::Read(*table_, records, field, [&](unsigned part, int record) {
        if (NamesUnknownSender(field, record)) ++unknown[part];
    });
    int n = 0;
    for (const int u : unknown) n += u;
    return n;
}

std::string CPrn::UnknownSendersWarning() const {
    return UnknownSendersText(UnknownSenders());
}

std::string CPrn::UnknownSendersText(int n) {
    // An empty text means there is nothing to report; PrepareRun tests for it before it shows a
    // message.
    if (n == 0) return {};
    return Sjis(u8"差出人が見つからない宛名が") + std::to_string(n) + Sjis(u8"件あります。");
}

void CPrn::ReplaceHyphens(std::string& text) const {
    CMyAddressText::ReplaceHyphens(text, layout_->HyphenChar);
}

void CPrn::KanjiDigits(std::string& text) const {
    CMyAddressText::ConvertDigits(text, layout_->KanjiDigits);
}

// Builds an item's text from the current record. False means the item has no source at all (a
// number out of range or no field name); true can still come with an empty text, for instance when
// the field is blank.
bool CPrn::ItemText(int item, std::string& text) const {
    text.clear();
    if (item < 0 || item >= kLayoutItemCount) return false;
    const LayoutItem& li = layout_->Items[item];
    auto field = [&](BookField name) { return Value(Records.GetValue(FieldName(name))); };
    const SenderData& sender = CardSender();
    bool convert = false;
    switch (item) {
        case 1:
            // The full-width space is added even when the honorific is empty.
            text = field(BookField::kName) + Sjis(u8"　") + field(BookField::kHonorific);
            break;
        case 3:
            text = field(BookField::kPostalCode);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            // Items 4 to 10 are boxes 0 to 6. Item 7 is box 3 and so takes byte 4 of the field
            // named in the layout.
            text = PostalByte(Value(Records.GetValue(li.FieldName)), item - 4);
            break;
        case 12:
            text = field(BookField::kPrefecture) + field(BookField::kAddress1);
            convert = true;
            break;
        case 13:
            text = field(BookField::kAddress1);
            convert = true;
            break;
        case 14:
            text = field(BookField::kAddress2);
            convert = true;
            break;
        case 28:
            // The family signs once: 「山田　太郎・花子」.
            text = sender.Name;
            for (const std::string& j : sender.Joint) text += Sjis(u8"・") + j;
            // The reply card comes back to the sender: 「行」 where a recipient has 様.
            if (CMyReplyCard::IsReplyCard(*layout_)) text += Sjis(u8"　行");
            break;
        case 29:
            text = sender.PostalCode;
            break;
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
            // Items 30 to 36 map to boxes 0 to 6 in the same way, but read the sender's code.
            text = PostalByte(sender.PostalCode, item - 30);
            break;
        case 37:
            text = sender.Prefecture;
            break;
        case 38:
            text = sender.Prefecture + sender.Address1;
            convert = true;
            break;
        case 39:
            text = sender.Address1;
            convert = true;
            break;
        case 40:
            text = sender.Address2;
            convert = true;
            break;
        case 41:
            text = sender.Phone;
            break;
        case 42:
            text = sender.Fax;
            break;
        case 43:
            text = sender.Mobile;
            break;
        case 44:
            text = sender.Mail;
            break;
        case 45:
            text = sender.HomePage;
            break;
        case 46:
            text = sender.Remark1;
            break;
        case 47:
            text = sender.Remark2;
            break;
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
            // These texts belong to the layout and already sit in the font, which is why callers
            // set the font's text only for items below 48.
            text = li.Font.Text;
            break;
        default:  // 0, 2, 11, 15-27: the item's own field
            if (li.FieldName[0] == '\0') return false;
            text = Value(Records.GetValue(li.FieldName));
            break;
    }
    // Only the address items set convert, so phone numbers and postal codes keep their digits and
    // hyphens. Hyphens are replaced in vertical items only, while digits follow the layout's
    // setting in both directions.
    if (convert) {
        if (li.Font.Vertical == 1) ReplaceHyphens(text);
        KanjiDigits(text);
    }
    return true;
}

// Collects the joint names of the current record in slot order. An empty slot is skipped together
// with its honorific, so each name keeps its own: with slots 0 and 2 filled, the result has two
// entries.
std::vector<CMyNameBlock::Joint> CPrn::JointNames() const {
    std::vector<CMyNameBlock::Joint> joint;
    for (int i = 0; i < kJointCount; ++i) {
        std::string name = Value(Records.GetValue(FieldName(JointField(i))));
        if (name.empty()) continue;
        joint.push_back(
            {std::move(name), Value(Records.GetValue(FieldName(JointHonorificField(i))))});
    }
    return joint;
}

// Items 0 and 1 become a block only when the record has a joint name. DrawPage and ItemFits both
// ask here, so drawing and measuring agree on it.
bool CPrn::PrintsNameBlock(int item) const {
    return (item == 0 || item == 1) && !JointNames().empty();
}

// Draws the current record as one page or one label. A null window means printing. The offsets are
// in layout units, as they are added to an item's position before scaling. Each item's text is
// written into the layout on the way.
void CPrn::DrawPage(CPageView* window, CMyDC& dc, int offsetX, int offsetY) {
    WaitCursor wait;
    PrintLayout& layout = *layout_;
    const bool printing = window == nullptr;
    // For a label sheet, DrawLabelSheet has already painted the white. This rectangle starts at
    // the origin whatever the offset, so painting it here would wipe out labels drawn before.
    if (!printing && layout.LabelSheet != 1 && dc.Painter() != nullptr) {
        const CMyObjFont& f0 = layout.Items[0].Font;
        dc.Painter()->fillRect(
            PaperRect(layout.PaperWidth, layout.PaperHeight, f0.ScaleX, f0.ScaleY), Qt::white);
        if (layout.BackImage[0] != '\0') {
            if (backgroundScale_ != 1.0) {
                // Saved and restored so that the picture's scale and smoothing do not carry over
                // to the items drawn next.
                dc.Painter()->save();
                dc.Painter()->setRenderHint(QPainter::SmoothPixmapTransform);
                dc.Painter()->scale(backgroundScale_, backgroundScale_);
                Background.Draw(dc, 0, 0);
                dc.Painter()->restore();
            } else {
                Background.Draw(dc, 0, 0);
            }
        }
    }
    std::string text;
    // On paper, the items' glyphs are drawn in runs of one face and size (CMyGlyphBatch); the
    // preview draws each item by itself.
    std::optional<CMyGlyphBatch> batch;
    if (printing && dc.Painter() != nullptr) batch.emplace(*dc.Painter());
    for (int i = 0; i < kLayoutItemCount; ++i) {
        LayoutItem& item = layout.Items[i];
        if (item.Enabled != 1 || !CMyReplyCard::OnSide(layout, i, CardSide)) continue;
        if (!ItemText(i, text)) continue;
        if (i < 48) item.Font.SetText(text);
        // ItemFits passes the same layout setting to the measuring, so a text is measured with the
        // digits set as they are drawn.
        item.Font.TwoDigitsAcross = layout.Reserved == 1 ? 1 : 0;
        if (PrintsNameBlock(i)) {
            // The name block paints directly, so glyphs still waiting are drawn first to keep the
            // items' order.
            if (batch) batch->Flush();
            // Shrunk as a whole to its box, so it never needs the red frame.
            CMyNameBlock(item.Font, Value(Records.GetValue(FieldName(BookField::kName))),
                         Value(Records.GetValue(FieldName(BookField::kHonorific))), JointNames(),
                         i == 1)
                .Draw(dc, offsetX, offsetY, printing);
            continue;
        }
        item.Font.Draw(dc, offsetX, offsetY, printing, batch ? &*batch : nullptr);
        // On screen, a text that is cut shows where: its box in red.
        if (!printing && dc.Painter() != nullptr && !ItemFits(i)) {
            const CMyObjFont& f = item.Font;
            const double x0 = (static_cast<double>(offsetX) + f.Left) * f.ScaleX;
            // A vertical item's box runs leftwards from Left by twice its Width: Left 5000 and
            // Width 400 span 4200 to 5000. The min and max below put the corners back in order.
            const double x1 =
                (static_cast<double>(offsetX) + f.Left + (f.Vertical == 1 ? -2.0 : 1.0) * f.Width) *
                f.ScaleX;
            const double y0 = (static_cast<double>(offsetY) + f.Top) * f.ScaleY;
            const double y1 = (static_cast<double>(offsetY) + f.Top + f.Height) * f.ScaleY;
            QPainter& p = *dc.Painter();
            p.save();
            // Width 0 is a cosmetic pen in Qt: one pixel wide at any scale.
            p.setPen(QPen(QColor(255, 0, 0), 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(QPointF(std::min(x0, x1), y0), QPointF(std::max(x0, x1), y1)));
            p.restore();
        }
    }
    // Visible glyphs go out before the barcode. Hidden ones follow when batch is destroyed at the
    // end of this method, while the caller's page is still open.
    if (batch) batch->Flush();
    if (dc.Painter() != nullptr && CMyReplyCard::BarcodeOnSide(layout, CardSide))
        Barcode.Draw(*dc.Painter(), Records, offsetX, offsetY, layout.Items[0].Font.ScaleX,
                     layout.Items[0].Font.ScaleY);
    // A label sheet is refreshed once by DrawLabelSheet, not after each label.
    if (!printing && layout.LabelSheet != 1) window->Invalidate();
}

// Measures the text now in the item's font, so ItemText and SetText must have run for the current
// record. Unframed items, empty texts and name blocks count as fitting, as does a number out of
// range.
bool CPrn::ItemFits(int item) const {
    if (item < 0 || item >= kLayoutItemCount) return true;
    const CMyObjFont& f = layout_->Items[item].Font;
    if (f.DrawInFrame != 1 || f.Text.empty() || PrintsNameBlock(item)) return true;
    return CMyTextLayout::Of(f, layout_->Reserved == 1)->Fits();
}

// Checks the rows from first up to but not including end, and lists each record with at least one
// text that does not fit. It moves through Records and overwrites the items' texts, but restores
// only the position.
std::vector<TextOverflow> CPrn::FindOverflows(int first, int end) {
    std::vector<TextOverflow> found;
    PrintLayout& layout = *layout_;
    const int remembered = Records.Position();
    end = std::min(end, Records.Count());
    std::string text;
    // Every card's text is laid out: a long run takes seconds.
    WaitCursor wait;
    if (first < end && Records.GoTo(std::max(first, 0)) >= 0) {
        for (; Records.Eof() == 0 && Records.Position() < end; Records.Next()) {
            TextOverflow o;
            for (int i = 0; i < kLayoutItemCount; ++i) {
                LayoutItem& item = layout.Items[i];
                // The same tests as in DrawPage, so an item that would not be drawn raises no
                // question.
                if (item.Enabled != 1 || !CMyReplyCard::OnSide(layout, i, CardSide) ||
                    !ItemText(i, text))
                    continue;
                if (i < 48) item.Font.SetText(text);
                if (!ItemFits(i)) o.items.push_back(i);
            }
            if (o.items.empty()) continue;
            o.row = Records.Position();
            o.name = Value(Records.GetValue(FieldName(BookField::kName)));
            found.push_back(std::move(o));
        }
    }
    Records.GoTo(remembered);
    return found;
}

// Takes sheets counted from 1, both ends included, and turns them into a row range. With 10 labels
// a sheet and start label 3, sheets 1 to 2 are rows 0 to 16, since sheet index 2 begins at row 17.
bool CPrn::ConfirmCutTexts(int first, int last) {
    first = std::max(first, 1);
    if (first > last || first > SheetCount()) return true;
    const std::vector<TextOverflow> overflows =
        FindOverflows(FirstRowOfSheet(first - 1), FirstRowOfSheet(std::min(last, SheetCount())));
    if (overflows.empty()) return true;
    // A handler, when set, decides alone; otherwise a yes/no question is put. False means the user
    // does not want to print.
    if (ConfirmOverflow) return ConfirmOverflow(overflows);
    return Confirmed(Confirm, YesNoRequest(OverflowQuestion(overflows), MsgResult::No));
}

std::string CPrn::OverflowQuestion(const std::vector<TextOverflow>& overflows) {
    constexpr size_t kNamesShown = 5;
    std::string q = std::to_string(overflows.size()) +
                    Sjis(u8"件の宛名で文字が枠に収まりません。印刷しますか？") + "\n";
    // The count above covers all the cards, but only the first five names are listed; a sixth
    // brings the ellipsis.
    for (size_t i = 0; i < overflows.size() && i < kNamesShown; ++i) q += "\n" + overflows[i].name;
    if (overflows.size() > kNamesShown) q += "\n" + Sjis(u8"…");
    return q;
}

// Fills the sheet row by row, starting with the current record and moving on one record for each
// label drawn. The caller must have placed Records on the sheet's first row.
void CPrn::DrawLabelSheet(CPageView* window, CMyDC& dc, int offsetX, int offsetY) {
    PrintLayout& layout = *layout_;
    const int remembered = Records.Position();
    const CMyObjFont& f0 = layout.Items[0].Font;
    if (dc.Painter() != nullptr) {
        dc.Painter()->fillRect(
            PaperRect(layout.SheetWidth, layout.SheetHeight, f0.ScaleX, f0.ScaleY), Qt::white);
    }
    bool done = false;
    // The first sheet of a run may start part-way down a used sheet.
    const int skip = SheetOfRow(remembered) == 0 ? StartLabel() : 0;
    for (int r = 0; r < layout.Rows() && !done; ++r) {
        for (int c = 0; c < layout.Columns() && !done; ++c) {
            // Used labels are passed over without moving Records. With 2 columns and a skip of 3,
            // the first card lands in row 1, column 1.
            if (r * layout.Columns() + c < skip) continue;
            DrawPage(
                window, dc,
                offsetX + LabelOffset(layout.SheetLeft, c, layout.PaperWidth, layout.LabelGapX),
                offsetY + LabelOffset(layout.SheetTop, r, layout.PaperHeight, layout.LabelGapY));
            // Running out of records ends both loops, so the rest of the last sheet stays blank.
            if (Records.Next() != 0) done = true;
        }
    }
    Records.GoTo(remembered);
    if (window != nullptr) window->Invalidate();
}

void CPrn::SwitchToDeviceScale(const CMyDC& dc) {
    PrintLayout& layout = *layout_;
    // Only the first call saves the scales; a second one before RestoreDesignScale would otherwise
    // save the device's scale as the design's. Item 0 stands for all the items here, and its scale
    // is what they all get back.
    if (!scalesSwitched_) {
        savedScaleX_ = layout.Items[0].Font.ScaleX;
        savedScaleY_ = layout.Items[0].Font.ScaleY;
        scalesSwitched_ = true;
    }
    for (LayoutItem& item : layout.Items) {
        item.Font.ScaleX = dc.ScaleX();
        item.Font.ScaleY = dc.ScaleY();
    }
}

void CPrn::RestoreDesignScale() {
    if (!scalesSwitched_) return;
    for (LayoutItem& item : layout_->Items) {
        item.Font.ScaleX = savedScaleX_;
        item.Font.ScaleY = savedScaleY_;
    }
    scalesSwitched_ = false;
}

// Draws the sheet with this index, counted from 0, and returns to the record that was current.
// False means that there is no such sheet or its first row cannot be reached.
bool CPrn::DrawSheet(int sheet, CPageView* window, CMyDC& dc, int offsetX, int offsetY) {
    if (sheet < 0 || sheet >= SheetCount()) return false;
    const int remembered = Records.Position();
    if (Records.GoTo(FirstRowOfSheet(sheet)) < 0) return false;
    if (layout_->LabelSheet == 1) {
        DrawLabelSheet(window, dc, offsetX, offsetY);
    } else {
        DrawPage(window, dc, offsetX, offsetY);
    }
    Records.GoTo(remembered);
    return true;
}

bool CPrn::DrawPageAt(int sheet, CMyDC& dc, int offsetX, int offsetY) {
    return DrawSheet(sheet, nullptr, dc, offsetX, offsetY);
}

// Prints pages first to last, counted from 1, and returns how many were drawn. PrintedRecords is
// started afresh and gains a page's records only after that page has ended, so a failed StartPage
// leaves just the pages already done.
int CPrn::DrawPages(CMyDC& dc, int first, int last, int offsetX, int offsetY) {
    int drawn = 0;
    PrintedRecords.clear();
    const int pages = SheetCount();
    for (int page = std::max(first, 1); page <= last && page <= pages; ++page) {
        if (!dc.StartPage()) {
            Tell(Notice, {dc.error(), "StartPage", MsgIcon::Error});
            break;
        }
        DrawPageAt(page - 1, dc, offsetX, offsetY);
        dc.EndPage();
        ++drawn;
        // The last sheet may be partly filled, so its end is cut to the number of records.
        const int end = std::min(FirstRowOfSheet(page), Records.Count());
        for (int row = FirstRowOfSheet(page - 1); row < end; ++row)
            PrintedRecords.push_back(Records.RecordAt(row));
    }
    Records.GoTo(Records.Count());
    return drawn;
}

// The stored value counts only for label sheets and only within one sheet; anything else is taken
// as 0, so the row arithmetic below needs no checks of its own.
int CPrn::StartLabel() const {
    const PrintLayout& l = *layout_;
    if (l.LabelSheet != 1 || startLabel_ < 0 || startLabel_ >= l.RecordsPerPage()) return 0;
    return startLabel_;
}

int CPrn::SheetOfRow(int row) const {
    const int perPage = layout_->RecordsPerPage();
    if (row < 0) return 0;
    // Skipped labels count as if rows stood before row 0. With 10 a sheet and start label 3, row 6
    // is on sheet 0 and row 7 on sheet 1.
    return (row + StartLabel()) / perPage;
}

int CPrn::FirstRowOfSheet(int sheet) const {
    if (sheet <= 0) return 0;
    // The inverse of SheetOfRow: sheet 1 begins at 10 - 3 = 7. Sheet 0 is handled above because
    // the formula would give -3.
    return sheet * layout_->RecordsPerPage() - StartLabel();
}

int CPrn::SheetCount() const {
    const int count = Records.Count();
    // Taken from the last row's sheet, so skipped labels can add one: 17 records with start label
    // 3 need 2 sheets, 18 need 3.
    return count <= 0 ? 0 : SheetOfRow(count - 1) + 1;
}

int CPrn::PageWidth() const {
    const PrintLayout& l = *layout_;
    // Uses the scale now in force, so the result differs between SwitchToDeviceScale and
    // RestoreDesignScale.
    return TruncToInt((l.LabelSheet == 1 ? l.SheetWidth : l.PaperWidth) * l.Items[0].Font.ScaleX);
}

int CPrn::PageHeight() const {
    const PrintLayout& l = *layout_;
    return TruncToInt((l.LabelSheet == 1 ? l.SheetHeight : l.PaperHeight) * l.Items[0].Font.ScaleY);
}

// Zooms by changing the items' scales for the length of one drawing. All of them get item 0's
// scale times factor, and each one's own scale is put back afterwards.
bool CPrn::DrawPreview(int sheet, CPageView* window, CMyDC& dc, double factor) {
    if (sheet < 0 || sheet >= SheetCount()) return false;
    PrintLayout& layout = *layout_;
    const double sx = layout.Items[0].Font.ScaleX, sy = layout.Items[0].Font.ScaleY;
    std::vector<std::pair<double, double>> saved;
    saved.reserve(kLayoutItemCount);
    for (LayoutItem& item : layout.Items) {
        saved.emplace_back(item.Font.ScaleX, item.Font.ScaleY);
        item.Font.ScaleX = sx * factor;
        item.Font.ScaleY = sy * factor;
    }
    // The picture does not follow the items' scales, so DrawPage zooms it by this factor; it must
    // be 1.0 again for other drawing.
    backgroundScale_ = factor;
    DrawSheet(sheet, window, dc, 0, 0);
    backgroundScale_ = 1.0;
    for (int i = 0; i < kLayoutItemCount; ++i) {
        layout.Items[i].Font.ScaleX = saved[static_cast<size_t>(i)].first;
        layout.Items[i].Font.ScaleY = saved[static_cast<size_t>(i)].second;
    }
    return true;
}

// Gives the run's sender for display, or an empty string when no sender item of the layout is
// enabled.
std::string CPrn::SenderCaption() const {
    for (int item = kFirstSenderItem; item <= kLastSenderItem; ++item) {
        if (layout_->Items[item].Enabled == 1)
            return CMySender::Caption(Sender().Name.empty() ? Sjis(u8"なし") : Sender().Name);
    }
    return std::string();
}

bool CPrn::PrepareRun(const std::string& name, int kind, const std::string& condition,
                      const std::string& sortKeys) {
    // A name longer than 30 bytes is not remembered, but the full name is still used to load the
    // layout below.
    LayoutName = name.size() <= 30 ? name : std::string();
    if (table_ == nullptr) return false;
    LoadSender();
    Records.Bind(table_);
    Records.SetSort(sortKeys, 1);
    TellRecordWarnings();
    const int filtered = Records.SetFilter(condition);
    TellRecordWarnings();
    if (filtered != 0 || Records.Count() == 0) {
        Tell(Notice, WarningRequest(Sjis(u8"印刷データがありません。")));
        return false;
    }
    // -1 means not counted yet. LeaveOutMourning may fill it in during its own pass, which saves a
    // second read of the table.
    int unknown = -1;
    if (!LeaveOutMourning(name, kind, unknown)) return false;
    // Those cards print the run's sender instead; said once, before the run.
    if (unknown < 0) unknown = UnknownSenders();
    if (const std::string text = UnknownSendersText(unknown); !text.empty())
        Tell(Notice, WarningRequest(text));
    // Loaded only once there is something to print; a run that ends earlier leaves the previous
    // layout in place.
    LoadLayout(name, kind);
    // As on Windows NT and later, where the main window frames every item at start-up.
    SetDrawInFrame(*layout_, 1);
    // Reset so that one run's start label does not carry over to the next. ChooseStart is asked
    // only for label sheets, and its false cancels the run.
    startLabel_ = 0;
    return layout_->LabelSheet != 1 || !ChooseStart || ChooseStart();
}

// False only when leaving out households empties the run. For layouts of other kinds, unknown is
// left as it was and the caller counts for itself.
bool CPrn::LeaveOutMourning(const std::string& name, int kind, int& unknown) {
    // A household in mourning gets no 年賀状 for that New Year (an ordinary card carries the
    // 寒中見舞い instead, so only 年賀状 layouts skip them).
    if (!CMyNewYearRun::IsNewYearLayout(name, kind)) return true;
    // 差出人名 lies beside the New Year record at the end of a record: the cards naming a
    // sender no sender record has are counted in the same pass.
    const int field = OwnSenderField();
    // Stays empty when the table has no sender field, so no names are tested during the pass.
    std::function<bool(int)> names;
    if (field >= 0) names = [&](int record) { return NamesUnknownSender(field, record); };
    const int skipped = CMyNewYearRun::SkipMourning(Records, PrintYear(), names, field, &unknown);
    if (skipped == 0) return true;
    Tell(Notice, {CMyNewYearRun::SkippedMessage(skipped), Sjis(u8"住所録"), MsgIcon::Information});
    if (Records.Count() > 0) return true;
    Tell(Notice, WarningRequest(Sjis(u8"印刷データがありません。")));
    return false;
}

void CPrn::TellRecordWarnings() {
    for (const std::string& w : Records.Warnings()) Tell(Notice, WarningRequest(w));
}

int CPrn::PrintYear() const {
    // A year set by the user wins; 0 or less means the current one.
    return NewYear > 0 ? NewYear : CMyNewYearFields::CurrentYear();
}
