// Stand-ins for the front end's clock and its completion notice.
#pragma once

#include <cstdint>

#include "sevenplus/converter_front.h"
#include "sevenplus/converter_host.h"

namespace qim::test {

class FakeClock : public SecondsClock {
  public:
    std::int32_t GetSeconds() const override { return now; }
    std::int32_t now = 1000;
};

class CountingNotice : public CompletionNotice {
  public:
    void PostDone() override { ++posts; }
    int posts = 0;
};

}  // namespace qim::test
