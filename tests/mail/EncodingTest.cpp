// The encodings of Japanese mail: Base64, ISO-2022-JP lines and header words, kana widening,
// MD5 and HMAC-MD5.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>

#include "CMyBase64.h"
#include "CMyMD5.h"
#include "CMyMail.h"
#include "CMyMailHeader.h"
#include "JisX0208.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

const std::string kIn = "\x1b$B";
const std::string kOut = "\x1b(B";

std::string Hex(const unsigned char* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

std::string Bytes(const char* hex) {
    std::string out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
    return out;
}

// ICU's own ISO-2022-JP of a UTF-8 text, or empty when ICU cannot carry it.
std::string IcuIso2022Jp(const std::string& utf8) {
    char out[64];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_convert("ISO-2022-JP", "UTF-8", out, sizeof out, utf8.data(),
                                   static_cast<int32_t>(utf8.size()), &err);
    if (U_FAILURE(err) || err == U_USING_FALLBACK_WARNING) return {};
    return std::string(out, static_cast<size_t>(n));
}

}  // namespace

TEST(Base64, MatchesTheRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    CMyBase64 b;
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(b.Base64Encode(plain), coded);
        bool ok = false;
        EXPECT_EQ(b.Base64Decode(coded, &ok), plain);
        EXPECT_TRUE(ok) << coded;
    }
}

