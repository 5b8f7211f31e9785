// Little-endian integers and fixed-width NUL-terminated texts inside record bytes.
// Records are the plain concatenation of their fields: no struct is ever cast onto bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qim {

inline void StoreLe32(std::span<std::uint8_t> out, std::size_t at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline std::int32_t LoadLe32(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// Stores `text` in a field of N bytes: at most N - 1 bytes of it, the rest NUL, so the
// field always ends inside its width.
template <std::size_t N>
void SetField(std::array<char, N>& field, std::string_view text) {
    static_assert(N > 0);
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), length, field.begin());
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), '\0');
}

// The text of a field up to its NUL. A damaged field without one yields all N bytes,
// never more.
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string(field.begin(), end);
}

// Fields travel byte for byte, including whatever follows the NUL, so that a record
// read and written back is unchanged.
template <std::size_t N>
void StoreField(std::span<std::uint8_t> out, std::size_t at, const std::array<char, N>& field) {
    for (std::size_t i = 0; i < N; ++i) out[at + i] = static_cast<std::uint8_t>(field[i]);
}

template <std::size_t N>
void LoadField(std::span<const std::uint8_t> in, std::size_t at, std::array<char, N>& field) {
    for (std::size_t i = 0; i < N; ++i) field[i] = static_cast<char>(in[at + i]);
}

}  // namespace qim
