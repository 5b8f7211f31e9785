/*
 * Keeps one number in a four-byte little-endian file that is opened afresh on each call, so no
 * value is cached between calls. EnsureMsgCounter has to have created the file before the other
 * functions can succeed.
 */
#include "common/msg_counter.h"

#include <array>
#include <limits>

#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/shared_file.h"

namespace qim {
namespace {

std::optional<std::int32_t> ReadValue(const SharedFile& file) {
    std::array<std::uint8_t, 4> bytes{};
    if (!file.ReadAt(0, bytes)) return std::nullopt;
    return LoadLe32(bytes, 0);
}

bool WriteValue(SharedFile& file, std::int32_t value) {
    std::array<std::uint8_t, 4> bytes{};
    StoreLe32(bytes, 0, value);
    return file.WriteAt(0, bytes);
}

}  // namespace

bool EnsureMsgCounter(std::int32_t startValue) {
    std::array<std::uint8_t, 4> bytes{};
    StoreLe32(bytes, 0, startValue);
    return CreateSharedFile(MSG_COUNTER_PATH, bytes);
}

std::optional<std::int32_t> ReadMsgCounter() {
    SharedFile file;
    if (!file.Open(MSG_COUNTER_PATH)) return std::nullopt;
    return ReadValue(file);
}

bool WriteMsgCounter(std::int32_t value) {
    SharedFile file;
    return file.Open(MSG_COUNTER_PATH) && WriteValue(file, value);
}

std::optional<std::int32_t> NextMsgNumber() {
    SharedFile file;
    if (!file.Open(MSG_COUNTER_PATH)) return std::nullopt;
    const auto last = ReadValue(file);
    // At the largest int32, adding one would overflow a signed value, so no number is drawn and
    // the file stays as it is.
    if (!last || *last == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    const std::int32_t next = *last + 1;
    // A stored 10 becomes 11 on disk before 11 is returned, so a number the caller drops is
    // skipped, not drawn again.
    if (!WriteValue(file, next)) return std::nullopt;
    return next;
}

}  // namespace qim
