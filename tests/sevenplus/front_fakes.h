// Stand-ins for the front end's clock and its completion notice, and the files whose
// extension checks an action in the file dialog.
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

struct FileAction {
    const char* path;
    int action;
};
inline constexpr FileAction kFileActions[] = {
    {"x.7pl", IDC_SELECT_DECODE},    {"x.p01", IDC_SELECT_DECODE},
    {"x.P0A", IDC_SELECT_DECODE},    {"x.pas", IDC_SELECT_DECODE},
    {"x.err", IDC_SELECT_CORRECT},   {"x.COR", IDC_SELECT_CORRECT},
    {"x.txt", IDC_SELECT_ENCODE},    {"x", IDC_SELECT_ENCODE},
    {"in.box/x", IDC_SELECT_ENCODE}, {"in.p/x.txt", IDC_SELECT_ENCODE},
};

}  // namespace qim::test
