#include "CMyFontFace.h"

#include <hb.h>

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "QtText.h"
#include "Sjis.h"

namespace {

const QString kFallbackFamily = QStringLiteral("IPAGothic");

struct Substitution {
    const char8_t* windowsFace;
    const char* family;
};

// Windows faces found in layouts and the metric-compatible faces installed in their place.
const Substitution kSubstitutions[] = {
    {u8"ＭＳ ゴシック", "IPAGothic"},     {u8"ＭＳ 明朝", "IPAMincho"},
    {u8"ＭＳ Ｐゴシック", "IPAPGothic"},  {u8"ＭＳ Ｐ明朝", "IPAPMincho"},
    {u8"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {u8"MS Gothic", "IPAGothic"},
    {u8"MS Mincho", "IPAMincho"},         {u8"MS PGothic", "IPAPGothic"},
    {u8"MS PMincho", "IPAPMincho"},       {u8"MS UI Gothic", "IPAPGothic"},
    {u8"メイリオ", "IPAPGothic"},         {u8"Meiryo", "IPAPGothic"},
    {u8"HGゴシックM", "IPAGothic"},       {u8"HG明朝B", "IPAMincho"},
    {u8"ＭＳゴシック", "IPAGothic"},      {u8"ＭＳ明朝", "IPAMincho"},
};

const QStringList& InstalledFamilies() {
    static const QStringList families = QFontDatabase::families();
    return families;
}

// Ratio of cell height (ascent + descent) to em size, per family.
double CellRatio(const QString& family) {
    static QHash<QString, double> cache;
    auto it = cache.find(family);
    if (it != cache.end()) return it.value();
    QFont f(family);
    f.setPixelSize(1000);
    const QRawFont raw = QRawFont::fromFont(f);
    double ratio = 1.0;
    if (raw.isValid() && raw.ascent() + raw.descent() > 0)
        ratio = (raw.ascent() + raw.descent()) / 1000.0;
    cache.insert(family, ratio);
    return ratio;
}

struct TableSource {
    QRawFont raw;
};

hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
    auto* source = static_cast<TableSource*>(userData);
    if (tag == 0) return hb_blob_get_empty();
    const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>((tag >> 16) & 0xFF),
                          static_cast<char>((tag >> 8) & 0xFF), static_cast<char>(tag & 0xFF),
                          '\0'};
    const QByteArray table = source->raw.fontTable(name);
    if (table.isEmpty()) return hb_blob_get_empty();
    return hb_blob_create(table.constData(), static_cast<unsigned>(table.size()),
                          HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
}

void DestroySource(void* userData) {
    delete static_cast<TableSource*>(userData);
}

}  // namespace

bool CMyFontFace::IsVerticalFace(const std::string& faceName) {
    return !faceName.empty() && faceName[0] == '@';
}

QString CMyFontFace::ResolveFamily(const std::string& faceName) {
    std::string face = IsVerticalFace(faceName) ? faceName.substr(1) : faceName;
    // Every item of every page asks; the Windows names are converted once.
    static const std::vector<std::string> windowsFaces = [] {
        std::vector<std::string> v;
        for (const Substitution& s : kSubstitutions) v.push_back(Sjis(s.windowsFace));
        return v;
    }();
    for (size_t i = 0; i < windowsFaces.size(); ++i) {
        if (face == windowsFaces[i]) return QString::fromLatin1(kSubstitutions[i].family);
    }
    const QString family = ToQString(face);
    if (!family.isEmpty() && InstalledFamilies().contains(family, Qt::CaseInsensitive)) {
        // A face without Japanese glyphs would print boxes for every address.
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) return family;
    }
    return kFallbackFamily;
}

QFont CMyFontFace::MakeFont(const LogFontA& logFont, int height) {
    const std::string face(logFont.FaceName, strnlen(logFont.FaceName, sizeof logFont.FaceName));
    const QString family = ResolveFamily(face);
    QFont font(family);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    double em = height < 0 ? -static_cast<double>(height) : height / CellRatio(family);
    int pixels = TruncToInt(em);
    if (pixels < 1) pixels = 1;
    font.setPixelSize(pixels);
    if (logFont.Weight > 0) {
        const int weight = logFont.Weight > 1000 ? 1000 : logFont.Weight;
        font.setWeight(QFont::Weight(weight));
    }
    font.setItalic(logFont.Italic != 0);
    font.setUnderline(logFont.Underline != 0);
    font.setStrikeOut(logFont.StrikeOut != 0);
    return font;
}

