/*
 * Assigns items to a reply card's two faces by item number, after checking the paper size.
 */
#include "CMyReplyCard.h"

#include "Sjis.h"

namespace {

constexpr int kFirstSenderItem = 28;
constexpr int kLastSenderItem = 47;

}  // namespace

bool CMyReplyCard::IsReplyCard(const PrintLayout& layout) {
    // Exact, in 1/100 mm: 14800 x 20000, the card upright, does not count.
    return layout.LabelSheet != 1 && layout.PaperWidth == 20000 && layout.PaperHeight == 14800;
}

bool CMyReplyCard::OnSide(const PrintLayout& layout, int item, int side) {
    if (side == kWholeCard || !IsReplyCard(layout)) return true;
    const bool sender = item >= kFirstSenderItem && item <= kLastSenderItem;
    // Any side but kReply is treated as outgoing: item 27 prints there, 28 does not.
    return side == kReply ? sender : !sender;
}

bool CMyReplyCard::BarcodeOnSide(const PrintLayout& layout, int side) {
    return side != kReply || !IsReplyCard(layout);
}

std::string CMyReplyCard::SideName(int side) {
    if (side == kOutgoing) return Sjis(u8"往信面");
    if (side == kReply) return Sjis(u8"返信面");
    return std::string();
}

int CMyReplyCard::SideOfWord(const std::string& word) {
    if (word == "outgoing") return kOutgoing;
    if (word == "reply") return kReply;
    // Not 0, which would mean the whole card.
    return -1;
}
