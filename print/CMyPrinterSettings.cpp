/*
 * Turns a QPrinter's setup into two byte blocks and back, so that a printer choice can be stored
 * and restored. FromPrinter writes the fixed DEVMODE fields and, behind them, a text tail of Qt's
 * own values; ApplyTo reads the tail first and falls back on the DEVMODE fields where the tail has
 * no usable paper size. MakeDevNames builds the names block, whose device decides in ToFile and
 * ApplyTo between a PDF file and a queue. PdfFile sets up a temporary printer and passes it to
 * FromPrinter. The readers also accept the wide DEVMODE layout, whose fields after the device name
 * lie 32 bytes further on.
 */
#include "CMyPrinterSettings.h"

#include <cups/cups.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "QtText.h"
#include "Sjis.h"

namespace {

constexpr size_t kDevModeSize = 156;  // DEVMODEA without driver data
constexpr int kNameLimit = 59;
const char kTailMagic[4] = {'N', 'V', 'Q', 'T'};
// Qt's private print-engine key for the CUPS options of a job (QCUPSSupport::PPK_CupsOptions).
const QPrintEngine::PrintEnginePropertyKey kCupsOptions =
    QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Low byte first, as Windows stores it: 0x0401 becomes the bytes 01 04. There is no bounds check,
// so the caller must have sized s to hold at least at + 2 bytes.
void PutU16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void PutU32(std::string& s, size_t at, uint32_t v) {
    PutU16(s, at, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(s, at + 2, static_cast<uint16_t>(v >> 16));
}
int GetI16(const std::string& s, size_t at) {
    // A field beyond the end reads as 0, which is why the accessors can be called on an empty or
    // cut block.
    if (at + 2 > s.size()) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(
        static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8)));
}
unsigned GetU16(const std::string& s, size_t at) {
    // Undoes the sign extension of GetI16: the bytes FF FF come back from it as -1 and leave here
    // as 65535. Offsets and sizes need this reading.
    return static_cast<uint16_t>(GetI16(s, at));
}

// A zero-terminated text inside block at offset, at most limit bytes.
std::string TextAt(const std::string& block, size_t at, size_t limit) {
    if (at >= block.size()) return std::string();
    const size_t room = std::min(limit, block.size() - at);
    // strnlen stops at room when no zero byte is found, so a text that fills its field or runs to
    // the end of the block is still read within bounds.
    return std::string(block.data() + at, strnlen(block.data() + at, room));
}

// DEVMODEW keeps the device name in UTF-16: every second byte of an ASCII name is 0.
bool IsWideDevMode(const std::string& dm) {
    // 220 bytes is the size of a DEVMODEW. The first byte must not be zero, or a block with an
    // empty name would pass for a wide one.
    return dm.size() >= 220 && dm[0] != '\0' && dm[1] == '\0';
}

void SetText(std::string& block, size_t at, size_t field, const std::string& text) {
    // The limit is one byte short of the field and no terminator is written: the text is ended by
    // the zeros block was filled with, so block must be zeroed beforehand.
    const size_t n = FitLength(text, field - 1);
    std::memcpy(&block[at], text.data(), n);
}

// The driver tail: "NVQT", then UTF-8 lines "key=value".
std::string Tail(const std::string& dm) {
    const unsigned extra = GetU16(dm, 38);
    const unsigned size = GetU16(dm, 36);
    // Offset 36 holds the size of the fixed part and 38 that of the driver data. Both must agree
    // with the real length before the bytes are touched; a block from another driver, or a cut
    // one, yields an empty tail and the callers use their fallbacks.
    if (size != kDevModeSize || extra < 4 || dm.size() < kDevModeSize + extra) return std::string();
    if (std::memcmp(dm.data() + kDevModeSize, kTailMagic, 4) != 0) return std::string();
    return dm.substr(kDevModeSize + 4, extra - 4);
}

