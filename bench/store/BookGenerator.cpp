/*
 * Makes an address book in memory as rows of Shift-JIS text and loads such rows into a CMyDB. One
 * generator, seeded once per book, drives the random choices, so adding or removing a draw changes
 * the values drawn after it. A value's position in its row is its field number: GenerateBook fills
 * the positions by hand and FillTable copies them across unchanged, so both depend on the order of
 * the address-book field table.
 */
#include "BookGenerator.h"

#include <cstdio>
#include <random>

#include "AddressBookFields.h"
#include "Sjis.h"

namespace {

// Name and reading sit together so that one draw picks both and they always agree.
struct Named {
    const char8_t* kanji;
    const char8_t* kana;
};

// 高橋 and 髙橋 share a reading, so a sort by reading also meets ties between different spellings.
const Named kSurnames[] = {
    {u8"佐藤", u8"ｻﾄｳ"},
    {u8"鈴木", u8"ｽｽﾞｷ"},
    {u8"高橋", u8"ﾀｶﾊｼ"},
    {u8"田中", u8"ﾀﾅｶ"},
    {u8"伊藤", u8"ｲﾄｳ"},
    {u8"渡辺", u8"ﾜﾀﾅﾍﾞ"},
    {u8"山本", u8"ﾔﾏﾓﾄ"},
    {u8"中村", u8"ﾅｶﾑﾗ"},
    {u8"小林", u8"ｺﾊﾞﾔｼ"},
    {u8"加藤", u8"ｶﾄｳ"},
    {u8"吉田", u8"ﾖｼﾀﾞ"},
    {u8"山田", u8"ﾔﾏﾀﾞ"},
    {u8"佐々木", u8"ｻｻｷ"},
    {u8"山口", u8"ﾔﾏｸﾞﾁ"},
    {u8"松本", u8"ﾏﾂﾓﾄ"},
    {u8"井上", u8"ｲﾉｳｴ"},
    {u8"木村", u8"ｷﾑﾗ"},
    {u8"林", u8"ﾊﾔｼ"},
    {u8"斎藤", u8"ｻｲﾄｳ"},
    {u8"清水", u8"ｼﾐｽﾞ"},
    {u8"山崎", u8"ﾔﾏｻﾞｷ"},
    {u8"森", u8"ﾓﾘ"},
    {u8"池田", u8"ｲｹﾀﾞ"},
    {u8"橋本", u8"ﾊｼﾓﾄ"},
    {u8"阿部", u8"ｱﾍﾞ"},
    {u8"石川", u8"ｲｼｶﾜ"},
    {u8"前田", u8"ﾏｴﾀﾞ"},
    {u8"藤田", u8"ﾌｼﾞﾀ"},
    {u8"後藤", u8"ｺﾞﾄｳ"},
    {u8"岡田", u8"ｵｶﾀﾞ"},
    {u8"長谷川", u8"ﾊｾｶﾞﾜ"},
    {u8"村上", u8"ﾑﾗｶﾐ"},
    {u8"近藤", u8"ｺﾝﾄﾞｳ"},
    {u8"坂本", u8"ｻｶﾓﾄ"},
    {u8"遠藤", u8"ｴﾝﾄﾞｳ"},
    {u8"青木", u8"ｱｵｷ"},
    {u8"藤井", u8"ﾌｼﾞｲ"},
    {u8"西村", u8"ﾆｼﾑﾗ"},
    {u8"福田", u8"ﾌｸﾀﾞ"},
    {u8"太田", u8"ｵｵﾀ"},
    {u8"三浦", u8"ﾐｳﾗ"},
    {u8"原田", u8"ﾊﾗﾀﾞ"},
    {u8"和田", u8"ﾜﾀﾞ"},
    {u8"内田", u8"ｳﾁﾀﾞ"},
    {u8"野口", u8"ﾉｸﾞﾁ"},
    {u8"菅原", u8"ｽｶﾞﾜﾗ"},
    {u8"髙橋", u8"ﾀｶﾊｼ"},
    {u8"小山", u8"ｺﾔﾏ"},
    // So that every button of the kana index finds readings.
    {u8"力石", u8"ﾘｷｲｼ"},
    {u8"六角", u8"ﾛｯｶｸ"},
};

const Named kGiven[] = {
    {u8"太郎", u8"ﾀﾛｳ"},  {u8"花子", u8"ﾊﾅｺ"},   {u8"一郎", u8"ｲﾁﾛｳ"},  {u8"美咲", u8"ﾐｻｷ"},
    {u8"翔太", u8"ｼｮｳﾀ"}, {u8"陽菜", u8"ﾋﾅ"},    {u8"大輔", u8"ﾀﾞｲｽｹ"}, {u8"由美", u8"ﾕﾐ"},
    {u8"健一", u8"ｹﾝｲﾁ"}, {u8"恵子", u8"ｹｲｺ"},   {u8"拓也", u8"ﾀｸﾔ"},   {u8"さくら", u8"ｻｸﾗ"},
    {u8"誠", u8"ﾏｺﾄ"},    {u8"優子", u8"ﾕｳｺ"},   {u8"蓮", u8"ﾚﾝ"},      {u8"結衣", u8"ﾕｲ"},
    {u8"浩二", u8"ｺｳｼﾞ"}, {u8"直美", u8"ﾅｵﾐ"},   {u8"亮", u8"ﾘｮｳ"},     {u8"愛", u8"ｱｲ"},
    {u8"悠真", u8"ﾕｳﾏ"},  {u8"真由美", u8"ﾏﾕﾐ"}, {u8"修", u8"ｵｻﾑ"},     {u8"智子", u8"ﾄﾓｺ"},
};

// Runs parallel to kCities: one index picks from both, so index 3 gives 愛知県 with 名古屋市中区栄. Keep the
// length and order of the two the same.
const char8_t* kPrefectures[] = {u8"東京都", u8"神奈川県", u8"大阪府", u8"愛知県", u8"埼玉県",
                                 u8"千葉県", u8"兵庫県",   u8"北海道", u8"福岡県", u8"静岡県",
                                 u8"京都府", u8"広島県",   u8"宮城県", u8"新潟県", u8"長野県"};
const char8_t* kCities[] = {
    u8"千代田区丸の内",     u8"横浜市中区山下町",     u8"大阪市北区梅田",
    u8"名古屋市中区栄",     u8"さいたま市浦和区高砂", u8"千葉市中央区富士見",
    u8"神戸市中央区三宮町", u8"札幌市中央区北一条西", u8"福岡市博多区博多駅前",
    u8"静岡市葵区追手町",   u8"京都市下京区四条通",   u8"広島市中区基町",
    u8"仙台市青葉区一番町", u8"新潟市中央区万代",     u8"長野市大字南長野"};
// The empty last entry leaves about one record in six without a category, and the one in kMinor
// about one in four.
const char8_t* kMajor[] = {u8"友人", u8"親戚", u8"会社", u8"取引先", u8"学校", u8""};
const char8_t* kMinor[] = {u8"年賀状", u8"暑中見舞い", u8"喪中", u8""};

}  // namespace

