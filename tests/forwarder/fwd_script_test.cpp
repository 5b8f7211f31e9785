/*
 * Runs forwarding scripts against a recording host and checks what they send, the status texts,
 * the step they enter and the time of the next connect. A table drives most of it: a case writes
 * its script to a temporary folder, starts it through the connect or disconnect step and then
 * hands it chunks of received data while it waits. ScriptState keeps the open file and the current
 * wait between those calls. The session's state, step and connect time belong to the test and are
 * changed through ScriptSession, so they can be read back afterwards.
 */
#include "forwarder/fwd_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "forwarder/fwd_steps.h"
#include "forwarder/fwdwin.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qim;

constexpr std::int64_t kNow = 1'000'000;
constexpr const char* kDisc = "<disconnect>";

class RecordingScriptHost : public ScriptHost {
  public:
    std::vector<std::string> sent;  // data and disconnects in their order
    std::vector<std::string> statuses;
    void SendData(std::string_view bytes) override { sent.emplace_back(bytes); }
    void SendDisconnect() override { sent.emplace_back(kDisc); }
    void SetStatusText(std::string_view text) override { statuses.emplace_back(text); }
    // What the script asked to hide, each with the number of sends before it.
    std::vector<std::pair<std::string, std::size_t>> hidden;
    void HidePassword(std::string_view password) override {
        hidden.emplace_back(password, sent.size());
    }
    void HideAnswer(std::string_view answer) override { hidden.emplace_back(answer, sent.size()); }
};

enum class Which { Connect, Disconnect };

struct ScriptCase {
    const char* name;
    Which which;
    // The value QQ9ZZZ runs no script: connecting then sends a CR, and disconnecting finishes
    // without a status. An empty value or a missing file also finishes a disconnect, but with the
    // end status. A leading blank makes a connect setting count as none, even though SCRIPT.TXT
    // exists in that case.
    std::string setting;  // SCRIPTCONNECT or SCRIPTDCONNECT
    std::string script;   // written to SCRIPT.TXT when not empty
    // WAITFOR compares its text with the start of a chunk, ignoring case and the text's last
    // character. "WELCOMX to the node" therefore satisfies "Welcome", while "*** Welcome" does
    // not, and neither does the shorter "Wel". Chunks are not joined before they are compared.
    std::vector<std::string> chunks;
    std::vector<std::string> sent;
    FwdStep step;
    std::vector<std::string> statuses;
};

// The step the script entered last.
struct EnteredStep : StepEntry {
    explicit EnteredStep(FwdStep first) : step(first) {}
    void EnterStep(FwdStep entered) override { step = entered; }
    FwdStep step;
};

const std::string kStart = "BBS:Run Script Start";
const std::string kEnd = "BBS:Run Script End";
const std::string kFailure = "BBS:Script Failure! I'll Try Later!";

// The first "SEND " and 95 letters fill exactly 100 characters. The reader breaks the line there,
// so the second SEND begins a line of its own and both texts are sent.
const std::string kLongLine =
    "SEND " + std::string(95, 'A') + "SEND " + std::string(45, 'B');  // 150 characters

