// The built-in defaults of every layout kind and the fixed names of the 53 items.
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "AddressBookFields.h"
#include "PrintLayout.h"
#include "Sjis.h"

namespace {

// Builds the complete set of starting values for a print layout from a kind number.
// SetBuiltInLayout looks up the kind's paper, picture and table, spreads the table rows over a
// scratch array with one entry per item, adds the free texts and kind adjustments in code, and
// only then writes the array into the layout's items and fonts. The tables cover items 0 to 47 and
// the code fills 48 to 52. An item's number is its position in every list here, so inserting or
// reordering an entry changes the meaning of all tables together.
const char8_t* const kItemLabels[kLayoutItemCount] = {
    u8"宛名_氏名",
    u8"宛名_氏名＋敬称",
    u8"宛名_敬称",
    u8"宛名_郵便番号（全て）",
    u8"宛名_郵便番号１",
    u8"宛名_郵便番号２",
    u8"宛名_郵便番号３",
    u8"宛名_郵便番号４",
    u8"宛名_郵便番号５",
    u8"宛名_郵便番号６",
    u8"宛名_郵便番号７",
    u8"宛名_都道府県",
    u8"宛名_都道府県＋住所１",
    u8"宛名_住所１",
    u8"宛名_住所２",
    u8"宛名_電話番号",
    u8"宛名_ＦＡＸ",
    u8"宛名_携帯電話",
    u8"宛名_生年月日",
    u8"宛名_性別",
    u8"宛名_メール",
    u8"宛名_URL",
    u8"宛名_大分類",
    u8"宛名_小分類",
    u8"宛名_備考1",
    u8"宛名_備考2",
    u8"宛名_更新日",
    u8"宛名_登録日",
    u8"差出人_氏名",
    u8"差出人_郵便番号（全て）",
    u8"差出人_郵便番号１",
    u8"差出人_郵便番号２",
    u8"差出人_郵便番号３",
    u8"差出人_郵便番号４",
    u8"差出人_郵便番号５",
    u8"差出人_郵便番号６",
    u8"差出人_郵便番号７",
    u8"差出人_都道府県",
    u8"差出人_都道府県＋住所１",
    u8"差出人_住所１",
    u8"差出人_住所２",
    u8"差出人_電話番号",
    u8"差出人_ＦＡＸ",
    u8"差出人_携帯電話",
    u8"差出人_メール",
    u8"差出人_URL",
    u8"差出人_備考１",
    u8"差出人_備考２",
    u8"ラベル01",
    u8"ラベル02",
    u8"ラベル03",
    u8"ラベル04",
    u8"ラベル05",
};

// The field a recipient's item reads, stored with the item in the layout; the items after
// 登録日 and item 12 (都道府県＋住所１, two fields) name none.
std::optional<BookField> ItemField(int item) {
    using F = BookField;
    // Indexed by item number, 0 to 27. Items that print a part or an extension of a field name the
    // same field: 0 and 1 both name the recipient's name, and 3 to 10, the whole postal code and
    // its seven digits, all name the postal code.
    static const std::optional<F> kFirst[] = {
        F::kName,       F::kName,       F::kHonorific,  F::kPostalCode, F::kPostalCode,
        F::kPostalCode, F::kPostalCode, F::kPostalCode, F::kPostalCode, F::kPostalCode,
        F::kPostalCode, F::kPrefecture, std::nullopt,   F::kAddress1,   F::kAddress2,
        F::kPhone,      F::kFax,        F::kMobile,     F::kBirthday,   F::kSex,
        F::kMail,       F::kWeb,        F::kMajor,      F::kMinor,      F::kNote1,
        F::kNote2,      F::kUpdated,    F::kRegistered,
    };
    // The table's length is the limit, so the sender's items and the free texts (28 to 52) come
    // back without a field. The cast keeps the comparison signed.
    if (item < 0 || item >= static_cast<int>(std::size(kFirst))) return {};
    return kFirst[item];
}

// One line of a kind's table: items from..to share the values; lefts, when given, are the
// lefts of from, from+1, … (the postal-code boxes).
struct Row {
    int from;
    // Inclusive: a row with from 4 and to 10 sets seven items.
    int to;
    // Ignored when lefts is given; such rows write 0 here.
    int left;
    int top;
    int width;
    int height;
    int size;
    // FillFromTable tests for 'V' alone; a row with another letter is laid out horizontally.
    char orientation;  // 'V' or 'H'
    // Whether the item is printed at first. Hidden items still get a full position, so switching
    // one on puts it in a sensible place.
    bool on;
    // When given, it needs one entry for each item from..to, because FillFromTable indexes it by i
    // - from without a check. MakeBackImages.cpp draws its red boxes around the lefts of items 4
    // to 10 and 30 to 36, so a change here moves the boxes in the pictures it makes for the kinds
    // that have them.
    std::vector<int> lefts = {};
};

using Table = std::vector<Row>;

// Item 1 and the pair 0 and 2 are two ways to fill one column: item 1 runs from 3000 to 12000,
// while item 0 runs from 3000 to 11000 and item 2 takes 11000 to 12000. In the same way item 3,
// the whole postal code, lies over the digits 4 to 10. One form is on and the other hidden;
// showing both would print them on top of each other.
const Table& Kind1() {
    static const Table t = {
        {1, 1, 5900, 3000, 500, 9000, 843, 'V', true},
        {4, 10, 0, 1300, 400, 566, 593, 'H', true, {4600, 5300, 6000, 6700, 7380, 8060, 8740}},
        {13, 13, 9200, 2500, 350, 10000, 370, 'V', true},
        {14, 14, 8500, 2500, 350, 10000, 370, 'V', true},
        {28, 28, 1200, 8100, 350, 4000, 512, 'V', true},
        {30, 36, 0, 12350, 400, 500, 406, 'H', true, {650, 1050, 1450, 1950, 2350, 2750, 3150}},
        {39, 39, 2600, 5900, 350, 6200, 370, 'V', true},
        {40, 40, 1900, 5900, 350, 6200, 370, 'V', true},
        {0, 0, 5900, 3000, 500, 8000, 843, 'V', false},
        {2, 2, 5900, 11000, 500, 1000, 843, 'V', false},
        {3, 3, 4600, 1300, 4200, 566, 593, 'H', false},
        {11, 11, 9200, 2500, 350, 1500, 370, 'V', false},
        {12, 12, 9200, 2500, 350, 10000, 370, 'V', false},
        {15, 18, 7800, 2500, 350, 3500, 468, 'V', false},
        {26, 27, 7800, 2500, 350, 3500, 468, 'V', false},
        {19, 19, 7800, 2500, 350, 1500, 468, 'V', false},
        {20, 25, 7800, 2500, 350, 10000, 468, 'V', false},
        {29, 29, 600, 12350, 2300, 500, 406, 'H', false},
        {37, 38, 2600, 5900, 350, 6200, 370, 'V', false},
        {41, 43, 3300, 5900, 350, 3500, 468, 'V', false},
        {44, 45, 4000, 5900, 350, 6200, 468, 'V', false},
        {46, 47, 3300, 5900, 350, 6200, 468, 'V', false},
    };
    return t;
}

const Table& Kind2() {
    static const Table t = {
        {1, 1, 5900, 3000, 500, 9000, 843, 'V', true},
        {4, 10, 0, 1300, 400, 566, 593, 'H', true, {4500, 5200, 5900, 6700, 7380, 8060, 8740}},
        {13, 13, 9200, 2500, 350, 12000, 468, 'V', true},
        {14, 14, 8500, 2500, 350, 12000, 468, 'V', true},
        {28, 28, 1300, 9400, 350, 4000, 520, 'V', true},
        {30, 36, 0, 13800, 350, 400, 406, 'H', true, {700, 1100, 1500, 2000, 2400, 2800, 3200}},
        {39, 39, 2700, 5400, 350, 8000, 468, 'V', true},
        {40, 40, 2000, 7400, 350, 6000, 468, 'V', true},
        {0, 0, 5900, 3000, 500, 8000, 843, 'V', false},
        {2, 2, 5900, 11000, 500, 1000, 843, 'V', false},
        {3, 3, 4500, 1300, 4200, 566, 593, 'H', false},
        {11, 11, 9200, 2500, 350, 1500, 468, 'V', false},
        {12, 12, 9200, 2500, 350, 12000, 468, 'V', false},
        {15, 18, 7800, 2500, 350, 3500, 468, 'V', false},
        {26, 27, 7800, 2500, 350, 3500, 468, 'V', false},
        {19, 19, 7800, 2500, 350, 2000, 468, 'V', false},
        {20, 25, 7800, 2500, 350, 10000, 468, 'V', false},
        {29, 29, 700, 13800, 2300, 400, 406, 'H', false},
        {37, 37, 2700, 3400, 350, 2000, 468, 'V', false},
        {38, 38, 2700, 5400, 350, 8000, 468, 'V', false},
        {41, 43, 3400, 9900, 350, 3500, 468, 'V', false},
        {44, 45, 4100, 6700, 350, 6700, 468, 'V', false},
        {46, 47, 3400, 3400, 350, 6500, 468, 'V', false},
    };
    return t;
}

// An envelope front: only the recipient's items are on, and the sender's are placed but hidden.
// Kind 13 uses this table as well, so a change here reaches both kinds.
const Table& Kind3() {
    static const Table t = {
        {1, 1, 5000, 4100, 500, 9000, 900, 'V', true},
        {4, 10, 0, 1220, 400, 700, 700, 'H', true, {3500, 4200, 4900, 5650, 6350, 7000, 7700}},
        {13, 13, 8000, 3100, 350, 16000, 512, 'V', true},
        {14, 14, 7200, 3100, 350, 16000, 512, 'V', true},
        {0, 0, 5000, 4100, 500, 8000, 900, 'V', false},
        {2, 2, 5000, 12700, 500, 1000, 900, 'V', false},
        {3, 3, 3500, 1220, 4200, 700, 700, 'H', false},
        {11, 11, 8000, 3100, 350, 1500, 512, 'V', false},
        {12, 12, 8000, 3100, 350, 10000, 512, 'V', false},
        {15, 18, 6600, 3100, 350, 3500, 468, 'V', false},
        {26, 27, 6600, 3100, 350, 3500, 468, 'V', false},
        {19, 19, 6600, 3100, 350, 1500, 468, 'V', false},
        {20, 25, 6600, 3100, 350, 10000, 468, 'V', false},
        {28, 28, 1200, 8100, 350, 4000, 512, 'V', false},
        {29, 29, 700, 12300, 2300, 500, 468, 'H', false},
        {30, 36, 0, 12300, 400, 500, 468, 'H', false, {700, 1100, 1500, 2000, 2400, 2800, 3200}},
        {37, 39, 2600, 5600, 350, 6500, 370, 'V', false},
        {40, 40, 1900, 5600, 350, 6500, 370, 'V', false},
        {41, 43, 3300, 5600, 350, 3500, 468, 'V', false},
        {44, 45, 4000, 5600, 350, 6500, 468, 'V', false},
        {46, 47, 3300, 5600, 350, 6500, 468, 'V', false},
    };
    return t;
}

// The envelope back, with only the sender on. The code is printed whole by item 29 and the digits
// 30 to 36 stay hidden. Name and address lines end at 18600, where the code starts: 15000 + 3600
// for item 28, 12300 + 6300 for items 39 and 40. Kind 14 uses this table as well.
const Table& Kind4() {
    static const Table t = {
        {28, 28, 1200, 15000, 350, 3600, 512, 'V', true},
        {29, 29, 500, 18600, 2300, 500, 468, 'H', true},
        {39, 39, 2400, 12300, 300, 6300, 370, 'V', true},
        {40, 40, 1800, 12300, 300, 6300, 370, 'V', true},
        {0, 0, 5000, 4100, 500, 8000, 900, 'V', false},
        {1, 1, 5000, 4100, 500, 9000, 900, 'V', false},
        {2, 2, 5000, 12700, 500, 1000, 900, 'V', false},
        {3, 3, 3500, 1220, 4200, 700, 700, 'H', false},
        {4, 10, 0, 1220, 400, 700, 700, 'H', false, {3500, 4200, 4900, 5650, 6350, 7000, 7700}},
        {11, 11, 8000, 3100, 350, 1500, 512, 'V', false},
        {12, 12, 8000, 3100, 350, 10000, 512, 'V', false},
        {13, 13, 8000, 3100, 350, 16000, 512, 'V', false},
        {14, 14, 7200, 3100, 350, 16000, 512, 'V', false},
        {15, 18, 6600, 3100, 350, 3500, 468, 'V', false},
        {26, 27, 6600, 3100, 350, 3500, 468, 'V', false},
        {19, 19, 6600, 3100, 350, 1500, 468, 'V', false},
        {20, 25, 6600, 3100, 350, 10000, 468, 'V', false},
        {30, 36, 0, 18600, 400, 500, 468, 'H', false, {700, 1100, 1500, 2000, 2400, 2800, 3200}},
        {37, 37, 2400, 9000, 300, 1500, 370, 'V', false},
        {38, 38, 2400, 9000, 300, 9800, 370, 'V', false},
        {41, 42, 3300, 12000, 300, 3500, 370, 'V', false},
        {43, 43, 3300, 5600, 300, 3500, 370, 'V', false},
        {44, 45, 4000, 5600, 300, 6500, 370, 'V', false},
        {46, 47, 3300, 5600, 300, 6500, 370, 'V', false},
    };
    return t;
}

// The rows, all hidden, that the two faces of the 120 x 235 mm envelope (kinds 5 and 6) share:
// the recipient's further fields and most of the sender's, after each face's own rows.
Table WithEnvelopeBackSender(Table rows) {
    // Holds exactly the items that the two callers leave out: 15 to 27, 30 to 38 and 41 to 47. An
    // item listed both here and in a face's own rows would take the values from here, since these
    // rows are appended and the later row wins.
    static const Table sender = {
        {15, 18, 6600, 3100, 350, 3500, 468, 'V', false},
        {26, 27, 6600, 3100, 350, 3500, 468, 'V', false},
        {19, 19, 6600, 3100, 350, 1500, 468, 'V', false},
        {20, 25, 6600, 3100, 350, 10000, 468, 'V', false},
        {30, 36, 0, 21100, 400, 600, 600, 'H', false, {700, 1100, 1500, 2000, 2400, 2800, 3200}},
        {37, 37, 2200, 12400, 300, 1500, 468, 'V', false},
        {38, 38, 2200, 12400, 300, 8500, 468, 'V', false},
        {41, 41, 3400, 13900, 300, 3500, 468, 'V', false},
        {42, 42, 4000, 13900, 300, 3500, 468, 'V', false},
        {43, 43, 4600, 13900, 300, 3500, 468, 'V', false},
        {44, 44, 5200, 13900, 300, 7000, 468, 'V', false},
        {45, 45, 5800, 13900, 300, 7000, 468, 'V', false},
        {46, 46, 6400, 13900, 300, 7000, 468, 'V', false},
        {47, 47, 7000, 13900, 300, 7000, 468, 'V', false},
    };
    // rows is the function's own copy, so appending to it leaves the shared static table
    // unchanged.
    rows.insert(rows.end(), sender.begin(), sender.end());
    return rows;
}

// Items 28, 29, 39 and 40 stand here and not in the shared rows because the two faces differ in
// them: they are hidden on this front and printed in Kind6.
const Table& Kind5() {
    static const Table t = WithEnvelopeBackSender({
        {1, 1, 6700, 5000, 600, 10000, 1000, 'V', true},
        {4, 10, 0, 1220, 400, 700, 700, 'H', true, {6350, 7050, 7750, 8600, 9300, 9900, 10600}},
        {13, 13, 11000, 3100, 350, 16000, 700, 'V', true},
        {14, 14, 10100, 3100, 350, 16000, 700, 'V', true},
        {0, 0, 6700, 5000, 600, 14000, 1000, 'V', false},
        {2, 2, 6700, 12700, 600, 1000, 1000, 'V', false},
        {3, 3, 6500, 1220, 4200, 700, 700, 'H', false},
        {11, 11, 8000, 3100, 350, 1500, 700, 'V', false},
        {12, 12, 8000, 3100, 350, 10000, 700, 'V', false},
        {28, 28, 1400, 17300, 350, 4000, 600, 'V', false},
        {29, 29, 700, 21100, 2600, 600, 600, 'H', false},
        {39, 39, 2800, 13900, 300, 7000, 468, 'V', false},
        {40, 40, 2200, 13900, 300, 7000, 468, 'V', false},
    });
    return t;
}

// The hidden recipient's items repeat the positions of Kind4, not those of this envelope's front
// in Kind5.
const Table& Kind6() {
    static const Table t = WithEnvelopeBackSender({
        {28, 28, 1400, 16900, 350, 4000, 600, 'V', true},
        {29, 29, 700, 21100, 2600, 600, 600, 'H', true},
        {39, 39, 2800, 13900, 300, 7000, 468, 'V', true},
        {40, 40, 2200, 13900, 300, 7000, 468, 'V', true},
        {0, 0, 5000, 4100, 500, 8000, 900, 'V', false},
        {1, 1, 5000, 4100, 500, 9000, 900, 'V', false},
        {2, 2, 5000, 12700, 500, 1000, 900, 'V', false},
        {3, 3, 3500, 1220, 4200, 700, 700, 'H', false},
        {4, 10, 0, 1220, 400, 700, 700, 'H', false, {3500, 4200, 4900, 5650, 6350, 7000, 7700}},
        {11, 11, 8000, 3100, 350, 1500, 512, 'V', false},
        {12, 12, 8000, 3100, 350, 10000, 512, 'V', false},
        {13, 13, 8000, 3100, 350, 16000, 512, 'V', false},
        {14, 14, 7200, 3100, 350, 16000, 512, 'V', false},
    });
    return t;
}

// Positions are within one label of 8380 x 4230, not within the sheet. Sender and recipient items
// share the same spots, as digits 4 to 10 and 30 to 36 do, because a label normally shows one of
// them; just the recipient's items 1, 3, 13 and 14 are on.
const Table& Kind7() {
    static const Table t = {
        {1, 1, 800, 2900, 7000, 900, 768, 'H', true},
        {3, 3, 1200, 500, 3000, 600, 468, 'H', true},
        {13, 13, 600, 1300, 7500, 600, 468, 'H', true},
        {14, 14, 600, 2000, 7500, 600, 468, 'H', true},
        {0, 0, 800, 2900, 6000, 900, 768, 'H', false},
        {2, 2, 6800, 2900, 1000, 900, 768, 'H', false},
        {4, 10, 0, 500, 300, 600, 468, 'H', false, {1200, 1500, 1800, 2400, 2700, 3000, 3300}},
        {30, 36, 0, 500, 300, 600, 468, 'H', false, {1200, 1500, 1800, 2400, 2700, 3000, 3300}},
        {11, 11, 600, 1300, 1800, 600, 468, 'H', false},
        {37, 37, 600, 1300, 1800, 600, 468, 'H', false},
        {12, 12, 600, 1300, 7500, 600, 468, 'H', false},
        {38, 39, 600, 1300, 7500, 600, 468, 'H', false},
        {15, 27, 600, 3400, 7500, 600, 468, 'H', false},
        {41, 47, 600, 3400, 7500, 600, 468, 'H', false},
        {28, 28, 800, 2900, 7000, 900, 768, 'H', false},
        {29, 29, 1200, 500, 3000, 600, 468, 'H', false},
        {40, 40, 600, 2000, 7500, 600, 468, 'H', false},
    };
    return t;
}

// 往復はがき laid out flat, 200 x 148 mm. The 往信 side carries the recipient on its right
// half, as a postcard has it, and leaves the left half (the reply card's back) to the fixed
// texts; the 返信 side carries the sender's own address on its left half, where the reply card
// is addressed back to the sender.
const Table& Kind15() {
    // The recipient's rows are Kind2's moved right by one card, 10000: item 1 goes from 5900 to
    // 15900 and the first digit from 4500 to 14500. The sender's name, code and address lines take
    // Kind2's recipient positions unmoved, so item 28 stands at 5900 like item 1 there. A change
    // to Kind2's recipient block has to be repeated here in both halves.
    static const Table t = {
        {1, 1, 15900, 3000, 500, 9000, 843, 'V', true},
        {4,
         10,
         0,
         1300,
         400,
         566,
         593,
         'H',
         true,
         {14500, 15200, 15900, 16700, 17380, 18060, 18740}},
        {13, 13, 19200, 2500, 350, 12000, 468, 'V', true},
        {14, 14, 18500, 2500, 350, 12000, 468, 'V', true},
        {0, 0, 15900, 3000, 500, 8000, 843, 'V', false},
        {2, 2, 15900, 11000, 500, 1000, 843, 'V', false},
        {3, 3, 14500, 1300, 4200, 566, 593, 'H', false},
        {11, 11, 19200, 2500, 350, 1500, 468, 'V', false},
        {12, 12, 19200, 2500, 350, 12000, 468, 'V', false},
        {15, 18, 17800, 2500, 350, 3500, 468, 'V', false},
        {26, 27, 17800, 2500, 350, 3500, 468, 'V', false},
        {19, 19, 17800, 2500, 350, 2000, 468, 'V', false},
        {20, 25, 17800, 2500, 350, 10000, 468, 'V', false},
        {28, 28, 5900, 3000, 500, 9000, 843, 'V', true},
        {30, 36, 0, 1300, 400, 566, 593, 'H', true, {4500, 5200, 5900, 6700, 7380, 8060, 8740}},
        {39, 39, 9200, 2500, 350, 12000, 468, 'V', true},
        {40, 40, 8500, 2500, 350, 12000, 468, 'V', true},
        {29, 29, 4500, 1300, 4200, 566, 593, 'H', false},
        {37, 37, 9200, 2500, 350, 1500, 468, 'V', false},
        {38, 38, 9200, 2500, 350, 12000, 468, 'V', false},
        {41, 47, 7800, 2500, 350, 3500, 468, 'V', false},
    };
    return t;
}

// 角形2号 (240 x 332 mm), the front: the address written down the right, as on the other
// envelope fronts; the sender, when printed there, down the bottom left.
const Table& Kind16() {
    // The digits keep Kind5's distance from the right edge: this paper is 12000 wider, so 6350
    // becomes 18350 and 10600 becomes 22600. Item 2 starts at 21000, where item 0 ends (7000 +
    // 14000).
    static const Table t = {
        {1, 1, 13500, 7000, 800, 16000, 1400, 'V', true},
        {4,
         10,
         0,
         1220,
         400,
         700,
         700,
         'H',
         true,
         {18350, 19050, 19750, 20600, 21300, 21900, 22600}},
        {13, 13, 21500, 4000, 450, 24000, 900, 'V', true},
        {14, 14, 20300, 4000, 450, 24000, 900, 'V', true},
        {0, 0, 13500, 7000, 800, 14000, 1400, 'V', false},
        {2, 2, 13500, 21000, 800, 1500, 1400, 'V', false},
        {3, 3, 18350, 1220, 4900, 700, 700, 'H', false},
        {11, 11, 21500, 4000, 450, 2000, 900, 'V', false},
        {12, 12, 21500, 4000, 450, 24000, 900, 'V', false},
        {15, 27, 19100, 4000, 350, 6000, 600, 'V', false},
        {28, 28, 3000, 22000, 450, 6000, 700, 'V', false},
        {29, 29, 1000, 30000, 3000, 700, 600, 'H', false},
        {30, 36, 0, 30000, 400, 700, 600, 'H', false, {1000, 1400, 1800, 2300, 2700, 3100, 3500}},
        {37, 38, 4400, 20000, 400, 8000, 600, 'V', false},
        {39, 39, 4400, 20000, 400, 8000, 600, 'V', false},
        {40, 40, 3700, 20000, 400, 8000, 600, 'V', false},
        {41, 47, 5100, 20000, 400, 8000, 600, 'V', false},
    };
    return t;
}

// 洋形 envelopes used lying (x: the long side), the address written across: the postal code
// after a 〒, the two address lines and the name below them, right of the middle; the sender
// across the bottom left. left and top place the recipient's block.
Table LyingEnvelope(int left, int top, int width, int paperHeight) {
    // The recipient's block hangs from left and top, the sender's from the bottom edge. For left
    // 6000 and width 8500, item 1 spans 6500 to 14500; its alternative is item 0 from 6500 to
    // 13500 followed by item 2 from 13500 to 14500. The sender's lines run downwards as code,
    // address 1, address 2, name and the rest, 600 apart: with a paper height of 11400 they start
    // at 8100, 8700, 9300, 9900 and 10500.
    return {
        {3, 3, left + 600, top, 3000, 600, 500, 'H', true},
        {13, 13, left, top + 900, width, 600, 500, 'H', true},
        {14, 14, left, top + 1600, width, 600, 500, 'H', true},
        {1, 1, left + 500, top + 2700, width - 500, 900, 800, 'H', true},
        {0, 0, left + 500, top + 2700, width - 1500, 900, 800, 'H', false},
        {2, 2, left + width - 1000, top + 2700, 1000, 900, 800, 'H', false},
        {4,
         10,
         0,
         top,
         300,
         600,
         500,
         'H',
         false,
         {left + 600, left + 900, left + 1200, left + 1600, left + 1900, left + 2200, left + 2500}},
        {11, 11, left, top + 900, 1800, 600, 500, 'H', false},
        {12, 12, left, top + 900, width, 600, 500, 'H', false},
        {15, 27, left, top + 3800, width, 600, 468, 'H', false},
        {28, 28, 1500, paperHeight - 1500, 5000, 600, 468, 'H', false},
        {29, 29, 1500, paperHeight - 3300, 2500, 500, 400, 'H', false},
        {30,
         36,
         0,
         paperHeight - 3300,
         300,
         500,
         400,
         'H',
         false,
         {1500, 1800, 2100, 2500, 2800, 3100, 3400}},
        {37, 37, 1500, paperHeight - 2700, 1800, 500, 400, 'H', false},
        {38, 39, 1500, paperHeight - 2700, 6000, 500, 400, 'H', false},
        {40, 40, 1500, paperHeight - 2100, 6000, 500, 400, 'H', false},
        {41, 47, 1500, paperHeight - 900, 6000, 500, 400, 'H', false},
    };
}

// The last argument repeats the paper height of this kind in kKinds; the two must agree or the
// sender's lines leave their place at the bottom edge. The same holds for Kind18.
const Table& Kind17() {
    static const Table t = LyingEnvelope(6000, 4000, 8500, 11400);
    return t;
}

const Table& Kind18() {
    static const Table t = LyingEnvelope(9000, 3300, 11000, 10500);
    return t;
}

// Scratch values of one item, gathered before any font is touched. SetBuiltInLayout fills entries
// by brace lists in this member order, so a new member belongs at the end or those lists shift.
struct Values {
    int left = 0, top = 0, width = 0, height = 0, size = 0;
    bool vertical = false;
    bool on = false;
    std::string text;
};

// Writes everything except text, and only for items that a row names. There is no range check, so
// rows must stay within 0 to 52. When two rows name an item, the later one wins.
void FillFromTable(const Table& table, Values (&values)[kLayoutItemCount]) {
    for (const Row& r : table) {
        for (int i = r.from; i <= r.to; ++i) {
            Values& v = values[i];
            // For the row 4 to 10 of Kind1, item 4 takes lefts[0], 4600, and item 10 takes
            // lefts[6], 8740.
            v.left = r.lefts.empty() ? r.left : r.lefts[static_cast<size_t>(i - r.from)];
            v.top = r.top;
            v.width = r.width;
            v.height = r.height;
            v.size = r.size;
            v.vertical = r.orientation == 'V';
            v.on = r.on;
        }
    }
}

// Each kind's paper, background picture and items; kinds 13 and 14 take the items of 3 and 4
// on a longer paper (SetBuiltInLayout moves their sender down).
struct KindDefaults {
    int kind;
    int width, height;  // the paper, 1/100 mm
    // A bare file name, which BackImagePath looks for in the program folder; "" means no picture.
    const char* image;
    // A function and not a table, so that each table is built on first use and kKinds needs no
    // other object to be constructed before it.
    const Table& (*rows)();
};

const KindDefaults kKinds[] = {
    {1, 10000, 14800, "repbk01.BMP", Kind1},
    {2, 10000, 14800, "repbk02.BMP", Kind2},
    {3, 9000, 20500, "repbk03F.BMP", Kind3},
    {4, 9000, 20500, "repbk03B.BMP", Kind4},
    {5, 12000, 23500, "repbk04F.BMP", Kind5},
    {6, 12000, 23500, "repbk04B.BMP", Kind6},
    {7, 8380, 4230, "", Kind7},
    {13, 9000, 22500, "repbk03F.BMP", Kind3},
    {14, 9000, 22500, "repbk03B2.BMP", Kind4},
    {15, 20000, 14800, "repbk05.BMP", Kind15},
    {16, 24000, 33200, "repbk06F.BMP", Kind16},
    {17, 16200, 11400, "repbk07F.BMP", Kind17},
    {18, 23500, 10500, "repbk08F.BMP", Kind18},
};

// The defaults of kind; a kind the program does not know is a postcard (kind 2).
const KindDefaults& DefaultsOf(int kind) {
    for (const KindDefaults& k : kKinds)
        if (k.kind == kind) return k;
    // Chosen by index, so kind 2 must stay the second entry of kKinds.
    return kKinds[1];
}

}  // namespace

