/*
 * Supplies the captions of the ready extractions and builds the condition text behind each, using
 * the computed field names of CMyNewYearFields.
 */
#include "CMyNewYearViews.h"

#include "CMyNewYearFields.h"
#include "Sjis.h"

const std::vector<std::string>& CMyNewYearViews::Captions() {
    static const std::vector<std::string> captions = {
        Sjis(u8"今年まだ送っていない受取"), Sjis(u8"喪中"), Sjis(u8"去年送ったが今年はまだ")};
    return captions;
}

std::string CMyNewYearViews::Condition(View view, int year) {
    using R = CMyNewYearRecord;
    // Testing for '0' also finds contacts with no record at all, since the computed fields read
    // "0" for them.
    const auto is = [](R::Mark mark, int y, bool on) {
        return CMyNewYearFields::Name(mark, y) + (on ? "='1'" : "='0'");
    };
    switch (view) {
        case kReplyDue:
            return is(R::kReceived, year, true) + " and " + is(R::kSent, year, false);
        case kMourning:
            return is(R::kMourning, year, true);
        case kSentLastYearOnly:
            // For 2027 this gives 送付2026='1' and 送付2027='0'.
            return is(R::kSent, year - 1, true) + " and " + is(R::kSent, year, false);
    }
    return {};
}
