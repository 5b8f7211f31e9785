/*
 * Takes a SendRetry through rows of session ends and checks after each one whether the next
 * connect should come soon for the files still waiting. One object lives through a whole row, so
 * an answer depends on the sessions before it.
 */
#include "forwarder/fwd_send_retry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using qim::SendRetry;

struct SessionEnd {
    std::vector<std::string> waiting;
    // A waiting file missing here was not offered in that session, which counts as another kind of
    // failure than a cut upload.
    std::set<std::string> proposed;
    bool download;
    bool soon;  // the next connect comes soon for the waiting files
};

struct RetryCase {
    const char* name;
    std::vector<SessionEnd> sessions;
};

// The third failure of one kind turns the answer to false, and a change of kind starts again at
// one. Download sessions neither add to the count nor reset it: in their row the failures are
// sessions 4, 6 and 7. Each file has its own count, and one file below three is enough for true.
const std::vector<RetryCase> kCases = {
    {"NothingWaitingBringsNothing", {{{}, {}, false, false}, {{}, {}, true, false}}},
    {"ALinkRefusedThreeTimesWaits",
     {{{"1.out"}, {}, false, true},
      {{"1.out"}, {}, false, true},
      {{"1.out"}, {}, false, false},
      {{"1.out"}, {}, false, false}}},
    {"AnUploadCutThreeTimesWaits",
     {{{"1.out"}, {"1.out"}, false, true},
      {{"1.out"}, {"1.out"}, false, true},
      {{"1.out"}, {"1.out"}, false, false}}},
    {"AnotherWayStartsTheCountAgain",
     {{{"1.out"}, {}, false, true},
      {{"1.out"}, {}, false, true},
      {{"1.out"}, {"1.out"}, false, true},
      {{"1.out"}, {"1.out"}, false, true},
      {{"1.out"}, {"1.out"}, false, false}}},
    {"DownloadSessionsAreNoFailure",
     {{{"1.out"}, {}, true, true},
      {{"1.out"}, {}, true, true},
      {{"1.out"}, {}, true, true},
      {{"1.out"}, {}, false, true},
      {{"1.out"}, {}, true, true},
      {{"1.out"}, {}, false, true},
      {{"1.out"}, {}, false, false}}},
    {"ANewFileGoesSoonBesideOneThatWaits",
     {{{"1.out"}, {}, false, true},
      {{"1.out"}, {}, false, true},
      {{"1.out"}, {}, false, false},
      {{"1.out", "2.out"}, {}, false, true},
      {{"1.out", "2.out"}, {}, false, true},
      {{"1.out", "2.out"}, {}, false, false}}},
    {"AFileThatWentIsForgotten",
     {{{"1.out"}, {"1.out"}, false, true},
      {{"1.out"}, {"1.out"}, false, true},
      {{}, {}, false, false},
      {{"1.out"}, {"1.out"}, false, true},
      {{"1.out"}, {"1.out"}, false, true}}},
};

class SendRetryTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(SendRetryTest, SessionEnds) {
    SendRetry retry;
    const std::vector<SessionEnd>& sessions = GetParam().sessions;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const SessionEnd& end = sessions[i];
        EXPECT_EQ(retry.SessionEnded(end.waiting, end.proposed, end.download), end.soon)
            << "session " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(SendRetry, SendRetryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
