#pragma once
// The boards' periods, in UTC: a day is a day since 1970-01-01, a week starts on a Monday.

#include <cstdint>
#include <string>

namespace server {

using Millis = std::int64_t;  // milliseconds since 1970-01-01 UTC

Millis nowMillis();
std::int64_t dayOf(Millis t);
std::int64_t weekOfDay(std::int64_t day);
// "2027-01-05" for a day number, and back; false for anything but a real date in that form.
std::string dayText(std::int64_t day);
bool parseDayText(const std::string& text, std::int64_t& day);
// (The daily jungle's seed is the game's: runs::dailySeed, runs/daily_jungle.h.)

}  // namespace server
