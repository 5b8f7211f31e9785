/*
 * Formats clock values and six-digit date fields as English text from fixed name tables, so the
 * locale plays no part. Weekday names come from Weekday, which computes them from year, month and
 * day. FormatRcvDate relies on ParseRcvDate to refuse impossible dates, and only then indexes the
 * tables without a further check.
 */
#include "lister/date_texts.h"

#include <array>
#include <cstdio>

namespace qim {
namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kUpperMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1..12, as it indexes the table directly; ParseRcvDate tests it first.
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Out-of-range clock fields must not index past the name tables.
std::size_t MonthIndex(int tmMon) {
    // Adding 12 after the first remainder brings negative values into range: -1 gives 11, and 12
    // gives 0.
    return static_cast<std::size_t>(((tmMon % 12) + 12) % 12);
}

}  // namespace

// Years are counted from March, so a leap day falls at the end of its year. For 1970-01-01: y is
// 1969, era 4, yoe 369, mp 10, doy 306, doe 135080, and days 584388 + 135080 - 719468 = 0, which
// gives 4, Thursday.
int Weekday(const CivilDate& date) {
    // Days since 1970-01-01 by the civil-from-days inverse; that day was a Thursday.
    const int y = date.month <= 2 ? date.year - 1 : date.year;
    // Division truncates toward zero, so negative years are shifted by 399 to round down and keep
    // yoe within 0..399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (date.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + date.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

std::string MidDateText(const std::tm& local) {
    // tm counts years from 1900 and months from 0, while CivilDate holds the full year and months
    // from 1. The weekday is worked out from this date, so local.tm_wday need not be filled.
    const CivilDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d",
                  kWeekdays[static_cast<std::size_t>(Weekday(date))],
                  kMonths[MonthIndex(local.tm_mon)], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return text;
}

std::string DayMonthYearText(const std::tm& local) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%s%02d", local.tm_mday,
                  kUpperMonths[MonthIndex(local.tm_mon)], ((local.tm_year % 100) + 100) % 100);
    return text;
}

std::optional<CivilDate> ParseRcvDate(std::string_view yymmdd) {
    // Characters after the sixth are ignored.
    if (yymmdd.size() < 6) return std::nullopt;
    int digits[6];
    for (std::size_t i = 0; i < 6; ++i) {
        if (yymmdd[i] < '0' || yymmdd[i] > '9') return std::nullopt;
        digits[i] = yymmdd[i] - '0';
    }
    const int yy = digits[0] * 10 + digits[1];
    // The turn lies at 70: "69" becomes 2069 and "70" becomes 1970.
    CivilDate date{yy < 70 ? 2000 + yy : 1900 + yy, digits[2] * 10 + digits[3],
                   digits[4] * 10 + digits[5]};
    if (date.month < 1 || date.month > 12) return std::nullopt;
    if (date.day < 1 || date.day > DaysInMonth(date.year, date.month)) return std::nullopt;
    return date;
}

std::string FormatRcvDate(std::string_view yymmdd) {
    const auto date = ParseRcvDate(yymmdd);
    if (!date) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%s, %s %02d %02d",
                  kWeekdays[static_cast<std::size_t>(Weekday(*date))],
                  kMonths[static_cast<std::size_t>(date->month - 1)], date->day, date->year % 100);
    return text;
}

}  // namespace qim