// Returns the text after "key=" on the first line that starts so. A missing key and an empty value
// both give an empty string; found tells them apart. Numbers read from a missing key fail toInt,
// which ApplyTo relies on to leave a setting alone.
QString TailValue(const std::string& tail, const char* key, bool* found = nullptr) {
    const QStringList lines = QString::fromUtf8(tail.data(), static_cast<qsizetype>(tail.size()))
                                  .split(QLatin1Char('\n'));
    const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
    for (const QString& line : lines) {
        if (line.startsWith(prefix)) {
            if (found) *found = true;
            return line.mid(prefix.size());
        }
    }
    if (found) *found = false;
    return QString();
}

}  // namespace

std::string CMyPrinterSettings::MakeDevNames(const std::string& driver, const std::string& device,
                                             const std::string& port) {
    const std::string d = driver.substr(0, FitLength(driver, kNameLimit));
    const std::string v = device.substr(0, FitLength(device, kNameLimit));
    const std::string p = port.substr(0, FitLength(port, 255));
    std::string block(8, '\0');
    // The offsets count from the start of the block, past the 8-byte header, with one zero after
    // each name. For "cups" and "PDF" they are 8, 13 and 17. With both names cut to 59 bytes the
    // port starts at 128 at the latest, well inside a 16-bit field.
    const size_t driverAt = 8, deviceAt = driverAt + d.size() + 1, portAt = deviceAt + v.size() + 1;
    PutU16(block, 0, static_cast<uint16_t>(driverAt));
    PutU16(block, 2, static_cast<uint16_t>(deviceAt));
    PutU16(block, 4, static_cast<uint16_t>(portAt));
    PutU16(block, 6, 0);
    block += d;
    block.push_back('\0');
    block += v;
    block.push_back('\0');
    block += p;
    block.push_back('\0');
    return block;
}

