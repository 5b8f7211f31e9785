// Texts of the boxes that more than one program shows alike.
#pragma once

#include <string_view>

namespace qim::dialog_text {

// The box after an open or save dialog failed, followed by the error code in decimal.
inline constexpr std::string_view kOpenFileError = "GetOpenFileName returned Error #";

}  // namespace qim::dialog_text
