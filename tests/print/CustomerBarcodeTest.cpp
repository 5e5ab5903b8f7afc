// The customer barcode: address numbers, data, check character and bars, the bars compared with
// libzint's drawing of the same data.
#include <gtest/gtest.h>

#include "CMyCustomerBarcode.h"
#include "ZintBars.h"

namespace {

struct Example {
    const char* label;
    const char* postal;
    const char8_t* address;
    const char8_t* place;  // the postal dictionary's city and town for the code
    const char* number;
};

// Addresses in the manner of Japan Post's examples, each showing one of its rules.
const Example kExamples[] = {
    {"building_and_room", "263-0023", u8"千葉県千葉市稲毛区緑町3丁目30-8　郵便ビル403号",
     u8"千葉市稲毛区緑町", "3-30-8-403"},
    {"leading_kanji", "014-0113", u8"秋田県大仙市堀見内　南田茂木　添60-1", u8"大仙市堀見内",
     "60-1"},
    {"letter_run_and_floor", "110-0016", u8"東京都台東区台東5-6-3　ABCビル10F", u8"台東区台東",
     "5-6-3-10F"},
    {"number_in_building_name", "060-0906", u8"北海道札幌市東区北六条東4丁目　郵便センター6号館",
     u8"札幌市東区北六条東", "4-6"},
    {"two_digit_building", "065-0006", u8"北海道札幌市東区北六条東8丁目　郵便センター10号館",
     u8"札幌市東区北六条東", "8-10"},
    {"name_then_number", "407-0033", u8"山梨県韮崎市龍岡町下條南割　韮崎400",
     u8"韮崎市龍岡町下條南割", "400"},
    {"signs_removed", "273-0102", u8"千葉県鎌ケ谷市右京塚　東3丁目-20-5　郵便・A&bコーポB604号",
     u8"鎌ヶ谷市右京塚", "3-20-5B604"},
    {"kanji_numerals", "198-0036", u8"東京都青梅市河辺町十一丁目六番地一号　郵便タワー601",
     u8"青梅市河辺町", "11-6-1-601"},
    {"chiwari_and_oaza", "027-0203", u8"岩手県宮古市大字津軽石第二十一地割大淵川480",
     u8"宮古市津軽石（第１９地割～第２１地割）", "21-480"},
    {"cho_and_ban", "590-0016", u8"大阪府堺市堺区中田出井町四丁六番十九号", u8"堺市堺区中田出井町",
     "4-6-19"},
    {"sen", "080-0831", u8"北海道帯広市稲田町南七線　西28", u8"帯広市稲田町", "7-28"},
    {"floor_letter", "317-0055", u8"茨城県日立市宮田町6丁目7-14　ABCビル2F", u8"日立市宮田町",
     "6-7-14-2F"},
    {"wing_and_floor", "650-0046", u8"神戸市中央区港島中町9丁目7-6　郵便シティA棟1F1号",
     u8"神戸市中央区港島中町", "9-7-6A-1F1"},
    {"letters_apart", "623-0011", u8"京都府綾部市青野町綾部6-7　LプレイスB館205", u8"綾部市青野町",
     "6-7LB-205"},
    {"cut_on_hyphen", "064-0804", u8"北海道札幌市中央区南四条西29丁目1524-23　第2郵便ハウス501",
     u8"札幌市中央区南四条西", "29-1524-23-2-501"},
    {"cut_in_letter", "910-0067", u8"福井県福井市新田塚3丁目80-25　J1ビル2-B", u8"福井市新田塚",
     "3-80-25J1-2B"},
};

class CustomerBarcodeExample : public testing::TestWithParam<Example> {};

TEST_P(CustomerBarcodeExample, NumberChecksumAndBarsAgreeWithLibzint) {
    const Example& e = GetParam();
    const auto code = CMyCustomerBarcode::ForAddress(e.postal, QString::fromUtf8(e.address),
                                                     QString::fromUtf8(e.place));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->addressNumber, e.number);
    ASSERT_EQ(code->data.size(), 20u);
    int sum = code->check;
    for (int v : code->data) sum += v;
    EXPECT_EQ(sum % 19, 0);
    ASSERT_EQ(code->bars.size(), 67u);
    // libzint takes no more than fits: the data is given cut, and a letter cut in two (its
    // control code alone on position 20) is left out with the bars from there on.
    std::string data = e.postal;
    data.erase(3, 1);
    size_t positions = data.size();
    bool letterCut = false;
    for (char c : code->addressNumber) {
        const size_t width = c >= 'A' && c <= 'Z' ? 2 : 1;
        if (positions + width > 20) {
            letterCut = positions < 20;
            break;
        }
        data += c;
        positions += width;
    }
    const std::string zint = ZintBars(data);
    if (letterCut)
        EXPECT_EQ(code->bars.substr(0, 2 + 19 * 3), zint.substr(0, 2 + 19 * 3));
    else
        EXPECT_EQ(code->bars, zint);
}

