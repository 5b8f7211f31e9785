/*
 * Compares the settings table with a written-out list of what each program expects, then exercises
 * reading and writing through a real INI file. A setting is looked up by program, key and place;
 * where a place has no row of its own, the program's default row answers. The row supplies the
 * default text, the value kind and the number of characters a read may return. Both programs share
 * one file, so a value written by one is seen by the other, each cutting it to its own length.
 */
#include "common/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

#include "tests/support/temp_dir.h"

namespace {

using qim::Key;
using qim::Place;
using qim::Program;
using qim::ValueKind;

// These short names serve the rows of kExpected. Def is the place a lookup falls back to and is
// not the same as Place::DefaultFolder, which has a row of its own.
constexpr Program F = Program::Forwarder;
constexpr Program L = Program::Lister;
constexpr Place Def = Place::Default;
constexpr Place Page = Place::SettingsPage;
constexpr ValueKind T = ValueKind::Text;
constexpr ValueKind N = ValueKind::Number;

// One expected row, identified by program, key and place together. The same key can differ in all
// the rest: the forwarder's PacketScrollBuffer is the number 200 by default but the text 100 on
// the settings page.
struct Expected {
    Program program;
    Key key;
    Place place;
    ValueKind kind;
    // Numbers are kept as text too, so this must parse as an integer wherever kind is Number.
    std::string_view defaultText;
    // The longest text a read returns; 0 in the number rows.
    std::size_t maxChars;
};

// The defaults and read lengths each program takes, section by section.
const Expected kExpected[] = {
    {F, Key::PacketMyCall, Def, T, "QQ9ZZZ", 14},
    {F, Key::PacketMyCall, Page, T, "QQ9ZZZ-1", 15},
    {L, Key::PacketMyCall, Page, T, "QQ9ZZZ-1", 14},
    {L, Key::PacketMyCall, Place::Reply, T, "NOCALL", 14},
    {L, Key::PacketMyCall, Place::Send, T, "NOCALL", 8},
    {L, Key::PacketMyCall, Place::DefaultFolder, T, "QQ9ZZZ", 18},
    {F, Key::PacketUnprotoViaTrue, Def, N, "0", 0},
    {L, Key::PacketUnprotoViaTrue, Def, N, "0", 0},
    {F, Key::PacketUnprotoVia, Def, T, "NOCALL", 99},
    {F, Key::PacketUnprotoVia, Page, T, "NOCALL", 255},
    {L, Key::PacketUnprotoVia, Def, T, "NOCALL", 255},
    {F, Key::PacketDigi, Def, T, "NOCALL", 14},
    {F, Key::PacketDigi, Page, T, "NOCALL", 255},
    {L, Key::PacketDigi, Def, T, "NOCALL", 255},
    {F, Key::PacketPort, Def, N, "0", 0},
    {F, Key::PacketPacLen, Def, N, "230", 0},
    {F, Key::PacketPacLen, Page, T, "230", 15},
    {F, Key::PacketOemAnsi, Def, N, "1", 0},
    {F, Key::PacketMonitor, Def, N, "4", 0},
    {F, Key::PacketMultiMonitor, Def, N, "0", 0},
    {F, Key::PacketScrollBuffer, Def, N, "200", 0},
    {F, Key::PacketScrollBuffer, Page, T, "100", 15},
    {F, Key::PacketMyCallColor, Def, T, "255", 15},
    {F, Key::PacketHeaderColor, Def, T, "16711680", 15},
    {F, Key::PacketBeaconEvery, Def, T, "3600", 15},
    {F, Key::PacketBTextFile, Def, T, "BEACON.TXT", 259},

    {F, Key::BbsBbsCall, Def, T, "QQ9ZZZ-1", 14},
    {F, Key::BbsBbsCall, Page, T, "QQ9ZZZ-1", 15},
    {L, Key::BbsBbsCall, Page, T, "QQ9ZZZ-1", 14},
    {L, Key::BbsBbsCall, Place::Reply, T, "NOCALL", 14},
    {L, Key::BbsBbsCall, Place::Send, T, "NOCALL", 8},
    {F, Key::BbsPrefix, Def, T, "DL", 254},
    {F, Key::BbsPrefix, Page, T, "DL,DK,DJ", 255},
    {L, Key::BbsPrefix, Def, T, "DL,DK,DJ", 255},
    {F, Key::BbsReadFrom, Def, T, "QQ9ZZZ", 254},
    {F, Key::BbsReadTo, Def, T, "NOCALL", 254},
    {F, Key::BbsReadBbs, Def, T, "NOCALL", 254},
    {F, Key::BbsReadTitle, Def, T, "NOCALL", 254},
    {L, Key::BbsReadFrom, Def, T, "QQ9ZZZ", 255},
    {L, Key::BbsReadTo, Def, T, "QQ9ZZZ", 255},
    {L, Key::BbsReadBbs, Def, T, "QQ9ZZZ", 255},
    {L, Key::BbsReadTitle, Def, T, "QQ9ZZZ", 255},
    {F, Key::BbsNotReadFrom, Def, T, "NOCALL", 254},
    {F, Key::BbsNotReadTo, Def, T, "NOCALL", 254},
    {F, Key::BbsNotReadBbs, Def, T, "NOCALL", 254},
    {L, Key::BbsNotReadFrom, Def, T, "QQ9ZZZ", 255},
    {L, Key::BbsNotReadTo, Def, T, "QQ9ZZZ", 255},
    {L, Key::BbsNotReadBbs, Def, T, "QQ9ZZZ", 255},
    {F, Key::BbsPrivate, Def, N, "0", 0},
    {F, Key::BbsSysop, Def, T, "0", 254},
    {F, Key::BbsMid, Def, N, "0", 0},
    {F, Key::BbsActive, Def, N, "500", 0},
    {L, Key::BbsActive, Def, N, "800", 0},
    {L, Key::BbsMaxFileSendSize, Def, N, "20000", 0},
    {L, Key::BbsMaxFileSendSize, Page, T, "30000", 255},
    {L, Key::BbsReadEditor, Def, T, "NOTEPAD.EXE", 259},
    {L, Key::BbsReadEditor, Page, T, "NOTEPAD.EXE", 255},
    {L, Key::BbsWriteEditor, Def, T, "NOTEPAD.EXE", 255},
    {L, Key::BbsHeaderFileStart, Def, T, "NONE", 259},
    {L, Key::BbsHeaderFileStart, Page, T, " ", 255},
    {L, Key::BbsHeaderFileEnd, Def, T, "NONE", 259},
    {L, Key::BbsHeaderFileEnd, Page, T, " ", 255},
    {L, Key::BbsMyCallColor, Def, T, "0", 14},
    {L, Key::BbsMyCountryColor, Def, T, "0", 14},
    {L, Key::BbsListKind, Def, N, "0", 0},
    {L, Key::BbsSpliter, Def, T, "0", 20},
    {L, Key::BbsSpliter1, Def, T, "0", 20},
    {L, Key::BbsMsgList, Def, N, "80", 0},
    {L, Key::BbsDestList, Def, N, "60", 0},
    {L, Key::BbsSrcList, Def, N, "60", 0},
    {L, Key::BbsTitleList, Def, N, "180", 0},
    {L, Key::BbsSizeList, Def, N, "50", 0},
    {L, Key::BbsBbsList, Def, N, "50", 0},
    {L, Key::BbsDateList, Def, N, "100", 0},
    {L, Key::BbsRDateList, Def, N, "100", 0},
    {L, Key::BbsKindList, Def, N, "40", 0},

    {L, Key::HeaderMsgList, Def, N, "0", 0},
    {L, Key::HeaderDestList, Def, N, "1", 0},
    {L, Key::HeaderSrcList, Def, N, "2", 0},
    {L, Key::HeaderTitleList, Def, N, "3", 0},
    {L, Key::HeaderSizeList, Def, N, "4", 0},
    {L, Key::HeaderBbsList, Def, N, "5", 0},
    {L, Key::HeaderDateList, Def, N, "6", 0},
    {L, Key::HeaderRDateList, Def, N, "7", 0},
    {L, Key::HeaderKindList, Def, N, "8", 0},

    {F, Key::FontsHeight, Def, N, "8", 0},
    {F, Key::FontsWidth, Def, N, "0", 0},
    {F, Key::FontsSet, Def, N, "255", 0},
    {F, Key::FontsName, Def, T, "TERMINAL GREEK 737 (437G)", 30},
    {F, Key::FontsUnderline, Def, N, "0", 0},
    {F, Key::FontsStrikeOut, Def, N, "0", 0},
    {F, Key::FontsItalic, Def, N, "0", 0},
    {F, Key::FontsBold, Def, N, "0", 0},
    {F, Key::FontsEscapement, Def, N, "0", 0},
    {F, Key::FontsEnable, Def, N, "1", 0},
    {L, Key::FReaderHeight, Def, N, "8", 0},
    {L, Key::FReaderWidth, Def, N, "0", 0},
    {L, Key::FReaderSet, Def, N, "255", 0},
    {L, Key::FReaderName, Def, T, "TERMINAL GREEK 737 (437G)", 30},
    {L, Key::FReaderUnderline, Def, N, "0", 0},
    {L, Key::FReaderStrikeOut, Def, N, "0", 0},
    {L, Key::FReaderItalic, Def, N, "0", 0},
    {L, Key::FReaderBold, Def, N, "0", 0},
    {L, Key::FReaderEscapement, Def, N, "0", 0},

    {L, Key::HtmlFilter, Def, N, "0", 0},
    {F, Key::ScriptConnect, Def, T, "QQ9ZZZ", 259},
    {F, Key::ScriptConnect, Page, T, "(NOTHING)", 259},
    {F, Key::ScriptDConnect, Def, T, "QQ9ZZZ", 259},
    {F, Key::ScriptDConnect, Page, T, "(NOTHING)", 259},
    {F, Key::AdvanceSpeed, Def, N, "1", 0},

    {F, Key::WindowCmdShow, Def, N, "1", 0},
    {F, Key::WindowPlace, Def, T, "0", 299},
    {F, Key::WindowActive, Def, N, "0", 0},
    {F, Key::WindowShow, Def, N, "9", 0},
    {F, Key::WindowRestoreL, Def, N, "1", 0},
    {F, Key::WindowRestoreT, Def, N, "1", 0},
    {F, Key::WindowRestoreR, Def, N, "1", 0},
    {F, Key::WindowRestoreB, Def, N, "1", 0},
    {L, Key::WindowBbsCmdShow, Def, N, "1", 0},
    {L, Key::WindowBbsCmdShow0, Def, N, "1", 0},
    {L, Key::WindowBbsCmdShow1, Def, N, "1", 0},
    {L, Key::WindowBbsActive, Def, N, "1", 0},
};

// Names a row in failure messages, since the loops check many rows from the same source line.
// Indexed keys appear without an index, and the place as its enum number.
std::string Describe(Program program, Key key, Place place) {
    return std::string(program == F ? "F " : "L ") + std::string(qim::SectionOf(key)) + "/" +
           qim::KeyName(key) + " place " + std::to_string(static_cast<int>(place));
}

TEST(Settings, TableHoldsEachProgramsDefaults) {
    for (const Expected& e : kExpected) {
        const qim::SettingRow* row = qim::FindSetting(e.program, e.key, e.place);
        ASSERT_NE(row, nullptr) << Describe(e.program, e.key, e.place);
        // A lost settings page row would be answered by the default row; the place tells the two
        // apart even when their other values agree.
        EXPECT_EQ(row->place, e.place) << Describe(e.program, e.key, e.place);
        EXPECT_EQ(row->kind, e.kind) << Describe(e.program, e.key, e.place);
        EXPECT_EQ(row->defaultText, e.defaultText) << Describe(e.program, e.key, e.place);
        EXPECT_EQ(row->maxChars, e.maxChars) << Describe(e.program, e.key, e.place);
    }
    // No row beyond the expected ones, and every key is used by some program.
    std::set<std::tuple<Program, Key, Place>> expected;
    // The loop above proves that each expected row exists; this set serves the opposite direction,
    // finding table rows that are not expected.
    for (const Expected& e : kExpected) expected.insert({e.program, e.key, e.place});
    std::set<Key> used;
    for (const qim::SettingRow& row : qim::SettingsTable()) {
        EXPECT_TRUE(expected.count({row.program, row.key, row.place}))
            << Describe(row.program, row.key, row.place);
        used.insert(row.key);
    }
    // With membership checked both ways, equal sizes also rule out a row entered twice.
    EXPECT_EQ(qim::SettingsTable().size(), std::size(kExpected));
    EXPECT_EQ(used.size(), qim::kKeyCount);
}

TEST(Settings, PlacesWithoutARowTakeTheProgramsDefault) {
    // BbsReadTo has no settings page row in either program, so each falls back to its own default
    // and the answers differ.
    EXPECT_EQ(qim::FindSetting(F, Key::BbsReadTo, Page)->defaultText, "NOCALL");
    EXPECT_EQ(qim::FindSetting(L, Key::BbsReadTo, Page)->defaultText, "QQ9ZZZ");
    // The forwarder has default and page rows for this key but none for Reply. The fallback takes
    // the default QQ9ZZZ, not the page's QQ9ZZZ-1.
    EXPECT_EQ(qim::FindSetting(F, Key::PacketMyCall, Place::Reply)->defaultText, "QQ9ZZZ");
    EXPECT_EQ(qim::FindSetting(L, Key::PacketPort), nullptr);  // the lister has no port
    // The fallback stays within one program: HtmlFilter has a lister row, yet the forwarder gets
    // null.
    EXPECT_EQ(qim::FindSetting(F, Key::HtmlFilter), nullptr);
}

TEST(Settings, SectionsAndNames) {
    EXPECT_EQ(qim::SectionOf(Key::PacketMyCall), "PACKET");
    EXPECT_EQ(qim::SectionOf(Key::BbsMyCallColor), "BBS");
    EXPECT_EQ(qim::SectionOf(Key::HeaderKindList), "HEADER");
    EXPECT_EQ(qim::SectionOf(Key::FReaderName), "FREADER");
    // The WindowBbs keys have a section of their own, apart from WINDOW, which holds the
    // forwarder's window keys.
    EXPECT_EQ(qim::SectionOf(Key::WindowBbsCmdShow0), "WINDOWBBS");
    EXPECT_EQ(qim::KeyName(Key::ScriptDConnect), "SCRIPTDCONNECT");
    // The index is appended in decimal without padding: SHOW and 3 give SHOW3, RESTOREB and 12
    // give RESTOREB12.
    EXPECT_EQ(qim::KeyName(Key::WindowShow, 3), "SHOW3");
    EXPECT_EQ(qim::KeyName(Key::WindowRestoreB, 12), "RESTOREB12");
    EXPECT_TRUE(qim::IsIndexed(Key::WindowRestoreL));
    EXPECT_FALSE(qim::IsIndexed(Key::WindowActive));
}

TEST(Settings, MissingKeysGiveTheProgramsDefault) {
    qim::test::TempDir dir;
    const std::string ini = dir.path() + "/QIMBBS.INI";
    for (const qim::SettingRow& row : qim::SettingsTable()) {
        // The program is fixed when Settings is built, so each row needs an object for its own
        // program.
        const qim::Settings settings(row.program, ini);
        if (row.kind == ValueKind::Text) {
            EXPECT_EQ(settings.Text(row.key, row.place), row.defaultText)
                << Describe(row.program, row.key, row.place);
        } else {
            EXPECT_EQ(settings.Number(row.key, row.place), std::stoi(std::string(row.defaultText)))
                << Describe(row.program, row.key, row.place);
        }
    }
    const qim::Settings forwarder(F, ini), lister(L, ini);
    // One key, two readings: Number uses the default row's 200, Text with Page the page row's 100.
    EXPECT_EQ(forwarder.Number(Key::PacketScrollBuffer), 200);
    EXPECT_EQ(forwarder.Text(Key::PacketScrollBuffer, Page), "100");
    // SHOW1 has no entry in the file, so the default of its base key, 9, applies to the index as
    // well.
    EXPECT_EQ(forwarder.IndexedNumber(Key::WindowShow, 1), 9);
    EXPECT_EQ(lister.Number(Key::BbsActive), 800);
    EXPECT_EQ(forwarder.Number(Key::BbsActive), 500);
    // Reading never creates the file.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST(Settings, WrittenValuesReadBack) {
    qim::test::TempDir dir;
    const std::string ini = dir.path() + "/QIMBBS.INI";
    const qim::Settings forwarder(F, ini), lister(L, ini);

    ASSERT_TRUE(lister.Write(Key::BbsReadTo, "QQ1AA QQ2BB"));
    EXPECT_EQ(forwarder.Text(Key::BbsReadTo), "QQ1AA QQ2BB");  // one file for both programs
    ASSERT_TRUE(forwarder.WriteNumber(Key::PacketMonitor, 44));
    EXPECT_EQ(forwarder.Number(Key::PacketMonitor), 44);
    // Each index is a separate entry: writing RESTORER1 leaves index 0 at its default of 1.
    ASSERT_TRUE(forwarder.WriteIndexedNumber(Key::WindowRestoreR, 1, 640));
    EXPECT_EQ(forwarder.IndexedNumber(Key::WindowRestoreR, 1), 640);
    EXPECT_EQ(forwarder.IndexedNumber(Key::WindowRestoreR, 0), 1);
    ASSERT_TRUE(forwarder.Write(Key::ScriptConnect, ""));  // an empty value is a value
    // The stored empty text wins over the default QQ9ZZZ; an absent key is what brings the default
    // in.
    EXPECT_EQ(forwarder.Text(Key::ScriptConnect), "");

    // Writers and readers cut to the lengths of their place.
    ASSERT_TRUE(lister.Write(Key::PacketMyCall, std::string(40, 'Q'), Page));
    // The lister wrote 40 characters for a place it reads at 14, yet 15 and 18 come back
    // elsewhere. At least 18 were stored, and each reader then applies the length of its own row:
    // 15, 14, 8 and 18.
    EXPECT_EQ(forwarder.Text(Key::PacketMyCall, Page), std::string(15, 'Q'));
    EXPECT_EQ(lister.Text(Key::PacketMyCall, Page), std::string(14, 'Q'));
    EXPECT_EQ(lister.Text(Key::PacketMyCall, Place::Send), std::string(8, 'Q'));
    EXPECT_EQ(lister.Text(Key::PacketMyCall, Place::DefaultFolder), std::string(18, 'Q'));
    ASSERT_TRUE(forwarder.Write(Key::PacketMyCall, std::string(40, 'Q')));
    // The forwarder's default place reads 14 characters, but a write there also leaves enough for
    // the 18 read here.
    EXPECT_EQ(lister.Text(Key::PacketMyCall, Place::DefaultFolder), std::string(18, 'Q'));

    // Reading the file directly checks the stored form: an upper-case key with its index, an
    // equals sign without blanks, and the section in brackets.
    std::ifstream in(ini);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(whole.find("RESTORER1=640"), std::string::npos);
    EXPECT_NE(whole.find("[WINDOW]"), std::string::npos);
}

TEST(Settings, NegativeIntegers) {
    qim::test::TempDir dir;
    const std::string ini = dir.path() + "/QIMBBS.INI";
    // Written by hand, with CRLF line ends, to include text behind a number: -300x has to read as
    // -300, since the number ends at the first character that cannot belong to it.
    std::ofstream(ini) << "[BBS]\r\nACTIVE=-5\r\n[PACKET]\r\nPACLEN=-300x\r\n";
    const qim::Settings lister(L, ini), forwarder(F, ini);
    EXPECT_EQ(lister.Number(Key::BbsActive), -5);
    EXPECT_EQ(forwarder.Number(Key::PacketPacLen), -300);
    // Negative numbers must survive the trip through text, with an index here and without one
    // below.
    ASSERT_TRUE(forwarder.WriteIndexedNumber(Key::WindowRestoreL, 0, -32000));
    EXPECT_EQ(forwarder.IndexedNumber(Key::WindowRestoreL, 0), -32000);
    ASSERT_TRUE(lister.WriteNumber(Key::HeaderKindList, -1));
    EXPECT_EQ(lister.Number(Key::HeaderKindList), -1);
}

TEST(Settings, IniPathIsFormedOnce) {
    // A copy is kept, so the later comparison is against the path as it was at this point. The
    // call has to precede the change of directory below, or the test would not show that the path
    // stays put.
    const std::string first = qim::IniPath();
    EXPECT_TRUE(std::filesystem::path(first).is_absolute());
    EXPECT_EQ(std::filesystem::path(first).filename(), "QIMBBS.INI");
    qim::test::TempDir elsewhere;  // a later change of directory does not move the file
    EXPECT_EQ(qim::IniPath(), first);
    // The ready-made forwarder settings point at the same fixed path, whatever the current
    // directory is by now.
    EXPECT_EQ(qim::ForwarderSettings().iniPath(), first);
    EXPECT_EQ(qim::ListerSettings().program(), L);
}

}  // namespace
