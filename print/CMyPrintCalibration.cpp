/*
 * Keeps a correction for each print queue as text in the user's settings file and draws the page
 * it is measured on. SetOffset formats both numbers and saves them under the queue's key; Offset
 * loads the file afresh on each call and parses them back, so no value is cached in between. A
 * file that won't load or text that won't parse ends as {0, 0}, with no error told. DrawPage uses
 * neither the file nor the stored offsets.
 */
#include "CMyPrintCalibration.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <cstdio>
#include <cstdlib>

#include "CMyDC.h"
#include "CMyGlobal.h"
#include "CMyProfile.h"
#include "Clock.h"
#include "QtText.h"
#include "Sjis.h"

namespace {
const char kSection[] = "PRNPOS";
}  // namespace

CMyPrintCalibration::CMyPrintCalibration(const CMyGlobal& global)
    : file_(global.Path().UserFile("KivUser.ini")) {}

// The percent sign is escaped too, so two different queue names can't share a key: "A B" becomes
// "A%20B", while a queue really called "A%20B" becomes "A%2520B".
std::string CMyPrintCalibration::Key(const std::string& queue) {
    std::string key;
    // Unsigned, so that a byte from 0x80 up prints as two hex digits and fits hex[4] with its
    // percent sign and terminator.
    for (unsigned char c : queue) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '@' || c == '-';
        if (plain) {
            key.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            key += hex;
        }
    }
    return key;
}

// The sign is written apart from the digits because -5 / 10 is 0 and would lose it: -5 gives
// "-0.5", 15 gives "+1.5", 0 gives "0.0".
std::string CMyPrintCalibration::Format(int tenths) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%d.%d",
                  tenths < 0   ? "-"
                  : tenths > 0 ? "+"
                               : "",
                  std::abs(tenths) / 10, std::abs(tenths) % 10);
    return text;
}

// "-1.5" gives -15, ".5" gives 5 and "2." gives 20; a lone "." fails. On failure tenths is left as
// it was.
bool CMyPrintCalibration::Parse(const std::string& text, int& tenths) {
    // [+-]digits[.digit], nothing else.
    size_t i = 0;
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    int whole = 0, digits = 0;
    // Three digits at most keep whole far from overflow; a fourth stays unread and fails the
    // end-of-text test below, as does the last digit of "1.25".
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
        whole = whole * 10 + (text[i++] - '0');
        ++digits;
    }
    int tenth = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            tenth = text[i++] - '0';
        } else if (digits == 0) {
            return false;
        }
    } else if (digits == 0) {
        return false;
    }
    if (i != text.size()) return false;
    const int value = sign * (whole * 10 + tenth);
    if (value < -kLimit || value > kLimit) return false;
    tenths = value;
    return true;
}

PrintOffset CMyPrintCalibration::Offset(const std::string& queue) const {
    if (queue.empty()) return {};
    CMyProfile profile;
    if (!profile.Load(file_)) return {};
    const std::string value = profile.GetString(kSection, Key(queue));
    const size_t comma = value.find(',');
    PrintOffset offset;
    // Both halves must parse. A good x beside a bad y is dropped as well, since a fresh {0, 0} is
    // returned instead of offset.
    if (comma == std::string::npos || !Parse(value.substr(0, comma), offset.x) ||
        !Parse(value.substr(comma + 1), offset.y))
        return {};
    return offset;
}

bool CMyPrintCalibration::SetOffset(const std::string& queue, PrintOffset offset) {
    if (queue.empty() || std::abs(offset.x) > kLimit || std::abs(offset.y) > kLimit) return false;
    CMyProfile profile;
    // Loaded before the change so that the entries already in the file are saved again with the
    // new one.
    profile.Load(file_);
    profile.SetString(kSection, Key(queue), Format(offset.x) + "," + Format(offset.y));
    return profile.Save(file_);
}

void CMyPrintCalibration::DrawPage(CMyDC& dc, double widthMm, double heightMm,
                                   const std::string& printer, const std::string& date) {
    QPainter* p = dc.Painter();
    if (p == nullptr || widthMm <= 0 || heightMm <= 0) return;
    // The scale counts hundredths of a millimetre, hence the factor of 100.
    const double sx = dc.ScaleX() * 100;
    const double sy = dc.ScaleY() * 100;
    p->save();
    p->scale(sx, sy);  // millimetres from here on
    QPen pen(Qt::black);
    pen.setWidthF(0.15);
    p->setPen(pen);
    QFont small(QStringLiteral("IPAGothic"));
    small.setPixelSize(2);  // 2 mm
    // Rulers from the paper's edge: a tick every millimetre, longer every 5 and 10.
    p->setFont(small);
    for (int mm = 1; mm < widthMm; ++mm) {
        const double len = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 2.5 : 1.5;
        p->drawLine(QPointF(mm, 0), QPointF(mm, len));
        if (mm % 10 == 0)
            p->drawText(QRectF(mm - 3, 4.2, 6, 2.5), Qt::AlignCenter, QString::number(mm));
    }
    for (int mm = 1; mm < heightMm; ++mm) {
        const double len = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 2.5 : 1.5;
        p->drawLine(QPointF(0, mm), QPointF(len, mm));
        if (mm % 10 == 0)
            p->drawText(QRectF(4.4, mm - 1.25, 6, 2.5), Qt::AlignVCenter | Qt::AlignLeft,
                        QString::number(mm));
    }
    // Crosses 20 mm in from each corner and at the centre.
    const QPointF crosses[] = {{20, 20},
                               {widthMm - 20, 20},
                               {20, heightMm - 20},
                               {widthMm - 20, heightMm - 20},
                               {widthMm / 2, heightMm / 2}};
    for (const QPointF& c : crosses) {
        p->drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
        p->drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
        p->drawEllipse(c, 1.0, 1.0);
    }
    QFont text(QStringLiteral("IPAGothic"));
    text.setPixelSize(3);
    p->setFont(text);
    // Starts 8 mm below the centre, clear of the cross's 4 mm arm, and 14 mm in, clear of the left
    // ruler's numbers, which end at 10.4 mm.
    const QRectF box(14, heightMm / 2 + 8, widthMm - 28, 30);
    p->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                ToQString(Sjis(u8"印刷位置の調整  ")) + ToQString(printer) + QLatin1Char('\n') +
                    ToQString(date) + QLatin1Char('\n') +
                    ToQString(Sjis(u8"十字の中心は用紙の端から20mmの位置です。定規で測り、"
                                   u8"ずれた分だけ逆に入力して下さい。")));
    p->restore();
}