CMyPrinterSettings CMyPrinterSettings::FromPrinter(const QPrinter& printer) {
    CMyPrinterSettings s;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    std::string device = "PDF";
    if (!toFile) FromQString(printer.printerName(), device);
    std::string port;
    if (toFile) {
        FromQString(printer.outputFileName(), port);
    } else {
        // The CUPS device URI says where the queue prints; shown only, never relied on.
        const QByteArray queue = printer.printerName().toUtf8();
        // The destination is ours to free, and uri points into it, so port takes its copy before
        // cupsFreeDests. A queue CUPS does not know leaves port empty.
        if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr)) {
            if (const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options))
                port = uri;
            cupsFreeDests(1, dest);
        }
    }
    s.DevNames = MakeDevNames("cups", device, port);

    const QPageLayout page = printer.pageLayout();
    const QPageSize size = page.pageSize();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    std::string dm(kDevModeSize, '\0');
    SetText(dm, 0, 32, device);
    PutU16(dm, 32, 0x0401);
    PutU16(dm, 36, kDevModeSize);
    // The dmFields mask, which tells a reader of the DEVMODE which members count: orientation,
    // paper size, length and width, copies, print quality, colour, duplex, vertical resolution and
    // collation.
    PutU32(dm, 40, 0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000);
    PutU16(dm, 44, page.orientation() == QPageLayout::Landscape ? 2 : 1);
    const int windowsId = size.windowsId();
    // 256 is the Windows number for a user-defined paper. It stands in for a size without a number
    // of its own, and the length and width below then carry the measure.
    PutU16(dm, 46, static_cast<uint16_t>(windowsId > 0 ? windowsId : 256));
    // Tenths of a millimetre in a 16-bit field: a size beyond it is stored as the largest.
    auto tenths = [](double millimetres) {
        const double t = millimetres * 10;
        return static_cast<uint16_t>(t <= 0 ? 0 : t >= 32767 ? 32767 : t);
    };
    // Length and width are those of the upright paper and are not swapped for landscape: A4 gives
    // 2970 and 2100 either way, and the orientation field alone says that the page is turned.
    PutU16(dm, 48, tenths(mm.height()));
    PutU16(dm, 50, tenths(mm.width()));
    PutU16(dm, 52, 100);
    PutU16(dm, 54, static_cast<uint16_t>(printer.copyCount()));
    PutU16(dm, 58, static_cast<uint16_t>(printer.resolution()));
    PutU16(dm, 60, printer.colorMode() == QPrinter::Color ? 2 : 1);
    // DEVMODE counts duplex from 1 (one-sided), unlike Qt's enum. Qt's automatic mode has no
    // counterpart and becomes 1 here; the tail's duplex line keeps Qt's own value.
    const int duplex = printer.duplex() == QPrinter::DuplexLongSide    ? 2
                       : printer.duplex() == QPrinter::DuplexShortSide ? 3
                                                                       : 1;
    PutU16(dm, 62, static_cast<uint16_t>(duplex));
    PutU16(dm, 64, static_cast<uint16_t>(printer.resolution()));
    PutU16(dm, 68, printer.collateCopies() ? 1 : 0);
    SetText(dm, 70, 32, size.key().toStdString());

    QStringList lines;
    // The full queue name is kept here because the device fields cut it, to 31 bytes in the
    // DEVMODE and 59 in the names block. For a file the line is written empty, which is what
    // ToFile looks for.
    lines << QStringLiteral("queue=") + (toFile ? QString() : printer.printerName())
          << QStringLiteral("output=") + (toFile ? printer.outputFileName() : QString())
          << QStringLiteral("pageSizeId=") + QString::number(int(size.id()))
          << QStringLiteral("pageWidthMm=") + QString::number(mm.width(), 'f', 3)
          << QStringLiteral("pageHeightMm=") + QString::number(mm.height(), 'f', 3)
          << QStringLiteral("orientation=") + QString::number(int(page.orientation()))
          << QStringLiteral("resolution=") + QString::number(printer.resolution())
          << QStringLiteral("duplex=") + QString::number(int(printer.duplex()))
          << QStringLiteral("copies=") + QString::number(printer.copyCount())
          << QStringLiteral("collate=") + QString::number(printer.collateCopies() ? 1 : 0)
          << QStringLiteral("color=") + QString::number(int(printer.colorMode()));
    if (!toFile && printer.printEngine() != nullptr) {
        const QStringList options = printer.printEngine()->property(kCupsOptions).toStringList();
        // Kept as name and value pairs, one pair per line.
        for (qsizetype i = 0; i + 1 < options.size(); i += 2)
            lines << QStringLiteral("cups=") + options[i] + QLatin1Char('\t') + options[i + 1];
    }
    const QByteArray tail = lines.join(QLatin1Char('\n')).toUtf8();
    std::string extra(kTailMagic, 4);
    extra.append(tail.constData(), static_cast<size_t>(tail.size()));
    // The driver data size is a 16-bit field, so the tail may not outgrow it, or Tail would read a
    // wrong length. The CUPS options are the last lines and so the first to be lost.
    if (extra.size() > 0xFFFF) extra.resize(0xFFFF);
    PutU16(dm, 38, static_cast<uint16_t>(extra.size()));
    s.DevMode = dm + extra;
    return s;
}

CMyPrinterSettings CMyPrinterSettings::PdfFile(const std::string& path, double widthMm,
                                               double heightMm, int resolution) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Qt takes an empty name for "print on the default queue"; a file not yet named stays one.
    if (!path.empty()) printer.setOutputFileName(ToQString(path));
    printer.setResolution(resolution);
    QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                   QPageSize::ExactMatch);
    // A size that has a name (a postcard, A4) is stored by it, as a printer would show it.
    const QPageSize named(QSizeF(widthMm, heightMm), QPageSize::Millimeter);
    const QSizeF namedMm = named.size(QPageSize::Millimeter);
    // Qt's default matching takes a standard size within 3 points, about 1 mm. The tighter test
    // keeps the caller's measure: 210.5×297 mm would match A4, but is 0.5 mm off and stays as
    // given.
    if (named.id() != QPageSize::Custom && std::abs(namedMm.width() - widthMm) < 0.1 &&
        std::abs(namedMm.height() - heightMm) < 0.1)
        size = named;
    printer.setPageSize(size);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    return FromPrinter(printer);
}

bool CMyPrinterSettings::ToFile() const {
    const std::string device = Device().empty() ? DeviceName() : Device();
    return device == "PDF" && TailValue(Tail(DevMode), "queue").isEmpty();
}

