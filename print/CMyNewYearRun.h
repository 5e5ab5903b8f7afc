// CMyNewYearRun: what a print run owes the New Year record. A 年賀状 run leaves out the
// households in mourning over the New Year it prints for; after a real run the printed
// contacts are marked as sent (送, or 寒 for a 寒中見舞い on an ordinary card).
//
// What a caller may rely on:
// - A 年賀状 layout is one of kind 1 or whose name begins with 年賀; only those skip 喪中.
// - SkipMourning keeps the order of the record set and says how many rows it took out.
// - Nothing here shows a message; the texts are returned in the program's words.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Messages.h"

class CMyDB;
class CMyRec;
class CPrn;

class CMyNewYearRun {
  public:
    static bool IsNewYearLayout(const std::string& name, int kind);
    // Takes the rows whose contact mourns over New Year year (喪中) out of records; the count.
    // count, when given, is asked in the same pass about every record left (countField: the
    // stored field it reads, asked for ahead), and counted gets how many it held for: a caller
    // that reads every card's record needs no pass of its own. A large run is read on a few
    // threads at once (CMyBookOrder::Read), so count must only read, and may be asked from any
    // of them.
    static int SkipMourning(CMyRec& records, int year,
                            const std::function<bool(int record)>& count = {}, int countField = -1,
                            int* counted = nullptr);
    // "喪中のN件を除きました。"
    static std::string SkippedMessage(int count);
    // "印刷したN件の宛名に2027年の年賀状送付を記録しますか？"
    static std::string SentQuestion(int count, int year);
    // The printed records among records whose contact mourns over year (the 寒中見舞い due).
    static std::vector<int> Mourning(const CMyRec& records, const std::vector<int>& printed,
                                     int year);
    // "喪中のN件の宛名に2027年の寒中見舞い送付を記録しますか？"
    static std::string KanchuQuestion(int count, int year);

    // After a run printed on paper (prn's last run, of the layout name of kind): asks confirm
    // once whether to record it (default Yes) and marks the printed contacts of prn's year:
    // 送 after a 年賀状 run, 寒 for the mourning ones after any other. Nothing is asked after
    // a run into a file (unless prn.RecordFileRuns, the user's tick), or one that printed nobody.
    // The message to show (damaged records left alone, a failure), or "". changed, when given, says
    // whether the table changed.
    static std::string RecordAfterRun(CPrn& prn, const std::string& name, int kind,
                                      const ConfirmFn& confirm, bool* changed = nullptr);
};
