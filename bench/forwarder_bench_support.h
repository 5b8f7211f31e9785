// What the forwarder's benches share: a bus and a mail light nobody watches, and a stop
// when the station cannot be set up.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "forwarder/fwd_session.h"
#include "platform/message_bus.h"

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

// A station that could not be set up would time a session that moves nothing.
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::exit(1);
}

}  // namespace qim::bench
