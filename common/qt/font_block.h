// The font settings block: one screen font kept in a section of a settings file, key by
// key, as the fields of a logical-font record. Used for the forwarder's monitor panes
// ([FONTS] of QIMBBS.INI), the lister's reader ([FREADER]) and the editor ([FONTS] of
// QIMEDIT.INI, without BOLD and ESCAPEMENT).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qim {

inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t OEM_CHARSET = 255;
inline constexpr std::size_t LF_FACESIZE = 32;  // 31 characters and the NUL
inline constexpr std::int32_t FW_NORMAL = 400;

// A logical font. The fields the block does not hold stay 0.
struct LogFont {
    std::int32_t height = 0;  // negative: character height in pixels; positive: cell height
    std::int32_t width = 0;   // 0: the platform picks the width
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;  // 0 default, 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName;  // at most LF_FACESIZE - 1 characters

    bool operator==(const LogFont&) const = default;
};

// What a reader takes for missing keys, and how much of the face name it keeps.
struct FontBlockDefaults {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t charSet = OEM_CHARSET;
    std::string_view faceName;
    std::size_t faceChars = LF_FACESIZE - 1;
    bool boldAndEscapement = true;  // the editor's block has neither
};

// The forwarder's [FONTS] and the lister's [FREADER]: from the settings table.
FontBlockDefaults StationFontDefaults();
// The editor's [FONTS] of QIMEDIT.INI.
FontBlockDefaults EditorFontDefaults();

// Reads HEIGHT, WIDTH, SET, NAME, UNDERLINE, STRIKEOUT, ITALIC, BOLD, ESCAPEMENT, in that
// order; the byte fields keep the low byte of the number.
LogFont ReadFontSettings(const std::string& iniPath, std::string_view section,
                         const FontBlockDefaults& defaults);

// Writes HEIGHT, WIDTH, SET, NAME, ITALIC, STRIKEOUT, UNDERLINE, BOLD, ESCAPEMENT, in that
// order, the byte fields as unsigned numbers. Checks nothing: an unwritable file loses
// the change.
void WriteFontSettings(const std::string& iniPath, const LogFont& font, std::string_view section,
                       bool boldAndEscapement = true);

}  // namespace qim
