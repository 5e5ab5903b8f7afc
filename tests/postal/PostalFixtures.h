// Fixture CSVs in the form of the national postal-code file: Shift-JIS, CR LF, quoted fields,
// fifteen columns of which the import takes the 3rd to the 9th.
#pragma once

#include <string>
#include <vector>

#include "TestEnv.h"

struct CsvRow {
    const char8_t* code;
    const char8_t* prefReading;
    const char8_t* cityReading;
    const char8_t* townReading;
    const char8_t* pref;
    const char8_t* city;
    const char8_t* town;
};

inline std::string CsvLine(const CsvRow& r) {
    std::string line = "13101,\"100  \",\"" + SJ(r.code) + "\",\"" + SJ(r.prefReading) + "\",\"" +
                       SJ(r.cityReading) + "\",\"" + SJ(r.townReading) + "\",\"" + SJ(r.pref) +
                       "\",\"" + SJ(r.city) + "\",\"" + SJ(r.town) + "\",0,0,0,0,0,0\r\n";
    return line;
}

inline std::string Csv(const std::vector<CsvRow>& rows) {
    std::string out;
    for (const CsvRow& r : rows) out += CsvLine(r);
    return out;
}

// Two prefectures, towns in several cities, rows out of order.
inline std::vector<CsvRow> TwoPrefectures() {
    return {
        {u8"1600022", u8"ﾄｳｷｮｳﾄ", u8"ｼﾝｼﾞｭｸｸ", u8"ｼﾝｼﾞｭｸ", u8"東京都", u8"新宿区", u8"新宿"},
        {u8"1000001", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ﾁﾖﾀﾞ", u8"東京都", u8"千代田区", u8"千代田"},
        {u8"5300001", u8"ｵｵｻｶﾌ", u8"ｵｵｻｶｼｷﾀｸ", u8"ｳﾒﾀﾞ", u8"大阪府", u8"大阪市北区", u8"梅田"},
        {u8"1010021", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ｿﾄｶﾝﾀﾞ", u8"東京都", u8"千代田区", u8"外神田"},
        {u8"1600023", u8"ﾄｳｷｮｳﾄ", u8"ｼﾝｼﾞｭｸｸ", u8"ﾆｼｼﾝｼﾞｭｸ", u8"東京都", u8"新宿区", u8"西新宿"},
        {u8"1000002", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ｺｳｷｮｶﾞｲｴﾝ", u8"東京都", u8"千代田区", u8"皇居外苑"},
        {u8"5420081", u8"ｵｵｻｶﾌ", u8"ｵｵｻｶｼﾁｭｳｵｳｸ", u8"ﾐﾅﾐｾﾝﾊﾞ", u8"大阪府", u8"大阪市中央区",
         u8"南船場"},
    };
}

// Codes that stand for several towns: 929-1406 for three towns of one town, 004-0000 for two
// wards of one city.
inline std::vector<CsvRow> SharedCodes() {
    return {
        {u8"9291406", u8"ｲｼｶﾜｹﾝ", u8"ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳ", u8"ｲｼｻﾞｶ", u8"石川県",
         u8"羽咋郡宝達志水町", u8"石坂"},
        {u8"9291406", u8"ｲｼｶﾜｹﾝ", u8"ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳ", u8"ｵﾘｲｼ", u8"石川県",
         u8"羽咋郡宝達志水町", u8"下石"},
        {u8"9291406", u8"ｲｼｶﾜｹﾝ", u8"ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳ", u8"ｻﾝﾃﾞﾝ", u8"石川県",
         u8"羽咋郡宝達志水町", u8"散田"},
        {u8"0040000", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼｱﾂﾍﾞﾂｸ", u8"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", u8"北海道",
         u8"札幌市厚別区", u8"以下に掲載がない場合"},
        {u8"0040000", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼｷﾖﾀｸ", u8"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", u8"北海道",
         u8"札幌市清田区", u8"以下に掲載がない場合"},
        {u8"9291405", u8"ｲｼｶﾜｹﾝ", u8"ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳ", u8"ｲﾏﾊﾏ", u8"石川県",
         u8"羽咋郡宝達志水町", u8"今浜"},
    };
}
