/*
 * These tests play the radio station at the other end of a simulated BBS: they connect, feed it
 * bytes and compare the chunks that come out with the ones expected. Say passes text in and
 * returns the reply, while Receive and Take do the two halves apart, for tests that look at
 * partial lines or at time. Link state carries over from one Say to the next, so the steps of a
 * dialogue must run in the order given. Reset starts over with another configuration, and faults()
 * makes the BBS slow, chunked or broken on purpose. Streams are built and taken apart with the
 * same block stream and LZH functions, so content is compared after expansion.
 */
#include "tools/bbs/sim_bbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "common/block_stream.h"
#include "common/lzhuf.h"
#include "tests/sim_bbs/sim_bbs_fixture.h"

namespace qim::test {
namespace {

using simbbs::BbsMessage;
using Chunks = std::vector<std::string>;

// Greeting and prompt are separate constants because they leave as two chunks, and most tests
// compare chunk by chunk. Both lines of the greeting, SID and hello, share one chunk.
const std::string GREETING = "[QQBBS-1.00-BFHM$]\rHello QQ9ZZZ-2, this is QQ9BBS\r";
const std::string PROMPT = "QQ9BBS>\r";

// What a station makes of a block stream it received.
struct ReceivedStream : BlockStreamCollector {
    BlockStreamStatus status = BlockStreamStatus::InProgress;
    std::size_t trailing = 0;  // bytes behind the stream
};

// The whole reply goes to the parser in one call. Whatever it did not consume lies behind the end
// of the stream, so a prompt sent after a download would show up as trailing bytes.
ReceivedStream ParseStream(const std::string& bytes) {
    ReceivedStream stream;
    BlockStreamParser parser;
    const auto result = parser.Feed(Bytes(bytes), stream);
    stream.status = result.status;
    stream.trailing = bytes.size() - result.consumed;
    return stream;
}

std::string StreamOf(std::string_view title, std::string_view body) {
    return Text(BuildBlockStream(title, LzhCompress(Bytes(body))));
}

// A body of text lines, runs longer than a match and scattered bytes of every value, so
// that it compresses to about half.
std::string MixedBody(std::size_t size) {
    // The loop adds whole rounds and overshoots, then resize cuts to the exact size. For 245 the
    // rounds of 60, 61, 62 and 63 bytes make 246, and one byte is cut; for 0 the loop never runs.
    std::string body;
    // The seed is fixed, so equal sizes give equal bodies on every run and a failure can be
    // repeated.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; body.size() < size; ++i) {
        body += "Line " + std::to_string(i) + " of the text\r\n";
        body += std::string(i % 70, static_cast<char>(i));
        for (int k = 0; k < 40; ++k) {
            // Unsigned arithmetic wraps at 32 bits, which is well defined, and the top byte of the
            // result is the one used.
            noise = noise * 1103515245u + 12345u;
            body += static_cast<char>(noise >> 24);
        }
    }
    body.resize(size);
    return body;
}

// Skips the first word, whichever prompt it is, and reads numbers until the text ends; the closing
// CR counts as white space. "Password: 3 1 5 9 2\r" gives 3, 1, 5, 9, 2. The count is left to the
// callers to check.
std::vector<int> ChallengeNumbers(const std::string& chunk) {
    std::istringstream words(chunk);
    std::string first;
    words >> first;
    std::vector<int> numbers;
    for (int n = 0; words >> n;) numbers.push_back(n);
    return numbers;
}

// Challenge numbers count letters from 1: with the password "ABCDEFGHIJ" the numbers 3, 1, 10 give
// "CAJ". A number outside the password makes at() throw instead of reading past its end; 0 becomes
// a huge index and throws too.
std::string Answer(const std::vector<int>& numbers, const std::string& password) {
    std::string answer;
    for (int n : numbers) answer += password.at(static_cast<std::size_t>(n - 1));
    return answer;
}

// The fields are type, sender, BBS area, addressee, BID and size, as the stored message shows
// later. The size need not agree with the stream that follows: some tests propose 40 or 9 bytes
// and still get "+".
std::string Proposal(std::string_view bid, std::size_t size) {
    return "FA B QQ9ZZZ WW ALL " + std::string(bid) + " " + std::to_string(size) + "\r";
}

// One input and every chunk it must draw, in order. An empty list demands silence.
struct Step {
    std::string say;
    Chunks expect;
};

// ---- the connected dialogue -------------------------------------------------------------

TEST_F(SimBbsTest, ScriptedConversation) {
    ASSERT_TRUE(bbs->Connect("QQ9ZZZ-2"));
    EXPECT_EQ(Take(), (Chunks{GREETING, PROMPT}));
    const std::vector<Step> steps = {
        {"\r", {PROMPT}},
        {"[QIM-95.14-$]\r", {PROMPT}},
        {"F< 99\r", {"Message 99 does not exist\r"}},
        {"F< 99999999999\r", {"Message 99999999999 does not exist\r"}},
        {"F<\r", {"Message  does not exist\r"}},
        {"XYZ\r", {"Unknown command\r", PROMPT}},
        {"SYS\r", {"Unknown command\r", PROMPT}},  // no sysop password here
        {"   \r", {PROMPT}},
        {"B\r", {"73 de QQ9BBS\r", std::string(DISC)}},
        {"[QIM-95.14-$]\r", {}},  // after the end nothing answers
    };
    // All steps share one link, so "B" has to come near the end; only the step that proves the
    // silence after it may follow.
    for (const Step& step : steps) EXPECT_EQ(Say(step.say), step.expect) << step.say;
    EXPECT_EQ(bbs->stationSid(), "[QIM-95.14-$]");
    EXPECT_FALSE(bbs->connected());
}

TEST_F(SimBbsTest, LinesArriveInAnyPieces) {
    ConnectAndGreet();
    bbs->Receive("[QIM-95.");
    EXPECT_EQ(Take(), Chunks{});
    // The LF behind the CR must not count as an empty line of its own, for an empty line would
    // draw the prompt here. The start of the next command is kept until its CR arrives.
    bbs->Receive("14-FB$]\r\nF< ");
    EXPECT_EQ(Take(),
              Chunks{});  // after an F SID the prompt waits for a line other than a proposal
    // This completes "F< 7", the first line that is not a proposal, so the prompt held back until
    // now comes out ahead of the answer.
    bbs->Receive("7\r");
    EXPECT_EQ(Take(), (Chunks{PROMPT, "Message 7 does not exist\r"}));
}

// The forwarder sends a CR on the tick after the connect: the BBS answers it with a
// second prompt, behind the greeting's own, as FBB does on the air.
TEST_F(SimBbsTest, EveryEmptyLineAtThePromptIsAnswered) {
    ASSERT_TRUE(bbs->Connect("QQ9ZZZ-2"));
    bbs->Receive("\r");
    EXPECT_EQ(Take(), (Chunks{GREETING, PROMPT, PROMPT}));
    bbs->Receive("\r");
    EXPECT_EQ(Take(), Chunks{PROMPT});
}

// Refused calls are the empty one, one with SSID 16 and one of eight characters. They must leave
// no link behind, or the first good Connect would fail. Calls are kept in capitals, however they
// were typed.
TEST_F(SimBbsTest, OneLinkAtATime) {
    EXPECT_FALSE(bbs->Connect(""));
    EXPECT_FALSE(bbs->Connect("QQ9ZZZ-16"));
    EXPECT_FALSE(bbs->Connect("TOOLONG1"));
    ASSERT_TRUE(bbs->Connect("QQ9ZZZ"));
    EXPECT_FALSE(bbs->Connect("QQ9YYY"));
    EXPECT_EQ(bbs->stationCall(), "QQ9ZZZ");
    // Disconnect throws away the greeting still queued and frees the link at once, unlike "B",
    // whose farewell and disconnect must first be fetched with Take.
    bbs->Disconnect();
    EXPECT_EQ(Take(), Chunks{}) << "a dropped link carries nothing more";
    EXPECT_TRUE(bbs->Connect("qq9yyy-1"));
    EXPECT_EQ(bbs->stationCall(), "QQ9YYY-1");
    bbs->Receive("B\r");
    EXPECT_FALSE(bbs->Connect("QQ9ZZZ")) << "its disconnect is still to go out";
    Take();
    EXPECT_TRUE(bbs->Connect("QQ9ZZZ"));
}

// Puts the bytes of a reply together without regard to chunk borders. DISC only marks the end of
// the link and is no data, so it is left out; a test that cares about the disconnect looks for it
// in the chunks.
std::string Joined(const Chunks& chunks) {
    std::string joined;
    for (const std::string& chunk : chunks)
        if (chunk != DISC) joined += chunk;
    return joined;
}

TEST_F(SimBbsTest, SysopChallenge) {
    const std::string password = "ABCDEFGHIJ";
    struct Case {
        const char* name;
        bool right;
        // Turns the right answer into the one to send. A plain function pointer is enough, as the
        // lambdas capture nothing.
        std::string (*answer)(std::string);
    };
    // The wrong letter is chosen by looking at the right one: "CAGJB" becomes "CAAJB", and an A in
    // third place becomes a B, so the answer differs whatever numbers the BBS picked.
    const Case cases[] = {
        {"right", true, [](std::string a) { return a; }},
        {"one letter wrong", false,
         [](std::string a) { return a.replace(2, 1, a[2] == 'A' ? "B" : "A"); }},
        {"short", false, [](std::string a) { return a.substr(0, 4); }},
        {"empty", false, [](std::string) { return std::string(); }},
    };
    for (const Case& c : cases) {
        simbbs::SimBbsConfig config;
        config.sysopPassword = password;
        Reset(config);
        ConnectAndGreet();
        // Two lines in one call: the SID draws the prompt and SYS the challenge, hence two chunks.
        // The count is asserted before the chunks are indexed.
        const Chunks reply = Say("[QIM-95.14-$]\rSYS\r");
        ASSERT_EQ(reply.size(), 2u) << c.name;
        EXPECT_EQ(reply[0], PROMPT);
        EXPECT_EQ(reply[1].rfind("QQ9BBS> ", 0), 0u) << reply[1];
        EXPECT_EQ(reply[1].back(), '\r');
        const std::vector<int> numbers = ChallengeNumbers(reply[1]);
        ASSERT_EQ(numbers.size(), 5u) << reply[1];
        // The password has ten letters, so each number must lie in 1 to 10 for Answer to find its
        // letter.
        for (int n : numbers) EXPECT_TRUE(n >= 1 && n <= 10) << n;
        // Result and prompt come as a single chunk here. A wrong answer costs nothing but the
        // sysop mode: the link stays up, and the prompt follows either way.
        EXPECT_EQ(Say(c.answer(Answer(numbers, password)) + "\r"),
                  Chunks{(c.right ? "Sysop mode on\r" : "Wrong answer\r") + PROMPT})
            << c.name;
        EXPECT_EQ(bbs->sysop(), c.right) << c.name;
    }
}

// ---- node and login dialogues for connect scripts ----------------------------------------

TEST_F(SimBbsTest, NodeAndLoginDialogues) {
    const std::string node = "QQ9NOD>\r";
    const std::string disc(DISC);
    struct Case {
        const char* name;
        // Changes only what the case needs in a default configuration, so everything not set keeps
        // its default.
        void (*configure)(simbbs::SimBbsConfig&);
        Chunks greeting;
        std::vector<Step> steps;
        bool connectedAtEnd;
    };
    // The node takes its commands in either case and short or long, "c" like "CONNECT", but the
    // SSID belongs to the name: QQ9BBS-1 is another station than QQ9BBS and cannot be reached. A
    // failure leaves the caller at the node's prompt. After a successful connect the dialogue goes
    // on as if the BBS had been called directly.
    const Case cases[] = {
        {"node reaches the BBS",
         [](simbbs::SimBbsConfig& c) { c.viaNode = true; },
         {"QQ9NOD} Welcome to the node\r", node},
         {{"\r", {node}},
          {"HELLO\r", {"QQ9NOD} Invalid command\r", node}},
          {"c qq9bbs\r", {"QQ9NOD} Connected to QQ9BBS\r", GREETING, PROMPT}},
          {"[QIM-95.14-$]\r", {PROMPT}}},
         true},
        {"node cannot reach the BBS",
         [](simbbs::SimBbsConfig& c) {
             c.viaNode = true;
             c.nodeReachesBbs = false;
         },
         {"QQ9NOD} Welcome to the node\r", node},
         {{"C QQ9BBS\r", {"QQ9NOD} Failure with QQ9BBS\r", node}}, {"QUIT\r", {disc}}},
         false},
        {"node asked for another station",
         [](simbbs::SimBbsConfig& c) { c.viaNode = true; },
         {"QQ9NOD} Welcome to the node\r", node},
         {{"CONNECT QQ9BBS-1\r", {"QQ9NOD} Failure with QQ9BBS-1\r", node}},
          {"C\r", {"QQ9NOD} Invalid command\r", node}},
          {"B\r", {disc}}},
         false},
        {"login with a password",
         [](simbbs::SimBbsConfig& c) {
             c.login = simbbs::BbsLogin::Password;
             // The name is compared without case, as "qq9zzz" gets in, while the password is not:
             // the next case fails with "secret" for "Secret". An empty line at the name only
             // repeats the question.
             c.loginName = "QQ9ZZZ";
             c.loginPassword = "Secret";
         },
         {"Login :\r"},
         {{"\r", {"Login :\r"}}, {"qq9zzz\r", {"Password :\r"}}, {"Secret\r", {GREETING, PROMPT}}},
         true},
        {"login with a wrong password",
         [](simbbs::SimBbsConfig& c) {
             c.login = simbbs::BbsLogin::Password;
             c.loginPassword = "Secret";
         },
         {"Login :\r"},
         {{"anybody\r", {"Password :\r"}}, {"secret\r", {"Login failed\r", disc}}},
         false},
        {"login with a wrong name",
         [](simbbs::SimBbsConfig& c) {
             c.login = simbbs::BbsLogin::Password;
             // The password is asked for even after a wrong name, and the refusal has the same
             // words, so the reply does not tell which of the two was wrong.
             c.loginName = "QQ9ZZZ";
             c.loginPassword = "Secret";
         },
         {"Login :\r"},
         {{"QQ9YYY\r", {"Password :\r"}}, {"Secret\r", {"Login failed\r", disc}}},
         false},
        {"node, then login",
         [](simbbs::SimBbsConfig& c) {
             c.viaNode = true;
             c.login = simbbs::BbsLogin::Password;
             // No loginName is set, so any name will do, here "me"; the password alone decides.
             // The login question takes the place of the greeting behind the node's connect line.
             c.loginPassword = "pw";
         },
         {"QQ9NOD} Welcome to the node\r", node},
         {{"C QQ9BBS\r", {"QQ9NOD} Connected to QQ9BBS\r", "Login :\r"}},
          {"me\r", {"Password :\r"}},
          {"pw\r", {GREETING, PROMPT}}},
         true},
    };
    for (const Case& c : cases) {
        simbbs::SimBbsConfig config;
        c.configure(config);
        Reset(config);
        ASSERT_TRUE(bbs->Connect("QQ9ZZZ-2")) << c.name;
        EXPECT_EQ(Take(), c.greeting) << c.name;
        for (const Step& step : c.steps)
            EXPECT_EQ(Say(step.say), step.expect) << c.name << ": " << step.say;
        // A refused login and a farewell at the node end the link, whereas a failed connect from
        // the node does not.
        EXPECT_EQ(bbs->connected(), c.connectedAtEnd) << c.name;
    }
}

// The challenge a script's PASSWORD line answers: a first word, then five numbers.
TEST_F(SimBbsTest, LoginChallenge) {
    for (const bool right : {true, false}) {
        simbbs::SimBbsConfig config;
        config.login = simbbs::BbsLogin::Challenge;
        config.loginPassword = "ZYXWVUTSRQ";
        Reset(config);
        ASSERT_TRUE(bbs->Connect("QQ9ZZZ-2"));
        EXPECT_EQ(Take(), Chunks{"Login :\r"});
        const Chunks challenge = Say("QQ9ZZZ\r");
        ASSERT_EQ(challenge.size(), 1u);
        EXPECT_EQ(challenge[0].rfind("Password: ", 0), 0u) << challenge[0];
        const std::vector<int> numbers = ChallengeNumbers(challenge[0]);
        ASSERT_EQ(numbers.size(), 5u);
        std::string answer = Answer(numbers, config.loginPassword);
        // Moving the first letter to the end might change nothing if all letters were alike, so
        // the "!" also makes the answer too long. "XZVRY" becomes "ZVRYX!".
        if (!right) answer = answer.substr(1) + answer[0] + "!";
        // Unlike a wrong sysop answer, a failed login ends the link.
        const Chunks expected =
            right ? Chunks{GREETING, PROMPT} : Chunks{"Login failed\r", std::string(DISC)};
        EXPECT_EQ(Say(answer + "\r"), expected);
    }
}

// ---- download ---------------------------------------------------------------------------

TEST_F(SimBbsTest, DownloadIsTheStoredMessageAsBlockStream) {
    ConnectAndGreet();
    // The sizes include an empty body, which must still give a complete stream with a title, and
    // one that needs many blocks.
    for (const std::size_t size : {0u, 1u, 245u, 5000u}) {
        const std::string body = MixedBody(size);
        const std::string title = "Title of " + std::to_string(size);
        const std::int32_t number = PostMessage('B', "ALL", "QQ9AAA", title, body);
        ASSERT_GT(number, 0);
        const ReceivedStream stream =
            ParseStream(Joined(Say("F< " + std::to_string(number) + "\r")));
        EXPECT_EQ(stream.status, BlockStreamStatus::Complete) << size;
        // Joined holds all that was sent, so no trailing bytes means that no prompt follows the
        // stream.
        EXPECT_EQ(stream.trailing, 0u);
        EXPECT_TRUE(stream.checksumOk);
        EXPECT_EQ(stream.title, title);
        std::vector<std::uint8_t> expanded;
        ASSERT_EQ(LzhExpand(stream.data, expanded), LzhResult::Ok);
        EXPECT_EQ(Text(expanded), body) << size;
    }
}

TEST_F(SimBbsTest, PrivateMailIsReadOnlyByItsOwners) {
    struct Case {
        const char* name;
        char type;
        const char* to;
        const char* from;
        bool readable;
    };
    const Case cases[] = {
        {"bulletin", 'B', "ALL", "QQ9AAA", true},
        {"private to the station", 'P', "QQ9ZZZ", "QQ9AAA", true},
        {"private from the station", 'P', "QQ9AAA", "QQ9ZZZ", true},
        {"private to another", 'P', "QQ9AAA", "QQ9BBB", false},
    };
    for (const Case& c : cases) {
        // Posted before the Reset below and still expected after it: the messages outlive the BBS
        // object that Reset replaces. The number stays valid for both rounds.
        const std::int32_t number = PostMessage(c.type, c.to, c.from, c.name, "Body\r\n");
        for (const bool asSysop : {false, true}) {
            simbbs::SimBbsConfig config;
            config.sysopPassword = "SECRET";
            Reset(config);
            // The station calls with SSID 3, while the messages name plain QQ9ZZZ. Ownership
            // therefore has to be decided without the SSID.
            ConnectAndGreet("QQ9ZZZ-3");
            if (asSysop) {
                const Chunks challenge = Say("SYS\r");
                ASSERT_EQ(challenge.size(), 1u);
                Say(Answer(ChallengeNumbers(challenge[0]), "SECRET") + "\r");
                ASSERT_TRUE(bbs->sysop());
            }
            const std::string reply = Joined(Say("F< " + std::to_string(number) + "\r"));
            // A block stream begins with SOH (0x01) and a text answer does not, so the first byte
            // tells them apart.
            const bool readable = !reply.empty() && reply[0] == '\x01';
            EXPECT_EQ(readable, c.readable || asSysop) << c.name << " sysop " << asSysop;
            if (!readable) {
                // The refusal reads exactly like the one for a number that does not exist, so a
                // stranger does not learn that the mail is there.
                EXPECT_EQ(reply, "Message " + std::to_string(number) + " does not exist\r");
            }
        }
    }
}

// ---- upload -----------------------------------------------------------------------------

class SimBbsUploadTest : public SimBbsTest {
  protected:
    // Also called by hand after a Reset, to bring the new BBS to the point where proposals are
    // accepted. The F in the SID is what keeps the prompt back; without it the list would not be
    // empty.
    void SetUp() override {
        ConnectAndGreet();
        ASSERT_EQ(Say("[QIM-95.14-FB$]\r"), Chunks{});  // the proposals come unprompted
    }
};

TEST_F(SimBbsUploadTest, AcceptedMessageIsStoredByteForByte) {
    const std::string body = MixedBody(1200);
    const std::string stream = StreamOf("A message to all", body);
    // "F>" closes the batch, and the "FS" line holds one sign per proposal. The stream may follow
    // only after a "+", and "FF" then hands over the turn.
    EXPECT_EQ(Say(Proposal("12_QQ9ZZZ", stream.size()) + "F>\r"), Chunks{"FS +\r"});
    EXPECT_EQ(Say(stream), Chunks{"FF\r"});

    // Asserted, not just expected, because begin() is dereferenced next.
    ASSERT_EQ(bbs->mailbox().messages().size(), 1u);
    const BbsMessage& stored = bbs->mailbox().messages().begin()->second;
    EXPECT_EQ(stored.number, 1);
    EXPECT_EQ(stored.type, 'B');
    EXPECT_EQ(stored.from, "QQ9ZZZ");
    EXPECT_EQ(stored.atBbs, "WW");
    EXPECT_EQ(stored.to, "ALL");
    EXPECT_EQ(stored.bid, "12_QQ9ZZZ");
    EXPECT_EQ(stored.title, "A message to all");
    EXPECT_EQ(stored.date, "250101");
    EXPECT_EQ(Text(stored.body), body);

    // On disk too: a BBS started on the same folder holds it.
    simbbs::SimBbs again(clock, bbs->config());
    ASSERT_TRUE(again.Open());
    ASSERT_NE(again.mailbox().Find(1), nullptr);
    EXPECT_EQ(*again.mailbox().Find(1), stored);

    // The new message goes on the air in the header list.
    EXPECT_EQ(Take(), Chunks{});
    ASSERT_EQ(unproto.size(), 1u);
    EXPECT_EQ(unproto[0].from, "QQ9BBS");
    EXPECT_EQ(unproto[0].to, "FBB");
    // The size in the list is that of the expanded body, 1200, and not that of the stream.
    // Addressee and area are padded to six characters.
    EXPECT_EQ(Text(unproto[0].bytes), "1 B 1200 ALL    WW     QQ9ZZZ 250101 A message to all\r");
}

TEST_F(SimBbsUploadTest, ProposalsAnswered) {
    PostMessage('B', "ALL", "QQ9AAA", "Known", "x");  // its BID is 1_QQ9BBS
    const std::string stream = StreamOf("New", "Fresh text\r\n");
    // The steps build on each other. The second 7_QQ9ZZZ of a batch is refused although nothing is
    // stored yet, since the first one has just been accepted. Once its stream is in, the same BID
    // is refused in a new batch too.
    const std::vector<Step> steps = {
        // BIDs compare without case; with nothing to receive the turn is the BBS's: "FF".
        {Proposal("1_qq9bbs", 40) + "F>\r", {"FS -\r", "FF\r"}},
        {Proposal("7_QQ9ZZZ", 40) + Proposal("7_QQ9ZZZ", 40) + "F>\r", {"FS +-\r"}},
        {stream, {"FF\r"}},
        {Proposal("1_QQ9BBS", 40) + Proposal("7_QQ9ZZZ", 40) + "F>\r", {"FS --\r", "FF\r"}},
        {"F< 2\r", {}},  // the stored message, checked below
    };
    for (const Step& step : steps) {
        const Chunks reply = Say(step.say);
        // The download is compressed, so it is parsed and judged by title and checksum instead of
        // being compared with a literal.
        if (step.say.starts_with("F<")) {
            const ReceivedStream got = ParseStream(Joined(reply));
            EXPECT_TRUE(got.checksumOk);
            EXPECT_EQ(got.title, "New");
        } else {
            EXPECT_EQ(reply, step.expect) << step.say;
        }
    }
    EXPECT_EQ(bbs->mailbox().messages().size(), 2u);
}

TEST_F(SimBbsUploadTest, BatchWithChecksum) {
    PostMessage('B', "ALL", "QQ9AAA", "Known", "x");
    const std::string lines =
        Proposal("7_QQ9ZZZ", 40) + Proposal("1_QQ9BBS", 40) + Proposal("8_QQ9ZZZ", 40);
    unsigned sum = 0;
    for (char c : lines) sum += static_cast<unsigned char>(c);
    char checksum[8];
    // The checksum brings the sum of all bytes, CRs included, to a multiple of 256. A sum of 1000
    // leaves 232, so 24 is sent, as "18". The outer modulo turns 256 into 0; otherwise a sum that
    // divides evenly would give "100".
    std::snprintf(checksum, sizeof checksum, "%02X", (256 - sum % 256) % 256);
    EXPECT_EQ(Say(lines + "F> " + checksum + "\r"), Chunks{"FS +-+\r"});
    // Streams come in the order of the accepted proposals, with the refused one left out. After
    // the first there is no answer; "FF" waits for the last.
    EXPECT_EQ(Say(StreamOf("Seven", "7\r\n")), Chunks{});
    EXPECT_EQ(Say(StreamOf("Eight", "8\r\n")), Chunks{"FF\r"});
    EXPECT_EQ(bbs->mailbox().Find(2)->bid, "7_QQ9ZZZ");
    EXPECT_EQ(bbs->mailbox().Find(3)->title, "Eight");
}

TEST_F(SimBbsUploadTest, DamagedStreamsRefused) {
    struct Case {
        const char* name;
        std::string (*damage)(std::string);
        Chunks reply;
        bool stillConnected;
    };
    const Case cases[] = {
        {"checksum one off",
         [](std::string s) {
             // The last byte of a stream is its checksum.
             ++s.back();
             return s;
         },
         {"*** Checksum error\r"},
         true},
        {"data byte changed",
         [](std::string s) {
             // Index 17 is STX, 18 the length and 19 the first data byte, so this flips a bit in
             // the second one. The block structure stays intact, and only the checksum can notice.
             s[20] ^= 0x10;  // the header block of "Damaged" is 17 bytes, then STX and n
             return s;
         },
         {"*** Checksum error\r"},
         true},
        {"no block where one must begin",
         [](std::string s) {
             // The parser no longer knows where it is in the stream, so this ends the link, while
             // a wrong checksum at a proper end leaves it usable.
             s[s.size() - 2] = 'X';  // in place of EOT
             return s;
         },
         {"*** Protocol error\r", std::string(DISC)},
         false},
        {"right checksum, damaged length",
         [](std::string) {
             // The first four bytes are the expanded length, low byte first: 0x7FFFFFFF, with only
             // three bytes of code behind it. BuildBlockStream adds a correct checksum, so the
             // damage is found only on expanding.
             const std::vector<std::uint8_t> code = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
             return Text(BuildBlockStream("Damaged", code));
         },
         {"*** Message cannot be expanded\r"},
         true},
    };
    for (const Case& c : cases) {
        simbbs::SimBbsConfig config;
        // Each case has a folder of its own. In a shared one the "Again" message of an earlier
        // case would still be there, and its BID would be refused.
        config.mailboxFolder = std::string("BOX ") + c.name;
        Reset(config);
        SetUp();
        const std::string stream = StreamOf("Damaged", MixedBody(600));
        ASSERT_EQ(Say(Proposal("5_QQ9ZZZ", stream.size()) + "F>\r"), Chunks{"FS +\r"});
        EXPECT_EQ(Say(c.damage(stream)), c.reply) << c.name;
        EXPECT_TRUE(bbs->mailbox().messages().empty()) << c.name;
        EXPECT_EQ(bbs->connected(), c.stillConnected) << c.name;
        if (!c.stillConnected) continue;
        // The next proposal goes on in the same session, and the BID is still free.
        const std::string good = StreamOf("Again", "Fine\r\n");
        EXPECT_EQ(Say(Proposal("5_QQ9ZZZ", good.size()) + "F>\r"), Chunks{"FS +\r"});
        EXPECT_EQ(Say(good), Chunks{"FF\r"});
        EXPECT_EQ(bbs->mailbox().messages().size(), 1u);
    }
}

TEST_F(SimBbsUploadTest, MalformedProposalsEndTheLink) {
    // In turn: an empty field, a negative size, a size too large, a type of two letters, an end
    // without proposals, a wrong checksum, a foreign line inside a batch, and a sixth proposal.
    // The last one fails without any "F>", as a batch holds five at most.
    for (const std::string& bad :
         {std::string("FA B QQ9ZZZ  ALL 12_QQ9ZZZ 345\r"),
          std::string("FA B QQ9ZZZ WW ALL 12_QQ9ZZZ -1\r"),
          std::string("FA B QQ9ZZZ WW ALL 12_QQ9ZZZ 99999999999\r"),
          std::string("FA BB QQ9ZZZ WW ALL 12_QQ9ZZZ 345\r"), std::string("F>\r"),
          Proposal("1_A", 1) + "F> 00\r",  // checksum does not agree
          Proposal("1_A", 1) + "HELLO\r",
          Proposal("1_A", 1) + Proposal("2_A", 1) + Proposal("3_A", 1) + Proposal("4_A", 1) +
              Proposal("5_A", 1) + Proposal("6_A", 1)}) {
        Reset(simbbs::SimBbsConfig());
        SetUp();
        EXPECT_EQ(Say(bad), (Chunks{"*** Protocol error\r", std::string(DISC)})) << bad;
    }
}

// ---- chunking ---------------------------------------------------------------------------

TEST_F(SimBbsTest, ChunkingAtEverySizeGivesTheSameMessages) {
    const std::string body = MixedBody(700);
    const std::int32_t number = PostMessage('B', "ALL", "QQ9AAA", "Split", body);
    ConnectAndGreet();
    const std::string whole = Joined(Say("F< " + std::to_string(number) + "\r"));
    const std::string upload = StreamOf("Up", body);
    ASSERT_GT(whole.size(), 300u);
    // Runs from single bytes to one more than the stream, so the last two sizes both give exactly
    // one chunk.
    for (std::size_t size = 1; size <= whole.size() + 1; ++size) {
        // Out: every chunk within the size, together the same stream.
        bbs->faults().streamChunkSize = size;
        const Chunks chunks = Say("F< " + std::to_string(number) + "\r");
        // Division rounded up: 301 bytes in chunks of 100 make 4, the last holding a single byte.
        ASSERT_EQ(chunks.size(), (whole.size() + size - 1) / size) << size;
        for (const std::string& chunk : chunks) ASSERT_LE(chunk.size(), size);
        ASSERT_EQ(Joined(chunks), whole) << size;

        // In: the upload cut into pieces of this size is stored the same.
        const std::string bid = std::to_string(size) + "_QQ9ZZZ";
        ASSERT_EQ(Say(Proposal(bid, upload.size()) + "F>\r"), Chunks{"FS +\r"}) << size;
        Chunks replies;
        for (std::size_t at = 0; at < upload.size(); at += size) {
            const Chunks reply = Say(upload.substr(at, size));
            replies.insert(replies.end(), reply.begin(), reply.end());
        }
        ASSERT_EQ(replies, Chunks{"FF\r"}) << size;
        const BbsMessage* stored = bbs->mailbox().Find(bbs->mailbox().LastNumber());
        ASSERT_EQ(stored->bid, bid);
        ASSERT_EQ(Text(stored->body), body) << size;
    }
}

TEST_F(SimBbsTest, TextChunkSizeSplitsEveryReply) {
    // Set before Connect, because the greeting is queued there. This size is for text replies;
    // streams have their own, streamChunkSize.
    bbs->faults().chunkSize = 4;
    ASSERT_TRUE(bbs->Connect("QQ9ZZZ-2"));
    const Chunks chunks = Take();
    EXPECT_EQ(Joined(chunks), GREETING + PROMPT);
    for (const std::string& chunk : chunks) EXPECT_LE(chunk.size(), 4u);
    // Zero switches the splitting off.
    bbs->faults().chunkSize = 0;
    EXPECT_EQ(Say("F< 3\r"), Chunks{"Message 3 does not exist\r"});
}

// ---- faults -----------------------------------------------------------------------------

TEST_F(SimBbsTest, DownloadCutInTheMiddle) {
    const std::int32_t number = PostMessage('B', "ALL", "QQ9AAA", "Cut", MixedBody(2000));
    ConnectAndGreet();
    const std::string request = "F< " + std::to_string(number) + "\r";
    // Fetched before any fault is set, as the measure for the cut transfers.
    const std::string whole = Joined(Say(request));
    for (const std::size_t after :
         {std::size_t{0}, std::size_t{1}, std::size_t{300}, whole.size() - 1}) {
        // Counts the transfers still to be cut and falls back to 0 once used, so it is set again
        // in every round. With 0 bytes only the disconnect arrives; with size - 1 just the
        // checksum byte is missing.
        bbs->faults().cutDownloads = 1;
        bbs->faults().cutDownloadAfter = after;
        const Chunks chunks = Say(request);
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks.back(), DISC) << after;
        EXPECT_EQ(Joined(chunks), whole.substr(0, after)) << after;
        EXPECT_FALSE(bbs->connected());
        EXPECT_EQ(bbs->faults().cutDownloads, 0);
        // The cut hits one transfer: the next session gets the message whole.
        ConnectAndGreet();
        EXPECT_EQ(Joined(Say(request)), whole) << after;
    }
    // A cut beyond the end of the stream is no cut.
    bbs->faults().cutDownloads = 1;
    bbs->faults().cutDownloadAfter = whole.size();
    EXPECT_EQ(Joined(Say(request)), whole);
    EXPECT_TRUE(bbs->connected());
}

