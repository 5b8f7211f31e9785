/*
 * Converts records to flat byte arrays with fields at fixed offsets, and back. The building
 * functions start from zeroed bytes, so whatever they do not write reads as zero, and a short call
 * is ended by the zeros behind it. In the other direction, ParseEngineRec and ParseViaList return
 * nothing for input that is too short, while ENGINEDATA keeps a limited copy of the received bytes
 * and its accessors answer 0 or empty text where a record does not reach far enough.
 */
#include "forwarder/engine_records.h"

#include <algorithm>

#include "common/record_bytes.h"

namespace qim {

namespace {

// Stores the low byte first. The value goes through an unsigned type, so negative numbers keep
// their bit pattern: -2 becomes FE FF. The caller must provide two bytes at `at`; nothing is
// checked here.
void StoreLe16(std::span<std::uint8_t> out, std::size_t at, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out[at] = static_cast<std::uint8_t>(bits & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

// The reverse of StoreLe16: FE FF is put together as 0xFFFE and read as -2. Both bytes must exist.
std::int16_t LoadLe16(std::span<const std::uint8_t> in, std::size_t at) {
    const auto bits = static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
    return static_cast<std::int16_t>(bits);
}

// `size` is the whole record and must be at least 4, as four bytes are written unchecked. `length`
// is only the number put into the header and need not follow from `size`.
std::vector<std::uint8_t> MakeHeader(std::uint8_t port, EngDataKind kind, std::int16_t length,
                                     std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    bytes[0] = port;
    bytes[1] = kind;
    StoreLe16(bytes, 2, length);
    return bytes;
}

std::int16_t ClampedLength(std::size_t n) {
    // The length field is signed, and Slice takes a negative length as no data. 40000 would be
    // stored as -25536; limited, it becomes 32767.
    return static_cast<std::int16_t>(std::min<std::size_t>(n, 0x7FFF));
}

}  // namespace

void SetCall(std::array<char, kEngineCallField>& field, std::string_view call) {
    SetField(field, call);
}

std::string CallText(const std::array<char, kEngineCallField>& field) {
    return FieldText(field);
}

std::vector<std::uint8_t> SerializeEngineRec(const ENGINEREC& rec) {
    // The extra byte stays 0 and closes the record; ParseEngineRec refuses a record without it.
    std::vector<std::uint8_t> bytes(kEngineRecHeaderSize + rec.Data.size() + 1, 0);
    bytes[0] = rec.Kind;
    bytes[1] = rec.Port;
    StoreField(bytes, kEngineRecFromOffset, rec.From);
    StoreField(bytes, kEngineRecToOffset, rec.To);
    // Length is written as the caller set it, not worked out from Data.
    StoreLe16(bytes, kEngineRecLengthOffset, rec.Length);
    std::copy(rec.Data.begin(), rec.Data.end(), bytes.begin() + kEngineRecHeaderSize);
    return bytes;
}

std::optional<ENGINEREC> ParseEngineRec(std::span<const std::uint8_t> bytes) {
    // The shortest valid record is a header and the closing zero, which gives empty Data.
    if (bytes.size() < kEngineRecHeaderSize + 1 || bytes.back() != 0) return std::nullopt;
    ENGINEREC rec;
    rec.Kind = static_cast<EngRecKind>(bytes[0]);
    rec.Port = bytes[1];
    LoadField(bytes, kEngineRecFromOffset, rec.From);
    LoadField(bytes, kEngineRecToOffset, rec.To);
    rec.Length = LoadLe16(bytes, kEngineRecLengthOffset);
    // The closing zero belongs to the record, not to Data, so it is left out.
    rec.Data.assign(bytes.begin() + kEngineRecHeaderSize, bytes.end() - 1);
    return rec;
}

// Appends one count byte and then a slot of kEngineCallField bytes for each call. The result
// counts only the bytes added here, not what `out` already held: two calls give 1 + 2 *
// kEngineCallField, an empty list gives 1 with a count of 0.
std::size_t AppendViaList(std::string_view list, std::vector<std::uint8_t>& out) {
    const std::size_t countAt = out.size();
    // Holds the place of the count, which is known only after the list has been walked. It is
    // found again by index, because growing the vector may move its bytes.
    out.push_back(0);
    std::size_t count = 0;
    std::size_t pos = 0;
    // Calls beyond kMaxViaCalls are dropped without a sign to the caller.
    while (pos < list.size() && count < kMaxViaCalls) {
        pos = list.find_first_not_of(" ,", pos);
        // Separators at the end of the list lead to npos here, so they add no empty slot.
        if (pos == std::string_view::npos) break;
        std::size_t end = list.find_first_of(" ,", pos);
        if (end == std::string_view::npos) end = list.size();
        std::array<char, kEngineCallField> slot{};
        SetCall(slot, list.substr(pos, end - pos));
        out.insert(out.end(), slot.begin(), slot.end());
        ++count;
        pos = end;
    }
    out[countAt] = static_cast<std::uint8_t>(count);
    return 1 + kEngineCallField * count;
}

std::optional<std::vector<std::string>> ParseViaList(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    const std::size_t count = bytes[0];
    // The count is checked against the size before any slot is loaded, so the loop stays inside
    // the bytes. Bytes behind the last slot are ignored.
    if (bytes.size() < 1 + kEngineCallField * count) return std::nullopt;
    std::vector<std::string> calls;
    for (std::size_t i = 0; i < count; ++i) {
        std::array<char, kEngineCallField> slot{};
        LoadField(bytes, 1 + kEngineCallField * i, slot);
        calls.push_back(CallText(slot));
    }
    return calls;
}

std::vector<std::uint8_t> MakeEngineText(std::uint8_t port, EngDataKind kind,
                                         std::string_view text) {
    // No zero follows the text, unlike in SerializeEngineRec; the length in the header tells where
    // it ends.
    auto bytes =
        MakeHeader(port, kind, ClampedLength(text.size()), kEngineDataTextOffset + text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + kEngineDataTextOffset);
    return bytes;
}

std::vector<std::uint8_t> MakeConnData(std::uint8_t port, std::string_view remoteCall,
                                       std::string_view data) {
    auto bytes = MakeHeader(port, ENGDATA_CONNDATA, ClampedLength(data.size()),
                            kConnDataOffset + data.size());
    // A long call is cut one short of the field, so that a zero remains for FieldAt to stop at.
    const std::size_t callLength = std::min(remoteCall.size(), kConnDataCallField - 1);
    std::copy_n(remoteCall.begin(), callLength, bytes.begin() + kConnDataCallOffset);
    std::copy(data.begin(), data.end(), bytes.begin() + kConnDataOffset);
    return bytes;
}

std::vector<std::uint8_t> MakeHeardEntry(std::uint8_t port, std::string_view call,
                                         std::int32_t firstHeard, std::int32_t lastHeard) {
    // Built without MakeHeader: no length is written, and the record has kHeardSize bytes however
    // short the call is.
    std::vector<std::uint8_t> bytes(kHeardSize, 0);
    bytes[0] = port;
    bytes[1] = ENGDATA_HEARD;
    const std::size_t callLength = std::min(call.size(), kHeardCallField - 1);
    std::copy_n(call.begin(), callLength, bytes.begin() + kHeardCallOffset);
    StoreLe32(bytes, kHeardFirstOffset, firstHeard);
    StoreLe32(bytes, kHeardLastOffset, lastHeard);
    return bytes;
}

std::vector<std::uint8_t> MakeOutstanding(std::uint8_t port, std::int16_t frames) {
    // The length field carries the frame count here and no data follows; RawLength gives it back.
    return MakeHeader(port, ENGDATA_OUTSTANDING, frames, kEngineDataHeaderSize);
}

// Copies the bytes, so the record does not depend on the receive buffer; anything beyond
// kEngineDataMax is left out.
ENGINEDATA::ENGINEDATA(std::span<const std::uint8_t> received)
    : bytes_(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(received.size(), kEngineDataMax))) {}

std::uint8_t ENGINEDATA::Port() const {
    // 0 can also mean that the byte is not there, so it does not prove port 0.
    return bytes_.empty() ? 0 : bytes_[0];
}

std::uint8_t ENGINEDATA::Kind() const {
    return bytes_.size() < 2 ? 0 : bytes_[1];
}

std::int16_t ENGINEDATA::RawLength() const {
    return HasHeader() ? LoadLe16(bytes_, 2) : 0;
}

std::string_view ENGINEDATA::Slice(std::size_t offset) const {
    if (bytes_.size() <= offset) return {};
    const std::size_t available = bytes_.size() - offset;
    const std::int16_t length = RawLength();
    // The length in the record counts only as far as bytes are present: 10 with 6 bytes left gives
    // 6, and -1 gives none. The returned view points into bytes_ and must not outlive this object.
    const std::size_t n = length <= 0 ? 0 : std::min<std::size_t>(length, available);
    return {reinterpret_cast<const char*>(bytes_.data()) + offset, n};
}

std::string ENGINEDATA::FieldAt(std::size_t offset, std::size_t width) const {
    if (bytes_.size() <= offset) return {};
    const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
    // The field ends at its width, at the end of the record or at the first zero, whichever comes
    // first. A field filled to the last byte needs no zero.
    const auto limit =
        bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(bytes_.size(), offset + width));
    return std::string(begin, std::find(begin, limit, std::uint8_t{0}));
}

std::string ENGINEDATA::ConnCall() const {
    return FieldAt(kConnDataCallOffset, kConnDataCallField);
}

std::string ENGINEDATA::HeardCall() const {
    return FieldAt(kHeardCallOffset, kHeardCallField);
}

std::int32_t ENGINEDATA::HeardFirst() const {
    // 0 stands for an incomplete entry too; callers that must tell the two apart have to ask
    // IsCompleteHeard.
    return IsCompleteHeard() ? LoadLe32(bytes_, kHeardFirstOffset) : 0;
}

std::int32_t ENGINEDATA::HeardLast() const {
    return IsCompleteHeard() ? LoadLe32(bytes_, kHeardLastOffset) : 0;
}

}  // namespace qim
