// The clock of the program: "today" and "now" for dates, monthly copies, backups and logs.
// Tests fix it with SetFixedClock so that dates do not depend on the day the suite runs.
#pragma once

#include <cstdint>

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int dayOfWeek = 4;  // 0 Sunday .. 6 Saturday
};

// Local date and time now (or the fixed clock).
LocalDateTime Now();
// Fixes the clock at the given local time until ClearFixedClock; dayOfWeek is computed.
void SetFixedClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
void ClearFixedClock();
// Milliseconds since an arbitrary start, monotonic (the role of the Windows tick count).
uint32_t TickCount();
// Day of week (0 Sunday) of a Gregorian date.
int DayOfWeek(int year, int month, int day);