TEST_F(SimBbsTest, UploadCutInTheMiddle) {
    const std::string stream = StreamOf("Cut", MixedBody(2000));
    for (const std::size_t after :
         {std::size_t{0}, std::size_t{1}, std::size_t{300}, stream.size() - 1}) {
        Reset(simbbs::SimBbsConfig());
        ConnectAndGreet();
        bbs->faults().cutUploads = 1;
        bbs->faults().cutUploadAfter = after;
        ASSERT_EQ(Say("FA B QQ9ZZZ WW ALL 3_QQ9ZZZ 9\rF>\r"), Chunks{"FS +\r"});
        // In two pieces, so that the cut also falls inside a later chunk.
        Chunks replies = Say(stream.substr(0, 100));
        // Cuts at 0 and 1 fall into the first piece, those at 300 and beyond into this one. After
        // an early cut these bytes meet a closed link and must draw no second disconnect.
        const Chunks rest = Say(stream.substr(100));
        replies.insert(replies.end(), rest.begin(), rest.end());
        EXPECT_EQ(replies, Chunks{std::string(DISC)}) << after;
        EXPECT_FALSE(bbs->connected());
        EXPECT_TRUE(bbs->mailbox().messages().empty());
        EXPECT_EQ(bbs->faults().cutUploads, 0);
    }
}

