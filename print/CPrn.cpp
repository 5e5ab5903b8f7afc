#include "CPrn.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CMyDB.h"
#include "CMyDC.h"
#include "CMyPrint.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

std::string Value(const char* v) {
    return v ? std::string(v) : std::string();
}

// Byte p of a postal code for box p (0..6): the boxes take bytes 0, 1, 2, 4, 5, 6, 7 of a
// code written "123-4567".
std::string PostalByte(const std::string& code, int box) {
    const size_t p = static_cast<size_t>(box > 2 ? box + 1 : box);
    return p < code.size() ? code.substr(p, 1) : std::string();
}

// The white of a page or a sheet on the device. A scale that is not finite or a size no
// paper has (a layout the reader did not bound) gives at most a picture's worth of pixels,
// never an overflowing rectangle.
QRect PaperRect(int32_t width, int32_t height, double scaleX, double scaleY) {
    static constexpr int kMaxPixels = 1 << 20;
    auto pixels = [](double v) { return std::clamp(TruncToInt(v), 0, kMaxPixels); };
    return QRect(0, 0, pixels(width * scaleX), pixels(height * scaleY));
}

// Where label n of a row or column starts on the sheet (1/100 mm), in a range that adding
// an item's own position cannot overflow.
int LabelOffset(int32_t start, int n, int32_t size, int32_t gap) {
    constexpr int64_t kLimit = int64_t{1} << 28;
    const int64_t at = int64_t{start} + int64_t{n} * (int64_t{size} + gap);
    return static_cast<int>(std::clamp(at, -kLimit, kLimit));
}

}  // namespace

CPrn::CPrn(PrintLayout* layout, CMyPrint* printer) : layout_(layout), printer_(printer) {}

void CPrn::SetFolders(const std::string& userFolder, const std::string& programFolder) {
    userFolder_ = userFolder;
    programFolder_ = programFolder;
}

void CPrn::LoadLayout(const std::string& name, int kind) {
    PrintLayout& layout = *layout_;
    const std::string printerFile = PrinterFilePath(userFolder_, name);
    ReadLayoutFile(layout, LayoutFilePath(userFolder_, name), kind, [&](PrintLayout& l) {
        l.HasPrinter = 0;
        if (printer_ != nullptr && Fs().Exists(printerFile) &&
            printer_->LoadPrinterFile(printerFile) == 0)
            l.HasPrinter = 1;
    });
    const std::string picture = BackImagePath(layout, programFolder_);
    if (!picture.empty()) Background.Load(picture);
}

int CPrn::LoadSender() {
    Sender = SenderData();
    if (table_ == nullptr) return -1;
    Records.Bind(table_);
    const int rc = Records.SetFilter(Sjis(u8"宛名区分='1' and 印字区分='1'"));
    if (rc != 0) return rc;
    auto get = [&](const char8_t* field) { return Value(Records.GetValue(Sjis(field))); };
    Sender.Name = get(u8"名前");
    Sender.Prefecture = get(u8"都道府県");
    Sender.Address1 = get(u8"住所１");
    Sender.Address2 = get(u8"住所２");
    Sender.PostalCode = get(u8"郵便番号");
    Sender.Phone = get(u8"電話番号");
    Sender.Fax = get(u8"ＦＡＸ");
    Sender.Mobile = get(u8"携帯番号");
    Sender.Mail = get(u8"メール");
    Sender.HomePage = get(u8"ＨＰ");
    Sender.Remark1 = get(u8"備考１");
    Sender.Remark2 = get(u8"備考２");
    return 0;
}

void CPrn::ReplaceHyphens(std::string& text) const {
    const uint16_t hyphen = layout_->HyphenChar;
    if (hyphen == 0) return;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        if (n == 2 && static_cast<unsigned char>(text[i]) == 0x81 &&
            static_cast<unsigned char>(text[i + 1]) == 0x7C) {
            text[i] = static_cast<char>(hyphen >> 8);
            text[i + 1] = static_cast<char>(hyphen & 0xFF);
        }
        i += n;
    }
}

void CPrn::KanjiDigits(std::string& text) const {
    if (layout_->KanjiDigits == 0) return;
    static const uint16_t kKanji[10] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,
                                        0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (n == 2 && b0 == 0x82) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            if (b1 >= 0x4F && b1 <= 0x58) {
                const uint16_t k = kKanji[b1 - 0x4F];
                text[i] = static_cast<char>(k >> 8);
                text[i + 1] = static_cast<char>(k & 0xFF);
            }
        }
        i += n;
    }
}

