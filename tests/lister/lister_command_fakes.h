// Stand-ins for what the message commands and the file parts ask of the windows, and a
// recorder of the programs they start.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/record_bytes.h"
#include "lister/message_commands.h"
#include "lister/send_queue.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "tests/lister/lister_fakes.h"

namespace qim::test {

// Answers the kill question from a queue, front first. An empty queue means KILL_OK, so a test
// that sets no answers agrees to each kill. asked and counts grow together, one entry each per
// question.
class FakeKill : public KillQuestion {
  public:
    int AskKill(std::string_view question, int selectedCount) override {
        asked.emplace_back(question);
        counts.push_back(selectedCount);
        if (answers.empty()) return KILL_OK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    std::vector<std::string> asked;
    std::vector<int> counts;
};

class FakePartProgress : public FakeOpenClose<PartProgress> {
  public:
    void SetText(std::string_view text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

// Hands out prepared targets and replies and keeps what the commands passed in. The clock is held
// by reference and must outlive the host.
class FakeCommandHost : public MessageCommandHost {
  public:
    explicit FakeCommandHost(const ListerClock& clock) : clock_(clock) {}

    MoveTarget AskMoveTarget() override {
        if (targets.empty()) return {};
        MoveTarget target = targets.front();
        targets.pop_front();
        return target;
    }
    bool EditReply(std::string& draftPath, OUTHEADER& header) override {
        // Both are copied as they stand when the dialog opens. The header can still change before
        // it is queued, so editedHeader and queuedHeaders may differ.
        editedDraft = draftPath;
        editedHeader = header;
        return replyOk;
    }
    void PostReadNow(std::uint32_t wParam) override { readNow.push_back(wParam); }
    std::optional<std::int32_t> QueueMsg(std::string_view textPath,
                                         const OUTHEADER& header) override {
        // Text and header are kept before the queueing is tried, so they are recorded even if
        // QueueMsgFiles fails.
        queuedTexts.push_back(Bytes(platform::MapPath(textPath)));
        queuedHeaders.push_back(header);
        const auto queued = QueueMsgFiles(textPath, header, clock_);
        if (!queued) return std::nullopt;
        return queued->number;
    }

    std::deque<MoveTarget> targets;
    bool replyOk = true;
    std::optional<std::string> editedDraft;
    std::optional<OUTHEADER> editedHeader;
    std::vector<std::uint32_t> readNow;
    std::vector<std::string> queuedTexts;
    std::vector<OUTHEADER> queuedHeaders;

  private:
    const ListerClock& clock_;
};

// Records every program started while it lives; none really starts.
class SpawnRecorder {
  public:
    SpawnRecorder() {
        // The hook holds this object's address, so the destructor has to take it out again and
        // copying is ruled out. started is read at each call, so a test can change it between two
        // commands.
        platform::SetSpawner([this](const platform::Spawn& spawn) {
            spawned.push_back(spawn.argv);
            return started;
        });
    }
    ~SpawnRecorder() { platform::SetSpawner({}); }
    SpawnRecorder(const SpawnRecorder&) = delete;
    SpawnRecorder& operator=(const SpawnRecorder&) = delete;

    bool started = true;
    std::vector<std::vector<std::string>> spawned;
};

}  // namespace qim::test
