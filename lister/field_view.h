// The text of a fixed-width record field up to its NUL, without a copy.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace qim {

template <std::size_t N>
std::string_view FieldView(const std::array<char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string_view(field.data(), static_cast<std::size_t>(end - field.begin()));
}

}  // namespace qim
