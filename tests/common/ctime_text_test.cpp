/*
 * Checks the text form of a time given in seconds, which is local time with a two-digit day. The
 * results depend on the process-wide TZ variable, so the fixture saves it before each test and
 * restores or unsets it afterwards, while the tests choose their zone through Zone.
 */
#include "common/ctime_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class CtimeTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (hadTz_) saved_ = tz;
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library may keep the old zone until tzset reads the variable again.
        tzset();
    }

  private:
    bool hadTz_ = false;
    std::string saved_;
};

TEST_F(CtimeTextTest, LocalTimeWithTwoDigitDay) {
    struct Case {
        const char* tz;
        std::int64_t seconds;
        const char* text;
    };
    // In POSIX notation CET-1 lies one hour east of UTC, so second 0 reads 01:00:00.
    const Case cases[] = {
        {"UTC", 0, "Thu Jan 01 00:00:00 1970"},
        {"UTC", 820595045, "Tue Jan 02 15:04:05 1996"},
        {"UTC", 0x7FFFFFFF, "Tue Jan 19 03:14:07 2038"},
        {"CET-1", 0, "Thu Jan 01 01:00:00 1970"},
        {"UTC", -86400, "Wed Dec 31 00:00:00 1969"},
    };
    for (const Case& c : cases) {
        Zone(c.tz);
        const auto text = qim::CtimeText(c.seconds);
        ASSERT_TRUE(text) << c.seconds;
        EXPECT_EQ(*text, c.text);
        EXPECT_EQ(text->size(), qim::kCtimeTextLength);
    }
}

TEST_F(CtimeTextTest, TimesWithoutFourDigitYearHaveNoText) {
    Zone("UTC");
    EXPECT_FALSE(qim::CtimeText(INT64_MAX));
    EXPECT_FALSE(qim::CtimeText(400000000000LL));  // year 14645
}

}  // namespace
