// The DOS (OEM) character sets of the station's texts and the Windows character set.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class CodePage { Dos437 = 437, Dos737 = 737, Windows1252 = 1252 };

// Bytes in `page` to UTF-8 for the screen. Control characters below 0x20 are kept.
std::string ToUtf8(std::string_view bytes, CodePage page);

// UTF-8 to bytes in `page`; a character the page lacks becomes '?'.
std::string FromUtf8(std::string_view utf8, CodePage page);

// Code page 437 to Windows-1252 and back, byte for byte; characters without a
// counterpart take the nearest look-alike, as the system's conversion did.
std::string OemToAnsi(std::string_view oem);
std::string AnsiToOem(std::string_view ansi);

}  // namespace platform
