// Registered messages posted to every program of the station: a program registers a
// name, then posts (message, wParam, lParam) to all and receives, in its event loop, the
// posts of the names it registered (its own included). A post nobody hears is lost
// without error. The stand-in on the session bus lives in platform/qt/.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

class MessageBus {
  public:
    // Receives one post: the number this program registered for the name, and the two
    // parameters.
    using Handler =
        std::function<void(unsigned message, std::uint32_t wParam, std::int32_t lParam)>;

    virtual ~MessageBus() = default;

    // The number of the name for this run of this program (never 0); the same name
    // always gives the same number. 0 when the bus cannot be reached.
    virtual unsigned RegisterMessage(std::string_view name) = 0;
    // Posts without waiting; false only for a number that was never registered or when
    // the bus cannot be reached.
    virtual bool Post(unsigned message, std::uint32_t wParam, std::int32_t lParam) = 0;
    virtual void SetHandler(Handler handler) = 0;
};

}  // namespace platform
