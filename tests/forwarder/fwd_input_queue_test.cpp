// One input at a time: the queue itself, and the session with an engine that answers
// while the station is still poking. Whatever the engine delivers during a poke must
// come out as if it had come after the input that poked.
#include "forwarder/fwd_input_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/forwarder/fwd_session_fixture.h"

namespace qim {
namespace {

using Strings = std::vector<std::string>;

TEST(InputQueueTest, InputsPostedWhileOneRunsFollowItInOrderAndBoxesComeLast) {
    InputQueue queue;
    Strings log;
    queue.Post([&] {
        log.push_back("first begins");
        queue.Post([&] {
            log.push_back("second");
            queue.AfterInputs([&] { log.push_back("box of second"); });
        });
        queue.AfterInputs([&] { log.push_back("box of first"); });
        queue.Post([&] { log.push_back("third"); });
        EXPECT_TRUE(queue.Busy());
        log.push_back("first ends");
    });
    EXPECT_FALSE(queue.Busy());
    EXPECT_EQ(log, (Strings{"first begins", "first ends", "second", "third", "box of first",
                            "box of second"}));

    // A box's own event loop lets inputs in: they run at once, and their boxes wait for
    // the open one.
    log.clear();
    queue.Post([&] {
        queue.AfterInputs([&] {
            log.push_back("box 1 opens");
            queue.Post([&] {
                log.push_back("input during box 1");
                queue.AfterInputs([&] { log.push_back("box 2"); });
            });
            log.push_back("box 1 closes");
        });
    });
    EXPECT_EQ(log, (Strings{"box 1 opens", "input during box 1", "box 1 closes", "box 2"}));

    // No input runs: a box shows at once.
    log.clear();
    queue.AfterInputs([&] { log.push_back("box"); });
    EXPECT_EQ(log, Strings{"box"});
}

// The records poked, as "kind to: data" lines.
Strings Poked(const test::FakeDde& dde) {
    Strings lines;
    for (const ENGINEREC& rec : dde.Records())
        lines.push_back(std::string(1, static_cast<char>(rec.Kind)) + " " + CallText(rec.To) +
                        ": " + test::AsText(rec.Data));
    return lines;
}

std::vector<std::uint8_t> FromBbs(std::string_view data) {
    return MakeConnData(0, "QQ9BBS", data);
}

std::vector<std::uint8_t> LinkDrop() {
    return MakeEngineText(0, ENGDATA_LINK, "(0) *** DISCONNECTED from QQ9BBS\r");
}

// Takes the session to the link's connect: the connect command is out, the link is up.
void LinkUp(test::SessionFixture& f) {
    f.win->NextSync = f.clock.now + 10'000;
    f.win->NextConnect = f.clock.now - 1;
    f.Tick();
    f.Tick();
    f.Event(FWD_EVENT_CONNECTED);
}

struct Probe {
    const char* name;
    std::string ini;
    std::function<void(test::SessionFixture&)> before;   // up to the input that pokes
    std::function<void(test::SessionFixture&)> trigger;  // the input that pokes
    int atPoke;                                          // delivered during this poke of it
    std::vector<std::uint8_t> delivered;
    std::function<void(test::SessionFixture&)> after;  // what follows
    Strings sent;                                      // connected data, in order
    FwdStep step;
    int state;
};

struct Outcome {
    Strings poked;
    Strings statuses;
    FwdStep step;
    int state;
    std::string sendStatuses;
    bool scriptOpen;
    bool anyPokeWaited = false;
};

// Runs a probe with the record delivered during the poke, or after the trigger.
Outcome RunProbe(const Probe& p, bool duringPoke) {
    test::SessionFixture f(p.ini);
    test::WriteWholeFile("CONNECT.SCR", "");
    p.before(f);
    f.dde.pokes.clear();
    f.host.statusTexts.clear();
    int pokes = 0;
    if (duringPoke) {
        f.dde.onPoke = [&](const test::FakeDde::PokeRecord& poke) {
            if (poke.item == "INFODATA" && pokes++ == p.atPoke) f.dde.Deliver(p.delivered);
        };
    }
    p.trigger(f);
    f.dde.onPoke = nullptr;
    if (duringPoke) {
        EXPECT_GT(pokes, p.atPoke) << "the trigger made too few pokes";
    } else {
        f.dde.Deliver(p.delivered);
    }
    if (p.after) p.after(f);
    Outcome out{Poked(f.dde),
                f.host.statusTexts,
                f.win->Step,
                f.win->State,
                test::SessionFixture::Statuses(SEND_INDEX_PATH),
                f.win->Script.ScriptFile != nullptr};
    for (const test::FakeDde::PokeRecord& poke : f.dde.pokes)
        out.anyPokeWaited = out.anyPokeWaited || poke.waited;
    const Strings sent = [&] {
        Strings frames;
        for (const ENGINEREC& rec : f.dde.Records())
            if (rec.Kind == ENGREC_DATA) frames.push_back(test::AsText(rec.Data));
        return frames;
    }();
    EXPECT_EQ(sent, p.sent) << (duringPoke ? "during the poke" : "after the input");
    return out;
}

TEST(InputOrderTest, WhatComesDuringAPokeIsTakenAfterTheInputThatPoked) {
    const std::string script = "[SCRIPT]\nSCRIPTCONNECT=CONNECT.SCR\n";
    auto withScript = [](std::string text) {
        return [text](test::SessionFixture& f) {
            test::WriteWholeFile("CONNECT.SCR", text);
            LinkUp(f);
        };
    };
    const std::string body(230 * 9, 'b');
    const Probe probes[] = {
        {"a second chunk of the greeting during the script's SEND", script,
         [&](test::SessionFixture& f) {
             withScript("WAITFOR [[\r\nSEND X\r\n")(f);
             f.Tick();  // the script waits for the greeting
         },
         [](test::SessionFixture& f) { f.Data("[QQBB"); }, 0, FromBbs("S-1.00-BFHM$]\r"),
         [](test::SessionFixture& f) { f.Data("QQ9BBS BBS>\r"); },
         Strings{"X\r", "[QIM-95.14-FB$]\r"}, FWD_STEP_NEXT_SEND, FWD_STATE_SESSION},
        {"a link drop during the connect script's SEND", script,
         withScript("SEND X\r\nWAITPROMPT\r\nSEND Y\r\n"),
         [](test::SessionFixture& f) { f.Tick(); }, 0, LinkDrop(),
         [](test::SessionFixture& f) {
             f.Data("QQ9BBS>\r");
             f.Tick();
         },
         Strings{"X\r"}, FWD_STEP_BUSY, FWD_STATE_IDLE},
        {"a link drop during the disconnect script's SEND",
         "[SCRIPT]\nSCRIPTDCONNECT=CONNECT.SCR\n",
         [](test::SessionFixture& f) {
             test::WriteWholeFile("CONNECT.SCR", "SEND BYE\r\nWAITPROMPT\r\nSEND Y\r\n");
             f.ConnectThroughSid();
             f.Tick();  // no file to send: on to the disconnect script
         },
         [](test::SessionFixture& f) { f.Tick(); }, 0, LinkDrop(),
         [](test::SessionFixture& f) {
             f.Data("QQ9BBS>\r");
             f.Tick();
         },
         Strings{"BYE\r"}, FWD_STEP_BUSY, FWD_STATE_IDLE},
        {"a prompt during the connect CR", "", LinkUp, [](test::SessionFixture& f) { f.Tick(); }, 0,
         FromBbs("QQ9BBS BBS>\r"), nullptr, Strings{"\r", "[QIM-95.14-FB$]\r"}, FWD_STEP_NEXT_SEND,
         FWD_STATE_SESSION},
        {"a prompt during the challenge answer", script,
         [&](test::SessionFixture& f) {
             withScript("PASSWORD NODEPASS\r\nWAITPROMPT\r\nSEND C QQ9BBS\r\n")(f);
             f.Tick();
         },
         [](test::SessionFixture& f) { f.Data("QQ9NOD> 8 1 2 3 4\r"); }, 0, FromBbs("Ok>\r"),
         nullptr, Strings{"SNODE\r", "C QQ9BBS\r"}, FWD_STEP_WAIT_PROMPT, FWD_STATE_SESSION},
        {"a chunk during a SEND is no prompt for the WAITPROMPT after it", script,
         [&](test::SessionFixture& f) {
             withScript("WAITPROMPT\r\nSEND b\r\nWAITPROMPT\r\nSEND c\r\n")(f);
             f.Tick();
         },
         [](test::SessionFixture& f) { f.Data("A>\r"); }, 0, FromBbs("hello\r"), nullptr,
         Strings{"b\r"}, FWD_STEP_IN_SCRIPT, FWD_STATE_SESSION},
        {"a failure report during the body burst", "",
         [&](test::SessionFixture& f) {
             test::SessionFixture::QueueOut(21, body);
             f.win->SendsPending = 1;
             f.ConnectThroughSid();
             f.Tick();  // the proposal
             f.Data("FS +\r");
         },
         [](test::SessionFixture& f) { f.Tick(); }, 2, FromBbs("*** Error in the message\r"),
         [](test::SessionFixture& f) { f.Tick(); }, Strings(7, std::string(230, 'b')),
         FWD_STEP_DISCONNECT_SCRIPT, FWD_STATE_SESSION},
        {"the prompt after the SID during the first of its two pokes", "[BBS]\nSYSOP=ABCDEFGHIJ\n",
         [](test::SessionFixture& f) { f.ConnectUpToPrompt(); },
         [](test::SessionFixture& f) { f.Data("QQ9BBS>\r"); }, 0, FromBbs("QQ9BBS>\r"),
         [](test::SessionFixture& f) { f.Data("QQ9BBS> 1 3 0 11 10 2 4\r"); },
         Strings{"[QIM-95.14-FB$]\r", "SYS\r", "ACJBD\r"}, FWD_STEP_SYS_DONE, FWD_STATE_SESSION},
        {"the prompt during the first beacon piece", "",
         [](test::SessionFixture& f) {
             test::WriteWholeFile("BEACON.TXT", std::string(300, 'x'));
             f.win->BeaconFile = "BEACON.TXT";
             f.win->BeaconEvery = 3600;
             f.ConnectUpToPrompt();
             f.win->NextBeacon = f.clock.now - 1;
         },
         [](test::SessionFixture& f) { f.Tick(); }, 0, FromBbs("QQ9BBS BBS>\r"), nullptr,
         Strings{"[QIM-95.14-FB$]\r"}, FWD_STEP_NEXT_SEND, FWD_STATE_SESSION},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const Outcome during = RunProbe(p, true);
        const Outcome later = RunProbe(p, false);
        EXPECT_EQ(during.poked, later.poked);
        EXPECT_EQ(during.statuses, later.statuses);
        EXPECT_EQ(during.step, p.step);
        EXPECT_EQ(later.step, p.step);
        EXPECT_EQ(during.state, p.state);
        EXPECT_EQ(later.state, p.state);
        EXPECT_EQ(during.sendStatuses, later.sendStatuses);
        EXPECT_EQ(during.scriptOpen, later.scriptOpen);
        EXPECT_FALSE(during.anyPokeWaited);
    }
}

// A box opens only once the inputs are done, on the state they left.
TEST(InputOrderTest, BoxesOpenOnTheStateTheInputLeft) {
    {
        SCOPED_TRACE("the engine goes away during the connect CR");
        test::SessionFixture f;
        LinkUp(f);
        const platform::DdeConv monitor = f.win->MonitorConv;
        f.dde.onPoke = [&](const test::FakeDde::PokeRecord&) {
            f.dde.onPoke = nullptr;
            f.dde.EndConversation(monitor);
        };
        int opened = 0;
        f.host.onBox = [&](const test::Box& box) {
            ++opened;
            EXPECT_EQ(box.text, "Disconnected From Packet Engine.\n Program Enters Idle Mode !");
            EXPECT_EQ(f.win->Step, FWD_STEP_WAIT_PROMPT);  // the step came to its end first
            EXPECT_EQ(f.win->MonitorConv, 0u);
            EXPECT_EQ(f.win->BbsEnabled, 0);
            EXPECT_EQ(f.host.statusTexts.back(), "Idle Mode! No Server Connection !");
        };
        f.Tick();
        EXPECT_EQ(opened, 1);
        // Idle mode: the timer moves no session step any more.
        f.Tick();
        EXPECT_EQ(f.win->Step, FWD_STEP_WAIT_PROMPT);
    }
    {
        SCOPED_TRACE("the index is missing when a list frame comes");
        test::SessionFixture f;
        std::filesystem::remove(platform::MapPath(RCV_INDEX_PATH));
        const std::string frame =
            "Fm QQ9BBS To FBB Ctl UI^ pid F0\r11 B 1234 ALL    WW     QQ1AA  240131 Hi\r";
        int opened = 0;
        f.host.onBox = [&](const test::Box& box) {
            ++opened;
            EXPECT_EQ(box, (test::Box{"QIMFWD", "File System Error !!", BoxIcon::Stop,
                                      BoxButtons::OkCancel}));
            // The frame was handled to its end: also shown.
            ASSERT_EQ(f.pane.texts.size(), 1u);
            EXPECT_EQ(f.pane.texts[0], frame);
        };
        f.dde.Deliver(MakeEngineText(0, ENGDATA_MON_U, frame));
        EXPECT_EQ(opened, 1);
    }
}

}  // namespace
}  // namespace qim