TEST_F(SimBbsTest, CorruptedDownloadChecksum) {
    const std::int32_t number = PostMessage('B', "ALL", "QQ9AAA", "Sum", MixedBody(900));
    ConnectAndGreet();
    const std::string request = "F< " + std::to_string(number) + "\r";
    // Only the next download is spoiled, so the second request on the same link serves as the
    // comparison.
    bbs->faults().corruptDownloads = 1;
    const ReceivedStream bad = ParseStream(Joined(Say(request)));
    EXPECT_EQ(bad.status, BlockStreamStatus::Complete);
    EXPECT_FALSE(bad.checksumOk);
    const ReceivedStream good = ParseStream(Joined(Say(request)));
    EXPECT_TRUE(good.checksumOk);
    EXPECT_EQ(bad.data, good.data) << "only the checksum byte is off";
}

TEST_F(SimBbsTest, SlowAnswers) {
    // Set before Connect, so that the greeting is already held back.
    bbs->faults().replyDelayMs = 5000;
    const std::int64_t start = clock.nowMs;
    ASSERT_TRUE(bbs->Connect("QQ9ZZZ-2"));
    EXPECT_EQ(bbs->NextReleaseMs(), start + 5000);
    clock.nowMs = start + 4999;
    EXPECT_EQ(Take(), Chunks{});
    clock.nowMs = start + 5000;
    // Greeting and prompt come out together: the delay applies to the answer as a whole and does
    // not add up over its chunks.
    EXPECT_EQ(Take(), (Chunks{GREETING, PROMPT}));
    EXPECT_EQ(bbs->NextReleaseMs(), std::nullopt);
}

