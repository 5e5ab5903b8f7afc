// CMyMD5: MD5 (RFC 1321) and HMAC-MD5 (RFC 2104), for the CRAM-MD5 answer of the SMTP client.
// Both are computed by OpenSSL. The returned digest is the object's own 16-byte buffer and
// stays valid until the next computation of the same object.
#pragma once

#include <cstddef>

class CMyMD5 {
  public:
    static constexpr size_t kDigestLength = 16;

    ~CMyMD5();
    const unsigned char* Md5(const void* data, size_t length);
    // HMAC over MD5 with a 64-byte block; a key longer than 64 bytes is first replaced by its
    // MD5 digest, as RFC 2104 says.
    const unsigned char* HmacMd5(const void* message, size_t messageLength, const void* key,
                                 size_t keyLength);
    const unsigned char* Digest() const { return digest_; }

  private:
    unsigned char digest_[kDigestLength] = {};
};
