#include "forwarder/fwd_input_queue.h"

#include <utility>

namespace qim {

void InputQueue::Post(Input input) {
    inputs_.push_back(std::move(input));
    if (!running_) Drain();
}

void InputQueue::AfterInputs(Input box) {
    boxes_.push_back(std::move(box));
    if (!running_) Drain();
}

void InputQueue::Drain() {
    running_ = true;
    while (!inputs_.empty()) {
        Input input = std::move(inputs_.front());
        inputs_.pop_front();
        input();
    }
    running_ = false;
    // A box's event loop lets new inputs in; they run at once, as nothing else runs, and
    // leave their boxes to this loop.
    if (showing_) return;
    showing_ = true;
    while (!boxes_.empty()) {
        Input box = std::move(boxes_.front());
        boxes_.pop_front();
        box();
    }
    showing_ = false;
}

}  // namespace qim
