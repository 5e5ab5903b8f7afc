// CMyNewYearViews: the ready extractions of the New Year record, each one condition for a
// year chosen by the user, shown in one step:
// - 「今年まだ送っていない受取」: a card came for year and none went (the replies due);
// - 「喪中」: the households mourning over year;
// - 「去年送ったが今年はまだ」: sent for year - 1, not yet for year.
#pragma once

#include <string>
#include <vector>

class CMyNewYearViews {
  public:
    enum View { kReplyDue = 0, kMourning = 1, kSentLastYearOnly = 2 };
    // The captions, in View order (Shift-JIS).
    static const std::vector<std::string>& Captions();
    // The condition of view for year, e.g. "受取2027='1' and 送付2027='0'".
    static std::string Condition(View view, int year);
};
