/*
 * Assembles replies line by line from pieces of any size. Begin clears the last reply and scans
 * bytes left over from it; while it or Feed returns false, the caller feeds more. TakeLines does
 * the work for both: an unfinished line moves to line_, and after a final line taken_ marks where
 * the next reply starts in pending_.
 */
#include "CMySmtpReply.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "Sjis.h"

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool CMySmtpReply::Begin() {
    text_.clear();
    lines_.clear();
    finalLine_.clear();
    code_ = 0;
    line_.clear();
    overlong_ = false;
    return TakeLines();
}

bool CMySmtpReply::Feed(std::string_view bytes) {
    pending_.erase(0, taken_);
    taken_ = 0;
    pending_.append(bytes);
    return TakeLines();
}

void CMySmtpReply::EndOfStream() {
    AppendText(line_);
    line_.clear();
    DropPending();
    code_ = 0;
}

// The text keeps at most kTextLimit bytes, never half a double-byte character.
void CMySmtpReply::AppendText(const std::string& line) {
    if (text_.size() >= kTextLimit) return;
    text_.append(line, 0, FitLength(line, kTextLimit - text_.size()));
}

bool CMySmtpReply::TakeLines() {
    // Replies already taken from pending_ are skipped, not erased: a burst of many replies
    // is then read in one pass.
    size_t start = taken_;
    for (size_t lf; (lf = pending_.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string_view piece(pending_.data() + start, lf + 1 - start);
        // When overlong_ is set, line_ is already full and this piece is only the tail of that
        // line, so it is dropped up to its line break.
        if (!overlong_)
            line_.append(piece.substr(0, std::min(kLineLimit - line_.size(), piece.size())));
        overlong_ = false;
        AppendText(line_);
        std::string bare = line_;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
        line_.clear();
        if (lines_.size() < kLinesLimit) lines_.push_back(bare);
        // "250-SIZE" continues the reply; "250 OK", a bare "250" and even an empty line end it.
        const bool more = bare.size() >= 4 && IsDigit(bare[0]) && IsDigit(bare[1]) &&
                          IsDigit(bare[2]) && bare[3] == '-';
        if (!more) {
            long long code = 0;
            // Ten digits at most keep the sum within long long; "250 OK" gives 2, 25, 250.
            for (size_t i = 0; i < bare.size() && i < 10 && IsDigit(bare[i]); ++i)
                code = code * 10 + (bare[i] - '0');
            code_ = code > INT_MAX ? INT_MAX : static_cast<int>(code);
            finalLine_ = std::move(bare);
            taken_ = lf + 1;
            return true;
        }
    }
    // What follows the last line break begins a line.
    if (start < pending_.size() && !overlong_) {
        const std::string_view rest(pending_.data() + start, pending_.size() - start);
        line_.append(rest.substr(0, std::min(kLineLimit - line_.size(), rest.size())));
        if (line_.size() >= kLineLimit) overlong_ = true;
    }
    DropPending();
    return false;
}

bool CMySmtpReply::Offers(const char* keyword) const {
    const size_t k = std::strlen(keyword);
    for (size_t i = 1; i < lines_.size(); ++i) {
        const std::string& l = lines_[i];
        // The text after the code must be the whole keyword: "250-AUTH LOGIN" offers AUTH,
        // "250-AUTHX" does not.
        if (l.size() >= 4 + k && strncasecmp(l.c_str() + 4, keyword, k) == 0 &&
            (l.size() == 4 + k || l[4 + k] == ' '))
            return true;
    }
    return false;
}

std::string_view CMySmtpReply::Argument() const {
    size_t p = 0;
    while (p < finalLine_.size() && IsDigit(finalLine_[p])) ++p;
    while (p < finalLine_.size() && finalLine_[p] == ' ') ++p;
    // The view points into finalLine_, so it must not be used after the next Begin.
    return std::string_view(finalLine_).substr(p);
}
