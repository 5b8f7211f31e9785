// A simulated BBS in a folder of its own, on a clock the test moves by hand, and helpers
// that read what it sent. Shared by the simulated BBS's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/bbs/sim_bbs.h"

namespace qim::test {

class ManualClock : public simbbs::BbsClock {
  public:
    std::int64_t NowMs() const override { return nowMs; }
    std::int64_t nowMs = 1'735'689'600'000;  // 2025-01-01 00:00 UTC
};

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

inline std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// What the link carried, a chunk per entry; a disconnect shows as DISC.
inline constexpr std::string_view DISC = "<disconnect>";

class SimBbsTest : public ::testing::Test {
  protected:
    SimBbsTest() { Reset(simbbs::SimBbsConfig()); }

    void Reset(simbbs::SimBbsConfig config) {
        config.listEveryMs = 0;  // no heartbeat unless a test asks for it
        bbs = std::make_unique<simbbs::SimBbs>(clock, std::move(config));
        ASSERT_TRUE(bbs->Open());
    }

    // Connected data and disconnects due now; unproto frames go to `unproto`.
    std::vector<std::string> Take() {
        std::vector<std::string> chunks;
        for (simbbs::BbsOut& out : bbs->TakeDue()) {
            switch (out.kind) {
                case simbbs::BbsOutKind::Data:
                    chunks.push_back(Text(out.bytes));
                    break;
                case simbbs::BbsOutKind::Disconnect:
                    chunks.push_back(std::string(DISC));
                    break;
                case simbbs::BbsOutKind::Unproto:
                    unproto.push_back(std::move(out));
                    break;
            }
        }
        return chunks;
    }

    // The connected data due now, joined.
    std::string TakeJoined() {
        std::string joined;
        for (const std::string& chunk : Take())
            if (chunk != DISC) joined += chunk;
        return joined;
    }

    std::vector<std::string> Say(std::string_view text) {
        bbs->Receive(text);
        return Take();
    }

    // Connects and passes over the greeting.
    void ConnectAndGreet(std::string_view call = "QQ9ZZZ-2") {
        ASSERT_TRUE(bbs->Connect(call));
        Take();
    }

    std::int32_t PostMessage(char type, std::string to, std::string from, std::string title,
                             std::string body) {
        simbbs::BbsMessage message;
        message.type = type;
        message.to = std::move(to);
        message.atBbs = "WW";
        message.from = std::move(from);
        message.title = std::move(title);
        message.body = Bytes(body);
        return bbs->Post(std::move(message), false);
    }

    TempDir dir;
    ManualClock clock;
    std::unique_ptr<simbbs::SimBbs> bbs;
    std::vector<simbbs::BbsOut> unproto;
};

}  // namespace qim::test
