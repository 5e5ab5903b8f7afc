// CMyReplyCard: the two faces of a 往復はがき laid out flat (200 × 148 mm, two cards side by
// side). The 往信 face carries the recipient (its right card) and the message the sender leaves
// for the reply (its left card, the free texts); the 返信 face carries the sender's own address
// with 「行」 after the name, where the reply card is addressed back. Cards go through the printer
// twice: the 返信 face first — the same on every card, so a stack is printed in one go — then
// the 往信 face, one recipient a card.
//
// A layout is a 往復はがき by its paper, flat 200 × 148 mm; the item numbers say which face an
// item belongs to.
#pragma once

#include <string>

#include "PrintLayout.h"

class CMyReplyCard {
  public:
    enum Side {
        kWholeCard = 0,  // every item (a layout of another kind, or no face chosen)
        kOutgoing = 1,   // 往信面: the recipient's items, the free texts and the barcode
        kReply = 2,      // 返信面: the sender's items
    };

    static bool IsReplyCard(const PrintLayout& layout);
    // Whether item (0–52) prints on side of layout; every item does on other layouts.
    static bool OnSide(const PrintLayout& layout, int item, int side);
    // Whether the recipient's customer barcode prints on side of layout.
    static bool BarcodeOnSide(const PrintLayout& layout, int side);
    // "往信面", "返信面" (Shift-JIS); "" for the whole card.
    static std::string SideName(int side);
    // The side of a command-line word, "outgoing" or "reply"; -1 for another word.
    static int SideOfWord(const std::string& word);
};
