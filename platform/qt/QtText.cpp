/*
 * Converts between Shift-JIS and QString with UTF-8 as the step between. Most conversions go
 * through the Gaiji() table, while the plain one uses the bare Shift-JIS conversion. RememberShown
 * and FromQStringKept work as a pair through a dynamic property on the control, so the original
 * bytes live as long as the control does.
 */
#include "QtText.h"

#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QVariant>

#include "CMyGaiji.h"
#include "Sjis.h"

QString ToQString(std::string_view sjis) {
    const std::string utf8 = Gaiji().ToUtf8(sjis);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool FromQString(const QString& text, std::string& out, QString* badChar) {
    const QByteArray utf8 = text.toUtf8();
    std::string bad;
    if (Gaiji().FromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), out,
                         &bad)) {
        return true;
    }
    if (badChar) *badChar = QString::fromUtf8(bad.data(), static_cast<qsizetype>(bad.size()));
    return false;
}

bool FromQStringPlain(const QString& text, std::string& out, QString* badChar) {
    const QByteArray utf8 = text.toUtf8();
    std::string bad;
    // The leading :: picks the global conversion, which does not consult the Gaiji() table.
    if (::FromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), out,
                   &bad)) {
        return true;
    }
    if (badChar) *badChar = QString::fromUtf8(bad.data(), static_cast<qsizetype>(bad.size()));
    return false;
}

namespace {

constexpr const char* kShownProperty = "norvelaShownSjis";

}  // namespace

void RememberShown(QObject* control, std::string_view sjis) {
    // QByteArray copies the bytes, so the view need not outlive this call.
    control->setProperty(kShownProperty,
                         QByteArray(sjis.data(), static_cast<qsizetype>(sjis.size())));
}

std::string FromQStringKept(const QObject* control, const QString& text) {
    std::string out;
    if (!FromQString(text, out)) return {};
    const QByteArray shown = control->property(kShownProperty).toByteArray();
    // Nothing remembered, or an empty text remembered, means there are no codes to put back.
    if (shown.isEmpty()) return out;
    return Gaiji().KeepUnregistered(
        std::string_view(shown.constData(), static_cast<size_t>(shown.size())), out);
}

std::string FromQStringChecked(const QString& text) {
    std::string out;
    if (!FromQString(text, out)) {
        std::fprintf(stderr, "norvela: text not representable in Shift-JIS\n");
        std::abort();
    }
    return out;
}
