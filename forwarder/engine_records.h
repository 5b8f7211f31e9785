// The records of the link with the packet engine. ENGINEREC goes from the forwarder to
// the engine (one poke per command or frame), ENGINEDATA comes back in the data of the
// advise loops. Both are little-endian with NUL-terminated calls in fixed fields; they
// are built and taken apart byte for byte here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qim {

// Record kinds sent to the engine.
enum EngRecKind : std::uint8_t {
    ENGREC_REGISTER = 'X',
    ENGREC_COMMAND = 'S',
    ENGREC_DATA = 'D',
    ENGREC_UNPROTO = 'M',
    ENGREC_UNPROTO_VIA = 'V',
};

// Command letters, the first data byte of an ENGREC_COMMAND record.
enum EngCmd : std::uint8_t {
    ENGCMD_CONNECT = 'C',
    ENGCMD_CONNECT_VIA = 'V',
    ENGCMD_DISCONNECT = 'D',
    ENGCMD_STATUS = 'S',
    ENGCMD_HEARD = 'H',
};

// Record kinds received from the engine.
enum EngDataKind : std::uint8_t {
    ENGDATA_LINK = 'C',
    ENGDATA_CONNDATA = 'D',
    ENGDATA_HEARD = 'H',
    ENGDATA_MON_I = 'I',
    ENGDATA_MON_S = 'S',
    ENGDATA_MON_T = 'T',
    ENGDATA_MON_U = 'U',
    ENGDATA_OUTSTANDING = 'M',
};

// ENGINEREC: Kind, Port, From[10], To[10], Length (int16), then the data and one 0.
inline constexpr std::size_t kEngineCallField = 10;
inline constexpr std::size_t kEngineCallMax = kEngineCallField - 1;
inline constexpr std::size_t kEngineRecFromOffset = 2;
inline constexpr std::size_t kEngineRecToOffset = 12;
inline constexpr std::size_t kEngineRecLengthOffset = 22;
inline constexpr std::size_t kEngineRecHeaderSize = 24;
static_assert(kEngineRecToOffset == kEngineRecFromOffset + kEngineCallField);
static_assert(kEngineRecLengthOffset == kEngineRecToOffset + kEngineCallField);
static_assert(kEngineRecHeaderSize == kEngineRecLengthOffset + 2);

// AX.25 carries at most eight digipeaters; a longer list is cut there.
inline constexpr std::size_t kMaxViaCalls = 8;

struct ENGINEREC {
    EngRecKind Kind = ENGREC_DATA;
    std::uint8_t Port = 0;
    std::array<char, kEngineCallField> From{};
    std::array<char, kEngineCallField> To{};
    std::int16_t Length = 0;
    std::vector<std::uint8_t> Data;  // every data byte present, whatever Length counts
};

// Stores a call in a 10-byte field: at most 9 characters, the rest 0.
void SetCall(std::array<char, kEngineCallField>& field, std::string_view call);
std::string CallText(const std::array<char, kEngineCallField>& field);

// The bytes of one poke: 24 + Data.size() + 1.
std::vector<std::uint8_t> SerializeEngineRec(const ENGINEREC& rec);
// Takes a poke apart; nullopt when it is shorter than a header and its 0, or does not
// end in 0.
std::optional<ENGINEREC> ParseEngineRec(std::span<const std::uint8_t> bytes);

// A via list as records carry it: a count byte and one 10-byte slot per call. Words are
// separated by blanks and commas (runs count as one); calls are cut to 9 characters and
// the list to kMaxViaCalls. Appends to `out`; returns the bytes written, 1 + 10 x count.
std::size_t AppendViaList(std::string_view list, std::vector<std::uint8_t>& out);
// The calls of a via list at the start of `bytes`; nullopt when the slots run past it.
std::optional<std::vector<std::string>> ParseViaList(std::span<const std::uint8_t> bytes);

// ENGINEDATA: Port, Kind, Length (int16), then data depending on the kind.
inline constexpr std::size_t kEngineDataHeaderSize = 4;
inline constexpr std::size_t kEngineDataMax = 800;
inline constexpr std::size_t kEngineDataTextOffset = 4;
inline constexpr std::size_t kConnDataCallOffset = 4;  // the remote call, NUL-terminated
inline constexpr std::size_t kConnDataCallField = 11;
inline constexpr std::size_t kConnDataOffset = 15;
inline constexpr std::size_t kHeardCallOffset = 2;
inline constexpr std::size_t kHeardCallField = 11;
inline constexpr std::size_t kHeardFirstOffset = 13;
inline constexpr std::size_t kHeardLastOffset = 17;
inline constexpr std::size_t kHeardSize = 21;
static_assert(kConnDataOffset == kConnDataCallOffset + kConnDataCallField);
static_assert(kHeardFirstOffset == kHeardCallOffset + kHeardCallField);
static_assert(kHeardSize == kHeardLastOffset + 4);

// Builders for whatever takes the engine's place.
std::vector<std::uint8_t> MakeEngineText(std::uint8_t port, EngDataKind kind,
                                         std::string_view text);
std::vector<std::uint8_t> MakeConnData(std::uint8_t port, std::string_view remoteCall,
                                       std::string_view data);
std::vector<std::uint8_t> MakeHeardEntry(std::uint8_t port, std::string_view call,
                                         std::int32_t firstHeard, std::int32_t lastHeard);
std::vector<std::uint8_t> MakeOutstanding(std::uint8_t port, std::int16_t frames);

// One received ENGINEDATA, checked once: at most kEngineDataMax bytes are kept, and every
// accessor stays inside the bytes received.
class ENGINEDATA {
  public:
    explicit ENGINEDATA(std::span<const std::uint8_t> received);

    std::size_t Size() const { return bytes_.size(); }
    bool HasHeader() const { return bytes_.size() >= kEngineDataHeaderSize; }
    std::uint8_t Port() const;
    std::uint8_t Kind() const;
    std::int16_t RawLength() const;  // as sent, the frame count of ENGDATA_OUTSTANDING

    // The text at offset 4: Length bytes, held to 0 .. bytes received.
    std::string_view Text() const { return Slice(kEngineDataTextOffset); }
    // ENGDATA_CONNDATA: the remote call (bytes 4 to 14, up to the NUL) and the data.
    bool HasConnHeader() const { return bytes_.size() >= kConnDataOffset; }
    std::string ConnCall() const;
    std::string_view ConnPayload() const { return Slice(kConnDataOffset); }
    // ENGDATA_HEARD: complete only with both times.
    bool IsCompleteHeard() const { return bytes_.size() >= kHeardSize; }
    std::string HeardCall() const;  // up to the NUL, at most 11 bytes
    std::int32_t HeardFirst() const;
    std::int32_t HeardLast() const;

  private:
    std::string_view Slice(std::size_t offset) const;
    std::string FieldAt(std::size_t offset, std::size_t width) const;

    std::vector<std::uint8_t> bytes_;
};

}  // namespace qim