bool CPrn::ItemText(int item, std::string& text) const {
    text.clear();
    if (item < 0 || item >= kLayoutItemCount) return false;
    const LayoutItem& li = layout_->Items[item];
    auto field = [&](const char8_t* name) { return Value(Records.GetValue(Sjis(name))); };
    bool convert = false;
    switch (item) {
        case 1:
            text = field(u8"名前") + Sjis(u8"　") + field(u8"敬称");
            break;
        case 3:
            text = field(u8"郵便番号");
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            text = PostalByte(Value(Records.GetValue(li.FieldName)), item - 4);
            break;
        case 12:
            text = field(u8"都道府県") + field(u8"住所１");
            convert = true;
            break;
        case 13:
            text = field(u8"住所１");
            convert = true;
            break;
        case 14:
            text = field(u8"住所２");
            convert = true;
            break;
        case 28:
            text = Sender.Name;
            break;
        case 29:
            text = Sender.PostalCode;
            break;
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
            text = PostalByte(Sender.PostalCode, item - 30);
            break;
        case 37:
            text = Sender.Prefecture;
            break;
        case 38:
            text = Sender.Prefecture + Sender.Address1;
            convert = true;
            break;
        case 39:
            text = Sender.Address1;
            convert = true;
            break;
        case 40:
            text = Sender.Address2;
            convert = true;
            break;
        case 41:
            text = Sender.Phone;
            break;
        case 42:
            text = Sender.Fax;
            break;
        case 43:
            text = Sender.Mobile;
            break;
        case 44:
            text = Sender.Mail;
            break;
        case 45:
            text = Sender.HomePage;
            break;
        case 46:
            text = Sender.Remark1;
            break;
        case 47:
            text = Sender.Remark2;
            break;
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
            text = li.Font.Text;
            break;
        default:  // 0, 2, 11, 15-27: the item's own field
            if (li.FieldName[0] == '\0') return false;
            text = Value(Records.GetValue(li.FieldName));
            break;
    }
    if (convert) {
        if (li.Font.Vertical == 1) ReplaceHyphens(text);
        KanjiDigits(text);
    }
    return true;
}

void CPrn::DrawPage(CPageView* window, CMyDC& dc, int offsetX, int offsetY) {
    WaitCursor wait;
    PrintLayout& layout = *layout_;
    const bool printing = window == nullptr;
    if (!printing && layout.LabelSheet != 1 && dc.Painter() != nullptr) {
        const CMyObjFont& f0 = layout.Items[0].Font;
        dc.Painter()->fillRect(
            PaperRect(layout.PaperWidth, layout.PaperHeight, f0.ScaleX, f0.ScaleY), Qt::white);
        if (layout.BackImage[0] != '\0') Background.Draw(dc, 0, 0);
    }
    std::string text;
    for (int i = 0; i < kLayoutItemCount; ++i) {
        LayoutItem& item = layout.Items[i];
        if (item.Enabled != 1) continue;
        if (!ItemText(i, text)) continue;
        if (i < 48) item.Font.SetText(text);
        item.Font.Draw(dc, offsetX, offsetY, printing);
    }
    if (!printing && layout.LabelSheet != 1) window->Invalidate();
}

void CPrn::DrawLabelSheet(CPageView* window, CMyDC& dc) {
    PrintLayout& layout = *layout_;
    const int remembered = Records.Position();
    const CMyObjFont& f0 = layout.Items[0].Font;
    if (dc.Painter() != nullptr) {
        dc.Painter()->fillRect(
            PaperRect(layout.SheetWidth, layout.SheetHeight, f0.ScaleX, f0.ScaleY), Qt::white);
    }
    bool done = false;
    for (int r = 0; r < layout.Rows() && !done; ++r) {
        for (int c = 0; c < layout.Columns() && !done; ++c) {
            DrawPage(window, dc,
                     LabelOffset(layout.SheetLeft, c, layout.PaperWidth, layout.LabelGapX),
                     LabelOffset(layout.SheetTop, r, layout.PaperHeight, layout.LabelGapY));
            if (Records.Next() != 0) done = true;
        }
    }
    Records.GoTo(remembered);
    if (window != nullptr) window->Invalidate();
}

void CPrn::SwitchToDeviceScale(const CMyDC& dc) {
    PrintLayout& layout = *layout_;
    if (!scalesSwitched_) {
        savedScaleX_ = layout.Items[0].Font.ScaleX;
        savedScaleY_ = layout.Items[0].Font.ScaleY;
        scalesSwitched_ = true;
    }
    const double sizeX = dc.HorzSize() == 0 ? 1 : dc.HorzSize();
    const double sizeY = dc.VertSize() == 0 ? 1 : dc.VertSize();
    for (LayoutItem& item : layout.Items) {
        item.Font.ScaleX = dc.HorzRes() / (sizeX * 100.0);
        item.Font.ScaleY = dc.VertRes() / (sizeY * 100.0);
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

int CPrn::DrawPages(CMyDC& dc, int first, int last) {
    PrintLayout& layout = *layout_;
    const bool labels = layout.LabelSheet == 1;
    const int perPage = layout.RecordsPerPage();
    int drawn = 0;
    if (Records.GoTo(0) < 0) return 0;
    for (int page = 1; Records.Eof() == 0; ++page) {
        if (page < first || page > last) {
            for (int i = 0; i < perPage && Records.Eof() == 0; ++i) Records.Next();
            continue;
        }
        if (!dc.StartPage()) {
            ShowMessage(dc.error(), "StartPage", MsgIcon::Error);
            break;
        }
        if (labels) {
            DrawLabelSheet(nullptr, dc);
        } else {
            DrawPage(nullptr, dc, 0, 0);
        }
        dc.EndPage();
        ++drawn;
        for (int i = 0; i < perPage && Records.Eof() == 0; ++i) Records.Next();
    }
    return drawn;
}
