#include "Prefectures.h"

#include "Sjis.h"

const std::vector<std::string>& PrefectureNames() {
    static const std::vector<std::string> list = [] {
        const char8_t* const names[] = {
            u8"北海道", u8"青森県",   u8"岩手県", u8"宮城県",   u8"秋田県", u8"山形県",
            u8"福島県", u8"茨城県",   u8"栃木県", u8"群馬県",   u8"埼玉県", u8"千葉県",
            u8"東京都", u8"神奈川県", u8"新潟県", u8"富山県",   u8"石川県", u8"福井県",
            u8"山梨県", u8"長野県",   u8"岐阜県", u8"静岡県",   u8"愛知県", u8"三重県",
            u8"滋賀県", u8"京都府",   u8"大阪府", u8"兵庫県",   u8"奈良県", u8"和歌山県",
            u8"鳥取県", u8"島根県",   u8"岡山県", u8"広島県",   u8"山口県", u8"徳島県",
            u8"香川県", u8"愛媛県",   u8"高知県", u8"福岡県",   u8"佐賀県", u8"長崎県",
            u8"熊本県", u8"大分県",   u8"宮崎県", u8"鹿児島県", u8"沖縄県",
        };
        std::vector<std::string> out;
        for (const char8_t* n : names) out.push_back(Sjis(n));
        return out;
    }();
    return list;
}

// Shift-JIS is compared whole characters at a time: every name is double-byte only, so a
// byte prefix match starting at the text's first byte never ends inside a character.
size_t LeadingPrefecture(const std::string& address) {
    for (const std::string& name : PrefectureNames())
        if (address.compare(0, name.size(), name) == 0) return name.size();
    return 0;
}
