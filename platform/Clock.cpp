/*
 * Supplies local date and time from the system, or from a fixed value that a mutex guards for all
 * threads, while TickCount runs on its own steady clock and ignores the fixed one.
 */
#include "Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace {
std::mutex g_mutex;
std::optional<LocalDateTime> g_fixed;
}  // namespace

// January and February count with the previous year, which puts the leap day last. For 1 January
// 1970 the sum is 1969+492-19+4+0+1 = 2447, and 2447 % 7 = 4, Thursday.
int DayOfWeek(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[(month + 11) % 12] + day) % 7;
}

LocalDateTime Now() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_fixed) return *g_fixed;
    }
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDateTime now;
    now.year = tm.tm_year + 1900;
    now.month = tm.tm_mon + 1;
    now.day = tm.tm_mday;
    now.hour = tm.tm_hour;
    now.minute = tm.tm_min;
    now.second = tm.tm_sec;
    now.dayOfWeek = tm.tm_wday;
    return now;
}

void SetFixedClock(int year, int month, int day, int hour, int minute, int second) {
    LocalDateTime f;
    f.year = year;
    f.month = month;
    f.day = day;
    f.hour = hour;
    f.minute = minute;
    f.second = second;
    f.dayOfWeek = DayOfWeek(year, month, day);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed = f;
}

void ClearFixedClock() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed.reset();
}

// The cast wraps after about 49.7 days, so compare ticks by unsigned subtraction, not by order.
uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
