// Whole sessions with the BBS's texts delivered in every cut a radio link may give them:
// whole, in every split into two pieces, and byte by byte. Whatever the cut, the same
// frames go to the BBS and the same files and records result.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forwarder/fwd_session.h"
#include "tests/forwarder/fwd_session_fixture.h"

namespace {

using namespace qim;
using qim::test::SessionFixture;
using Strings = std::vector<std::string>;

// One text of the BBS, then the ticks the station runs before the next one.
struct Turn {
    std::string text;
    int ticks = 0;
};

// How each text is cut: at `split` (0: whole), or into single bytes.
struct Cut {
    std::size_t split = 0;
    bool bytes = false;
};

struct Outcome {
    Strings sent;  // every frame to the BBS, from the SID on
    std::string rcv, snd;
    Strings files;
    bool idle = false;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "rcv '" << o.rcv << "' snd '" << o.snd << "' idle " << o.idle << " sent:";
    for (const std::string& s : o.sent) *os << " [" << s << "]";
    *os << " files:";
    for (const std::string& s : o.files) *os << " " << s;
}

Outcome Run(const std::vector<Turn>& turns, Cut cut, const std::function<void()>& queue) {
    SessionFixture f;
    queue();
    f.win->ScanPendingReads();
    f.ConnectUpToPrompt();
    Outcome o;
    for (const Turn& turn : turns) {
        const std::string& text = turn.text;
        if (cut.bytes) {
            for (char c : text) f.Data(std::string(1, c));
        } else {
            const std::size_t at = std::min(cut.split, text.size());
            if (at > 0) f.Data(text.substr(0, at));
            if (at < text.size()) f.Data(text.substr(at));
        }
        for (int i = 0; i < turn.ticks; ++i) f.Tick();
        for (std::string& frame : f.Sent()) o.sent.push_back(std::move(frame));
    }
    o.rcv = f.Statuses(RCV_INDEX_PATH);
    o.snd = f.Statuses(SEND_INDEX_PATH);
    for (const char* name : {"BBS\\12.MSG", "BBS\\12.TMP", "BBS\\13.TMP", "SEND\\21.FWD",
                             "SEND\\21.ERR", "SEND\\22.FWD", "SEND\\22.ERR"})
        if (platform::FileExists(name)) o.files.emplace_back(name);
    o.idle = f.win->State == FWD_STATE_IDLE;
    return o;
}

void ExpectSameForEveryCut(const std::vector<Turn>& turns, const std::function<void()>& queue,
                           const Outcome& expected) {
    std::size_t longest = 0;
    for (const Turn& turn : turns) longest = std::max(longest, turn.text.size());
    EXPECT_EQ(Run(turns, {}, queue), expected) << "whole";
    EXPECT_EQ(Run(turns, {0, true}, queue), expected) << "byte by byte";
    for (std::size_t split = 1; split < longest; ++split) {
        const Outcome got = Run(turns, {split}, queue);
        EXPECT_EQ(got, expected) << "split at " << split;
        if (got != expected) break;
    }
}

const std::string kGreeting = "[FBB-7.0.11-AB1FHMRX$]\r\nHello QQ9ZZZ\r\nQQ9BBS BBS>\r";
const std::string kPrompt = "QQ9BBS BBS>\r";

TEST(ConversationTest, ADownloadSessionWhateverTheCut) {
    const std::string text = "Line one\r\nLine two\r\n";
    const std::vector<Turn> turns = {
        {kGreeting, 0},
        // The answer to the station's first CR comes late; the SID's own prompt after it.
        {kPrompt, 1},
        {kPrompt + test::MessageStream("Title", text) + kPrompt, 1},
        {"; a comment\rMessage 13 does not exist\r" + kPrompt, 4},
    };
    const auto queue = [] {
        SessionFixture::Append(RCV_INDEX_PATH, SessionFixture::Record(12, MSG_STATUS_GET));
        SessionFixture::Append(RCV_INDEX_PATH, SessionFixture::Record(13, MSG_STATUS_GET));
    };
    Outcome expected;
    expected.sent = {"[QIM-95.14-$]\r", "F< 12\r", "F< 13\r"};
    expected.rcv = "NE";
    expected.files = {"BBS\\12.MSG"};
    expected.idle = true;
    ExpectSameForEveryCut(turns, queue, expected);
}

TEST(ConversationTest, AnUploadSessionWhateverTheCut) {
    const std::vector<Turn> turns = {
        {kGreeting, 1},
        // The late prompt between the proposal and its answer is passed over.
        {kPrompt + "FS +\r", 2},
        // The BBS takes its turn at once: the message is confirmed, its mail deferred.
        {"FA P QQ1AA QQ9BBS QQ9ZZZ 5_QQ9BBS 300\rFB B QQ1AA WW ALL 6_QQ9BBS 200\rF> 3C\r", 1},
        {"FS -\r", 0},
        {"FF\r", 4},
    };
    const auto queue = [] {
        SessionFixture::QueueOut(21, "stream of 21");
        SessionFixture::QueueOut(22, "stream of 22");
    };
    Outcome expected;
    expected.sent = {"[QIM-95.14-FB$]\r",
                     "FA B QQ9ZZZ WW ALL 21_QQ9ZZZ 12\rF>\r",
                     "stream of 21",
                     "FS ==\r",
                     "FA B QQ9ZZZ WW ALL 22_QQ9ZZZ 12\rF>\r"};
    expected.snd = "BE";
    expected.files = {"SEND\\21.FWD", "SEND\\22.ERR"};
    expected.idle = true;
    ExpectSameForEveryCut(turns, queue, expected);
}

}  // namespace
