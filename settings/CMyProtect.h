// CMyProtect: the SMTP password at rest. A text is sealed with libsodium crypto_secretbox under
// a random key of this system account, kept in $XDG_CONFIG_HOME/norvela/secret.key (the folder
// mode 0700, the file 0600, made once on first use), and written as
// "NVS1:" + Base64(nonce || sealed bytes), so a settings file never holds the password itself
// and a reader can tell the protected form from a plain one.
//
// The key never leaves its file: it is not logged, shown or copied anywhere else, and it is
// wiped from memory after each use.
#pragma once

#include <string>

class CMyProtect {
  public:
    static constexpr const char* kPrefix = "NVS1:";

    // plain (Shift-JIS bytes) sealed into text form; false when no key can be had or made.
    static bool Protect(const std::string& plain, std::string& text);
    // The plain bytes of a protected text; false when text is not in the protected form or
    // does not open under this account's key (another machine, a damaged value).
    static bool Unprotect(const std::string& text, std::string& plain);
    // Path (UTF-8) of the key file; empty when there is no configuration folder.
    static std::string KeyFilePath();
};
