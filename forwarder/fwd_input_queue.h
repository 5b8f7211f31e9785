// The forwarder's inputs, one at a time: a timer tick, an engine record, a link event, a
// command. Each runs to its end before the next starts; an input that comes while one
// runs (from a callback of the engine link, or a window's event) waits behind it in
// order. Boxes asked for during an input are shown once the inputs have run, so that no
// box's own event loop opens in the middle of a step.
#pragma once

#include <deque>
#include <functional>

namespace qim {

class InputQueue {
  public:
    using Input = std::function<void()>;

    // Runs the input now when none runs, else after the ones before it.
    void Post(Input input);
    // Runs `box` once the running inputs are done; at once when none runs. Boxes that
    // come while a box is open wait for it.
    void AfterInputs(Input box);
    // An input runs.
    bool Busy() const { return running_; }

  private:
    void Drain();

    std::deque<Input> inputs_;
    std::deque<Input> boxes_;
    bool running_ = false;
    bool showing_ = false;
};

}  // namespace qim
