/*
 * Checks SecretMask, which puts five asterisks in place of a secret, whatever the secret's length.
 * A secret has to pass two stages first: it is added as a password or an answer, and it then
 * stands as a whole word in a text given to Sent. Only after both does Mask hide it, and again
 * only as a whole word.
 */
#include "forwarder/fwd_secrets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qim::SecretMask;

TEST(SecretMaskTest, HidesWhatTheStationSentWhereItStandsAsAWholeWord) {
    SecretMask mask;
    mask.AddPassword("SESAME");
    mask.AddPassword("BBS");
    // The closing CR is no part of the secret: "ACJBD more" and "B." are masked below although no
    // CR follows the word.
    mask.AddAnswer("ACJBD\r");
    mask.AddAnswer("B\r");
    // Nothing was sent yet: nothing is hidden.
    EXPECT_EQ(mask.Mask("SEND SESAME\rACJBD\r"), "SEND SESAME\rACJBD\r");
    mask.Sent("ACJBD\r");
    mask.Sent("SESAME\r");
    mask.Sent("B\r");
    mask.Sent("QQ9BBS BBSX\r");  // carries "BBS" in no whole word
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"01:Fm QQ9ZZZ To QQ9BBS <I pid=F0 Len=6>\rACJBD\r",
         "01:Fm QQ9ZZZ To QQ9BBS <I pid=F0 Len=6>\r*****\r"},
        {"SEND SESAME\r", "SEND *****\r"},
        {"xSESAMEy", "xSESAMEy"},  // inside a word
        {"ACJBD", "*****"},        // the frame cut after it
        {"pass ACJBD\nnext", "pass *****\nnext"},
        {"ACJBD more\r", "***** more\r"},
        {std::string("ACJBD\0junk", 10), std::string("*****\0junk", 10)},
        {"XACJBD\r", "XACJBD\r"},
        {"Bob\rB\rsee B.\r", "Bob\r*****\rsee *****.\r"},
        {"SESAMESESAME", "SESAMESESAME"},
        {"BBS:Msg 11 Fm QQ9BBS To FBB", "BBS:Msg 11 Fm QQ9BBS To FBB"},  // never sent
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mask.Mask(c.text), c.shown) << c.text;
}

TEST(SecretMaskTest, OverlappingSecretsAreHiddenAsOne) {
    SecretMask mask;
    mask.AddPassword("AB CD");
    mask.AddAnswer("CD EF");
    mask.Sent("AB CD EF\r");
    // The two secrets share "CD", so they form one stretch and give one mask; in the next line a
    // blank parts them and each gets its own.
    EXPECT_EQ(mask.Mask(">AB CD EF G\r"), ">***** G\r");
    EXPECT_EQ(mask.Mask("CD EF AB CD"), "***** *****");
}

TEST(SecretMaskTest, EmptySecretsHideNothingAndAnswersAreForgottenAlone) {
    SecretMask mask;
    mask.AddPassword("");
    mask.AddAnswer("\r");  // a challenge that picked no character
    mask.AddAnswer("");
    mask.Sent("text\r\r");
    EXPECT_EQ(mask.Mask("text\r\r"), "text\r\r");

    mask.AddPassword("SESAME");
    mask.AddAnswer("XYZ\r");
    mask.Sent("XYZ SESAME\r");
    // SESAME went out in the same line as XYZ, yet only the answer is dropped here.
    mask.ForgetAnswers();
    EXPECT_EQ(mask.Mask(">XYZ\r SESAME"), ">XYZ\r *****");
    mask.Sent("XYZ\r");  // no secret any more
    EXPECT_EQ(mask.Mask("XYZ"), "XYZ");
}

}  // namespace
