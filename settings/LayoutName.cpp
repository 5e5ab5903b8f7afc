#include "LayoutName.h"

#include "Sjis.h"

bool IsLayoutNameKey(unsigned char c) {
    return !((c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x3F) || (c >= 0x5B && c <= 0x5E));
}

bool IsValidLayoutName(const std::string& name, bool listed) {
    constexpr size_t kMaxNameBytes = 30;
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c)) {
            // A lead byte without its trail byte would join whatever follows the name.
            if (i + 1 >= name.size() || name[i + 1] == '\0') return false;
            i += 2;
            continue;
        }
        // Windows refuses | * " < > in file names too; the key filter lets | through.
        const bool paren = listed && (c == '(' || c == ')');
        if (c < 0x20 || c == 0x7F || (!IsLayoutNameKey(c) && !paren) || c == '|') return false;
        ++i;
    }
    return true;
}
