// OUTHEADER: the 227-byte head of an outgoing message file "send\%ld.out", followed in
// the file by the FBB block stream of the message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qim {

inline constexpr std::size_t OUTHEADER_SIZE = 227;

// Text fields are NUL-terminated inside their width; set them with SetField
// (record_bytes.h) and read them with FieldText.
struct OUTHEADER {
    char Type = 0;  // 'P' private or 'B' bulletin
    std::array<char, 7> To{};
    std::array<char, 100> AtBbs{};
    std::array<char, 100> Title{};
    std::uint8_t CheckSum = 0;  // the EOT checksum of the block stream
    std::int32_t Length = 0;    // bytes of the block stream behind the header
    std::int32_t Number = 0;    // own message number
    std::array<char, 10> From{};

    bool operator==(const OUTHEADER&) const = default;
};

void SerializeOutHeader(const OUTHEADER& header, std::span<std::uint8_t, OUTHEADER_SIZE> out);
OUTHEADER DeserializeOutHeader(std::span<const std::uint8_t, OUTHEADER_SIZE> in);

}  // namespace qim
