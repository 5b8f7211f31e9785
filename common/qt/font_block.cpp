/*
 * Moves one font between a section of a settings file and a LogFont. The caller picks a set of
 * defaults, ReadFontSettings falls back to it key by key, and WriteFontSettings stores the result.
 * The flag for BOLD and ESCAPEMENT has to be the same for reading and writing a block, or the two
 * keys are lost on one side.
 */
#include "common/qt/font_block.h"

#include "common/settings.h"
#include "platform/profile.h"

namespace qim {

namespace {

// Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
std::uint8_t LowByte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

FontBlockDefaults StationFontDefaults() {
    // Only table defaults are asked of this object, not stored values. The face name leaves this
    // function as a view, so its text must not belong to this local object.
    const Settings settings(Program::Forwarder, std::string());
    FontBlockDefaults defaults;
    defaults.height = settings.DefaultNumber(Key::FontsHeight);
    defaults.width = settings.DefaultNumber(Key::FontsWidth);
    defaults.charSet = settings.DefaultNumber(Key::FontsSet);
    defaults.faceName = settings.DefaultText(Key::FontsName);
    // Without a row for the name, the limit stays at the 31 characters FontBlockDefaults starts
    // with.
    if (const SettingRow* row = FindSetting(Program::Forwarder, Key::FontsName)) {
        defaults.faceChars = row->maxChars;
    }
    return defaults;
}

FontBlockDefaults EditorFontDefaults() {
    FontBlockDefaults defaults;
    defaults.height = 0;
    defaults.width = 0;
    defaults.charSet = OEM_CHARSET;
    defaults.faceName = "TERMINAL 737 (437G)";
    defaults.faceChars = LF_FACESIZE - 1;
    defaults.boldAndEscapement = false;
    return defaults;
}

LogFont ReadFontSettings(const std::string& iniPath, std::string_view section,
                         const FontBlockDefaults& defaults) {
    using platform::GetPrivateProfileInt;
    LogFont font;
    font.height = GetPrivateProfileInt(section, "HEIGHT", defaults.height, iniPath);
    font.width = GetPrivateProfileInt(section, "WIDTH", defaults.width, iniPath);
    font.charSet = LowByte(GetPrivateProfileInt(section, "SET", defaults.charSet, iniPath));
    // The size passed includes the terminating NUL, so a limit of 31 characters is asked for as
    // 32.
    font.faceName = platform::GetPrivateProfileString(section, "NAME", defaults.faceName,
                                                      defaults.faceChars + 1, iniPath);
    font.underline = LowByte(GetPrivateProfileInt(section, "UNDERLINE", 0, iniPath));
    font.strikeOut = LowByte(GetPrivateProfileInt(section, "STRIKEOUT", 0, iniPath));
    font.italic = LowByte(GetPrivateProfileInt(section, "ITALIC", 0, iniPath));
    // When skipped, weight and escapement keep the 0 of a new LogFont, even if the section holds
    // those keys.
    if (defaults.boldAndEscapement) {
        font.weight = GetPrivateProfileInt(section, "BOLD", 0, iniPath);
        font.escapement = GetPrivateProfileInt(section, "ESCAPEMENT", 0, iniPath);
    }
    return font;
}

void WriteFontSettings(const std::string& iniPath, const LogFont& font, std::string_view section,
                       bool boldAndEscapement) {
    auto write = [&](std::string_view key, const std::string& value) {
        platform::WritePrivateProfileString(section, key, value, iniPath);
    };
    write("HEIGHT", std::to_string(font.height));
    write("WIDTH", std::to_string(font.width));
    write("SET", std::to_string(unsigned{font.charSet}));
    write("NAME", font.faceName.substr(0, LF_FACESIZE - 1));
    write("ITALIC", std::to_string(unsigned{font.italic}));
    write("STRIKEOUT", std::to_string(unsigned{font.strikeOut}));
    write("UNDERLINE", std::to_string(unsigned{font.underline}));
    // Returning here leaves BOLD and ESCAPEMENT entries already in the section untouched; they are
    // not removed.
    if (!boldAndEscapement) return;
    write("BOLD", std::to_string(font.weight));
    write("ESCAPEMENT", std::to_string(font.escapement));
}

}  // namespace qim
