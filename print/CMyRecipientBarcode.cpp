#include "CMyRecipientBarcode.h"

#include <QPainter>

#include <optional>

#include "AddressBookFields.h"
#include "CMyCustomerBarcode.h"
#include "CMyPostal.h"
#include "CMyRec.h"
#include "QtText.h"

namespace {

// "ddd-dddd" of a code written with or without the hyphen, in full- or half-width digits;
// "" when it is not seven digits.
std::string DictionaryCode(const std::string& postalCode) {
    const QString text = ToQString(postalCode).normalized(QString::NormalizationForm_KC);
    std::string digits;
    for (QChar c : text) {
        if (c == u'-') continue;
        if (c < u'0' || c > u'9') return {};
        digits += static_cast<char>(c.unicode());
    }
    if (digits.size() != 7) return {};
    return digits.substr(0, 3) + "-" + digits.substr(3);
}

}  // namespace

void CMyRecipientBarcode::Load(const std::string& layoutPath) {
    CMyBarcodeItem::Read(CMyBarcodeItem::SideFilePath(layoutPath), item_);
    places_.clear();
}

const std::vector<QString>& CMyRecipientBarcode::Places(const std::string& code) {
    auto found = places_.find(code);
    if (found != places_.end()) return found->second;
    std::vector<QString> places;
    for (const PostalAddress& row : postal_->LookupAll(code))
        places.push_back(ToQString(row.cityAndTown));
    return places_.emplace(code, std::move(places)).first->second;
}

std::string CMyRecipientBarcode::BarsFor(const std::string& postalCode,
                                         const std::string& prefecture, const std::string& address1,
                                         const std::string& address2) {
    if (postal_ == nullptr) return {};
    const std::string code = DictionaryCode(postalCode);
    // The dictionary keeps a catch-all's town empty, so its place reads like a town whose number
    // follows the city; the code tells them apart: Japan Post gives the catch-alls the codes
    // ending in 00 (100-0000, 306-0400). A real town on such a code loses its barcode, which
    // costs the discount and never sends a piece astray.
    if (code.empty() || code.ends_with("00")) return {};
    // A blank between the two lines keeps "1-2-3" and "405" from running into one number.
    const QString address =
        ToQString(prefecture) + ToQString(address1) + QLatin1Char(' ') + ToQString(address2);
    // A code may stand for several towns; the one the address holds is the recipient's, the
    // longest when one town's name begins another's (石坂 and 石坂町).
    std::optional<QString> best;
    qsizetype bestLength = -1;
    for (const QString& place : Places(code)) {
        std::optional<QString> rest = CMyCustomerBarcode::AfterTown(address, place);
        if (rest && place.size() > bestLength) {
            best = std::move(rest);
            bestLength = place.size();
        }
    }
    if (!best) return {};
    const auto encoded = CMyCustomerBarcode::Encode(code, CMyCustomerBarcode::AddressNumber(*best));
    return encoded ? encoded->bars : std::string();
}

std::string CMyRecipientBarcode::BarsFor(const CMyRec& rec) {
    auto field = [&](BookField name) {
        const char* v = rec.GetValue(FieldName(name));
        return v ? std::string(v) : std::string();
    };
    return BarsFor(field(BookField::kPostalCode), field(BookField::kPrefecture),
                   field(BookField::kAddress1), field(BookField::kAddress2));
}

void CMyRecipientBarcode::Draw(QPainter& painter, const CMyRec& rec, double offsetX, double offsetY,
                               double scaleX, double scaleY) {
    if (!item_.Enabled) return;
    const std::string bars = BarsFor(rec);
    if (bars.empty()) return;
    BarcodeItem at = item_;
    at.Left = static_cast<int32_t>(at.Left + offsetX);
    at.Top = static_cast<int32_t>(at.Top + offsetY);
    CMyBarcodeItem::Draw(painter, at, bars, scaleX * 100, scaleY * 100);
}