double CMyFontFace::EmSize(const LogFontA& logFont, double height) {
    if (height < 0) return -height;
    const std::string face(logFont.FaceName, strnlen(logFont.FaceName, sizeof logFont.FaceName));
    return height / CellRatio(ResolveFamily(face));
}

QRawFont CMyFontFace::MakeRawFont(const LogFontA& logFont, double em) {
    // A print run asks for the same few faces and sizes on every page; finding the face and
    // making a font engine of that size each time cost more than drawing the page.
    struct Key {
        LogFontA font;
        double em;
    };
    constexpr qsizetype kKept = 64;
    static QHash<QByteArray, QRawFont> cache;
    LogFontA plain = logFont;
    plain.Height = 0;  // the face does not depend on it (the size comes from em)
    Key key{plain, em > 0.01 ? em : 0.01};
    QByteArray id(sizeof key, '\0');
    std::memcpy(id.data(), &key.font, sizeof key.font);
    std::memcpy(id.data() + sizeof key.font, &key.em, sizeof key.em);
    const auto found = cache.constFind(id);
    if (found != cache.constEnd()) return *found;
    QRawFont raw = QRawFont::fromFont(MakeFont(logFont, -100), QFontDatabase::Japanese);
    if (raw.isValid()) raw.setPixelSize(key.em);
    if (cache.size() >= kKept) cache.clear();
    cache.insert(id, raw);
    return raw;
}

QRawFont CMyFontFace::FallbackRawFont(char32_t c, double em) {
    // Per character the family found (empty: none), and per family one font at a fixed size:
    // asking every installed family is slow and the same few characters come back on every
    // card.
    static QHash<char32_t, QString> familyOf;
    static QHash<QString, QRawFont> fonts;
    auto fontOf = [](const QString& family) {
        auto found = fonts.constFind(family);
        if (found != fonts.constEnd()) return *found;
        QFont f(family);
        f.setPixelSize(100);
        const QRawFont raw = QRawFont::fromFont(f, QFontDatabase::Japanese);
        // fromFont falls back to another family when this one is missing: only its own counts.
        const QRawFont own = raw.isValid() && raw.familyName() == family ? raw : QRawFont();
        fonts.insert(family, own);
        return own;
    };
    auto found = familyOf.constFind(c);
    if (found == familyOf.constEnd()) {
        QString chosen;
        QStringList families{QStringLiteral("IPAmjMincho")};
        families += InstalledFamilies();
        for (const QString& family : families) {
            const QRawFont raw = fontOf(family);
            if (raw.isValid() && raw.supportsCharacter(static_cast<uint>(c))) {
                chosen = family;
                break;
            }
        }
        found = familyOf.insert(c, chosen);
    }
    if (found->isEmpty()) return {};
    QRawFont raw = fontOf(*found);
    raw.setPixelSize(em > 0.01 ? em : 0.01);
    return raw;
}

QFont CMyFontFace::DialogFont(const LogFontA& logFont, int fontSize) {
    const std::string face(logFont.FaceName, strnlen(logFont.FaceName, sizeof logFont.FaceName));
    QFont font(ResolveFamily(face));
    // The character height in 1/100 mm, in points: 2540 hundredths make 72 points.
    font.setPointSizeF(std::max(1.0, EmSize(logFont, fontSize) * 72.0 / 2540.0));
    font.setBold(logFont.Weight >= 600);
    font.setItalic(logFont.Italic != 0);
    font.setUnderline(logFont.Underline != 0);
    font.setStrikeOut(logFont.StrikeOut != 0);
    return font;
}

hb_face_t* CMyFontFace::HarfBuzzFace(const QRawFont& raw) {
    struct FaceDeleter {
        void operator()(hb_face_t* f) const { hb_face_destroy(f); }
    };
    static QHash<QString, std::shared_ptr<hb_face_t>> cache;
    const QString key = raw.familyName() + QLatin1Char('/') + raw.styleName() + QLatin1Char('/') +
                        QString::number(int(raw.weight())) + QLatin1Char('/') +
                        QString::number(int(raw.style()));
    auto it = cache.find(key);
    if (it != cache.end()) return it.value().get();
    // Tables are read at one size; glyph numbers and font units do not depend on it.
    auto* source = new TableSource{raw};
    hb_face_t* face = hb_face_create_for_tables(ReferenceTable, source, DestroySource);
    cache.insert(key, std::shared_ptr<hb_face_t>(face, FaceDeleter()));
    return face;
}
