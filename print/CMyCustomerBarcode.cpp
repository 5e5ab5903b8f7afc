/*
 * Turns an address into barcode bars in steps that feed one another. AfterTown finds the
 * dictionary place and returns the text behind it, AddressNumber reduces that to ASCII, and Encode
 * adds the postal code, check character and frame; ForAddress runs all three. AfterTown and Encode
 * give nullopt when they cannot go on, while AddressNumber may give an empty text, which Encode
 * accepts. BarRects and SizeMm lay the bars out at the same clamped scale.
 */
#include "CMyCustomerBarcode.h"

#include <QSizeF>

namespace {

// These values are both terms of the check sum and indices into kCharBars. Data uses 0 to 14 only;
// 15 to 18 (CC5–CC8) can appear only as the check character.
constexpr int kHyphen = 10;
constexpr int kCc1 = 11;
constexpr int kCc4 = 14;

// Bars of the 19 characters, by value: 0–9, hyphen, CC1–CC8.
constexpr const char* kCharBars[19] = {"144", "114", "132", "312", "123", "141", "321",
                                       "213", "231", "411", "414", "324", "342", "234",
                                       "432", "243", "423", "441", "111"};
constexpr const char* kStart = "13";
constexpr const char* kStop = "31";

// Words after which kanji numerals are a number of the address (丁目 before 丁, 番地 before 番).
const char16_t* const kNumberMarks[] = {u"丁目", u"丁", u"番地", u"番", u"号",
                                        u"地割", u"線", u"の",   u"ノ"};

int KanjiDigit(QChar c) {
    // A digit's position in this string is its value, so the order must stay; other characters
    // give -1.
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    return digits.indexOf(c);
}

bool IsKanjiNumeral(QChar c) {
    return KanjiDigit(c) >= 0 || c == u'十' || c == u'百' || c == u'千';
}

// 二十一 → 21, 四 → 4, 二〇三 → 203 (digits written one by one).
QString KanjiNumber(const QString& run) {
    // Becomes true when the run holds 十, 百 or 千 and so must be added up by units.
    bool positional = false;
    for (QChar c : run)
        if (KanjiDigit(c) < 0) positional = true;
    if (!positional) {
        QString out;
        for (QChar c : run) out += QChar(u'0' + KanjiDigit(c));
        return out;
    }
    long total = 0;
    long digit = -1;
    for (QChar c : run) {
        const int d = KanjiDigit(c);
        if (d >= 0) {
            digit = d;
            continue;
        }
        const long unit = c == u'十' ? 10 : c == u'百' ? 100 : 1000;
        // A unit with no digit before it counts once. 二百十五 adds 2 × 100, then 1 × 10, and the 5
        // left over after the loop makes 215.
        total += (digit < 0 ? 1 : digit) * unit;
        digit = -1;
    }
    if (digit >= 0) total += digit;
    return QString::number(total);
}

bool StartsWithMark(const QString& text, qsizetype at) {
    for (const char16_t* mark : kNumberMarks)
        if (QStringView(text).mid(at).startsWith(QStringView(mark))) return true;
    return false;
}

QString ConvertKanjiNumbers(const QString& text) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsKanjiNumeral(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && IsKanjiNumeral(text[end])) ++end;
        const QString run = text.mid(i, end - i);
        // A run without a mark behind it stays kanji, and AddressNumber later makes hyphens of it:
        // 三丁目 gives a 3, but the 三 of 三田 does not.
        out += StartsWithMark(text, end) ? KanjiNumber(run) : run;
        i = end;
    }
    return out;
}

// One character for each of text's: full-width forms as ASCII, ヶ/ヵ as ケ/カ.
QString Comparable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QString n = QString(c).normalized(QString::NormalizationForm_KC);
        // A character that normalizes to several, as ㈱ does to (株), is kept as it is; expanding it
        // would shift the positions AfterTown uses to cut the address.
        QChar d = n.size() == 1 ? n[0] : c;
        if (d == u'ヶ') d = u'ケ';
        if (d == u'ヵ') d = u'カ';
        out += d;
    }
    return out;
}

bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<QString> CMyCustomerBarcode::AfterTown(const QString& address, const QString& place) {
    QString want = Comparable(place);
    for (QChar open : {QChar(u'('), QChar(u'（')}) {
        const qsizetype at = want.indexOf(open);
        if (at >= 0) want.truncate(at);
    }
    // Normalization has already made full-width blanks plain ones, so this removes both kinds.
    want.remove(QLatin1Char(' '));
    if (want.isEmpty() || want.contains(QStringLiteral("以下に掲載がない場合")))
        return std::nullopt;
    const QString text = Comparable(address);
    // Tries each start from the left, which passes over a prefecture before the town; the earliest
    // full match wins.
    for (qsizetype start = 0; start < text.size(); ++start) {
        qsizetype a = start;
        qsizetype w = 0;
        while (a < text.size() && w < want.size()) {
            if (text[a] == want[w]) {
                ++a;
                ++w;
            } else if (text[a].isSpace() && a > start) {
                ++a;
            } else if (a > start && QStringView(text).mid(a).startsWith(u"大字") &&
                       !QStringView(want).mid(w).startsWith(u"大字")) {
                // Only a moves on. With the place 宮古市津軽石 and the address 宮古市大字津軽石, w waits at 3
                // until a reaches 津.
                a += 2;
            } else if (a > start && text[a] == u'字' && want[w] != u'字') {
                ++a;
            } else {
                break;
            }
        }
        // Comparable keeps one character for each of the address's, so a is a place in it.
        if (w == want.size()) return address.mid(a);
    }
    return std::nullopt;
}

