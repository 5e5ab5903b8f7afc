#include "CsvWindowText.h"

#include <QList>

#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

bool PathFromEdit(const QString& typed, std::string& path) {
    QString bad;
    if (FromQStringPlain(typed, path, &bad)) return true;
    // The offending character cannot be shown in a Shift-JIS text; name its code point.
    const char32_t cp = bad.isEmpty() ? U'\0' : QStringView(bad).toUcs4().value(0);
    const QByteArray code = QString::number(static_cast<uint>(cp), 16)
                                .toUpper()
                                .rightJustified(4, QLatin1Char('0'))
                                .toLatin1();
    ShowWarning(Sjis(u8"ファイルの場所に使用できない文字（U+") + code.toStdString() +
                Sjis(u8"）が含まれています。"));
    return false;
}
