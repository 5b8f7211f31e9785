/*
 * Checks how single-byte DOS and Windows text turns into UTF-8 and back, and how the OEM page is
 * picked. ToUtf8 and FromUtf8 are handed their page, while OemToAnsi and AnsiToOem take it from
 * the process environment, so the tests of those two fix LC_ALL before the first conversion.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

namespace {

using platform::CodePage;

TEST(CodePage, DosTextToScreen) {
    EXPECT_EQ(platform::ToUtf8("A\x81\xC9\xCD\xBB", CodePage::Dos437), "Aü╔═╗");
    EXPECT_EQ(platform::ToUtf8("\x80\x98\xE0", CodePage::Dos737), "Ααω");
    EXPECT_EQ(platform::ToUtf8("\x80\xE9", CodePage::Windows1252), "€é");
    EXPECT_EQ(platform::ToUtf8("\x81\x9B\xB5\xC9\xD5", CodePage::Dos850), "üøÁ╔ı");
    // The length is given because a string built from the bare literal would stop at the NUL and
    // hold two bytes instead of three.
    EXPECT_EQ(platform::ToUtf8(std::string("\r\n\x00", 3), CodePage::Dos437),
              std::string("\r\n\x00", 3));
}

TEST(CodePage, ScreenBackToDosText) {
    for (CodePage page :
         {CodePage::Dos437, CodePage::Dos737, CodePage::Dos850, CodePage::Windows1252}) {
        std::string all;
        // The counter is an int: an unsigned char would wrap from 255 to 0 and the loop would
        // never end.
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        if (page == CodePage::Windows1252) continue;  // 1252 has holes that decode alike
        // Equality over all 256 bytes also shows that no two bytes of a page decode to the same
        // character.
        EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(all, page), page), all);
    }
    // The character is three bytes in UTF-8 but gives a single question mark, so replacement goes
    // by character, not by byte.
    EXPECT_EQ(platform::FromUtf8("日", CodePage::Dos437), "?");
}

TEST(CodePage, OemAndAnsiConversions) {
    // Fixes the OEM page to 437, whatever locale the tests are started under.
    const qim::test::ScopedEnv locale{{"LC_ALL", "C"}};
    // Letters both sets have map exactly; box drawing takes look-alikes.
    EXPECT_EQ(platform::OemToAnsi("\x81\x84\x94\xE1"), "\xFC\xE4\xF6\xDF");
    EXPECT_EQ(platform::OemToAnsi("\xC4\xB3\xC5"), "-|+");
    EXPECT_EQ(platform::AnsiToOem("\xFC\xE4\xF6\xDF"), "\x81\x84\x94\xE1");
    EXPECT_EQ(platform::AnsiToOem("\xC0"), "A");  // no A-grave in 437
    EXPECT_EQ(platform::OemToAnsi("plain text\r\n"), "plain text\r\n");
}

// The station's OEM page follows the locale as the C library reads it.
TEST(CodePage, OemPageOfTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        CodePage page;
    };
    // The rows follow the order LC_ALL, LC_CTYPE, LANG: the first one that is set and not empty
    // decides alone. With de_DE in LC_CTYPE the Greek LANG is not looked at, and "hel" shows that
    // "el" has to be the language itself, not a part of it.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, CodePage::Dos437},
        {"C", nullptr, nullptr, CodePage::Dos437},
        {nullptr, nullptr, "el_GR.UTF-8", CodePage::Dos737},
        {nullptr, "el_GR", "en_US.UTF-8", CodePage::Dos737},
        {"", "", "el", CodePage::Dos737},                 // empty counts as not set
        {"C.UTF-8", nullptr, "el_GR", CodePage::Dos437},  // LC_ALL wins
        {nullptr, "de_DE", "el_GR", CodePage::Dos437},
        {nullptr, nullptr, "hel", CodePage::Dos437},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
                     << (c.lang ? c.lang : "-"));
        EXPECT_EQ(platform::OemCodePageOfLocale(c.lcAll, c.lcCtype, c.lang), c.page);
        const qim::test::ScopedEnv env{
            {"LC_ALL", c.lcAll}, {"LC_CTYPE", c.lcCtype}, {"LANG", c.lang}};
        EXPECT_EQ(platform::OemCodePage(), c.page);
    }
}

TEST(CodePage, PageNamedByAFace) {
    // Both 737 and 437 occur in this name, and 737 has to win.
    EXPECT_EQ(platform::CodePageNamedBy("TERMINAL GREEK 737 (437G)"), CodePage::Dos737);
    EXPECT_EQ(platform::CodePageNamedBy("Px437 IBM VGA"), CodePage::Dos437);
    EXPECT_EQ(platform::CodePageNamedBy("Terminal 850"), CodePage::Dos850);
    EXPECT_EQ(platform::CodePageNamedBy("DejaVu Sans Mono"), std::nullopt);
}

// Under a Greek locale the conversions go through 737: what it shares with 437 converts
// alike, Greek letters take Latin look-alikes, Latin letters 737 lacks lose their accents.
TEST(CodePage, GreekOemConversions) {
    const qim::test::ScopedEnv locale{{"LC_ALL", qim::test::kGreekLocale}};
    EXPECT_EQ(platform::OemToAnsi("\x80\x98\xE1\xEA\xC4\xB3\xF1\xF8"), "AaaA-|\xB1\xB0");
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, so \xF8e would be read as one escape.
    EXPECT_EQ(platform::AnsiToOem("\xC4\xFC\xB1\xB0\xE9"), "Au\xF1\xF8" "e");
    // Byte 0x80 is the euro sign in Windows-1252, and a plain E stands in for it.
    EXPECT_EQ(platform::AnsiToOem("\x80"), "E");
    EXPECT_EQ(platform::OemToAnsi("plain text\r\n"), "plain text\r\n");
}

}  // namespace
