// CMySmtpReply: reads SMTP replies out of the bytes a server sends, however they are cut into
// pieces: a reply runs to its final line (one whose code is not followed by '-'), and bytes
// after that line are kept for the next reply. It knows nothing of sockets or time, so it is
// fed bytes directly (the client, the tests and the fuzz target alike).
//
// What a caller may rely on, whatever the bytes: Text() is the reply as received, at most
// kTextLimit bytes and never half a double-byte character; a line longer than kLineLimit keeps
// its first kLineLimit bytes and the rest is dropped; at most kLinesLimit lines are kept for
// Lines() and Offers(); Code() is the number that starts the final line (0 when none, at most
// INT_MAX); memory stays bounded by these limits and by the bytes of one Feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CMySmtpReply {
  public:
    static constexpr size_t kTextLimit = 1023;
    static constexpr size_t kLineLimit = 4096;
    static constexpr size_t kLinesLimit = 200;

    // Starts the next reply; true when the bytes kept from before already complete it.
    bool Begin();
    // Takes bytes received; true once the final line of the reply has come.
    bool Feed(std::string_view bytes);
    // The stream ended inside the reply: the line begun so far joins the text, the code is 0.
    void EndOfStream();
    // Forgets the bytes kept for the next reply (they came before TLS, or the stream closed).
    void DropPending() {
        pending_.clear();
        taken_ = 0;
    }

    const std::string& Text() const { return text_; }
    int Code() const { return code_; }
    // The final line without its line break.
    const std::string& FinalLine() const { return finalLine_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // True when a line after the first (which greets by name) announces keyword, as EHLO's
    // reply lists extensions ("250-STARTTLS", "250 AUTH LOGIN").
    bool Offers(const char* keyword) const;
    // The final line after its code and blanks: the challenge of a 334 reply.
    std::string_view Argument() const;

  private:
    bool TakeLines();
    void AppendText(const std::string& line);

    std::string text_;
    int code_ = 0;
    std::string finalLine_;
    std::vector<std::string> lines_;
    std::string line_;       // the line begun, not yet ended
    bool overlong_ = false;  // line_ reached kLineLimit; the rest of that line is dropped
    std::string pending_;    // bytes received; those from taken_ on follow the last reply
    size_t taken_ = 0;
};
