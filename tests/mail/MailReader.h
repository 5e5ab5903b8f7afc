// A second reader of the messages the client sends, written the way a terminal mail program
// reads them: the header unfolded, each address field parsed before its encoded words are
// decoded, words and body turned into UTF-8 by glibc's iconv (which refuses what its charset
// does not hold, where Python's codecs would only substitute). And a lint of the header's
// form: line and word lengths, white space around encoded words, MIME-Version, Message-ID.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct MailAddress {
    std::string name;  // UTF-8
    std::string address;
    bool operator==(const MailAddress&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const MailAddress& a) {
    return os << '[' << a.name << "] <" << a.address << '>';
}

struct ReadMail {
    std::string error;  // empty when the whole message was read
    std::vector<MailAddress> from, to;
    std::string subject;  // UTF-8
    std::string contentType, transferEncoding;
    std::string body;  // UTF-8, lines ended by \n
};

// raw: the message as stored (CR LF lines, dot transparency undone).
ReadMail ReadWithIconv(const std::string& raw);

// What is wrong with the form of the message; empty when nothing is.
std::vector<std::string> LintMail(const std::string& raw);

// The message as the server stores it: the DATA section with dot transparency undone.
std::string Undotted(const std::string& data);
