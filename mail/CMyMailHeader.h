// CMyMailHeader: header fields of a mail as every reader parses them. Japanese text becomes
// encoded words (RFC 2047) of at most 75 characters, each a whole run of characters (an
// ISO-2022-JP word shifts back to ASCII before it ends), and a field is folded between its
// words so that no line passes 78 characters where a fold is possible.
//
// What a caller may rely on:
// - the text given is Shift-JIS already prepared for mail: no control bytes, no half-width
//   katakana; every double-byte character of it is in JIS X 0208 when the charset is
//   ISO-2022-JP (anything else there becomes the geta mark);
// - a display name made only of ASCII stays readable: as it is when it holds only words, as
//   a quoted string (with \" and \\) when it holds a special such as , ; < > @ ( ) . or ";
//   a name with any other character is written as encoded words only, specials and spaces
//   inside them, so no reader can split it into more addresses;
// - an encoded word is always separated from what stands beside it by white space; white
//   space between two runs of Japanese travels inside the words, since readers drop it there;
// - every field ends in CR LF and no line ends in white space.
#pragma once

#include <string>
#include <string_view>

class CMyMailHeader {
  public:
    enum Charset { kIso2022Jp, kUtf8 };
    static constexpr size_t kLineLimit = 78;
    static constexpr size_t kWordLimit = 75;

    // "Name: text" of an unstructured field (Subject); text without leading and trailing
    // spaces. Empty text gives "Name:" alone.
    static std::string Unstructured(std::string_view name, std::string_view text, Charset charset);
    // "Name: phrase <address>", or "Name: address" when the phrase is empty (or only spaces).
    static std::string Mailbox(std::string_view name, std::string_view phrase,
                               std::string_view address, Charset charset);
};
