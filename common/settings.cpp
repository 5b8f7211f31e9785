/*
 * Maps each setting to its section and key name, and to the defaults and length limits that depend
 * on which program asks and from which place. Two constant tables carry this: one indexed by Key
 * for the names, one searched by program, key and place for the values. A Settings read finds the
 * row, then hands its default and buffer length to the platform profile functions together with
 * the stored path. Writes take the same route, cut to the row's write limit. Settings caches no
 * values, and the path is fixed by the first call to IniPath().
 */
#include "common/settings.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/profile.h"

namespace qim {
namespace {

// Where one Key lives in the file. Section and name are needed together, since some names occur in
// two sections: MSGLIST is in both BBS and HEADER.
struct KeyInfo {
    // Read by the compile-time order check alone; lookups go by position in the table and never
    // compare this field.
    Key key;
    std::string_view section;
    std::string_view name;  // "%d" in a per-pane name stands for the pane's index
};

// The position of an entry is the numeric value of its Key, so a new enumerator needs its entry at
// the same place here. kKeyCount is derived from the last enumerator, so a key appended after
// WindowBbsActive must also take over that role in the header.
constexpr std::array<KeyInfo, kKeyCount> kKeys{{
    {Key::PacketMyCall, "PACKET", "MYCALL"},
    {Key::PacketUnprotoViaTrue, "PACKET", "UNPROTOVIATRUE"},
    {Key::PacketUnprotoVia, "PACKET", "UNPROTOVIA"},
    {Key::PacketDigi, "PACKET", "DIGI"},
    {Key::PacketPort, "PACKET", "PORT"},
    {Key::PacketPacLen, "PACKET", "PACLEN"},
    {Key::PacketOemAnsi, "PACKET", "OEMANSI"},
    {Key::PacketMonitor, "PACKET", "MONITOR"},
    {Key::PacketMultiMonitor, "PACKET", "MULTIMONITOR"},
    {Key::PacketScrollBuffer, "PACKET", "SCROLLBUFFER"},
    {Key::PacketMyCallColor, "PACKET", "MYCALLCOLOR"},
    {Key::PacketHeaderColor, "PACKET", "HEADERCOLOR"},
    {Key::PacketBeaconEvery, "PACKET", "BEACONEVERY"},
    {Key::PacketBTextFile, "PACKET", "BTEXTFILE"},
    {Key::BbsBbsCall, "BBS", "BBSCALL"},
    {Key::BbsPrefix, "BBS", "PREFIX"},
    {Key::BbsReadFrom, "BBS", "READFROM"},
    {Key::BbsReadTo, "BBS", "READTO"},
    {Key::BbsReadBbs, "BBS", "READBBS"},
    {Key::BbsReadTitle, "BBS", "READTITLE"},
    {Key::BbsNotReadFrom, "BBS", "NOTREADFROM"},
    {Key::BbsNotReadTo, "BBS", "NOTREADTO"},
    {Key::BbsNotReadBbs, "BBS", "NOTREADBBS"},
    {Key::BbsPrivate, "BBS", "PRIVATE"},
    {Key::BbsSysop, "BBS", "SYSOP"},
    {Key::BbsMid, "BBS", "MID"},
    {Key::BbsActive, "BBS", "ACTIVE"},
    {Key::BbsMaxFileSendSize, "BBS", "MAXFILESENDSIZE"},
    {Key::BbsReadEditor, "BBS", "READEDITOR"},
    {Key::BbsWriteEditor, "BBS", "WRITEEDITOR"},
    {Key::BbsHeaderFileStart, "BBS", "HEADERFILESTART"},
    {Key::BbsHeaderFileEnd, "BBS", "HEADERFILEEND"},
    {Key::BbsMyCallColor, "BBS", "MYCALLCOLOR"},
    {Key::BbsMyCountryColor, "BBS", "MYCOUNTRYCOLOR"},
    {Key::BbsListKind, "BBS", "LISTKIND"},
    {Key::BbsSpliter, "BBS", "SPLITER"},
    {Key::BbsSpliter1, "BBS", "SPLITER1"},
    {Key::BbsMsgList, "BBS", "MSGLIST"},
    {Key::BbsDestList, "BBS", "DESTLIST"},
    {Key::BbsSrcList, "BBS", "SRCLIST"},
    {Key::BbsTitleList, "BBS", "TITLELIST"},
    {Key::BbsSizeList, "BBS", "SIZELIST"},
    {Key::BbsBbsList, "BBS", "BBSLIST"},
    {Key::BbsDateList, "BBS", "DATELIST"},
    {Key::BbsRDateList, "BBS", "RDATELIST"},
    {Key::BbsKindList, "BBS", "KINDLIST"},
    {Key::HeaderMsgList, "HEADER", "MSGLIST"},
    {Key::HeaderDestList, "HEADER", "DESTLIST"},
    {Key::HeaderSrcList, "HEADER", "SRCLIST"},
    {Key::HeaderTitleList, "HEADER", "TITLELIST"},
    {Key::HeaderSizeList, "HEADER", "SIZELIST"},
    {Key::HeaderBbsList, "HEADER", "BBSLIST"},
    {Key::HeaderDateList, "HEADER", "DATELIST"},
    {Key::HeaderRDateList, "HEADER", "RDATELIST"},
    {Key::HeaderKindList, "HEADER", "KINDLIST"},
    {Key::FontsHeight, "FONTS", "HEIGHT"},
    {Key::FontsWidth, "FONTS", "WIDTH"},
    {Key::FontsSet, "FONTS", "SET"},
    {Key::FontsName, "FONTS", "NAME"},
    {Key::FontsUnderline, "FONTS", "UNDERLINE"},
    {Key::FontsStrikeOut, "FONTS", "STRIKEOUT"},
    {Key::FontsItalic, "FONTS", "ITALIC"},
    {Key::FontsBold, "FONTS", "BOLD"},
    {Key::FontsEscapement, "FONTS", "ESCAPEMENT"},
    {Key::FontsEnable, "FONTS", "ENABLE"},
    {Key::FReaderHeight, "FREADER", "HEIGHT"},
    {Key::FReaderWidth, "FREADER", "WIDTH"},
    {Key::FReaderSet, "FREADER", "SET"},
    {Key::FReaderName, "FREADER", "NAME"},
    {Key::FReaderUnderline, "FREADER", "UNDERLINE"},
    {Key::FReaderStrikeOut, "FREADER", "STRIKEOUT"},
    {Key::FReaderItalic, "FREADER", "ITALIC"},
    {Key::FReaderBold, "FREADER", "BOLD"},
    {Key::FReaderEscapement, "FREADER", "ESCAPEMENT"},
    {Key::HtmlFilter, "HTML", "FILTER"},
    {Key::ScriptConnect, "SCRIPT", "SCRIPTCONNECT"},
    {Key::ScriptDConnect, "SCRIPT", "SCRIPTDCONNECT"},
    {Key::AdvanceSpeed, "ADVANCE", "SPEED"},
    {Key::WindowCmdShow, "WINDOW", "CMDSHOW"},
    {Key::WindowPlace, "WINDOW", "PLACE"},
    {Key::WindowActive, "WINDOW", "ACTIVE"},
    {Key::WindowShow, "WINDOW", "SHOW%d"},
    {Key::WindowRestoreL, "WINDOW", "RESTOREL%d"},
    {Key::WindowRestoreT, "WINDOW", "RESTORET%d"},
    {Key::WindowRestoreR, "WINDOW", "RESTORER%d"},
    {Key::WindowRestoreB, "WINDOW", "RESTOREB%d"},
    {Key::WindowBbsCmdShow, "WINDOWBBS", "CMDSHOW"},
    {Key::WindowBbsCmdShow0, "WINDOWBBS", "CMDSHOW0"},
    {Key::WindowBbsCmdShow1, "WINDOWBBS", "CMDSHOW1"},
    {Key::WindowBbsActive, "WINDOWBBS", "ACTIVE"},
}};

// Compares each entry's key with its index. A forgotten entry is caught too: the entries after it
// move up by one, and the array's last element is zero-initialised to key 0, PacketMyCall, which
// does not match its index.
constexpr bool KeysInEnumOrder() {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (static_cast<std::size_t>(kKeys[i].key) != i) return false;
    return true;
}
static_assert(KeysInEnumOrder(), "kKeys must list every Key in enum order");

// Plain array indexing without a search or a range check, so the key must be a real enumerator and
// not an arbitrary integer cast to Key. The order assertion above is what makes the index correct.
const KeyInfo& Info(Key key) {
    return kKeys[static_cast<std::size_t>(key)];
}

// Short names that keep each row of the settings table on one line. The columns are program, key,
// place, kind, default text, read limit and write limit.
constexpr Program F = Program::Forwarder;
constexpr Program L = Program::Lister;
constexpr Place Def = Place::Default;
constexpr Place Page = Place::SettingsPage;
constexpr ValueKind T = ValueKind::Text;
// Rows of this kind carry 0 for both lengths; for the read limit the assertion after the table
// enforces it.
constexpr ValueKind N = ValueKind::Number;

// The font settings block, the same in the forwarder's [FONTS] and the lister's [FREADER].
constexpr std::string_view kFontHeight = "8";
constexpr std::string_view kFontWidth = "0";
constexpr std::string_view kFontSet = "255";
// These 25 characters fit the 30-character read limit below. Nothing checks a default against its
// row's limit at compile time, so compare the two when changing either.
constexpr std::string_view kFontName = "TERMINAL GREEK 737 (437G)";
constexpr std::size_t kFontNameChars = 30;
constexpr std::string_view kFontFlag = "0";  // UNDERLINE, STRIKEOUT, ITALIC, BOLD, ESCAPEMENT

// The forwarder re-reads BBSCALL, UNPROTOVIA and DIGI after its settings sheet into the
// same fields as at start, so those reads keep the Default lengths.
constexpr SettingRow kRows[] = {
    // Forwarder [PACKET]
    {F, Key::PacketMyCall, Def, T, "QQ9ZZZ", 14, 0},
    {F, Key::PacketMyCall, Page, T, "QQ9ZZZ-1", 15, 29},
    {F, Key::PacketUnprotoViaTrue, Def, N, "0", 0, 0},
    {F, Key::PacketUnprotoVia, Def, T, "NOCALL", 99, 0},
    {F, Key::PacketUnprotoVia, Page, T, "NOCALL", 255, 254},
    {F, Key::PacketDigi, Def, T, "NOCALL", 14, 0},
    {F, Key::PacketDigi, Page, T, "NOCALL", 255, 254},
    {F, Key::PacketPort, Def, N, "0", 0, 0},
    {F, Key::PacketPacLen, Def, N, "230", 0, 0},
    {F, Key::PacketPacLen, Page, T, "230", 15, 29},
    {F, Key::PacketOemAnsi, Def, N, "1", 0, 0},
    {F, Key::PacketMonitor, Def, N, "4", 0, 0},
    {F, Key::PacketMultiMonitor, Def, N, "0", 0, 0},
    {F, Key::PacketScrollBuffer, Def, N, "200", 0, 0},
    {F, Key::PacketScrollBuffer, Page, T, "100", 15, 29},
    {F, Key::PacketMyCallColor, Def, T, "255", 15, 0},
    {F, Key::PacketHeaderColor, Def, T, "16711680", 15, 0},
    {F, Key::PacketBeaconEvery, Def, T, "3600", 15, 29},
    {F, Key::PacketBTextFile, Def, T, "BEACON.TXT", 259, 259},
    // Forwarder [BBS]
    {F, Key::BbsBbsCall, Def, T, "QQ9ZZZ-1", 14, 0},
    {F, Key::BbsBbsCall, Page, T, "QQ9ZZZ-1", 15, 29},
    {F, Key::BbsPrefix, Def, T, kStartPrefix, 254, 0},
    {F, Key::BbsPrefix, Page, T, kPagePrefixes, 255, 254},
    {F, Key::BbsReadFrom, Def, T, "QQ9ZZZ", 254, 0},
    {F, Key::BbsReadTo, Def, T, "NOCALL", 254, 0},
    {F, Key::BbsReadBbs, Def, T, "NOCALL", 254, 0},
    {F, Key::BbsReadTitle, Def, T, "NOCALL", 254, 0},
    {F, Key::BbsNotReadFrom, Def, T, "NOCALL", 254, 0},
    {F, Key::BbsNotReadTo, Def, T, "NOCALL", 254, 0},
    {F, Key::BbsNotReadBbs, Def, T, "NOCALL", 254, 0},
    {F, Key::BbsPrivate, Def, N, "0", 0, 0},
    {F, Key::BbsSysop, Def, T, "0", 254, 0},
    {F, Key::BbsMid, Def, N, "0", 0, 0},
    {F, Key::BbsActive, Def, N, "500", 0, 0},
    // Forwarder [SCRIPT]: the session reads them at every session, "QQ9ZZZ" meaning none
    {F, Key::ScriptConnect, Def, T, "QQ9ZZZ", 259, 0},
    {F, Key::ScriptConnect, Page, T, "(NOTHING)", 259, 259},
    {F, Key::ScriptDConnect, Def, T, "QQ9ZZZ", 259, 0},
    {F, Key::ScriptDConnect, Page, T, "(NOTHING)", 259, 259},
    // Forwarder [ADVANCE]
    {F, Key::AdvanceSpeed, Def, N, "1", 0, 0},
    // Forwarder [WINDOW]
    {F, Key::WindowCmdShow, Def, N, "1", 0, 0},
    {F, Key::WindowPlace, Def, T, "0", 299, 0},
    {F, Key::WindowActive, Def, N, "0", 0, 0},
    {F, Key::WindowShow, Def, N, "9", 0, 0},
    {F, Key::WindowRestoreL, Def, N, "1", 0, 0},
    {F, Key::WindowRestoreT, Def, N, "1", 0, 0},
    {F, Key::WindowRestoreR, Def, N, "1", 0, 0},
    {F, Key::WindowRestoreB, Def, N, "1", 0, 0},
    // Forwarder [FONTS]
    {F, Key::FontsHeight, Def, N, kFontHeight, 0, 0},
    {F, Key::FontsWidth, Def, N, kFontWidth, 0, 0},
    {F, Key::FontsSet, Def, N, kFontSet, 0, 0},
    {F, Key::FontsName, Def, T, kFontName, kFontNameChars, 0},
    {F, Key::FontsUnderline, Def, N, kFontFlag, 0, 0},
    {F, Key::FontsStrikeOut, Def, N, kFontFlag, 0, 0},
    {F, Key::FontsItalic, Def, N, kFontFlag, 0, 0},
    {F, Key::FontsBold, Def, N, kFontFlag, 0, 0},
    {F, Key::FontsEscapement, Def, N, kFontFlag, 0, 0},
    {F, Key::FontsEnable, Def, N, "1", 0, 0},

    // Lister [PACKET]
    {L, Key::PacketMyCall, Page, T, "QQ9ZZZ-1", 14, 29},
    {L, Key::PacketMyCall, Place::Reply, T, "NOCALL", 14, 0},
    {L, Key::PacketMyCall, Place::Send, T, "NOCALL", 8, 0},
    {L, Key::PacketMyCall, Place::DefaultFolder, T, "QQ9ZZZ", 18, 0},
    {L, Key::PacketUnprotoViaTrue, Def, N, "0", 0, 0},
    {L, Key::PacketUnprotoVia, Def, T, "NOCALL", 255, 0},
    {L, Key::PacketDigi, Def, T, "NOCALL", 255, 0},
    // Lister [BBS]
    {L, Key::BbsBbsCall, Page, T, "QQ9ZZZ-1", 14, 29},
    {L, Key::BbsBbsCall, Place::Reply, T, "NOCALL", 14, 0},
    {L, Key::BbsBbsCall, Place::Send, T, "NOCALL", 8, 0},
    {L, Key::BbsPrefix, Def, T, kPagePrefixes, 255, 0},
    {L, Key::BbsReadFrom, Def, T, "QQ9ZZZ", 255, 0},
    {L, Key::BbsReadTo, Def, T, "QQ9ZZZ", 255, 0},
    {L, Key::BbsReadBbs, Def, T, "QQ9ZZZ", 255, 0},
    {L, Key::BbsReadTitle, Def, T, "QQ9ZZZ", 255, 0},
    {L, Key::BbsNotReadFrom, Def, T, "QQ9ZZZ", 255, 0},
    {L, Key::BbsNotReadTo, Def, T, "QQ9ZZZ", 255, 0},
    {L, Key::BbsNotReadBbs, Def, T, "QQ9ZZZ", 255, 0},
    {L, Key::BbsActive, Def, N, "800", 0, 0},
    {L, Key::BbsMaxFileSendSize, Def, N, "20000", 0, 0},
    {L, Key::BbsMaxFileSendSize, Page, T, "30000", 255, 0},
    {L, Key::BbsReadEditor, Def, T, "NOTEPAD.EXE", 259, 0},
    {L, Key::BbsReadEditor, Page, T, "NOTEPAD.EXE", 255, 0},
    {L, Key::BbsWriteEditor, Def, T, "NOTEPAD.EXE", 255, 0},
    {L, Key::BbsHeaderFileStart, Def, T, "NONE", 259, 0},
    {L, Key::BbsHeaderFileStart, Page, T, " ", 255, 0},
    {L, Key::BbsHeaderFileEnd, Def, T, "NONE", 259, 0},
    {L, Key::BbsHeaderFileEnd, Page, T, " ", 255, 0},
    {L, Key::BbsMyCallColor, Def, T, "0", 14, 0},
    {L, Key::BbsMyCountryColor, Def, T, "0", 14, 0},
    {L, Key::BbsListKind, Def, N, "0", 0, 0},
    {L, Key::BbsSpliter, Def, T, "0", 20, 0},
    {L, Key::BbsSpliter1, Def, T, "0", 20, 0},
    {L, Key::BbsMsgList, Def, N, "80", 0, 0},
    {L, Key::BbsDestList, Def, N, "60", 0, 0},
    {L, Key::BbsSrcList, Def, N, "60", 0, 0},
    {L, Key::BbsTitleList, Def, N, "180", 0, 0},
    {L, Key::BbsSizeList, Def, N, "50", 0, 0},
    {L, Key::BbsBbsList, Def, N, "50", 0, 0},
    {L, Key::BbsDateList, Def, N, "100", 0, 0},
    {L, Key::BbsRDateList, Def, N, "100", 0, 0},
    {L, Key::BbsKindList, Def, N, "40", 0, 0},
    // Lister [HEADER]
    {L, Key::HeaderMsgList, Def, N, "0", 0, 0},
    {L, Key::HeaderDestList, Def, N, "1", 0, 0},
    {L, Key::HeaderSrcList, Def, N, "2", 0, 0},
    {L, Key::HeaderTitleList, Def, N, "3", 0, 0},
    {L, Key::HeaderSizeList, Def, N, "4", 0, 0},
    {L, Key::HeaderBbsList, Def, N, "5", 0, 0},
    {L, Key::HeaderDateList, Def, N, "6", 0, 0},
    {L, Key::HeaderRDateList, Def, N, "7", 0, 0},
    {L, Key::HeaderKindList, Def, N, "8", 0, 0},
    // Lister [FREADER]
    {L, Key::FReaderHeight, Def, N, kFontHeight, 0, 0},
    {L, Key::FReaderWidth, Def, N, kFontWidth, 0, 0},
    {L, Key::FReaderSet, Def, N, kFontSet, 0, 0},
    {L, Key::FReaderName, Def, T, kFontName, kFontNameChars, 0},
    {L, Key::FReaderUnderline, Def, N, kFontFlag, 0, 0},
    {L, Key::FReaderStrikeOut, Def, N, kFontFlag, 0, 0},
    {L, Key::FReaderItalic, Def, N, kFontFlag, 0, 0},
    {L, Key::FReaderBold, Def, N, kFontFlag, 0, 0},
    {L, Key::FReaderEscapement, Def, N, kFontFlag, 0, 0},
    // Lister [HTML]
    {L, Key::HtmlFilter, Def, N, "0", 0, 0},
    // Lister [WINDOWBBS]
    {L, Key::WindowBbsCmdShow, Def, N, "1", 0, 0},
    {L, Key::WindowBbsCmdShow0, Def, N, "1", 0, 0},
    {L, Key::WindowBbsCmdShow1, Def, N, "1", 0, 0},
    {L, Key::WindowBbsActive, Def, N, "1", 0, 0},
};

// Evaluated by the compiler, so a bad row stops the build instead of giving a wrong default at run
// time. It checks that lengths agree with kinds and that no row is repeated; write limits and
// default texts are not examined.
constexpr bool RowsAreSound() {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const SettingRow& row = kRows[i];
        // Text and a non-zero read limit must come together, because BufferLength takes a limit of
        // 0 to mean that the value is not cut.
        if ((row.kind == ValueKind::Text) != (row.maxChars > 0)) return false;
        // Comparing with later rows is enough to meet each pair once. A repeated Default row would
        // be ambiguous in FindSetting: asking for Default returns the first one, while falling
        // back from another place ends up with the last one.
        for (std::size_t j = i + 1; j < std::size(kRows); ++j)
            if (kRows[j].program == row.program && kRows[j].key == row.key &&
                kRows[j].place == row.place)
                return false;
    }
    return true;
}
static_assert(RowsAreSound(), "one row per program, key and place; text rows have a length");

// Reads an optional minus sign and the leading digits, so "800" gives 800 and a text default such
// as "QQ9ZZZ" gives 0.
int ParseNumber(std::string_view text) {
    // from_chars leaves its output untouched when there are no digits or the number does not fit
    // an int, so this starting value is the result in those cases.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A read keeps at most maxChars characters; a number read as text is never cut short.
std::size_t BufferLength(const SettingRow* row) {
    // Used for number rows read as text, and when the program has no row for the key. For a text
    // row the extra 1 leaves room for the terminating NUL: a limit of 14 asks for a length of 15.
    constexpr std::size_t kUncut = 4096;
    return row && row->maxChars > 0 ? row->maxChars + 1 : kUncut;
}

}  // namespace

// The view refers to a string literal in the table, so it stays valid for the whole run.
std::string_view SectionOf(Key key) {
    return Info(key).section;
}

// Derived from the "%d" in the name itself, so a new per-pane key needs no separate flag.
bool IsIndexed(Key key) {
    return Info(key).name.find("%d") != std::string_view::npos;
}

// For WindowRestoreL and index 2, "RESTOREL%d" becomes "RESTOREL2". For a key without "%d" the
// index is ignored, which lets callers leave it at its default of 0.
std::string KeyName(Key key, int index) {
    std::string name(Info(key).name);
    // The 2 is the length of "%d". The index is inserted in decimal without padding, and one
    // placeholder at most is replaced.
    if (const auto at = name.find("%d"); at != std::string::npos)
        name.replace(at, 2, std::to_string(index));
    return name;
}

// The span covers a constant array, so it and pointers into it never expire.
std::span<const SettingRow> SettingsTable() {
    return kRows;
}

// Prefers the exact place and falls back to the program's Default row. The forwarder's PacketDigi
// asked for at Place::Reply has no row of its own and yields the Default one, with a limit of 14.
// The lister's PacketMyCall has no Default row, so asking for Default there returns nullptr, and
// callers must handle that.
const SettingRow* FindSetting(Program program, Key key, Place place) {
    const SettingRow* fallback = nullptr;
    for (const SettingRow& row : kRows) {
        if (row.program != program || row.key != key) continue;
        if (row.place == place) return &row;
        // Remembered, not returned, because the exact row may come later: in the forwarder's pairs
        // the Default row stands before the SettingsPage row.
        if (row.place == Place::Default) fallback = &row;
    }
    return fallback;
}

// The static is initialised once, even if several threads make the first call together. Changing
// the current directory afterwards does not alter the result, so the first call must come before
// any such change.
const std::string& IniPath() {
    static const std::string path = [] {
        // Passing an error_code makes current_path report failure here instead of throwing.
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        // If the directory cannot be determined, the bare file name is kept for the rest of the
        // run, since this result is stored like any other.
        return error ? std::string(kIniFileName) : (here / kIniFileName).string();
    }();
    return path;
}

// The place selects both the default and the length. For the lister's BbsBbsCall at Place::Send,
// the default is "NOCALL" and the length passed on is 9, for 8 characters and the NUL. Without a
// row, the default is empty and the length is 4096. An indexed key is read for index 0 here; use
// IndexedNumber for other panes.
std::string Settings::Text(Key key, Place place) const {
    const SettingRow* row = FindSetting(program_, key, place);
    return platform::GetPrivateProfileString(SectionOf(key), KeyName(key), DefaultText(key, place),
                                             BufferLength(row), iniPath_);
}

// Does not look at the row's kind, so a text row can be read as a number too: the forwarder's
// PacketMyCallColor then has the default 255, parsed from its text.
int Settings::Number(Key key, Place place) const {
    return platform::GetPrivateProfileInt(SectionOf(key), KeyName(key), DefaultNumber(key, place),
                                          iniPath_);
}

// The default comes from the Default row and is the same for each index: pane 3 reads "SHOW3", and
// falls back to 9 in the forwarder.
int Settings::IndexedNumber(Key key, int index) const {
    return platform::GetPrivateProfileInt(SectionOf(key), KeyName(key, index), DefaultNumber(key),
                                          iniPath_);
}

// An empty view means either that the program has no row for the key and place, or that a row's
// default is empty; FindSetting tells the two apart.
std::string_view Settings::DefaultText(Key key, Place place) const {
    const SettingRow* row = FindSetting(program_, key, place);
    return row ? row->defaultText : std::string_view();
}

// Gives 0 when there is no row, because ParseNumber turns empty text into 0.
int Settings::DefaultNumber(Key key, Place place) const {
    return ParseNumber(DefaultText(key, place));
}

// The limit belongs to the place, so the caller must name the place it writes for. The forwarder's
// PacketMyCall is cut to 29 characters for SettingsPage, but is stored whole for Default, whose
// write limit is 0.
bool Settings::Write(Key key, std::string_view value, Place place) const {
    const SettingRow* row = FindSetting(program_, key, place);
    // The 0 test must stay: without it, rows that mean "store everything" would cut each value to
    // nothing. A value of exactly the limit passes unchanged. The cut shortens the local view and
    // leaves the caller's text alone.
    if (row && row->writeChars > 0 && value.size() > row->writeChars)
        value = value.substr(0, row->writeChars);
    return platform::WritePrivateProfileString(SectionOf(key), KeyName(key), value, iniPath_);
}

// Skips the row lookup, so no write limit applies and the digits are stored in full.
bool Settings::WriteNumber(Key key, long long value) const {
    return platform::WritePrivateProfileString(SectionOf(key), KeyName(key), std::to_string(value),
                                               iniPath_);
}

// Builds the key name with the same index rule as IndexedNumber, so a value written for pane 2 is
// the one read back for pane 2.
bool Settings::WriteIndexedNumber(Key key, int index, long long value) const {
    return platform::WritePrivateProfileString(SectionOf(key), KeyName(key, index),
                                               std::to_string(value), iniPath_);
}

// Each call builds a new object with its own copy of the path. The first call may also be the one
// that fixes the path, if IniPath() has not run yet.
Settings ForwarderSettings() {
    return Settings(Program::Forwarder, IniPath());
}
// Uses the same file as the forwarder's accessor when both run in the same directory; the program
// value is what selects different defaults and limits.
Settings ListerSettings() {
    return Settings(Program::Lister, IniPath());
}

}  // namespace qim
