// The personalisation of mail lines, without a server.
#include "CMyMailTemplate.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyLine.h"
#include "CMyRec.h"
#include "TestEnv.h"

namespace {

std::string Notes(int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += SJ(u8"%備考１%");
    return line;
}

TEST(MailTemplate, RebuildsEachLineWithinItsLimit) {
    CMyDB book;
    ASSERT_EQ(SetAddressBookFields(book), 0);
    book.NewRecord();
    book.SetValueByName(SJ(u8"名前"), SJ(u8"山田 太郎"));
    book.SetValueByName(SJ(u8"備考１"), std::string(100, 'x'));
    book.WriteRecord();
    CMyRec rows;
    rows.Bind(&book);
    rows.SetFilter("");
    rows.GoTo(0);
    const struct {
        std::string line;
        std::string want;
        bool overflow;
    } cases[] = {
        {SJ(u8"%名前%様"), SJ(u8"山田 太郎様"), false},
        {SJ(u8"100%%です"), "100%" + SJ(u8"です"), false},
        {SJ(u8"%名%さん"), SJ(u8"さん"), false},  // no such field: nothing
        // The New Year record's fields read even where the book holds no record yet.
        {SJ(u8"受取%受取2027%"), SJ(u8"受取0"), false},
        {SJ(u8"%名前%と%残り"), SJ(u8"山田 太郎と%残り"), false},
        // The eleventh value would pass 1020 bytes: left out whole.
        {Notes(11), std::string(1000, 'x'), true},
        // 20 bytes and ten values end exactly at the limit: all stay.
        {std::string(20, 'y') + Notes(10), std::string(20, 'y') + std::string(1000, 'x'), false},
        // One byte more: the tenth value would pass it by one byte and is left out.
        {std::string(21, 'y') + Notes(10), std::string(21, 'y') + std::string(900, 'x'), true},
    };
    CMyLine list;
    for (size_t i = 0; i < std::size(cases); ++i)
        CMyMailTemplate::AddPair(list, static_cast<int>(i) + 3, cases[i].line);
    CMyMailTemplate t;
    t.Prepare(list, book);
    ASSERT_EQ(t.LineCount(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < t.LineCount(); ++i) {
        const auto& c = cases[static_cast<size_t>(i)];
        bool overflow = false;
        const std::string built = t.Build(i, rows, &overflow);
        EXPECT_EQ(U8(built), U8(c.want)) << U8(c.line);
        EXPECT_LE(built.size(), CMyMailTemplate::kLineLimit);
        EXPECT_EQ(overflow, c.overflow) << U8(c.line);
        EXPECT_EQ(t.LineIndex(i), i + 3);
    }
}

}  // namespace