bool CMyPrinterSettings::ApplyTo(QPrinter& printer) const {
    const std::string device = Device().empty() ? DeviceName() : Device();
    // The only failure, tested before printer is changed. Whether the queue exists is not checked
    // here.
    if (device.empty()) return false;
    const std::string tail = Tail(DevMode);
    const bool toFile = ToFile();
    if (toFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        QString file = ToQString(Port());
        if (file.isEmpty()) file = TailValue(tail, "output");
        // An empty name would switch Qt back to the default queue: the file is asked for
        // when the job starts instead.
        if (!file.isEmpty() || !printer.outputFileName().isEmpty()) {
            printer.setOutputFileName(file);
            // An empty file gets here when printer still holds an earlier name, which it clears.
            // That also switches Qt to the native format, so PDF must be set again after the name.
            printer.setOutputFormat(QPrinter::PdfFormat);
        }
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        bool found = false;
        QString queue = TailValue(tail, "queue", &found);
        // Blocks without a tail, such as those of the Windows program, have only the device name
        // to go by.
        if (!found || queue.isEmpty()) queue = ToQString(device);
        printer.setPrinterName(queue);
    }
    // Must come before the margins below: outside full-page mode Qt refuses margins smaller than
    // the printer's minimum, and zero would not be taken.
    printer.setFullPage(true);

    bool ok = false;
    const int id = TailValue(tail, "pageSizeId").toInt(&ok);
    QPageSize size;
    // ok matters here, because a missing line converts to 0, which is itself a valid page size id.
    if (ok && id >= 0 && id <= QPageSize::LastPageSize && id != QPageSize::Custom) {
        size = QPageSize(QPageSize::PageSizeId(id));
    } else if (ok && id == QPageSize::Custom) {
        const double w = TailValue(tail, "pageWidthMm").toDouble();
        const double h = TailValue(tail, "pageHeightMm").toDouble();
        if (w > 0 && h > 0) size = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    // Without a usable size in the tail the Windows paper number decides. For a number Qt has no
    // size for, such as 256, the stored tenths are used: length 1480 and width 1000 give 100×148
    // mm.
    if (!size.isValid() && PaperSize() > 0) {
        size = QPageSize(QPageSize::id(PaperSize()));
        if (size.id() == QPageSize::Custom || !size.isValid()) {
            const int length = GetI16(DevMode, IsWideDevMode(DevMode) ? 80 : 48);
            const int width = GetI16(DevMode, IsWideDevMode(DevMode) ? 82 : 50);
            size = (length > 0 && width > 0)
                       ? QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter)
                       : QPageSize();
        }
    }
    // If nothing gave a size, printer keeps the paper it had.
    if (size.isValid()) printer.setPageSize(size);
    // Read from the DEVMODE field, not the tail, so Windows blocks keep their orientation too. A
    // value other than 2, or a missing field, means portrait.
    printer.setPageOrientation(Orientation() == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    const int resolution = TailValue(tail, "resolution").toInt(&ok);
    // A missing or out-of-range value leaves the printer's resolution as it is; duplex and copies
    // below are guarded in the same way.
    if (ok && resolution >= 72 && resolution <= 4800) printer.setResolution(resolution);
    const int duplex = TailValue(tail, "duplex").toInt(&ok);
    if (ok && duplex >= 0 && duplex <= 3) printer.setDuplex(QPrinter::DuplexMode(duplex));
    const int copies = TailValue(tail, "copies").toInt(&ok);
    if (ok && copies >= 1 && copies <= 999) printer.setCopyCount(copies);
    // Unlike its neighbours this is set in any case: without a tail line, collation is switched
    // off.
    printer.setCollateCopies(TailValue(tail, "collate").toInt() == 1);
    const int color = TailValue(tail, "color").toInt(&ok);
    if (ok) printer.setColorMode(color == QPrinter::Color ? QPrinter::Color : QPrinter::GrayScale);
    if (!toFile && printer.printEngine() != nullptr) {
        QStringList options;
        const QStringList lines =
            QString::fromUtf8(tail.data(), static_cast<qsizetype>(tail.size()))
                .split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (!line.startsWith(QStringLiteral("cups="))) continue;
            const QStringList pair = line.mid(5).split(QLatin1Char('\t'));
            // A line without exactly one tab is dropped, since the engine's list must stay in
            // strict name and value pairs.
            if (pair.size() == 2) options << pair[0] << pair[1];
        }
        if (!options.isEmpty()) printer.printEngine()->setProperty(kCupsOptions, options);
    }
    return true;
}

