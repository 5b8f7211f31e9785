/*
 * Carries the engine's texts and questions to the thread of the dialog. The three line setters
 * store a text under the mutex and post a queued flush unless one is already pending; Flush copies
 * the texts out and writes the changed lines. AskYesNo flushes first, so the question appears over
 * current lines, then waits for the answer.
 */
#include "sevenplus/qt/process_host.h"

#include <QMetaObject>
#include <QThread>
#include <cstdio>

#include "platform/qt/widgets/message_box.h"
#include "sevenplus/converter_front.h"
#include "sevenplus/qt/converter_dialogs.h"

namespace qim {

namespace {

constexpr int kLineIds[] = {IDC_PROCESS_FILE, IDC_PROCESS_STATUS, IDC_PROCESS_ACTION};

}  // namespace

ProcessWindowHost::ProcessWindowHost(ConvProcessDialog* dialog) : dialog_(dialog) {}

void ProcessWindowHost::ShowMainFile(std::string_view text) {
    Set(0, text);
}

void ProcessWindowHost::ShowStatus(std::string_view text) {
    Set(1, text);
}

void ProcessWindowHost::ShowAction(std::string_view text) {
    Set(2, text);
}

void ProcessWindowHost::Console(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void ProcessWindowHost::Set(std::size_t line, std::string_view text) {
    std::lock_guard lock(mutex_);
    texts_[line] = text;
    changed_[line] = true;
    // The pending flush takes this text as well, so a burst of updates costs one event.
    if (flushPosted_) return;
    flushPosted_ = true;
    QMetaObject::invokeMethod(
        dialog_, [this] { Flush(); }, Qt::QueuedConnection);
}

void ProcessWindowHost::Flush() {
    std::array<std::string, 3> texts;
    std::array<bool, 3> changed{};
    {
        std::lock_guard lock(mutex_);
        texts = texts_;
        changed = changed_;
        changed_ = {};
        flushPosted_ = false;
    }
    // The lock is already released here, so a slow dialog does not hold up Set.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (changed[i]) dialog_->SetLine(kLineIds[i], texts[i]);
    }
}

bool ProcessWindowHost::AskYesNo(std::string_view text, std::string_view caption) {
    bool yes = false;
    const auto ask = [&] {
        Flush();
        yes = platform::AskQuestion(dialog_, text, caption);
    };
    // A blocking queued call to the current thread would deadlock.
    if (QThread::currentThread() == dialog_->thread()) {
        ask();
    } else {
        QMetaObject::invokeMethod(dialog_, ask, Qt::BlockingQueuedConnection);
    }
    return yes;
}

}  // namespace qim
