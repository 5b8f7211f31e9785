// The lister's side of a run across programs: no progress shown, boxes counted, every
// question answered alike, and a fixed local time (Saturday, 26 December 2026, 10:00).
#pragma once

#include <ctime>
#include <string_view>

#include "lister/lister_host.h"

namespace qim::test {

struct QuietLister : ListerDialogs, PrepareProgress, PartProgress, ListerClock, StatusText {
    void ShowMessage(std::string_view, std::string_view, BoxIcon) override { ++boxes; }
    bool AskYesNo(std::string_view, std::string_view, BoxIcon) override { return answer; }
    void PlaySoundAndWait(std::string_view) override {}
    void Open() override {}
    void SetDetails(std::string_view) override {}
    void SetStep(std::string_view) override {}
    void SetPosition(int) override {}
    void SetText(std::string_view) override {}
    void Close() override {}
    void SetStatusText(std::string_view) override {}
    std::tm LocalNow() const override {
        std::tm tm{};
        tm.tm_year = 126;
        tm.tm_mon = 11;
        tm.tm_mday = 26;
        tm.tm_hour = 10;
        tm.tm_wday = 6;
        return tm;
    }

    bool answer = true;
    int boxes = 0;
};

}  // namespace qim::test
