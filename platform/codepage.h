// The DOS (OEM) character sets of the station's texts and the Windows character set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class CodePage { Dos437 = 437, Dos737 = 737, Dos850 = 850, Windows1252 = 1252 };

// The station's OEM code page, chosen by the locale as the system chose it: 737 under a
// Greek locale, 437 otherwise. OemToAnsi, AnsiToOem and DOS text shown without a font of
// its own page go through it.
CodePage OemCodePage();
// The same from the values of LC_ALL, LC_CTYPE and LANG (each may be null); the first one
// set decides, Greek when it begins "el".
CodePage OemCodePageOfLocale(const char* lcAll, const char* lcCtype, const char* lang);

// The DOS code page a font's face name names ("737", "850" or "437"), if any.
std::optional<CodePage> CodePageNamedBy(std::string_view name);

// The character a byte stands for in `page`; bytes below 0x80 stand for themselves.
char16_t CodePointOf(unsigned char byte, CodePage page);

// Bytes in `page` to UTF-8 for the screen. Control characters below 0x20 are kept.
std::string ToUtf8(std::string_view bytes, CodePage page);

// UTF-8 to bytes in `page`; a character the page lacks becomes '?'.
std::string FromUtf8(std::string_view utf8, CodePage page);

// The OEM code page to Windows-1252 and back, byte for byte; characters without a
// counterpart take the nearest look-alike, as the system's conversion did.
std::string OemToAnsi(std::string_view oem);
std::string AnsiToOem(std::string_view ansi);

}  // namespace platform
