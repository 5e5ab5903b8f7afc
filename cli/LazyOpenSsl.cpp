// The OpenSSL functions the mail calls, bound on first use (LazyLibrary.h): only mail send
// and mail test open libssl and libcrypto. Each keeps the declaration of OpenSSL's header,
// so a change of one there fails the build here.
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "LazyLibrary.h"

namespace {
// The major comes from the headers compiled against, so the declarations used below and the
// library they reach belong to the same major.
constinit LazyLibrary crypto("libcrypto.so." NORVELA_LAZY_NAME(OPENSSL_VERSION_MAJOR));
// libssl itself depends on libcrypto, and the dynamic loader keeps one copy per soname. Objects
// and the error queue are therefore shared between calls made through ssl and through crypto,
// whichever is opened first.
constinit LazyLibrary ssl("libssl.so." NORVELA_LAZY_NAME(OPENSSL_VERSION_MAJOR));
}  // namespace

// ---- libssl ------------------------------------------------------------------------------

const SSL_METHOD* TLS_client_method(void) {
    NORVELA_REAL(ssl, TLS_client_method);
    return real();
}

SSL_CTX* SSL_CTX_new(const SSL_METHOD* meth) {
    NORVELA_REAL(ssl, SSL_CTX_new);
    return real(meth);
}

void SSL_CTX_free(SSL_CTX* ctx) {
    NORVELA_REAL(ssl, SSL_CTX_free);
    real(ctx);
}

// OpenSSL's headers define many setters as macros over this call, SSL_CTX_set_min_proto_version
// among them, so code using those needs this stub and none of the setter's name.
long SSL_CTX_ctrl(SSL_CTX* ctx, int cmd, long larg, void* parg) {
    NORVELA_REAL(ssl, SSL_CTX_ctrl);
    return real(ctx, cmd, larg, parg);
}

int SSL_CTX_load_verify_locations(SSL_CTX* ctx, const char* CAfile, const char* CApath) {
    NORVELA_REAL(ssl, SSL_CTX_load_verify_locations);
    return real(ctx, CAfile, CApath);
}

int SSL_CTX_set_default_verify_paths(SSL_CTX* ctx) {
    NORVELA_REAL(ssl, SSL_CTX_set_default_verify_paths);
    return real(ctx);
}

void SSL_CTX_set_verify(SSL_CTX* ctx, int mode, SSL_verify_cb callback) {
    NORVELA_REAL(ssl, SSL_CTX_set_verify);
    real(ctx, mode, callback);
}

SSL* SSL_new(SSL_CTX* ctx) {
    NORVELA_REAL(ssl, SSL_new);
    return real(ctx);
}

void SSL_free(SSL* s) {
    NORVELA_REAL(ssl, SSL_free);
    real(s);
}

// SSL_set_tlsext_host_name is such a macro for a single connection: it arrives here as a command
// number with the host name in parg.
long SSL_ctrl(SSL* s, int cmd, long larg, void* parg) {
    NORVELA_REAL(ssl, SSL_ctrl);
    return real(s, cmd, larg, parg);
}

int SSL_connect(SSL* s) {
    NORVELA_REAL(ssl, SSL_connect);
    return real(s);
}

int SSL_shutdown(SSL* s) {
    NORVELA_REAL(ssl, SSL_shutdown);
    return real(s);
}

X509_VERIFY_PARAM* SSL_get0_param(SSL* s) {
    NORVELA_REAL(ssl, SSL_get0_param);
    return real(s);
}

// The answer depends on ret_code and on this thread's error queue. It has to be asked right after
// the failed call, on the same thread, and the queue must have been emptied before that call,
// which is what ERR_clear_error is for.
int SSL_get_error(const SSL* s, int ret_code) {
    NORVELA_REAL(ssl, SSL_get_error);
    return real(s, ret_code);
}

long SSL_get_verify_result(const SSL* s) {
    NORVELA_REAL(ssl, SSL_get_verify_result);
    return real(s);
}

int SSL_pending(const SSL* s) {
    NORVELA_REAL(ssl, SSL_pending);
    return real(s);
}

// Success is told by the return value and the amount by readbytes, so the two cannot be confused;
// the reason for a 0 comes from SSL_get_error.
int SSL_read_ex(SSL* s, void* buf, size_t num, size_t* readbytes) {
    NORVELA_REAL(ssl, SSL_read_ex);
    return real(s, buf, num, readbytes);
}

int SSL_write_ex(SSL* s, const void* buf, size_t num, size_t* written) {
    NORVELA_REAL(ssl, SSL_write_ex);
    return real(s, buf, num, written);
}

int SSL_set1_host(SSL* s, const char* hostname) {
    NORVELA_REAL(ssl, SSL_set1_host);
    return real(s, hostname);
}

// The SSL takes over the BIOs, so SSL_free releases them and a BIO_free by the caller as well
// would free them twice. One BIO given for both directions uses up a single reference.
void SSL_set_bio(SSL* s, BIO* rbio, BIO* wbio) {
    NORVELA_REAL(ssl, SSL_set_bio);
    real(s, rbio, wbio);
}

