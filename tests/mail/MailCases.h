// Messages that every reader must read back exactly: names with each special of an address
// field, long subjects, bodies. Shared by the test against the scripted peer (read with glibc's
// iconv) and the one against a real server (read by Python's email package).
#pragma once

#include <string>
#include <vector>

struct MailCase {
    const char* what;
    const char8_t* fromName;
    const char8_t* toName;
    const char8_t* subject;
    std::vector<const char8_t*> body;
    // What a reader must see where it differs from what was given with its half-width kana
    // widened (long lines wrapped at the line width of 40); nullptr: the same.
    const char8_t* readSubject = nullptr;
    const char8_t* readBody = nullptr;  // lines ended by \n
    // Sent in UTF-8: the message holds a character that JIS X 0208 does not.
    bool utf8 = false;
};

inline constexpr int kCaseLineWidth = 40;

inline const std::vector<MailCase>& MailCases() {
    static const std::vector<MailCase> cases = {
        {"a company name with a comma and periods beside kanji",
         u8"山田 太郎",
         u8"ABC Co., Ltd. 山田　太郎",
         u8"ご案内",
         {u8"本文です。"}},
        {"ASCII names with specials become quoted strings",
         u8"Yamada, Taro (sales)",
         u8"Dr. Hanako \"Hana\" Sato; <office> hana@home \\ desk",
         u8"Notice",
         {u8"plain text"}},
        {"Japanese names with specials are encoded words only",
         u8"営業部 <本社>; @本店",
         u8"佐藤 (経理), 花子",
         u8"お知らせ",
         {u8"本文"}},
        {"a name that is only a colon and a period", u8"a:b.c", u8"Taro Yamada", u8"x", {u8"x"}},
        {"half-width kana names are widened", u8"ﾔﾏﾀﾞ ﾀﾛｳ", u8"ｻﾄｳ ﾊﾅｺ", u8"ﾃｽﾄ", {u8"ｶﾞｰﾃﾞﾝ"}},
        {"a subject of 33 kanji and names that fill a word",
         u8"株式会社山田商事営業本部第一営業部",
         u8"丸の内株式会社佐藤商店　佐藤花子",
         u8"年末年始休業期間中の営業時間変更及び配送受付停止に関する重要なお知",
         {u8"本文"}},
        {"a subject of 80 half-width kana",
         u8"a",
         u8"b",
         u8"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ"
         u8"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎ",
         {u8"x"}},
        {"mixed text: digits beside kanji, spaces, ASCII words",
         u8"Taro 山田",
         u8"山田 Taro",
         u8"Re: 2025年度 会議のお知らせ（第２回） ご確認を Please reply by 3/31",
         {u8"Re: 2025年度の件"}},
        {"a long ASCII subject folds at its spaces",
         u8"Taro",
         u8"Hanako",
         u8"This is a rather long subject line written in plain ASCII words only, 80 bytes",
         {u8"x"}},
        {"leading and trailing spaces of a subject are not sent",
         u8"",
         u8"",
         u8"  会議  ",
         {u8"x"},
         u8"会議"},
        {"long body lines wrap at the width a reader sees",
         u8"差出人",
         u8"宛先",
         u8"本文の折り返し",
         {u8"いつもお世話になっております。第２回の会議を次のとおり開きます。",
          u8"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
          u8"日時: 2025年4月1日（火） 10:00-12:00 場所: 本社 ３階 会議室", u8".から始まる行", u8"",
          u8"以上"},
         nullptr,
         u8"いつもお世話になっております。第２回の会\n"
         u8"議を次のとおり開きます。\n"
         u8"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
         u8"aaaaa\n"
         u8"日時: 2025年4月1日（火） 10:00-12:00 場\n"
         u8"所: 本社 ３階 会議室\n"
         u8".から始まる行\n"
         u8"\n"
         u8"以上\n"},
        {"a body with characters beyond JIS X 0208 goes out in UTF-8",
         u8"髙橋 一郎",
         u8"山﨑 花子",
         u8"①のご案内 ㈱髙島屋",
         {u8"髙﨑①㈱Ⅱ№㍻ ⅰ∵≒￢", u8"株式会社髙島屋 第Ⅱ期 № 12 ㍻31年", u8".から始まる行",
          u8"ｶﾞｰﾃﾞﾝ～"},
         nullptr,
         nullptr,
         true},
        {"only the recipient's name holds 﨑",
         u8"山田 太郎",
         u8"山﨑 様",
         u8"会議のお知らせ",
         {u8"本文です。"},
         nullptr,
         nullptr,
         true},
        {"a long subject in UTF-8 folds in whole characters",
         u8"髙橋",
         u8"b",
         u8"年末年始休業期間中の営業時間変更及び配送受付停止に関する重要なお知らせ①",
         {u8"x"},
         nullptr,
         nullptr,
         true},
    };
    return cases;
}
