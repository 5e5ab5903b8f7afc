// CMyBase64: the encodings that turn the program's Shift-JIS text into 7-bit Japanese mail.
//
// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) is OpenSSL's. ISO-2022-JP here is the
// mail form: single-byte characters as they are, every run of double-byte characters written
// as ESC $ B, the run's JIS X 0208 bytes, ESC ( B.
//
// Each operation writes its result into a buffer owned by the object and returns a reference
// to it; the result stays valid until the next operation of the same object. The buffer is a
// std::string, so a result may hold NUL bytes and is always NUL-terminated through c_str().
#pragma once

#include <string>
#include <string_view>

class CMyBase64 {
  public:
    // Base64 of the bytes given.
    const std::string& Base64Encode(std::string_view bytes);
    // The decoded bytes. Line breaks and spaces around the text are ignored and missing
    // padding is supplied; text that is not Base64 decodes to the empty result and ok (when
    // given) is set to false.
    const std::string& Base64Decode(std::string_view text, bool* ok = nullptr);
    // The run with every valid double-byte character converted to its JIS X 0208 bytes (one
    // that JIS X 0208 does not hold becomes the geta mark 〓); a lead byte with an invalid
    // second byte, and a lead byte at the end, are copied unchanged.
    const std::string& ToJis(std::string_view run);
    // One line in ISO-2022-JP. A leading "." is doubled (SMTP transparency: the only dot
    // handling of the mail client). At most about 1000 bytes of the line are taken; the rest
    // is dropped.
    const std::string& ToIso2022Jp(std::string_view line);

    // Wipes the result buffer (it may have held the Base64 of a password).
    void Clear();

    // Appends the JIS X 0208 bytes of a run of double-byte characters (ToJis without the
    // buffer).
    static void AppendJis(std::string& out, std::string_view run);

  private:
    std::string result_;
};
