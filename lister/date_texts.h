// Dates as the lister writes and shows them, in English whatever the locale.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace qim {

struct CivilDate {
    int year = 0;   // four digits
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// 0 = Sunday .. 6 = Saturday, for any date of the Gregorian calendar.
int Weekday(const CivilDate& date);

// "Tue Jan 02 15:04:05 1996": weekday, month, zero-padded day, time, year, as the MID
// line of an outgoing message carries it.
std::string MidDateText(const std::tm& local);

// "05MAR02": the date part of a record's RcvDate, for a folder's "TODAY".
std::string DayMonthYearText(const std::tm& local);

// The six digits YYMMDD of a record's Date as a date; years below 70 are 2000 + YY, the
// others 1900 + YY. Nothing for a field that is no real date.
std::optional<CivilDate> ParseRcvDate(std::string_view yymmdd);

// The "Rcv Date" picture "ddd',' MMM dd yy" ("Tue, Jan 02 96"); empty when the field
// is no date.
std::string FormatRcvDate(std::string_view yymmdd);

}  // namespace qim
