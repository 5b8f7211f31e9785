// The message-number counter SEND\QIMFWD.NUM: one int32, the last own message number used.
#pragma once

#include <cstdint>
#include <optional>

namespace qim {

// The value each program gives a counter it has to create.
inline constexpr std::int32_t MSG_COUNTER_START_FORWARDER = 1;
inline constexpr std::int32_t MSG_COUNTER_START_LISTER = 10;

// Creates a missing counter holding `startValue`; an existing one is left alone. The
// SEND folder must exist. True when the counter exists afterwards.
[[nodiscard]] bool EnsureMsgCounter(std::int32_t startValue);

// The stored value; nothing when the counter is missing or shorter than an int32.
[[nodiscard]] std::optional<std::int32_t> ReadMsgCounter();

// Overwrites the value of an existing counter; a missing one is not created.
[[nodiscard]] bool WriteMsgCounter(std::int32_t value);

// Draws the next own message number: the stored value plus one, written back before it
// is returned. Nothing when the counter is missing, unreadable, at its largest value,
// or the new value could not be written.
[[nodiscard]] std::optional<std::int32_t> NextMsgNumber();

}  // namespace qim
