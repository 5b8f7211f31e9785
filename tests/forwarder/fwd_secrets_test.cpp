#include "forwarder/fwd_secrets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qim::SecretMask;

TEST(SecretMaskTest, HidesPasswordsAnywhereAndAnswersWhereTheyEndALine) {
    SecretMask mask;
    mask.AddPassword("SESAME");
    mask.AddAnswer("ACJBD\r");
    mask.AddAnswer("B\r");
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"01:Fm QQ9ZZZ To QQ9BBS <I pid=F0 Len=6>\rACJBD\r",
         "01:Fm QQ9ZZZ To QQ9BBS <I pid=F0 Len=6>\r*****\r"},
        {"SEND SESAME\r", "SEND ******\r"},
        {"xSESAMEy", "x******y"},
        {"ACJBD", "*****"},                        // the frame cut after it
        {"pass ACJBD\nnext", "pass *****\nnext"},  // a blank before it, LF after it
        {std::string("ACJBD\0junk", 10), std::string("*****\0junk", 10)},
        {"XACJBD\r", "XACJBD\r"},  // inside a word
        {"ACJBDX\r", "ACJBDX\r"},
        {"ACJBD more\r", "ACJBD more\r"},  // not at the line's end
        {"Bob\rB\rsee B\r", "Bob\r*\rsee *\r"},
        {"SESAMESESAME", "************"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mask.Mask(c.text), c.shown) << c.text;
}

TEST(SecretMaskTest, OverlappingSecretsAreHiddenWhole) {
    SecretMask mask;
    mask.AddPassword("ABCD");
    mask.AddPassword("CDEF");
    EXPECT_EQ(mask.Mask(">ABCDEFG\r"), ">******G\r");
    mask.AddPassword("AAA");
    EXPECT_EQ(mask.Mask("AAAA"), "****");
}

TEST(SecretMaskTest, EmptySecretsHideNothingAndAnswersAreForgottenAlone) {
    SecretMask mask;
    mask.AddPassword("");
    mask.AddAnswer("\r");  // a challenge that picked no character
    mask.AddAnswer("");
    EXPECT_EQ(mask.Mask("text\r\r"), "text\r\r");

    mask.AddPassword("SESAME");
    mask.AddAnswer("XYZ\r");
    mask.ForgetAnswers();
    EXPECT_EQ(mask.Mask(">XYZ\r SESAME"), ">XYZ\r ******");
}

}  // namespace