// ---- libcrypto ---------------------------------------------------------------------------

BIO* BIO_new(const BIO_METHOD* type) {
    NORVELA_REAL(crypto, BIO_new);
    return real(type);
}

int BIO_free(BIO* a) {
    NORVELA_REAL(crypto, BIO_free);
    return real(a);
}

void* BIO_get_data(BIO* a) {
    NORVELA_REAL(crypto, BIO_get_data);
    return real(a);
}

void BIO_set_data(BIO* a, void* ptr) {
    NORVELA_REAL(crypto, BIO_set_data);
    real(a, ptr);
}

// A BIO of a custom method starts uninitialised, and reads and writes on it fail until init is set
// to 1.
void BIO_set_init(BIO* a, int init) {
    NORVELA_REAL(crypto, BIO_set_init);
    real(a, init);
}

// The header's BIO_set_retry_read and BIO_set_retry_write are macros over this. With them a custom
// read or write callback says "try again" rather than "failed".
void BIO_set_flags(BIO* b, int flags) {
    NORVELA_REAL(crypto, BIO_set_flags);
    real(b, flags);
}

void BIO_clear_flags(BIO* b, int flags) {
    NORVELA_REAL(crypto, BIO_clear_flags);
    real(b, flags);
}

int BIO_get_new_index(void) {
    NORVELA_REAL(crypto, BIO_get_new_index);
    return real();
}

BIO_METHOD* BIO_meth_new(int type, const char* name) {
    NORVELA_REAL(crypto, BIO_meth_new);
    return real(type, name);
}

int BIO_meth_set_write(BIO_METHOD* biom, int (*write)(BIO*, const char*, int)) {
    NORVELA_REAL(crypto, BIO_meth_set_write);
    return real(biom, write);
}

int BIO_meth_set_read(BIO_METHOD* biom, int (*read)(BIO*, char*, int)) {
    NORVELA_REAL(crypto, BIO_meth_set_read);
    return real(biom, read);
}

// libssl flushes its output through ctrl during the handshake, so a callback that answers
// BIO_CTRL_FLUSH with 0 makes the handshake fail.
int BIO_meth_set_ctrl(BIO_METHOD* biom, long (*ctrl)(BIO*, int, long, void*)) {
    NORVELA_REAL(crypto, BIO_meth_set_ctrl);
    return real(biom, ctrl);
}

void ERR_clear_error(void) {
    NORVELA_REAL(crypto, ERR_clear_error);
    real();
}

unsigned long ERR_get_error(void) {
    NORVELA_REAL(crypto, ERR_get_error);
    return real();
}

void ERR_error_string_n(unsigned long e, char* buf, size_t len) {
    NORVELA_REAL(crypto, ERR_error_string_n);
    real(e, buf, len);
}

// Every 3 bytes, or a shorter rest, become 4 characters, and a NUL follows: n = 5 gives 8
// characters, so t needs 9 bytes. The return value leaves the NUL out.
int EVP_EncodeBlock(unsigned char* t, const unsigned char* f, int n) {
    NORVELA_REAL(crypto, EVP_EncodeBlock);
    return real(t, f, n);
}

// Padding counts as data in the result: 8 characters ending in one '=' return 6, though only 5
// bytes are real. The caller has to take the padding off.
int EVP_DecodeBlock(unsigned char* t, const unsigned char* f, int n) {
    NORVELA_REAL(crypto, EVP_DecodeBlock);
    return real(t, f, n);
}

const EVP_MD* EVP_md5(void) {
    NORVELA_REAL(crypto, EVP_md5);
    return real();
}

int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size,
               const EVP_MD* type, ENGINE* impl) {
    NORVELA_REAL(crypto, EVP_Digest);
    return real(data, count, md, size, type, impl);
}

unsigned char* HMAC(const EVP_MD* evp_md, const void* key, int key_len, const unsigned char* data,
                    size_t data_len, unsigned char* md, unsigned int* md_len) {
    NORVELA_REAL(crypto, HMAC);
    return real(evp_md, key, key_len, data, data_len, md, md_len);
}

void OPENSSL_cleanse(void* ptr, size_t len) {
    NORVELA_REAL(crypto, OPENSSL_cleanse);
    real(ptr, len);
}

// Only a return of 1 means that buf was filled with random bytes; after anything else its contents
// must not be used.
int RAND_bytes(unsigned char* buf, int num) {
    NORVELA_REAL(crypto, RAND_bytes);
    return real(buf, num);
}

int X509_VERIFY_PARAM_set1_ip_asc(X509_VERIFY_PARAM* param, const char* ipasc) {
    NORVELA_REAL(crypto, X509_VERIFY_PARAM_set1_ip_asc);
    return real(param, ipasc);
}

const char* X509_verify_cert_error_string(long n) {
    NORVELA_REAL(crypto, X509_verify_cert_error_string);
    return real(n);
}
