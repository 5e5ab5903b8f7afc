// CMyRecipientBarcode: the customer barcode a page carries for its recipient — the layout's
// barcode item (its side file) and the postal dictionary's town for the record's postal code,
// which marks where the address number of the address starts.
//
// A record gets no bars when the item is off, no dictionary is given, the code is not in the
// dictionary, the code is a catch-all (以下に掲載がない場合, codes ending in 00), or the
// address does not hold the dictionary's town: a wrong barcode would send the piece astray, no
// barcode only loses the discount.
#pragma once

#include <QString>

#include <map>
#include <string>
#include <vector>

#include "CMyBarcodeItem.h"

class CMyPostal;
class CMyRec;
class QPainter;

class CMyRecipientBarcode {
  public:
    // The dictionary the towns come from (not owned; null: no bars are ever drawn).
    void SetPostal(CMyPostal* postal) { postal_ = postal; }
    // Reads the item of the layout file layoutPath (its side file); without one the item is
    // off. The towns looked up so far are forgotten, since a postal import may have replaced
    // the dictionary since the last run.
    void Load(const std::string& layoutPath);
    const BarcodeItem& Item() const { return item_; }
    void SetItem(const BarcodeItem& item) { item_ = item; }

    // The bars (CMyCustomerBarcode's) for a record's postal code and address (Shift-JIS: the
    // prefecture, address 1 and address 2 as the record holds them); "" for none.
    std::string BarsFor(const std::string& postalCode, const std::string& prefecture,
                        const std::string& address1, const std::string& address2);

    // The same for the record under rec's cursor.
    std::string BarsFor(const CMyRec& rec);

    // Draws the bars of the record under rec's cursor when the item is on; offsets in 1/100 mm
    // move it (a label of a sheet, a printer's calibration), scales are device pixels per
    // 1/100 mm.
    void Draw(QPainter& painter, const CMyRec& rec, double offsetX, double offsetY, double scaleX,
              double scaleY);

  private:
    const std::vector<QString>& Places(const std::string& code);

    BarcodeItem item_;
    CMyPostal* postal_ = nullptr;
    std::map<std::string, std::vector<QString>> places_;  // by "ddd-dddd"
};
