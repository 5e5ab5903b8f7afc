// Whatever a server sends: the reply reader must read it without stepping outside its buffers
// or its limits, and must read the same replies however the bytes are cut into packets. The
// first byte picks the packet sizes; the rest is the server's byte stream. The encoders of
// the client get the same bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "CMyBase64.h"
#include "CMyKana.h"
#include "CMyMail.h"
#include "CMyMailHeader.h"
#include "CMySmtpReply.h"

namespace {

void Check(const CMySmtpReply& r) {
    if (r.Text().size() > CMySmtpReply::kTextLimit) __builtin_trap();
    if (r.Lines().size() > CMySmtpReply::kLinesLimit) __builtin_trap();
    for (const std::string& l : r.Lines())
        if (l.size() > CMySmtpReply::kLineLimit) __builtin_trap();
    if (r.Code() < 0) __builtin_trap();
}

// Reads the next reply of stream from at on, fed in packets of the given size; false when the
// stream ended inside it.
bool Next(CMySmtpReply& reply, std::string_view stream, size_t& at, size_t packet) {
    bool complete = reply.Begin();
    while (!complete && at < stream.size()) {
        const size_t n = std::min(packet, stream.size() - at);
        complete = reply.Feed(stream.substr(at, n));
        at += n;
    }
    if (!complete) reply.EndOfStream();
    Check(reply);
    return complete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The client never hands its encoders more than a body line of 1000 bytes.
    const std::string_view text = std::string_view(stream).substr(0, 1000);
    CMyBase64 b64;
    (void)b64.Base64Decode(text);
    (void)b64.ToIso2022Jp(text);
    // Header fields take the client's names and subject (control bytes dropped, 80 bytes at
    // most): whatever the bytes, a field never ends early or adds a line of its own.
    std::string phrase;
    for (char c : text.substr(0, 80))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) phrase += c;
    const auto charset = (data[0] & 1) ? CMyMailHeader::kUtf8 : CMyMailHeader::kIso2022Jp;
    for (const std::string& field : {CMyMailHeader::Unstructured("Subject", phrase, charset),
                                     CMyMailHeader::Mailbox("To", phrase, "a@b.c", charset)}) {
        const size_t last = field.size() - 2;
        if (field.compare(last, 2, "\r\n") != 0) __builtin_trap();
        for (size_t at = field.find("\r\n"); at < last; at = field.find("\r\n", at + 2))
            if (field[at + 2] != ' ') __builtin_trap();
    }
    (void)CMyKana::ToFullWidth(text, 1000);

    // The whole stream at once and the same bytes in packets give the same replies.
    CMySmtpReply whole;
    CMySmtpReply packets;
    size_t wholeAt = 0;
    size_t packetsAt = 0;
    const size_t packet = 1 + data[0] % 64;
    for (;;) {
        const bool a = Next(whole, stream, wholeAt, stream.size());
        const bool b = Next(packets, stream, packetsAt, packet);
        if (a != b || whole.Code() != packets.Code() || whole.Text() != packets.Text() ||
            whole.FinalLine() != packets.FinalLine() ||
            whole.Offers("STARTTLS") != packets.Offers("STARTTLS"))
            __builtin_trap();
        (void)b64.Base64Decode(whole.Argument());
        if (!a) break;
    }
    return 0;
}
