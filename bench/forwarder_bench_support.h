// What the forwarder's benches share: a bus and a mail light nobody watches, the BBS's
// bulletins, and a stop when the station cannot be set up.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "forwarder/fwd_session.h"
#include "platform/message_bus.h"
#include "tools/bbs/sim_bbs.h"

namespace qim::bench {

class NoBus : public platform::MessageBus {
  public:
    unsigned RegisterMessage(std::string_view) override { return 1; }
    bool Post(unsigned, std::uint32_t, std::int32_t) override { return true; }
    void SetHandler(Handler) override {}
};

class NoMail : public MailIndicator {
  public:
    void SetMailIndicator(int) override {}
};

// `count` bulletins from number 11 on, to ALL at WW, each with its title and text.
inline void PostBulletins(simbbs::SimBbs& bbs, int count, std::string_view title,
                          const std::function<std::string(int)>& textOf) {
    for (int i = 0; i < count; ++i) {
        simbbs::BbsMessage message;
        message.number = 11 + i;
        message.to = "ALL";
        message.atBbs = "WW";
        message.from = "QQ1AA";
        message.title = std::string(title) + " " + std::to_string(11 + i);
        const std::string text = textOf(i);
        message.body.assign(text.begin(), text.end());
        bbs.Post(std::move(message));
    }
}

// A station that could not be set up would time a session that moves nothing.
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::exit(1);
}

}  // namespace qim::bench