std::string CMyCustomerBarcode::AddressNumber(const QString& afterTown) {
    // Full-width digits, letters and signs become ASCII; half-width kana become kana.
    QString text = afterTown.normalized(QString::NormalizationForm_KC);
    // Drops these signs without a hyphen, so their neighbours join. It follows the normalization,
    // which brings full-width ＆ and half-width ･ to the forms compared here.
    QString kept;
    for (QChar c : text)
        if (c != u'&' && c != u'/' && c != u'・' && c != u'.') kept += c;
    // Must come before the loop below, which turns the numerals and the marks behind them into
    // hyphens.
    text = ConvertKanjiNumbers(kept);

    std::string raw;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            raw += static_cast<char>(u - u'a' + 'A');
        else if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            raw += static_cast<char>(u);
        else
            raw += '-';
    }

    // Runs of two or more letters are a name, not part of the number.
    std::string words;
    // Letter runs are measured while the hyphens still part them. 3コーポABC201 is 3---ABC201 here;
    // ABC becomes one more hyphen, and the next pass leaves 3-201.
    for (size_t i = 0; i < raw.size();) {
        size_t end = i;
        while (end < raw.size() && IsLetter(raw[end])) ++end;
        if (end - i >= 2) {
            words += '-';
            i = end;
        } else {
            words += raw[i++];
        }
    }

    std::string single;
    for (char c : words)
        if (c != '-' || (!single.empty() && single.back() != '-')) single += c;
    // Drops a hyphen that stands before a letter: 5-B-604 becomes 5B-604. As the name pass is
    // over, 1-A-B can become 1AB without its letters being taken for a name.
    std::string out;
    for (size_t i = 0; i < single.size(); ++i)
        if (single[i] != '-' || i + 1 == single.size() || !IsLetter(single[i + 1]))
            out += single[i];
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

std::optional<CMyCustomerBarcode::Code> CMyCustomerBarcode::Encode(
    const std::string& postalCode, const std::string& addressNumber) {
    std::string digits;
    for (char c : postalCode)
        if (c != '-') digits += c;
    if (digits.size() != 7) return std::nullopt;
    Code code;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        code.data.push_back(c - '0');
    }
    code.addressNumber = addressNumber;
    for (char c : addressNumber) {
        if (IsDigit(c)) {
            code.data.push_back(c - '0');
        } else if (c == '-') {
            code.data.push_back(kHyphen);
        } else if (IsLetter(c)) {
            const int n = c - 'A';
            // The control code gives the tens of the letter's index and the digit its units: B (1)
            // is CC1 and 1, K (10) is CC2 and 0, Z (25) is CC3 and 5.
            code.data.push_back(kCc1 + n / 10);
            code.data.push_back(n % 10);
        } else {
            return std::nullopt;
        }
    }
    // Exactly 20 values must leave here. 3-20-5B604 takes 11 positions, which with the 7 postal
    // digits makes 18, so two CC4 follow.
    if (code.data.size() > kDataPositions) code.data.resize(kDataPositions);
    while (code.data.size() < kDataPositions) code.data.push_back(kCc4);

    int sum = 0;
    for (int v : code.data) sum += v;
    // A sum of 40 leaves 2, so the check is 17 and the total 57 = 3 × 19. The outer remainder
    // turns 19 into 0 when the sum is already a multiple, keeping the index within kCharBars.
    code.check = (19 - sum % 19) % 19;

    code.bars = kStart;
    for (int v : code.data) code.bars += kCharBars[v];
    code.bars += kCharBars[code.check];
    code.bars += kStop;
    return code;
}

std::optional<CMyCustomerBarcode::Code> CMyCustomerBarcode::ForAddress(
    const std::string& postalCode, const QString& address, const QString& place) {
    const std::optional<QString> rest = AfterTown(address, place);
    // An address that ends with its town gives an empty rest, not none; its barcode holds the
    // postal code and 13 CC4.
    if (!rest) return std::nullopt;
    return Encode(postalCode, AddressNumber(*rest));
}

double CMyCustomerBarcode::ClampPoints(double points) {
    return points < kMinPoints ? kMinPoints : points > kMaxPoints ? kMaxPoints : points;
}

QSizeF CMyCustomerBarcode::SizeMm(double points) {
    const double scale = ClampPoints(points) / 10.0;
    // The last bar adds its width, not a full pitch: at 10 points 66 × 1.2 + 0.6 = 79.8 mm.
    return {((kBarCount - 1) * 1.2 + 0.6) * scale, 3.6 * scale};
}

std::vector<QRectF> CMyCustomerBarcode::BarRects(const std::string& bars, double left, double top,
                                                 double points) {
    const double scale = ClampPoints(points) / 10.0;
    const double pitch = 1.2 * scale;
    const double width = 0.6 * scale;
    const double arm = 1.2 * scale;  // each arm is as long as the timing part
    std::vector<QRectF> rects;
    rects.reserve(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        const bool upper = bars[i] == kLong || bars[i] == kAscender;
        const bool lower = bars[i] == kLong || bars[i] == kDescender;
        // A bar without an upper arm starts one arm lower, so the timing parts line up. At 10
        // points a descender starts 1.2 mm below top and is 2.4 mm high; an ascender is as high
        // but starts at top.
        const double y = top + (upper ? 0 : arm);
        const double h = arm * (1 + (upper ? 1 : 0) + (lower ? 1 : 0));
        rects.emplace_back(left + i * pitch, y, width, h);
    }
    return rects;
}
