#include "CMyMD5.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

// The last digest of an HMAC keyed with the password is as good as the password for a replay
// of the same challenge, so it does not outlive the object.
CMyMD5::~CMyMD5() {
    OPENSSL_cleanse(digest_, sizeof digest_);
}

const unsigned char* CMyMD5::Md5(const void* data, size_t length) {
    unsigned int n = 0;
    if (!EVP_Digest(data, length, digest_, &n, EVP_md5(), nullptr) || n != kDigestLength)
        std::memset(digest_, 0, sizeof digest_);
    return digest_;
}

const unsigned char* CMyMD5::HmacMd5(const void* message, size_t messageLength, const void* key,
                                     size_t keyLength) {
    static const unsigned char kNoKey = 0;
    unsigned int n = 0;
    // HMAC() wants a non-null key pointer even for an empty key.
    if (!HMAC(EVP_md5(), key ? key : &kNoKey, static_cast<int>(keyLength),
              static_cast<const unsigned char*>(message), messageLength, digest_, &n) ||
        n != kDigestLength)
        std::memset(digest_, 0, sizeof digest_);
    return digest_;
}