TEST(Base64, DecodesBinaryAndToleratesMissingPaddingButNotGarbage) {
    CMyBase64 b;
    const std::string binary("\x00\xff\x10\x80", 4);
    const std::string coded = b.Base64Encode(binary);
    EXPECT_EQ(b.Base64Decode(coded), binary) << "a NUL inside is kept";
    EXPECT_EQ(b.Base64Decode("Zm8"), "fo");
    EXPECT_EQ(b.Base64Decode("  Zm9v\r\n"), "foo");
    for (const char* bad : {"Zm9v!!!!", "Z===", "Zg==Zg=="}) {
        bool ok = true;
        EXPECT_EQ(b.Base64Decode(bad, &ok), "") << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(ToJis, AgreesWithIcuOnEveryJisX0208Character) {
    // The arithmetic must give the same JIS bytes as ICU's ISO-2022-JP table for every
    // double-byte character both know.
    CMyBase64 b;
    int compared = 0;
    // The rows of JIS X 0208 itself: the NEC and IBM rows of code page 932 share some
    // characters with it, and ICU writes those with their JIS X 0208 code.
    for (int lead = 0x81; lead <= 0xEA; ++lead) {
        if ((lead > 0x84 && lead < 0x88) || (lead > 0x9F && lead < 0xE0)) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = ToUtf8(sjis);
            if (utf8 == "\xEF\xBF\xBD") continue;
            const std::string icu = IcuIso2022Jp(utf8);
            if (icu.size() != 8 || icu.compare(0, 3, kIn) != 0) continue;
            ASSERT_EQ(b.ToJis(sjis), icu.substr(3, 2)) << std::hex << lead << " " << trail;
            ++compared;
        }
    }
    EXPECT_GT(compared, 6800);
}

TEST(ToJis, CopiesWhatIsNotAValidPair) {
    CMyBase64 b;
    EXPECT_EQ(b.ToJis("abc"), "abc");
    EXPECT_EQ(b.ToJis("\x82\xa0"), "\x24\x22");
    EXPECT_EQ(b.ToJis("\x82\x7f"), "\x82\x7f") << "0x7F is no second byte";
    EXPECT_EQ(b.ToJis("a\x82"), "a\x82") << "a lead byte at the end";
}

TEST(ToIso2022Jp, WritesRunsBetweenEscapesAndDoublesALeadingPeriodOnly) {
    const struct {
        const char8_t* line;
        std::string wire;
    } cases[] = {
        {u8"abc", "abc"},
        {u8"漢字", kIn + "4A;z" + kOut},
        {u8"a漢字", "a" + kIn + "4A;z" + kOut},
        {u8"漢字です。end", kIn + "4A;z$G$9!#" + kOut + "end"},
        {u8".", ".."},
        {u8".a.b.", "..a.b."},
        {u8"a.", "a."},
        {u8".漢", ".." + kIn + "4A" + kOut},
        {u8"漢.", kIn + "4A" + kOut + "."},
        {u8"", ""},
    };
    CMyBase64 b;
    for (const auto& c : cases) EXPECT_EQ(b.ToIso2022Jp(SJ(c.line)), c.wire) << U8(SJ(c.line));
    // Half-width katakana are single bytes and pass as they are.
    EXPECT_EQ(b.ToIso2022Jp("\xb1\x82\xa0"), "\xb1" + kIn + "$\"" + kOut);
}

TEST(ToIso2022Jp, DropsWhatLiesBeyondAThousandBytes) {
    CMyBase64 b;
    EXPECT_EQ(b.ToIso2022Jp(std::string(1200, 'x')).size(), 1001u);
    EXPECT_EQ(b.ToIso2022Jp("." + std::string(1200, 'x')).size(), 1001u)
        << "the doubled period counts";
}

TEST(MailHeader, NamesWithSpecialsAreQuotedOrEncodedWhole) {
    const struct {
        const char8_t* name;
        const char* field;
    } cases[] = {
        {u8"Taro Yamada", "To: Taro Yamada <r@example.jp>\r\n"},
        {u8"  O'Brien-Smith  ", "To: O'Brien-Smith <r@example.jp>\r\n"},
        {u8"ABC Co., Ltd.", "To: \"ABC Co., Ltd.\" <r@example.jp>\r\n"},
        {u8"a;b", "To: \"a;b\" <r@example.jp>\r\n"},
        {u8"<a>", "To: \"<a>\" <r@example.jp>\r\n"},
        {u8"a@b", "To: \"a@b\" <r@example.jp>\r\n"},
        {u8"a (b)", "To: \"a (b)\" <r@example.jp>\r\n"},
        {u8"a:b[c]", "To: \"a:b[c]\" <r@example.jp>\r\n"},
        {u8"say \"hi\" \\o/", "To: \"say \\\"hi\\\" \\\\o/\" <r@example.jp>\r\n"},
        // ASCII and specials go inside the words with the kanji: "ABC Co., Ltd. 山田".
        {u8"ABC Co., Ltd. 山田",
         "To: =?ISO-2022-JP?B?QUJDIENvLiwgTHRkLiAbJEI7M0VEGyhC?= <r@example.jp>\r\n"},
        {u8"", "To: r@example.jp\r\n"},
        {u8"   ", "To: r@example.jp\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            CMyMailHeader::Mailbox("To", SJ(c.name), "r@example.jp", CMyMailHeader::kIso2022Jp),
            c.field)
            << U8(SJ(c.name));
}

TEST(MailHeader, EncodedWordsStandApartAndFillTheirLines) {
    const struct {
        const char8_t* subject;
        const char* field;
    } cases[] = {
        {u8"Notice", "Subject: Notice\r\n"},
        // The digits beside the kanji go into the word, never "2025=?...".
        {u8"Re: 2025年", "Subject: Re: =?ISO-2022-JP?B?MjAyNRskQkcvGyhC?=\r\n"},
        {u8"会議 資料", "Subject: =?ISO-2022-JP?B?GyRCMnE1RBsoQiAbJEI7cU5BGyhC?=\r\n"},
        {u8"会議 at 10", "Subject: =?ISO-2022-JP?B?GyRCMnE1RBsoQg==?= at 10\r\n"},
        // 16 kanji: 15 fill the first line (with the 16th its word of 70 would pass 78), the
        // last one folds onto a line of its own.
        {u8"一二三四五六七八九十一二三四五六",
         "Subject: =?ISO-2022-JP?B?GyRCMGxGczswO004Xk87PDdILDZlPT0wbEZzOzA7TTheGyhC?=\r\n"
         " =?ISO-2022-JP?B?GyRCTzsbKEI=?=\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMyMailHeader::Unstructured("Subject", SJ(c.subject), CMyMailHeader::kIso2022Jp),
                  c.field)
            << U8(SJ(c.subject));
}

// Which characters ISO-2022-JP carries: JIS X 0208, found through code page 932's own table,
// which also names the JIS X 0208 code of a character it holds a second time elsewhere.
TEST(JisX0208, NamesTheJisCodeOfEveryCharacterThatHasOne) {
    const struct {
        uint16_t sjis, jis;
        const char* what;
    } cases[] = {
        {0x889F, 0x889F, "亜"},
        {0x8160, 0x8160, "～ (JIS 1-33)"},
        {0x8790, 0x81E0, "≒ of the NEC row 13"},
        {0xFA54, 0x81CA, "￢ of the IBM rows"},
        {0xFA5B, 0x81E6, "∵ of the IBM rows"},
        {0xFBFC, 0, "髙"},
        {0xEEE0, 0, "髙 of the NEC-selected rows"},
        {0xFAB1, 0, "﨑"},
        {0x8740, 0, "①"},
        {0x878A, 0, "㈱"},
        {0xF040, 0, "user-defined"},
        {0x8540, 0, "unassigned"},
        {0x0041, 0, "no double-byte code"},
    };
    for (const auto& c : cases) EXPECT_EQ(JisX0208Code(c.sjis), c.jis) << c.what;
    // Every character of the JIS X 0208 rows is its own code, so JIS-only text stays as it is.
    int count = 0;
    for (int lead = 0x81; lead <= 0xEA; ++lead) {
        if ((lead > 0x84 && lead < 0x88) || (lead > 0x9F && lead < 0xE0)) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            if (trail == 0x7F || FindNonSjis(pair) != std::string::npos) continue;
            ASSERT_EQ(JisX0208Code(static_cast<uint16_t>(lead << 8 | trail)), lead << 8 | trail)
                << std::hex << lead << " " << trail;
            ++count;
        }
    }
    EXPECT_EQ(count, 6879) << "JIS X 0208 holds 6879 characters";
    EXPECT_TRUE(IsJisX0208Text(SJ(u8"山田 太郎 ～ abc")));
    EXPECT_FALSE(IsJisX0208Text(SJ(u8"髙橋")));
    EXPECT_FALSE(IsJisX0208Text("\xb1")) << "half-width kana are widened before a mail";
    EXPECT_EQ(WithJisX0208Codes("a\x87\x90\xfb\xfc"), "a\x81\xe0\xfb\xfc");
}

TEST(Iso2022Jp, WhatJisX0208LacksBecomesTheGetaMarkNeverAnEightBitByte) {
    CMyBase64 b;
    EXPECT_EQ(b.ToJis("\x87\x90"), "\x22\x62") << "≒ of the NEC row 13 is JIS 2-66";
    for (const char* sjis : {"\xfb\xfc", "\x87\x40", "\xf0\x40", "\xed\x40"})
        EXPECT_EQ(b.ToIso2022Jp(sjis), "\x1b$B\x22\x2e\x1b(B");
}

TEST(Md5, HashesAndKeysLikeTheRfcs) {
    CMyMD5 md5;
    EXPECT_EQ(Hex(md5.Md5("abc", 3), 16), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(md5.Md5("", 0), 16), "d41d8cd98f00b204e9800998ecf8427e");
    const struct {
        std::string key, data;
        const char* mac;
    } cases[] = {
        // RFC 2104 appendix, and RFC 2202 for keys longer than the block.
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {Bytes("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "697eaf0aca3a3aea3a75164746ffaa79"},
        // RFC 2195, the CRAM-MD5 example.
        {"tanstaaftanstaaf", "<1896.697170952@postoffice.reston.mci.net>",
         "b913a602c7eda7a495b4e6e7334d3890"},
    };
    for (const auto& c : cases) {
        const unsigned char* d =
            md5.HmacMd5(c.data.data(), c.data.size(), c.key.data(), c.key.size());
        EXPECT_EQ(Hex(d, 16), c.mac);
        EXPECT_EQ(md5.Digest(), d);
    }
}
