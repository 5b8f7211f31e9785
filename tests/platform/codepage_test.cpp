#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

using platform::CodePage;

TEST(CodePage, DosTextToScreen) {
    EXPECT_EQ(platform::ToUtf8("A\x81\xC9\xCD\xBB", CodePage::Dos437), "Aü╔═╗");
    EXPECT_EQ(platform::ToUtf8("\x80\x98\xE0", CodePage::Dos737), "Ααω");
    EXPECT_EQ(platform::ToUtf8("\x80\xE9", CodePage::Windows1252), "€é");
    EXPECT_EQ(platform::ToUtf8(std::string("\r\n\x00", 3), CodePage::Dos437),
              std::string("\r\n\x00", 3));
}

TEST(CodePage, ScreenBackToDosText) {
    for (CodePage page : {CodePage::Dos437, CodePage::Dos737, CodePage::Windows1252}) {
        std::string all;
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        if (page == CodePage::Windows1252) continue;  // 1252 has holes that decode alike
        EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(all, page), page), all);
    }
    EXPECT_EQ(platform::FromUtf8("日", CodePage::Dos437), "?");
}

TEST(CodePage, OemAndAnsiConversions) {
    // Letters both sets have map exactly; box drawing takes look-alikes.
    EXPECT_EQ(platform::OemToAnsi("\x81\x84\x94\xE1"), "\xFC\xE4\xF6\xDF");
    EXPECT_EQ(platform::OemToAnsi("\xC4\xB3\xC5"), "-|+");
    EXPECT_EQ(platform::AnsiToOem("\xFC\xE4\xF6\xDF"), "\x81\x84\x94\xE1");
    EXPECT_EQ(platform::AnsiToOem("\xC0"), "A");  // no A-grave in 437
    EXPECT_EQ(platform::OemToAnsi("plain text\r\n"), "plain text\r\n");
}

}  // namespace
