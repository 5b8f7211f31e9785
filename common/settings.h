// The settings file QIMBBS.INI shared by the forwarder and the lister: every section and key,
// the default each program takes when a key is missing, and the one way to read and write them.
//
// A key usually has one default per program. Where a program reads a key in several places
// with different defaults or lengths (the forwarder's own call at start and on its settings
// page, the lister's calls on the Calls page and when a message is sent), the place picks the
// row; a place without a row of its own takes the program's Default row.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qim {

enum class Program : unsigned char { Forwarder, Lister };

enum class Place : unsigned char {
    Default,        // the program's own reads: forwarder start and session, lister commands
    SettingsPage,   // the program's settings pages
    Reply,          // lister: the reply to a message
    Send,           // lister: sending a file and writing a new message
    DefaultFolder,  // lister: the station-call folder of a new folder file
};

// One enumerator per section and key, named section first.
enum class Key : unsigned char {
    // [PACKET]
    PacketMyCall,
    PacketUnprotoViaTrue,
    PacketUnprotoVia,
    PacketDigi,
    PacketPort,
    PacketPacLen,
    PacketOemAnsi,
    PacketMonitor,
    PacketMultiMonitor,
    PacketScrollBuffer,
    PacketMyCallColor,
    PacketHeaderColor,
    PacketBeaconEvery,
    PacketBTextFile,
    // [BBS]
    BbsBbsCall,
    BbsPrefix,
    BbsReadFrom,
    BbsReadTo,
    BbsReadBbs,
    BbsReadTitle,
    BbsNotReadFrom,
    BbsNotReadTo,
    BbsNotReadBbs,
    BbsPrivate,
    BbsSysop,
    BbsMid,
    BbsActive,
    BbsMaxFileSendSize,
    BbsReadEditor,
    BbsWriteEditor,
    BbsHeaderFileStart,
    BbsHeaderFileEnd,
    BbsMyCallColor,
    BbsMyCountryColor,
    BbsListKind,
    BbsSpliter,
    BbsSpliter1,
    BbsMsgList,  // column widths of the BBS list
    BbsDestList,
    BbsSrcList,
    BbsTitleList,
    BbsSizeList,
    BbsBbsList,
    BbsDateList,
    BbsRDateList,
    BbsKindList,
    // [HEADER]: the column positions of the BBS list
    HeaderMsgList,
    HeaderDestList,
    HeaderSrcList,
    HeaderTitleList,
    HeaderSizeList,
    HeaderBbsList,
    HeaderDateList,
    HeaderRDateList,
    HeaderKindList,
    // [FONTS]: the forwarder's monitor font, and whether the tool-bar font boxes are filled
    FontsHeight,
    FontsWidth,
    FontsSet,
    FontsName,
    FontsUnderline,
    FontsStrikeOut,
    FontsItalic,
    FontsBold,
    FontsEscapement,
    FontsEnable,
    // [FREADER]: the lister's reader font
    FReaderHeight,
    FReaderWidth,
    FReaderSet,
    FReaderName,
    FReaderUnderline,
    FReaderStrikeOut,
    FReaderItalic,
    FReaderBold,
    FReaderEscapement,
    // [HTML]
    HtmlFilter,
    // [SCRIPT]
    ScriptConnect,
    ScriptDConnect,
    // [ADVANCE]
    AdvanceSpeed,
    // [WINDOW]: the forwarder's frame and, per monitor pane (indexed), its placement
    WindowCmdShow,
    WindowPlace,
    WindowActive,
    WindowShow,
    WindowRestoreL,
    WindowRestoreT,
    WindowRestoreR,
    WindowRestoreB,
    // [WINDOWBBS]: the lister's windows
    WindowBbsCmdShow,
    WindowBbsCmdShow0,
    WindowBbsCmdShow1,
    WindowBbsActive,
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::WindowBbsActive) + 1;

// How the program reads a key: as text with a length, or as an integer.
enum class ValueKind : unsigned char { Text, Number };

struct SettingRow {
    Program program;
    Key key;
    Place place;
    ValueKind kind;
    std::string_view defaultText;  // a number's default as decimal text
    std::size_t maxChars;          // most characters a text read keeps (0 for a number)
    std::size_t writeChars;        // most characters the writer stores (0: all)
};

std::string_view SectionOf(Key key);
// The key's name; indexed keys ("SHOW%d") are formatted with `index`.
std::string KeyName(Key key, int index = 0);
bool IsIndexed(Key key);

// Every row, forwarder first.
std::span<const SettingRow> SettingsTable();

// The row for the program and place, else the program's Default row; nullptr when the
// program uses the key nowhere.
const SettingRow* FindSetting(Program program, Key key, Place place = Place::Default);

// Default country prefixes: one for the forwarder's start, three of one country for the pages.
inline constexpr std::string_view kStartPrefix = "DL";
inline constexpr std::string_view kPagePrefixes = "DL,DK,DJ";

// The settings file's name in the station folder.
inline constexpr std::string_view kIniFileName = "QIMBBS.INI";

// The settings file's full path: the current directory at the first call, plus "QIMBBS.INI".
// Each program calls it first thing at start, so every later access uses that one path.
const std::string& IniPath();

// One program's view of the settings file: every read takes that program's default.
class Settings {
  public:
    Settings(Program program, std::string iniPath)
        : program_(program), iniPath_(std::move(iniPath)) {}

    Program program() const { return program_; }
    const std::string& iniPath() const { return iniPath_; }

    // The value as text, cut to the row's length; the default when the key is missing.
    std::string Text(Key key, Place place = Place::Default) const;
    // The value as an integer: an optional sign and the leading digits (0 when there are
    // none); the default when the key is missing.
    int Number(Key key, Place place = Place::Default) const;
    // The per-pane keys of [WINDOW] ("SHOW%d", "RESTOREL%d", ...), all numbers.
    int IndexedNumber(Key key, int index) const;

    std::string_view DefaultText(Key key, Place place = Place::Default) const;
    int DefaultNumber(Key key, Place place = Place::Default) const;

    // Writes the value (cut where the place's writer cuts it); false when the file could not
    // be written.
    bool Write(Key key, std::string_view value, Place place = Place::Default) const;
    bool WriteNumber(Key key, long long value) const;
    bool WriteIndexedNumber(Key key, int index, long long value) const;

  private:
    Program program_;
    std::string iniPath_;
};

// The accessors the programs read every setting through, on IniPath().
Settings ForwarderSettings();
Settings ListerSettings();

}  // namespace qim
