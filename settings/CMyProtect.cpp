/*
 * Seals a short text into printable form and opens it again, using libsodium's secretbox and a key
 * kept in a file. Both directions initialise the library and then fetch the key through GetKey;
 * only sealing may create the key file. Sealing builds nonce, MAC and ciphertext in one buffer and
 * encodes it behind the prefix, and opening undoes these steps in reverse. No state is shared in
 * memory: the key is read from disk again each time.
 */
#include "CMyProtect.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "CMyPath.h"

namespace {

// The key in memory, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[crypto_secretbox_KEYBYTES] = {};
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// Takes only a regular file of exactly the key length. O_NOFOLLOW refuses a symbolic link as the
// last path component, and fstat examines the opened descriptor, so the file checked is the file
// read.
bool ReadKey(const std::string& path, Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              st.st_size == static_cast<off_t>(sizeof key.bytes);
    if (ok) ok = ::read(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes);
    ::close(fd);
    return ok;
}

// Makes the key file without ever letting another account read it: the bytes go to a fresh
// file created 0600, which is then linked under the final name. link() never replaces, so two
// starts racing each other end up with one key, and an existing key is never overwritten.
bool MakeKey(const std::string& folder, const std::string& path) {
    ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);  // ~/.config on a fresh account
    // An existing folder is fine, but EEXIST is also reported for a plain file of that name, hence
    // the stat below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    Key key;
    randombytes_buf(key.bytes, sizeof key.bytes);
    const std::string temp = path + ".new" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes);
    // The earlier result stands last in each condition so that fsync and close run even after a
    // failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // EEXIST means another start linked its key first. This one is dropped and the call still
    // succeeds, because GetKey then reads whichever key holds the final name.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    ::unlink(temp.c_str());
    return ok;
}

bool GetKey(Key& key, bool create) {
    const std::string path = CMyProtect::KeyFilePath();
    if (path.empty()) return false;
    if (ReadKey(path, key)) return true;
    if (!create) return false;
    const std::string folder = path.substr(0, path.rfind('/'));
    // A key file that exists but was refused is not replaced: link reports EEXIST, the second read
    // fails too, and so does GetKey.
    return MakeKey(folder, path) && ReadKey(path, key);
}

// sodium_init returns 1 when it has already run, so repeated calls pass.
bool Ready() {
    return sodium_init() >= 0;
}

}  // namespace

std::string CMyProtect::KeyFilePath() {
    const std::string config = CMyPath::ConfigHomeUtf8();
    if (config.empty()) return {};
    return config + "/norvela/secret.key";
}

bool CMyProtect::Protect(const std::string& plain, std::string& text) {
    text.clear();
    if (!Ready()) return false;
    Key key;
    if (!GetKey(key, true)) return false;
    // With a 24-byte nonce and a 16-byte MAC, a text of 8 bytes makes a box of 48, which is 64
    // Base64 characters, or 69 with the prefix.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   plain.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.bytes);
    std::string encoded(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL),
                        '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The computed length counts the terminating zero, which must not end up in the text.
    encoded.resize(std::strlen(encoded.c_str()));
    text = kPrefix + encoded;
    return true;
}

bool CMyProtect::Unprotect(const std::string& text, std::string& plain) {
    plain.clear();
    const size_t prefix = std::strlen(kPrefix);
    if (text.compare(0, prefix, kPrefix) != 0 || !Ready()) return false;
    const std::string encoded = text.substr(prefix);
    if (encoded.empty()) return false;
    std::vector<unsigned char> box(encoded.size());
    size_t length = 0;
    // With no characters to ignore and no end pointer, decoding fails unless the whole text is
    // Base64. The length test keeps the subtractions below from wrapping around.
    if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return false;
    }
    Key key;
    if (!GetKey(key, false)) return false;
    const size_t sealed = length - crypto_secretbox_NONCEBYTES;
    // The extra byte keeps the buffer from being empty when an empty text was sealed.
    std::vector<unsigned char> out(sealed - crypto_secretbox_MACBYTES + 1);
    if (crypto_secretbox_open_easy(out.data(), box.data() + crypto_secretbox_NONCEBYTES, sealed,
                                   box.data(), key.bytes) != 0) {
        return false;
    }
    plain.assign(reinterpret_cast<const char*>(out.data()), sealed - crypto_secretbox_MACBYTES);
    sodium_memzero(out.data(), out.size());
    return true;
}
