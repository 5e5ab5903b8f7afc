// CMyCustomerBarcode: Japan Post's customer barcode (カスタマバーコード) for an address.
//
// The barcode carries the 7-digit postal code and up to 13 positions of the address number —
// the digits, hyphens and single letters of the address after its town name. A letter takes two
// positions (a control code and a digit), short data is padded with CC4, long data is cut at 20
// positions (a letter whose control code falls on the 20th keeps only the control code). A check
// character makes the sum of the 21 values a multiple of 19; start and stop codes frame the 21
// characters, each drawn as 3 bars of 4 kinds: 2 + 63 + 2 = 67 bars.
//
// Addresses and towns are Unicode (QString); the data and bars are plain ASCII strings.
#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class CMyCustomerBarcode {
  public:
    // One bar: long (both arms and the timing part), ascender (upper arm + timing), descender
    // (timing + lower arm) or the timing part alone.
    enum Bar : char { kLong = '1', kAscender = '2', kDescender = '3', kTiming = '4' };

    static constexpr int kDataPositions = 20;
    static constexpr int kBarCount = 67;
    static constexpr double kMinPoints = 8.0;
    static constexpr double kMaxPoints = 11.5;

    struct Code {
        std::string addressNumber;  // e.g. "3-20-5B604"
        std::vector<int> data;      // 20 values: 0–9, hyphen 10, CC1–CC8 11–18
        int check = 0;              // the check character's value
        std::string bars;           // kBarCount characters of Bar
    };

    // The part of address after the place the postal dictionary gives for its code (the city and
    // town, "宮古市津軽石"; the prefecture may stand before it in either). None when the place is
    // the dictionary's catch-all (以下に掲載がない場合) or not in the address. The comparison
    // passes over blanks, 大字/字 written in the address, full- or half-width forms and ヶ/ケ,
    // and leaves out an area note in brackets ("津軽石（第１９地割～第２１地割）").
    static std::optional<QString> AfterTown(const QString& address, const QString& place);

    // The address number of the text after the town: upper-case ASCII letters, digits and
    // single hyphens, as Japan Post's extraction rules give it.
    static std::string AddressNumber(const QString& afterTown);

    // postalCode: 7 digits, a hyphen between them allowed. None when it is not that.
    static std::optional<Code> Encode(const std::string& postalCode,
                                      const std::string& addressNumber);

    // The whole way from an address and its dictionary place; none as AfterTown or Encode.
    static std::optional<Code> ForAddress(const std::string& postalCode, const QString& address,
                                          const QString& place);

    // The bars as rectangles in millimetres, the first bar's left edge at left and the top of a
    // long bar at top. At 10 points a long bar is 3.6 mm, the timing bar 1.2 mm, the pitch
    // 1.2 mm and a bar 0.6 mm wide; other sizes scale from that (clamped to 8–11.5 points).
    static std::vector<QRectF> BarRects(const std::string& bars, double left, double top,
                                        double points);
    // Width and height in millimetres of the whole barcode at points.
    static QSizeF SizeMm(double points);
    static double ClampPoints(double points);
};
