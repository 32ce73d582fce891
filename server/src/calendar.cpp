/*
 * Turns UTC times into day and week numbers, and day numbers into text and back, by arithmetic on
 * counts from 1970-01-01, with no time zone and no shared state.
 */
#include "calendar.h"

#include <chrono>
#include <cstdio>

namespace server {

Millis nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t dayOf(Millis t) {
    // Integer division truncates towards zero, so a time before 1970 is shifted first to round
    // down: t = -1 gives -86400000 / 86400000 = day -1, not day 0.
    return t >= 0 ? t / 86400000 : (t - 86399999) / 86400000;
}

// 1970-01-01 was a Thursday: day 4 of the week that began on Monday 1969-12-29.
std::int64_t weekOfDay(std::int64_t day) {
    return day + 3 >= 0 ? (day + 3) / 7 : (day + 3 - 6) / 7;
}

std::string dayText(std::int64_t day) {
    using namespace std::chrono;
    year_month_day ymd{sys_days{days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

bool parseDayText(const std::string& text, std::int64_t& day) {
    using namespace std::chrono;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    int y = std::stoi(text.substr(0, 4));
    unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    // The parameter named day hides the calendar type, hence its full name. Ten well-placed digits
    // may still be no date: 2027-02-30 fails ok(), and the caller's day stays untouched.
    year_month_day ymd{year{y}, month{m}, std::chrono::day{d}};
    if (!ymd.ok()) return false;
    day = sys_days{ymd}.time_since_epoch().count();
    return true;
}

}  // namespace server
