// The reply reader fed bytes directly, as the client feeds it what it receives.
#include <gtest/gtest.h>

#include <string>

#include "CMySmtpReply.h"

// Replies that arrive together are read one at a time; bytes after a final line wait for the
// next reply, and a stream that ends inside a reply gives what came with code 0.
TEST(SmtpReply, ReadsEachReplyToItsFinalLineAndKeepsTheRest) {
    CMySmtpReply r;
    EXPECT_FALSE(r.Begin());
    EXPECT_FALSE(r.Feed("250-mail.example greets\r\n250-STARTTLS\r\n250 AUTH LOGIN"));
    ASSERT_TRUE(r.Feed("\r\n334 Y2hhbGxlbmdl\r\n421 bye"));
    EXPECT_EQ(r.Code(), 250);
    EXPECT_EQ(r.Text(), "250-mail.example greets\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n");
    EXPECT_TRUE(r.Offers("starttls"));
    EXPECT_TRUE(r.Offers("AUTH"));
    EXPECT_FALSE(r.Offers("MAIL"));  // the greeting line names the host, not an extension

    ASSERT_TRUE(r.Begin()) << "the challenge came with the earlier bytes";
    EXPECT_EQ(r.Code(), 334);
    EXPECT_EQ(r.Argument(), "Y2hhbGxlbmdl");

    EXPECT_FALSE(r.Begin());
    r.EndOfStream();
    EXPECT_EQ(r.Text(), "421 bye");
    EXPECT_EQ(r.Code(), 0);
}

TEST(SmtpReply, HostileRepliesStayWithinTheLimits) {
    CMySmtpReply r;
    r.Begin();
    const std::string longLine = "250-" + std::string(3 * CMySmtpReply::kLineLimit, 'x');
    for (size_t at = 0; at < longLine.size(); at += 1000)
        EXPECT_FALSE(r.Feed(longLine.substr(at, 1000)));
    EXPECT_FALSE(r.Feed("\n"));
    for (int i = 0; i < 500; ++i) EXPECT_FALSE(r.Feed("250-more\r\n"));
    ASSERT_TRUE(r.Feed("99999999999 end\r\n"));
    EXPECT_EQ(r.Code(), 2147483647);
    EXPECT_EQ(r.Lines().size(), CMySmtpReply::kLinesLimit);
    EXPECT_EQ(r.Lines()[0].size(), CMySmtpReply::kLineLimit);
    EXPECT_EQ(r.Text().size(), CMySmtpReply::kTextLimit);

    // Shift-JIS is never cut inside a character: a line of double-byte characters that
    // crosses the text limit keeps whole characters only.
    r.Begin();
    std::string kana = "250 ";
    while (kana.size() < 1100) kana += "\x83\x41";
    ASSERT_TRUE(r.Feed(kana + "\r\n"));
    EXPECT_EQ(r.Text().size(), CMySmtpReply::kTextLimit - 1);
}