// The PASSWORD cases need a run of exactly five numbers, each a position in the password counted
// from 1: "3 1 4 1 5" on ABCDEFGH gives CADAE. A zero or an overflowing number breaks the run, so
// "1 0 2 3 4 5" leaves four numbers and the script goes on waiting. Positions outside the password
// count towards the five but pick no letter, so "1 -2 3 40 2" on ABC gives ACB.
const std::vector<ScriptCase> kCases = {
    {"NodeCommandThenGreeting",
     Which::Connect,
     "c:\\script.txt",
     "SEND C QQ9BBS\r\nWAITFOR QQ9BBS BBS\r\n",
     {"QQ9BBS BBS, welcome\r"},
     {"C QQ9BBS\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"WaitsUntilTheGreetingComes",
     Which::Connect,
     "SCRIPT.TXT",
     "SEND C QQ9BBS\r\nWAITFOR QQ9BBS BBS\r\n",
     {},
     {"C QQ9BBS\r"},
     FWD_STEP_IN_SCRIPT,
     {kStart}},
    {"WaitForIgnoresCaseAndTheLastCharacter",
     Which::Connect,
     "SCRIPT.TXT",
     "WAITFOR Welcome\r\n",
     {"WELCOMX to the node\r"},
     {},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"WaitForTextLaterInTheChunkWaits",
     Which::Connect,
     "SCRIPT.TXT",
     "WAITFOR Welcome\r\n",
     {"*** Welcome\r"},
     {},
     FWD_STEP_IN_SCRIPT,
     {kStart}},
    {"WaitForChunkShorterThanTheTextWaits",
     Which::Connect,
     "SCRIPT.TXT",
     "WAITFOR Welcome\r\n",
     {"Wel"},
     {},
     FWD_STEP_IN_SCRIPT,
     {kStart}},
    {"WaitPromptThenSendEndsWithoutCr",
     Which::Connect,
     "SCRIPT.TXT",
     "waitprompt\r\nSEND BBS\r\n",
     {"node>", "node>\r"},
     {"BBS\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"DiscContinueGoOnTextKeepsItsBlank",
     Which::Connect,
     "SCRIPT.TXT",
     "DISCCONTINUE Busy, Connected\r\nSEND ok\r\n",
     {"xxConnected to QQ9BBS\r", "*** Connected to QQ9BBS\r"},
     {"ok\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"DiscContinueGoOnWinsOverGiveUp",
     Which::Connect,
     "SCRIPT.TXT",
     "DISCCONTINUE Busy, Connected\r\n",
     {"Busy, Connected\r"},
     {},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"DiscContinueGiveUpEndsTheSession",
     Which::Connect,
     "SCRIPT.TXT",
     "DISCCONTINUE Busy, Connected\r\nSEND ok\r\n",
     {"Sorry, Busy now\r", "*** Connected\r"},
     {kDisc},
     FWD_STEP_BUSY,
     {kStart, kFailure}},
    {"ChallengeOfFiveNumbersIsAnswered",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABCDEFGH\r\n",
     {"QQ9BBS> 3 1 4 1 5\r"},
     {"CADAE\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"ChallengeOfFourNumbersWaits",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABCDEFGH\r\n",
     {"QQ9BBS> 3 1 4 1\r"},
     {},
     FWD_STEP_IN_SCRIPT,
     {kStart}},
    {"ChallengeOfSixNumbersWaits",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABCDEFGH\r\n",
     {"QQ9BBS> 3 1 4 1 5 9\r"},
     {},
     FWD_STEP_IN_SCRIPT,
     {kStart}},
    {"ChallengeTakesTheFirstRunOfFive",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABCDEFGH\r\n",
     {"QQ9BBS> 1 2 x 5 4 3 2 1\r"},
     {"EDCBA\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"ChallengeZeroIsNoNumber",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABCDEFGH\r\n",
     {"QQ9BBS> 1 0 2 3 4 5\r"},
     {},
     FWD_STEP_IN_SCRIPT,
     {kStart}},
    {"ChallengeOverflowIsNoNumber",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABCDEFGH\r\n",
     {"QQ9BBS> 1 2 3 4 99999999999\r"},
     {},
     FWD_STEP_IN_SCRIPT,
     {kStart}},
    {"ChallengeOutsideThePasswordPicksNothing",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABC\r\n",
     {"QQ9BBS> 1 -2 3 40 2\r"},
     {"ACB\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"ChallengeInALaterChunk",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD ABCDEFGH\r\n",
     {"QQ9BBS> 1 2 3 4\r", "QQ9BBS> 8 7 6 5 4\r"},
     {"HGFED\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"NoConnectScriptSendsOneCr",
     Which::Connect,
     "QQ9ZZZ",
     "",
     {},
     {"\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"EmptyConnectScriptSendsOneCr",
     Which::Connect,
     "",
     "",
     {},
     {"\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"BlankConnectScriptSendsOneCr",
     Which::Connect,
     " SCRIPT.TXT",
     "SEND no\r\n",
     {},
     {"\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"MissingConnectScriptSendsOneCr",
     Which::Connect,
     "NOFILE.SCR",
     "",
     {},
     {"\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"ScriptWithoutWaitEndsAtOnceWithCr",
     Which::Connect,
     "SCRIPT.TXT",
     "SEND one\r\nsent two\r\n\r\nSEND\r\n",
     {},
     {"one\r", "two\r", "\r", "\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"LongLineReadAsHundredAndFifty",
     Which::Connect,
     "SCRIPT.TXT",
     kLongLine + "\r\n",
     {},
     {std::string(95, 'A') + "\r", std::string(45, 'B') + "\r", "\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"WaitForWithoutTextIsSkipped",
     Which::Connect,
     "SCRIPT.TXT",
     "WAITFOR\r\nWAITFOR \r\nSEND x\r\n",
     {},
     {"x\r", "\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"OtherWordsAreSkipped",
     Which::Connect,
     "SCRIPT.TXT",
     "SE no\r\nWAITF x\r\n   \r\nHELLO there\r\n  SEND yes\r\n",
     {},
     {"yes\r", "\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"IncompleteWaitsAreSkipped",
     Which::Connect,
     "SCRIPT.TXT",
     "PASSWORD\r\nDISCCONTINUE nocomma\r\nDISCCONTINUE ,go\r\nDISCCONTINUE stop,\r\nSEND end\r\n",
     {},
     {"end\r", "\r"},
     FWD_STEP_WAIT_PROMPT,
     {kStart}},
    {"NoDisconnectScript", Which::Disconnect, "QQ9ZZZ", "", {}, {}, FWD_STEP_FINISH, {}},
    {"EmptyDisconnectScriptFinishes", Which::Disconnect, "", "", {}, {}, FWD_STEP_FINISH, {kEnd}},
    {"MissingDisconnectScriptFinishes",
     Which::Disconnect,
     "NOFILE.SCR",
     "",
     {},
     {},
     FWD_STEP_FINISH,
     {kEnd}},
    {"DisconnectScriptWaitsThenFinishes",
     Which::Disconnect,
     "SCRIPT.TXT",
     "SEND BYE\r\nWAITFOR 73\r\n",
     {"73 de QQ9BBS\r"},
     {"BYE\r"},
     FWD_STEP_FINISH,
     {kEnd}},
    {"DisconnectScriptWithoutWaitSendsNoCr",
     Which::Disconnect,
     "SCRIPT.TXT",
     "SEND BYE\r\n",
     {},
     {"BYE\r"},
     FWD_STEP_FINISH,
     {kEnd}},
};

class ScriptCaseTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptCaseTest, RunsAsTheSessionDrivesIt) {
    const ScriptCase& c = GetParam();
    // Declared before the script state, so the folder is removed only after the state and any file
    // it still holds are gone.
    test::TempDir dir;
    // Binary mode keeps the CR LF pairs as the table has them. The stream is a temporary, so the
    // file is closed before the script opens it.
    if (!c.script.empty()) std::ofstream("SCRIPT.TXT", std::ios::binary) << c.script;

    RecordingScriptHost host;
    ScriptState script;
    int state = FWD_STATE_SESSION;
    EnteredStep entered(c.which == Which::Connect ? FWD_STEP_CONNECT_SCRIPT
                                                  : FWD_STEP_DISCONNECT_SCRIPT);
    const FwdStep& step = entered.step;
    // Far from the 120 seconds of a failed script, so an untouched time and a changed one can't be
    // confused.
    std::int64_t nextConnect = kNow + 20000;
    const ScriptSession session{state, entered, nextConnect, kNow};

    if (c.which == Which::Connect)
        script.ConnectScriptStep(c.setting, host, session);
    else
        script.DisconnectScriptStep(c.setting, host, session);
    // Only the script step hands data to the script.
    for (const std::string& chunk : c.chunks)
        if (step == FWD_STEP_IN_SCRIPT) script.ScriptDataStep(chunk, host, session);

    // A connect script that runs out without having waited gets one bare CR added: a lone "SEND x"
    // sends "x" with its CR and then the CR again. After a wait none is added, and the disconnect
    // scripts in the table get none either.
    EXPECT_EQ(host.sent, c.sent);
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(host.statuses, c.statuses);
    EXPECT_EQ(script.ScriptFile != nullptr, step == FWD_STEP_IN_SCRIPT);
    // DISCCONTINUE gives up on its first text and goes on with its second. Both may stand anywhere
    // in the chunk, and the second is looked for first, so "Busy, Connected" goes on. The blank
    // after the comma belongs to the second text, which is why "xxConnected" is not enough. Giving
    // up disconnects, makes the session idle and sets the next connect 120 seconds from now.
    const bool gaveUp = step == FWD_STEP_BUSY;
    EXPECT_EQ(state, gaveUp ? FWD_STATE_IDLE : FWD_STATE_SESSION);
    EXPECT_EQ(nextConnect, kNow + (gaveUp ? 120 : 20000));
}

// gtest builds the test's name from this, so a case name must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In "xx>" the byte before the last is an x, so it is no prompt. Texts of fewer than two bytes
// have no such byte, and an unsigned length minus two would wrap round there.
TEST(IsPromptTest, LastByteButOneIsTheMark) {
    EXPECT_FALSE(IsPrompt("a"));
    EXPECT_TRUE(IsPrompt(">\r"));
    EXPECT_TRUE(IsPrompt("xx>\r"));
    EXPECT_FALSE(IsPrompt("xx>"));
    EXPECT_FALSE(IsPrompt(""));
}

// The script keeps its read position while it waits, across several waits.
TEST(ScriptStateTest, GoesOnAfterEachWaitWhereItStopped) {
    test::TempDir dir;
    std::ofstream("NODE.SCR", std::ios::binary)
        << "SEND C QQ9NOD\r\nWAITPROMPT\r\nSEND C QQ9BBS\r\nWAITFOR *** connected\r\n"
           "PASSWORD SECRET\r\nSEND done\r\n";
    RecordingScriptHost host;
    ScriptState script;
    int state = FWD_STATE_SESSION;
    EnteredStep entered(FWD_STEP_CONNECT_SCRIPT);
    const FwdStep& step = entered.step;
    std::int64_t nextConnect = 0;
    const ScriptSession session{state, entered, nextConnect, kNow};

    script.ConnectScriptStep("NODE.SCR", host, session);
    EXPECT_EQ(script.ScriptWait, SCRIPT_WAIT_PROMPT);
    script.ScriptDataStep("QQ9NOD>\r", host, session);
    EXPECT_EQ(script.ScriptWait, SCRIPT_WAIT_TEXT);
    EXPECT_EQ(script.ScriptText, "*** connected");
    script.ScriptDataStep("*** CONNECTED to QQ9BBS\r", host, session);
    EXPECT_EQ(script.ScriptWait, SCRIPT_WAIT_CHALLENGE);
    EXPECT_EQ(step, FWD_STEP_IN_SCRIPT);
    // Positions 6 5 4 3 2 of SECRET give TERCE. The same call then reads on, sends "done" and
    // reaches the end of the file; no bare CR follows, because the script has waited before.
    script.ScriptDataStep("QQ9BBS> 6 5 4 3 2\r", host, session);

    EXPECT_EQ(host.sent,
              (std::vector<std::string>{"C QQ9NOD\r", "C QQ9BBS\r", "TERCE\r", "done\r"}));
    // The password as soon as it is read; the answer before it goes out.
    EXPECT_EQ(host.hidden,
              (std::vector<std::pair<std::string, std::size_t>>{{"SECRET", 2}, {"TERCE\r", 2}}));
    EXPECT_EQ(step, FWD_STEP_WAIT_PROMPT);
    EXPECT_EQ(script.ScriptFile, nullptr);
}

TEST(ScriptStateTest, RunScriptWithoutAFileEnds) {
    RecordingScriptHost host;
    ScriptState script;
    // A new state has no ScriptFile, and RunScript has to return 0 then without reading or
    // sending.
    EXPECT_EQ(script.RunScript(host), 0);
    EXPECT_TRUE(host.sent.empty());
}

}  // namespace