INSTANTIATE_TEST_SUITE_P(JapanPost, CustomerBarcodeExample, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CustomerBarcode, DataCheckAndPadding) {
    // 2630023 3-30-8-403: 16 + 51 + three CC4 (42) = 109 = 5·19 + 14, so the check is 5.
    const auto code = CMyCustomerBarcode::Encode("263-0023", "3-30-8-403");
    ASSERT_TRUE(code);
    const std::vector<int> data = {2, 6,  3, 0,  0, 2, 3, 3,  10, 3,
                                   0, 10, 8, 10, 4, 0, 3, 14, 14, 14};
    EXPECT_EQ(code->data, data);
    EXPECT_EQ(code->check, 5);
    // A letter is a control code and a digit: B is CC1 1, L CC2 1, Z CC3 5.
    const auto letters = CMyCustomerBarcode::Encode("1000001", "BLZ");
    ASSERT_TRUE(letters);
    EXPECT_EQ(std::vector<int>(letters->data.begin() + 7, letters->data.begin() + 14),
              (std::vector<int>{11, 1, 12, 1, 13, 5, 14}));
    // The control code of a letter cut at position 20 stays; its digit goes.
    const auto cut = CMyCustomerBarcode::Encode("9100067", "3-80-25J1-2B");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->data.back(), 11);
    EXPECT_FALSE(CMyCustomerBarcode::Encode("123-456", "1"));
    EXPECT_FALSE(CMyCustomerBarcode::Encode("123-45a7", "1"));
}

TEST(CustomerBarcode, NoBarcodeWithoutTheDictionaryPlace) {
    EXPECT_FALSE(
        CMyCustomerBarcode::AfterTown(QString::fromUtf8(u8"東京都千代田区丸の内1-1"),
                                      QString::fromUtf8(u8"千代田区以下に掲載がない場合")));
    EXPECT_FALSE(CMyCustomerBarcode::AfterTown(QString::fromUtf8(u8"東京都港区芝1-1"),
                                               QString::fromUtf8(u8"千代田区丸の内")));
    // Full-width letters and digits, lower case and signs of the address still give the number.
    EXPECT_EQ(CMyCustomerBarcode::AddressNumber(QString::fromUtf8(u8"１２／３－４　ｂ")), "123-4B");
}

TEST(CustomerBarcode, BarSizesFollowThePointSize) {
    const std::string bars = "1234";
    const auto at10 = CMyCustomerBarcode::BarRects(bars, 10, 20, 10);
    ASSERT_EQ(at10.size(), 4u);
    EXPECT_EQ(at10[0], QRectF(10, 20, 0.6, 3.6));      // long
    EXPECT_EQ(at10[1], QRectF(11.2, 20, 0.6, 2.4));    // ascender
    EXPECT_EQ(at10[2], QRectF(12.4, 21.2, 0.6, 2.4));  // descender
    EXPECT_EQ(at10[3], QRectF(13.6, 21.2, 0.6, 1.2));  // timing
    const auto at8 = CMyCustomerBarcode::BarRects(bars, 0, 0, 8);
    EXPECT_NEAR(at8[0].height(), 2.88, 1e-9);
    EXPECT_NEAR(at8[1].left(), 0.96, 1e-9);
    EXPECT_NEAR(CMyCustomerBarcode::BarRects(bars, 0, 0, 20)[0].height(), 3.6 * 1.15, 1e-9);
    EXPECT_NEAR(CMyCustomerBarcode::SizeMm(10).width(), 66 * 1.2 + 0.6, 1e-9);
}

}  // namespace