// The labels are UTF-8 literals and are converted to Shift-JIS on each call.
std::string LayoutItemLabel(int item) {
    if (item < 0 || item >= kLayoutItemCount) return std::string();
    return Sjis(kItemLabels[item]);
}

// Empty also for valid items without a field: item 12 and items 28 to 52.
std::string LayoutItemFieldName(int item) {
    if (item < 0 || item >= kLayoutItemCount) return std::string();
    const std::optional<BookField> field = ItemField(item);
    return field ? FieldName(*field) : std::string();
}

void SetBuiltInLayout(PrintLayout& layout, int kind) {
    const KindDefaults& defaults = DefaultsOf(kind);
    // From here on kind is one that kKinds lists. Without this, an unknown kind such as 20 would
    // get the postcard's items but still pass the test kind >= 15 below and have its free texts
    // shifted.
    kind = defaults.kind;
    layout.HasPrinter = 0;
    layout.PaperWidth = defaults.width;
    layout.PaperHeight = defaults.height;
    // Clears the whole buffer so that nothing of a longer earlier path remains behind the new
    // name.
    std::memset(layout.BackImage, 0, sizeof layout.BackImage);
    std::strcpy(layout.BackImage, defaults.image);
    layout.Reserved = 0;
    // PaperWidth and PaperHeight are one label here, and the sheet is A4. Across, 2030 + 2 x 8380
    // + 380 = 19170 of 21000; down, 2030 + 6 x 4230 = 27410 of 29700. RecordsPerPage gives 2 x 6 =
    // 12.
    if (kind == 7) {
        layout.LabelSheet = 1;
        layout.SheetWidth = 21000;
        layout.SheetHeight = 29700;
        layout.SheetLeft = 2030;
        layout.SheetTop = 2030;
        layout.LabelGapX = 380;
        layout.LabelGapY = 0;
        layout.LabelColumns = 2;
        layout.LabelRows = 6;
    } else {
        // Without labels the sheet is the paper itself, with one column and one row, and
        // RecordsPerPage gives 1.
        layout.LabelSheet = 0;
        layout.SheetWidth = defaults.width;
        layout.SheetHeight = defaults.height;
        layout.SheetLeft = layout.SheetTop = 0;
        layout.LabelGapX = layout.LabelGapY = 0;
        layout.LabelColumns = layout.LabelRows = 1;
    }
    layout.HyphenChar = 0x815C;
    layout.KanjiDigits = 0;

    Values values[kLayoutItemCount];
    FillFromTable(defaults.rows(), values);
    // These kinds borrow the tables of 3 and 4, whose paper is 20500 high against 22500 here.
    // Adding the difference of 2000 keeps the listed items at their distance from the bottom edge:
    // item 28 of kind 14 goes from 15000 to 17000. It must follow FillFromTable, which sets the
    // tops.
    if (kind == 13 || kind == 14) {
        for (int i : {28, 29, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}) values[i].top += 2000;
    }
    // Address items carry their own label as text. The free texts from 48 on are left out because
    // each branch below gives them a text with their position.
    for (int i = 0; i < 48; ++i) values[i].text = LayoutItemLabel(i);
    if (kind == 7) {
        // Spans 500 to 1100 on the line of the postal code, just before item 3 at 1200.
        values[48] = {500, 500, 600, 600, 468, false, true, Sjis(u8"〒")};
        // Fits between the third and fourth digit: digit three ends at 1800 + 300 = 2100 and digit
        // four starts at 2400. Hidden, as the single digits are.
        values[49] = {2100, 500, 300, 600, 468, false, false, "-"};
        for (int i = 50; i < 53; ++i) {
            values[i] = {500, 1000,  7500,  600,
                         468, false, false, Sjis(u8"自由0") + static_cast<char>('1' + i - 48)};
        }
    } else if (kind == 17 || kind == 18) {
        // Written across, as the address: the 〒 before the code; the free texts top left.
        const Values& at = values[3];
        // Placed from item 3, so the tables must already be spread. For kind 17 item 3 is at 6600,
        // which puts the mark at 6000, level with the left edge of the address lines.
        values[48] = {at.left - 600, at.top, 600, 600, 500, false, true, Sjis(u8"〒")};
        for (int i = 49; i < 53; ++i) {
            values[i] = {1500,  1500 + (i - 49) * 700,
                         6000,  600,
                         468,   false,
                         false, Sjis(u8"自由0") + static_cast<char>('1' + i - 48)};
        }
    } else {
        // Five vertical columns for items 48 to 52. Kinds 1 to 6 and 13 to 16 come here, so the
        // shift below applies to 15 and 16 alone and moves the first column from 600 to 1000.
        const int lefts[5] = {600, 1200, 1800, 2100, 2400};
        // The pieces added since keep their free texts' columns whole on the paper.
        const int shift = kind >= 15 ? 400 : 0;
        for (int i = 48; i < 53; ++i) {
            values[i] = {lefts[i - 48] + shift,
                         1000,
                         350,
                         5000,
                         468,
                         true,
                         false,
                         Sjis(u8"自由0") + static_cast<char>('1' + i - 48)};
        }
    }

    // On Windows a face name with a leading @ selects the font's glyphs turned for vertical
    // writing, so the name has to go with the vertical setting made in the loop.
    const std::string verticalFace = Sjis(u8"@ＭＳ ゴシック");
    const std::string horizontalFace = Sjis(u8"ＭＳ ゴシック");
    for (int i = 0; i < kLayoutItemCount; ++i) {
        LayoutItem& item = layout.Items[i];
        const Values& v = values[i];
        CMyObjFont& f = item.Font;
        // Every item starts fresh, so that no font style, colour or background of the layout
        // that was current before carries over into another layout; only the framing, which is
        // the program's and not the layout's, stays.
        const int32_t frame = f.DrawInFrame;
        // Must come before the setters below, which would otherwise be undone by the assignment.
        f = CMyObjFont();
        f.DrawInFrame = frame;
        item.Enabled = v.on ? 1 : 0;
        // The same scale for every kind, whatever its paper: 100 x 148 mm is 320 x 470 pixels.
        // MakeBackImages.cpp draws with the same ratios, so changing one side alone would put the
        // items out of line with the pictures.
        f.SetScale(100, 148, 320, 470);
        std::memset(item.FieldName, 0, sizeof item.FieldName);
        const std::string field = LayoutItemFieldName(i);
        // Copies no terminator and relies on the zeros just written, so a field name may have at
        // most 38 bytes.
        std::memcpy(item.FieldName, field.data(), field.size());
        f.SetFaceName(v.vertical ? verticalFace : horizontalFace);
        f.SetVertical(v.vertical ? 1 : 0);
        f.SetPosition(v.left, v.top);
        f.SetWidth(v.width);
        f.SetHeight(v.height);
        f.SetFontSize(v.size);
        f.SetText(v.text);
    }
}
