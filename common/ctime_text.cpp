/*
 * Turns a count of seconds into fixed-width local date text, using its own English name tables so
 * that the locale has no influence. Each step that could spoil the width or the table lookups is
 * checked first and gives nullopt.
 */
#include "common/ctime_text.h"

#include <cstdio>
#include <ctime>

namespace qim {

std::optional<std::string> CtimeText(std::int64_t secondsSince1970) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto seconds = static_cast<std::time_t>(secondsSince1970);
    // Where time_t is narrower than 64 bits, a value that does not survive the round trip is
    // refused instead of becoming another date.
    if (static_cast<std::int64_t>(seconds) != secondsSince1970) return std::nullopt;
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    const long long year = 1900LL + local.tm_year;
    // Four-digit years keep the length fixed, and the weekday and month checks keep the table
    // indexes in range.
    if (year < 1000 || year > 9999 || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
        local.tm_mon > 11) {
        return std::nullopt;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04lld", kDays[local.tm_wday],
                  kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  year);
    return std::string(text);
}

}  // namespace qim