TEST_F(SimBbsTest, LinkSpeedPacesWhatIsSent) {
    // Bytes times 8000 divided by the bit rate: 150 bytes are 1200 bits, one second at 1200 bps. A
    // rate of 0 means no pacing.
    EXPECT_EQ(simbbs::AirTimeMs(150, 1200), 1000);
    EXPECT_EQ(simbbs::AirTimeMs(1200, 9600), 1000);
    EXPECT_EQ(simbbs::AirTimeMs(1, 9600), 1);  // rounded up
    EXPECT_EQ(simbbs::AirTimeMs(5000, 0), 0);

    const std::int32_t number = PostMessage('B', "ALL", "QQ9AAA", "Paced", MixedBody(3000));
    for (const int bps : {1200, 9600}) {
        Reset(simbbs::SimBbsConfig());
        bbs->faults().bitsPerSecond = bps;
        const std::int64_t start = clock.nowMs;
        ASSERT_TRUE(bbs->Connect("QQ9ZZZ-2"));
        // The greeting leaves only once its bytes are on the air, the prompt after it.
        const std::int64_t greetingDone = start + simbbs::AirTimeMs(GREETING.size(), bps);
        clock.nowMs = greetingDone - 1;
        EXPECT_EQ(Take(), Chunks{});
        clock.nowMs = greetingDone;
        EXPECT_EQ(Take(), Chunks{GREETING});
        clock.nowMs = greetingDone + simbbs::AirTimeMs(PROMPT.size(), bps);
        EXPECT_EQ(Take(), Chunks{PROMPT});

        // A stream takes its bytes' time on the air, chunk after chunk.
        bbs->Receive("F< " + std::to_string(number) + "\r");
        const std::int64_t asked = clock.nowMs;
        std::size_t bytes = 0;
        std::int64_t last = asked;
        // The clock jumps from one release to the next until nothing is queued; last then holds
        // the moment the final chunk left.
        while (const auto next = bbs->NextReleaseMs()) {
            EXPECT_GE(*next, last);
            clock.nowMs = last = *next;
            bytes += Joined(Take()).size();
        }
        const std::int64_t exact = simbbs::AirTimeMs(bytes, bps);
        // Streams leave in chunks of 250 bytes, each rounded up by itself. At 9600 bps 600 bytes
        // take 500 ms in one go, but 209 + 209 + 84 = 502 in three chunks, within the 3 ms
        // allowed.
        const auto chunks = static_cast<std::int64_t>((bytes + 249) / 250);
        EXPECT_GE(last - asked, exact) << bps;
        EXPECT_LE(last - asked, exact + chunks) << bps;  // each chunk rounds up one ms at most
    }
}

}  // namespace
}  // namespace qim::test
