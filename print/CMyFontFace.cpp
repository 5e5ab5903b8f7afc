#include "CMyFontFace.h"

#include <hb.h>

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>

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
    for (const Substitution& s : kSubstitutions) {
        if (face == Sjis(s.windowsFace)) return QString::fromLatin1(s.family);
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
    QRawFont raw = QRawFont::fromFont(MakeFont(logFont, -100), QFontDatabase::Japanese);
    if (raw.isValid()) raw.setPixelSize(em > 0.01 ? em : 0.01);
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