std::string CMyPrinterSettings::DeviceName() const {
    if (IsWideDevMode(DevMode)) {
        std::string name;
        // Walks the 32 UTF-16 units of the wide name field, low byte first. Units with a high byte
        // other than zero are left out, so characters beyond Latin-1 vanish from the name.
        for (size_t i = 0; i + 1 < 64 && i + 1 < DevMode.size(); i += 2) {
            if (DevMode[i] == '\0' && DevMode[i + 1] == '\0') break;
            if (DevMode[i + 1] == '\0') name.push_back(DevMode[i]);
        }
        return name;
    }
    return TextAt(DevMode, 0, 32);
}

int CMyPrinterSettings::Orientation() const {
    return GetI16(DevMode, IsWideDevMode(DevMode) ? 76 : 44);
}

int CMyPrinterSettings::PaperSize() const {
    return GetI16(DevMode, IsWideDevMode(DevMode) ? 78 : 46);
}

int CMyPrinterSettings::PaperLength() const {
    return GetI16(DevMode, IsWideDevMode(DevMode) ? 80 : 48);
}

int CMyPrinterSettings::PaperWidth() const {
    return GetI16(DevMode, IsWideDevMode(DevMode) ? 82 : 50);
}

std::string CMyPrinterSettings::Driver() const {
    return TextAt(DevNames, GetU16(DevNames, 0), kNameLimit);
}
std::string CMyPrinterSettings::Device() const {
    // Below 8 bytes the header with the offsets is incomplete. An offset pointing past the block
    // is caught by TextAt, which returns an empty text.
    if (DevNames.size() < 8) return std::string();
    return TextAt(DevNames, GetU16(DevNames, 2), kNameLimit);
}
std::string CMyPrinterSettings::Port() const {
    if (DevNames.size() < 8) return std::string();
    return TextAt(DevNames, GetU16(DevNames, 4), 259);
}

std::string CMyPrinterSettings::PaperName(int paperSize) {
    static const struct {
        int number;
        const char8_t* name;
    } kNames[] = {
        {1, u8"Letter(8 1/2×11インチ)"},
        {2, u8"Letter Small(8 1/2×11インチ)"},
        {3, u8"Tabloid(11×17インチ)"},
        {5, u8"Legal(8 1/2×14インチ)"},
        {8, u8"A3シート(297×420mm)"},
        {9, u8"A4シート(210×297mm)"},
        {10, u8"A4 smallシート(210×297mm)"},
        {11, u8"A5シート(148×210mm)"},
        {12, u8"B4シート(250×354mm)"},
        {13, u8"B5シート(182×257mm)"},
        {24, u8"Cシート､ 17×22インチ"},
        {25, u8"Dシート､ 22×34インチ"},
        {26, u8"Eシート､ 34×44インチ"},
        {43, u8"はがき"},
        {69, u8"往復はがき"},
        {71, u8"封筒　角形２号"},
        {72, u8"封筒　角形３号"},
        {73, u8"封筒　長形３号"},
        {74, u8"封筒　長形４号"},
        {81, u8"はがき横"},
        {82, u8"往復はがき横"},
        {91, u8"封筒　洋形４号"},
        {126, u8"封筒　洋形６号"},
        {256, u8"ユーザー定義用紙"},
        {257, u8"B3(拡大縮小)"},
    };
    for (const auto& n : kNames)
        if (n.number == paperSize) return Sjis(n.name);
    // The longest result is 12 bytes of Shift-JIS text, 11 of number, the bracket and the zero, so
    // 64 bytes are ample. Number 300 gives その他用紙(#300).
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%d)", Sjis(u8"その他用紙(#").c_str(), paperSize);
    return buffer;
}
