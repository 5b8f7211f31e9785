/*
 * Checks the date texts of the list against fixed times: clock times as text, six-digit received
 * dates, and the weekday that such texts need.
 */
#include "lister/date_texts.h"

#include <gtest/gtest.h>

#include "tests/lister/lister_fakes.h"

namespace {

using namespace qim;

TEST(DateTexts, MidDateIsEnglishWithAZeroPaddedDay) {
    EXPECT_EQ(MidDateText(qim::test::FakeClock(1996, 1, 2, 15, 4, 5).now),
              "Tue Jan 02 15:04:05 1996");
    EXPECT_EQ(MidDateText(qim::test::FakeClock(2002, 3, 5, 21, 7, 0).now),
              "Tue Mar 05 21:07:00 2002");
    // A leap day at midnight, with both the hour and the minute padded to two digits.
    EXPECT_EQ(MidDateText(qim::test::FakeClock(2024, 2, 29, 0, 0, 59).now),
              "Thu Feb 29 00:00:59 2024");
    EXPECT_EQ(DayMonthYearText(qim::test::FakeClock(2002, 3, 5).now), "05MAR02");
    EXPECT_EQ(DayMonthYearText(qim::test::FakeClock(2000, 12, 31).now), "31DEC00");
}

TEST(DateTexts, RcvDateYearsBelowSeventyAreThisCentury) {
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {
        {"960102", "Tue, Jan 02 96"},
        {"020305", "Tue, Mar 05 02"},
        {"691231", "Tue, Dec 31 69"},  // 2069, not 1969 (a Wednesday)
        {"700101", "Thu, Jan 01 70"},
        {"000229", "Tue, Feb 29 00"},
        {"010229", ""},
        {"021301", ""},
        {"0203", ""},
        {"02a305", ""},
    };
    // Impossible dates give an empty text: 2001 had no February 29, there is no month 13, and four
    // digits or a letter are no date.
    for (const auto& c : cases) EXPECT_EQ(FormatRcvDate(c.field), c.shown) << c.field;
    EXPECT_EQ(ParseRcvDate("050607")->year, 2005);
}

TEST(DateTexts, WeekdayOverCenturies) {
    // Sunday counts as 0, so this Thursday is 4. The other dates lie beyond 1900 and 2100, which
    // have no leap day, and 2000, which has one.
    EXPECT_EQ(Weekday({1970, 1, 1}), 4);
    EXPECT_EQ(Weekday({2000, 3, 1}), 3);
    EXPECT_EQ(Weekday({1900, 1, 1}), 1);
    EXPECT_EQ(Weekday({2100, 12, 31}), 5);
}

}  // namespace