std::vector<std::pair<std::string, int>> BookFields() {
    std::vector<std::pair<std::string, int>> out;
    const AddressBookField* table = AddressBookFieldTable();
    for (int i = 0; i < kAddressBookFieldCount; ++i)
        out.emplace_back(Sjis(std::u8string_view(table[i].name)), table[i].size);
    return out;
}

std::vector<std::vector<std::string>> GenerateBook(int count, unsigned seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, so n must not be zero.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto s = [](const char8_t* t) { return Sjis(std::u8string_view(t)); };
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<size_t>(count));
    char buf[64];
    for (int i = 0; i < count; ++i) {
        const Named& sn = kSurnames[pick(std::size(kSurnames))];
        const Named& gn = kGiven[pick(std::size(kGiven))];
        const size_t pref = pick(std::size(kPrefectures));
        // Positions 15, 18, 20 and 21 are not assigned below and stay empty.
        std::vector<std::string> v(24);
        // Depends on the row number and takes no draw: rows 0, 97, 194 and so on get "1".
        v[0] = i % 97 == 0 ? "1" : "0";
        v[1] = pick(3) == 0 ? "1" : "0";
        v[2] = s(sn.kanji) + s(u8"　") + s(gn.kanji);
        v[3] = s(sn.kana) + " " + s(gn.kana);
        v[4] = s(u8"様");
        v[5] = pick(2) ? s(u8"男") : s(u8"女");
        // Years run from 1940 to 2004; days stop at 28 so that the date exists in every month.
        std::snprintf(buf, sizeof buf, "%04zu/%02zu/%02zu", 1940 + pick(65), 1 + pick(12),
                      1 + pick(28));
        v[6] = buf;
        std::snprintf(buf, sizeof buf, "%03zu-%04zu", 100 + pick(900), pick(10000));
        v[7] = buf;
        v[8] = s(kPrefectures[pref]);
        std::snprintf(buf, sizeof buf, "%zu-%zu-%zu", 1 + pick(9), 1 + pick(30), 1 + pick(20));
        v[9] = s(kCities[pref]) + buf;
        // The room number is drawn only for the one record in four that has a building, so records
        // differ in how many draws they use.
        v[10] = pick(4) == 0 ? s(u8"グランドメゾン") + std::to_string(100 + pick(900)) + s(u8"号室")
                             : "";
        std::snprintf(buf, sizeof buf, "0%zu-%04zu-%04zu", 3 + pick(6), pick(10000), pick(10000));
        v[11] = buf;
        v[12] = "";
        std::snprintf(buf, sizeof buf, "090-%04zu-%04zu", pick(10000), pick(10000));
        v[13] = buf;
        std::snprintf(buf, sizeof buf, "user%d@example.jp", i);
        v[14] = buf;
        v[16] = s(kMajor[pick(std::size(kMajor))]);
        v[17] = s(kMinor[pick(std::size(kMinor))]);
        // Holds 山, the character the store benchmark searches for in all fields.
        v[19] = pick(10) == 0 ? s(u8"山登りが趣味") : "";
        v[22] = "2026/12/01";
        v[23] = "2020/04/01";
        rows.push_back(std::move(v));
    }
    return rows;
}

// Sets up the fields first, since the values are then stored by field number.
void FillTable(CMyDB& db, const std::vector<std::vector<std::string>>& rows) {
    SetAddressBookFields(db);
    for (const auto& row : rows) {
        db.NewRecord();
        for (size_t f = 0; f < row.size(); ++f) db.SetValue(static_cast<int>(f), row[f]);
        db.WriteRecord();
    }
}
