/*
 * Converts the outgoing header between its struct and a packed byte record, one field at a time at
 * fixed offsets, so the compiler's padding of the struct plays no part in the file. Both
 * directions share one table of offsets and must treat the same fields alike.
 */
#include "common/out_header.h"

#include <type_traits>

#include "common/record_bytes.h"

namespace qim {
namespace {

constexpr std::size_t kTypeAt = 0;
constexpr std::size_t kToAt = 1;
constexpr std::size_t kAtBbsAt = 8;
constexpr std::size_t kTitleAt = 108;
constexpr std::size_t kCheckSumAt = 208;
constexpr std::size_t kLengthAt = 209;
constexpr std::size_t kNumberAt = 213;
constexpr std::size_t kFromAt = 217;

template <typename Field>
constexpr std::size_t kWidth = std::tuple_size_v<Field>;

// Each check ties the end of one field to the start of the next, for example 8 + 100 = 108 for
// AtBbs, and the last one closes the record with 217 + 10 = 227. Changing a width in the struct
// without moving the later offsets stops the build.
static_assert(kTypeAt + 1 == kToAt);
static_assert(kToAt + kWidth<decltype(OUTHEADER::To)> == kAtBbsAt);
static_assert(kAtBbsAt + kWidth<decltype(OUTHEADER::AtBbs)> == kTitleAt);
static_assert(kTitleAt + kWidth<decltype(OUTHEADER::Title)> == kCheckSumAt);
static_assert(kCheckSumAt + 1 == kLengthAt);
static_assert(kLengthAt + 4 == kNumberAt);
static_assert(kNumberAt + 4 == kFromAt);
static_assert(kFromAt + kWidth<decltype(OUTHEADER::From)> == OUTHEADER_SIZE);

}  // namespace

void SerializeOutHeader(const OUTHEADER& header, std::span<std::uint8_t, OUTHEADER_SIZE> out) {
    out[kTypeAt] = static_cast<std::uint8_t>(header.Type);
    StoreField(out, kToAt, header.To);
    StoreField(out, kAtBbsAt, header.AtBbs);
    StoreField(out, kTitleAt, header.Title);
    out[kCheckSumAt] = header.CheckSum;
    StoreLe32(out, kLengthAt, header.Length);
    StoreLe32(out, kNumberAt, header.Number);
    StoreField(out, kFromAt, header.From);
}

OUTHEADER DeserializeOutHeader(std::span<const std::uint8_t, OUTHEADER_SIZE> in) {
    OUTHEADER header;
    header.Type = static_cast<char>(in[kTypeAt]);
    LoadField(in, kToAt, header.To);
    LoadField(in, kAtBbsAt, header.AtBbs);
    LoadField(in, kTitleAt, header.Title);
    header.CheckSum = in[kCheckSumAt];
    header.Length = LoadLe32(in, kLengthAt);
    header.Number = LoadLe32(in, kNumberAt);
    LoadField(in, kFromAt, header.From);
    return header;
}

}  // namespace qim
