// The monitor pane: line ends, colours by a piece's beginning, the scroll-back cut, the
// DOS character set, the context menu with its edit and search commands, and printing.
#include "forwarder/qt/tterm.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>

#include "platform/qt/widgets/colorref.h"
#include "platform/qt/widgets/find_replace.h"
#include "tests/forwarder_qt/widgets_test_env.h"

namespace qim::test {
namespace {

// Colour values hold red in the lowest byte and blue in the third, so 0xFF0000 is blue here, not
// red; comparisons with a QColor go through FromColorRef.
constexpr std::uint32_t kHeader = 0xFF0000;  // blue
constexpr std::uint32_t kText = 0x000000;
constexpr std::uint32_t kMine = 0x0000FF;  // red

// Has no parent widget, so the returned pointer is the only owner. Tests that need a parent create
// TTerm with new and leave the deletion to Qt's parent.
std::unique_ptr<TTerm> Pane(std::int32_t lines = 200, std::string ownCall = "QQ9ZZZ") {
    auto pane = std::make_unique<TTerm>(nullptr, lines, true, kHeader, kText, kMine, 1, nullptr,
                                        std::move(ownCall));
    pane->SetupWindow();
    return pane;
}

// Empty parts are kept, so a text that ends in a line end gives a last empty string: "A\n" becomes
// {"A", ""}.
QStringList Lines(const TTerm& pane) {
    return pane.toPlainText().split(QLatin1Char('\n'));
}

// The colour of the text of line `n`.
QColor LineColour(const TTerm& pane, int n) {
    // Counts from 0. Only the first fragment of the line is looked at, so the line must hold some
    // text: an empty block has no fragment to take a colour from.
    const QTextBlock block = pane.document()->findBlockByNumber(n);
    return block.begin().fragment().charFormat().foreground().color();
}

// A CR and an LF next to each other, in either order, make one line end, and a CR alone makes one
// too. In "A\r\r\nB" the first CR stands alone and the next two characters pair up, which gives
// two.
TEST(TTermTest, NormalizeLineEnds) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"A\r\n\r\nB", "A\n\nB"}, {"A\n\rB", "A\nB"}, {"A\rB", "A\nB"},
        {"A\r\r\nB", "A\n\nB"},   {"\r\n\n", "\n\n"}, {"no end", "no end"},
    };
    for (Case c : cases) {
        // NormalizeLineEnds rewrites its argument in place and returns the new length, so it works
        // on a copy and c.in stays whole for the failure message.
        std::string text = c.in;
        EXPECT_EQ(TTerm::NormalizeLineEnds(text), c.out.size()) << c.in;
        EXPECT_EQ(text, c.out);
    }
}

// In these cases the own call matters only in a piece that begins like a header, where it is a
// plain substring search. A ":>" beginning takes the own-call colour without any call in it, and
// other data stays Text even when it holds the call.
TEST(TTermTest, PieceColourFollowsItsBeginning) {
    using C = TTerm::PieceColour;
    struct Case {
        std::string_view piece, ownCall;
        C colour;
    } cases[] = {
        {"01:Fm QQ9BBS To FBB Ctl UI^", "QQ9ZZZ", C::Header},
        {"01:Fm QQ9ZZZ-1 To QQ9BBS", "QQ9ZZZ", C::OwnCall},
        {"01:Fm QQ9BBS To XQQ9ZZZY", "QQ9ZZZ", C::OwnCall},  // also inside a longer call
        {"01:Fm QQ9BBS To FBB", "", C::OwnCall},             // no own call counts as found
        {"01:Fm QQ9BBS To FBB", "qq9bbs", C::Header},        // case-sensitive
        {":> Welcome", "QQ9ZZZ", C::OwnCall},
        {"01:F", "", C::Text},  // too short for a header
        {"some data QQ9ZZZ", "QQ9ZZZ", C::Text},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTerm::ChoosePieceColour(c.piece, c.ownCall), c.colour) << c.piece;
    }
}

TEST(TTermTest, LineEndsAndPieces) {
    auto pane = Pane();
    pane->AddText("A\r\n\r\nB");
    // No empty string closes this list, so nothing is added after "B", whereas the lone piece "no
    // end" below does get a line end.
    EXPECT_EQ(Lines(*pane), QStringList({"A", "", "B"}));  // three lines shown

    auto second = Pane();
    second->AddText("\r\n\r\nfirst\rsecond\r");  // leading line ends are dropped
    second->AddText("no end");                   // still ends a line
    second->AddText("\r\n");                     // only line ends: one line end
    // The text is "first\nsecond\nno end\n\n": four line ends, hence five strings, the last two
    // empty.
    EXPECT_EQ(Lines(*second), QStringList({"first", "second", "no end", "", ""}));
}

TEST(TTermTest, HeaderOwnCallAndDataColours) {
    auto pane = Pane();
    pane->AddText("01:Fm QQ9BBS To FBB Ctl UI^\r12345 B 100 ALL @WW QQ7ABC 0101 Test\r");
    pane->AddText("01:Fm QQ9BBS-1 To QQ9ZZZ Ctl I00\r:> prompt\r");
    pane->AddText(":> prompt alone\r");
    EXPECT_EQ(LineColour(*pane, 0), platform::FromColorRef(kHeader));
    EXPECT_EQ(LineColour(*pane, 1), platform::FromColorRef(kText));
    EXPECT_EQ(LineColour(*pane, 2), platform::FromColorRef(kMine));
    EXPECT_EQ(LineColour(*pane, 3), platform::FromColorRef(kMine));
    EXPECT_EQ(LineColour(*pane, 4), platform::FromColorRef(kMine));
}

TEST(TTermTest, ScrollBackCutsAsMuchAsComesIn) {
    auto pane = Pane(10);
    // The % 10 turns the tenth record into "L00", so each record adds exactly four characters with
    // its line end, and the cuts below can be counted.
    for (int i = 1; i <= 10; ++i) pane->AddText("L0" + std::to_string(i % 10) + "\r");
    EXPECT_EQ(Lines(*pane).front(), "L01");
    // Ten lines plus the empty block after the last line end. Nothing is cut yet, because the
    // limit is compared with the count before a record goes in, and that was 10 when the tenth
    // record came.
    EXPECT_EQ(pane->document()->blockCount(), 11);
    // The count is now 11, above the limit, so the four characters of "L11\n" push out the four of
    // "L01\n".
    pane->AddText("L11\r");  // the twelfth line: the pane holds more than 10
    EXPECT_EQ(Lines(*pane).front(), "L02");
    pane->AddText("LONGER12\r");  // 9 characters: "L02\nL03\nL" go
    EXPECT_EQ(Lines(*pane).front(), "04");

    auto cut = Pane(10);
    // The eleventh record already cuts, but its seven characters match one whole "ABCDEF\n", so
    // the top line is still complete before "XY" comes.
    for (int i = 0; i < 11; ++i) cut->AddText("ABCDEF\r");
    cut->AddText("XY\r");  // three positions: the top line is left cut in the middle
    EXPECT_EQ(Lines(*cut).front(), "DEF");
}

// A negative limit or one above 500 becomes 500, while 0 is kept as a real limit and does not mean
// unlimited.
TEST(TTermTest, ScrollBackLimits) {
    struct Case {
        std::int32_t asked;
        std::uint32_t kept;
    } cases[] = {{800, 500}, {600, 500}, {-1, 500}, {500, 500}, {0, 0}, {200, 200}};
    for (Case c : cases) EXPECT_EQ(Pane(c.asked)->ScrollLimit(), c.kept) << c.asked;

    // An empty document already counts as one block, so a limit of 0 is exceeded from the first
    // record, which finds nothing to cut. The second then removes the three characters of "AB\n".
    // With a limit of 1 the first record still fits.
    auto none = Pane(0);  // every record cuts as much as it adds
    none->AddText("AB\r");
    none->AddText("CD\r");
    EXPECT_EQ(Lines(*none).front(), "CD");
    auto one = Pane(1);  // the cutting starts with the second record
    one->AddText("AB\r");
    EXPECT_EQ(Lines(*one).front(), "AB");
    one->AddText("CD\r");
    EXPECT_EQ(Lines(*one).front(), "CD");
}

TEST(TTermTest, DosBytesDecodedWithThePanesCodePage) {
    auto pane = Pane();
    pane->SetPaneFont(pane->font(), platform::CodePage::Dos437);
    pane->AddText("caf\x82 \xC4\xC4\r");
    // Bytes are decoded when they are added, so a later change of code page leaves earlier lines
    // alone. The same byte 0x82 stays "é" in the first line and becomes "Γ" in the second.
    pane->SetPaneFont(pane->font(), platform::CodePage::Dos737);
    pane->AddText("\x80\x81\x82\r");
    pane->SetPaneFont(pane->font(), platform::CodePage::Windows1252);
    pane->AddText("caf\xE9\r");
    // The length is given because a view made from the literal alone would end at the NUL. The CR
    // behind the NUL is lost with the rest, yet "cut" still ends its line.
    pane->AddText(std::string_view("cut\0here\r", 9));  // not beyond a NUL
    EXPECT_EQ(Lines(*pane), QStringList({QString::fromUtf8("café ──"), QString::fromUtf8("ΑΒΓ"),
                                         QString::fromUtf8("café"), "cut", ""}));
}

TEST(TTermTest, TabMovesFocusAndNeverReachesTheText) {
    QWidget window;
    auto* pane = new TTerm(&window, 200, true, kHeader, kText, kMine, 1, nullptr, "QQ9ZZZ");
    auto* next = new QLineEdit(&window);
    pane->SetupWindow();
    window.show();
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Tab);
    EXPECT_TRUE(pane->toPlainText().isEmpty());

    auto* linked = new TTerm(&window, 200, true, kHeader, kText, kMine, 2, next, "QQ9ZZZ");
    linked->SetupWindow();
    // The window is already visible, and a child added after that stays hidden until it is shown
    // itself.
    linked->show();
    linked->setFocus();
    QTest::keyClick(linked, Qt::Key_Tab);
    EXPECT_TRUE(linked->toPlainText().isEmpty());
    // Asks the window which child holds its focus, which works even when the offscreen window is
    // not the active one.
    EXPECT_EQ(window.focusWidget(), next);
}

TEST(TTermTest, RightClickOpensEditAndSearchMenu) {
    QMdiArea area;
    auto* child = new QMdiSubWindow;
    auto* pane = new TTerm(child, 200, true, kHeader, kText, kMine, 1, nullptr, "QQ9ZZZ");
    child->setWidget(pane);
    area.addSubWindow(child);
    pane->SetupWindow();
    area.show();
    Settle();
    // The user cannot close a monitor window.
    EXPECT_FALSE(child->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    for (QAction* action : child->systemMenu()->actions()) {
        EXPECT_FALSE(action->text().contains("Close")) << action->text().toStdString();
    }
    // This flag switches off Qt's default title bar hints, so that leaving out the close button
    // takes effect.
    EXPECT_TRUE(child->windowFlags().testFlag(Qt::CustomizeWindowHint));
    // close() returns false when the close event is refused, so a close from code is held back as
    // well as one by the user.
    EXPECT_FALSE(child->close());
    EXPECT_TRUE(child->isVisible());

    // The viewport gets the click because it is the widget of a scroll area that receives mouse
    // events over the text.
    QTest::mouseClick(pane->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([&] { return pane->ContextMenu()->isVisible(); }));
    const QList<QAction*> top = pane->ContextMenu()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), "&Edit");
    EXPECT_EQ(top[1]->text(), "&Search");
    std::vector<std::pair<int, QString>> items;
    // Both submenus are flattened into one list, so a single comparison covers ids, texts,
    // shortcuts and order; a separator would show up as an extra entry.
    for (QAction* top_item : top) {
        for (QAction* a : top_item->menu()->actions())
            items.emplace_back(platform::CommandIdOf(a), a->text());
    }
    const std::vector<std::pair<int, QString>> expected{
        {24321, "&Undo\tCtrl+Z"},  {24322, "Cu&t\tCtrl+X"}, {24323, "&Copy\tCtrl+C"},
        {24324, "&Paste\tCtrl+V"}, {24325, "&Delete\tDel"}, {24326, "C&lear All\tCtrl+Del"},
        {24351, "&Find..."},       {24352, "&Replace..."},  {24353, "&Next\tF3"}};
    EXPECT_EQ(items, expected);
    pane->ContextMenu()->hide();
    // Clearing is offered although the pane is read-only and, here, still empty.
    EXPECT_TRUE(pane->CanClear());
}

TEST(TTermTest, EditAndSearchCommands) {
    auto pane = Pane();
    pane->AddText("alpha beta\rgamma beta\r");
    // Read-only: nothing that changes the text is offered, except clearing it.
    EXPECT_FALSE(pane->IsCommandEnabled(CM_EDITPASTE));
    EXPECT_FALSE(pane->IsCommandEnabled(CM_EDITCUT));
    EXPECT_FALSE(pane->IsCommandEnabled(CM_EDITCOPY));  // nothing selected

    ASSERT_TRUE(pane->Command(CM_EDITFIND));
    platform::FindReplaceDialog* dialog = pane->Search()->Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->FindEdit()->setText("beta");
    dialog->FindNextButton()->click();
    EXPECT_EQ(pane->textCursor().selectedText(), "beta");
    EXPECT_EQ(pane->textCursor().blockNumber(), 0);
    EXPECT_TRUE(pane->IsCommandEnabled(CM_EDITCOPY));
    pane->Command(CM_EDITFINDNEXT);  // F3
    EXPECT_EQ(pane->textCursor().blockNumber(), 1);
    pane->Command(CM_EDITFINDNEXT);  // round to the first one
    EXPECT_EQ(pane->textCursor().blockNumber(), 0);
    // Going round to the first match is silent; the message box comes only when the text is
    // nowhere in the pane, as with "zeta" next.
    EXPECT_TRUE(Seen().platformBoxes.empty());
    dialog->FindEdit()->setText("zeta");
    dialog->FindNextButton()->click();
    ASSERT_EQ(Seen().platformBoxes.size(), 1u);
    // Seen() is shared by the whole test program, so a box left here would be counted by a later
    // test that expects none.
    Seen().platformBoxes.clear();

    // Replacing does nothing in a read-only pane.
    pane->Command(CM_EDITREPLACE);
    // Called directly, past the dialog, to show that the search object itself refuses; the result
    // is the number of replacements.
    EXPECT_EQ(pane->Search()->ReplaceAll({"beta", "delta", false, false}), 0);
    EXPECT_TRUE(pane->toPlainText().contains("beta"));
    pane->Search()->Dialog()->close();

    pane->Command(CM_EDITCLEAR);
    EXPECT_TRUE(pane->toPlainText().isEmpty());
}

TEST(TTermTest, PrintsToPdf) {
    TempDir dir;
    const QString pdf = QString::fromStdString(dir.path() + "/pane.pdf");
    int dialogs = 0;
    platform::CommonDialogHooks hooks;
    // Stands in for the print dialog: it sends the output to a PDF file, and returning true means
    // the user accepted.
    hooks.print = [&](QPrinter& printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    platform::SetCommonDialogHooks(hooks);
    auto pane = Pane();
    pane->AddText("01:Fm QQ9BBS To FBB Ctl UI^\rMonitor line to print\r");
    pane->Print(nullptr, "PORT A");
    // The hook captures locals by reference, so it is removed before they go out of scope, and
    // ahead of the ASSERTs, which could leave the test early.
    platform::SetCommonDialogHooks({});
    EXPECT_EQ(dialogs, 1);

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Type /Page"));
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // The skip leaves the test here; the checks above have already run and still count.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not installed: the text is not read back";
    QProcess reader;
    // The "-" makes pdftotext write to standard output, where the text can be read without a
    // second file.
    reader.start(pdftotext, {pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_TRUE(reader.readAllStandardOutput().contains("Monitor line to print"));
}

TEST(TTermTest, CancelledPrintDialogPrintsNothing) {
    TempDir dir;
    const QString pdf = QString::fromStdString(dir.path() + "/none.pdf");
    platform::CommonDialogHooks hooks;
    hooks.print = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The printer is fully set up before the refusal, so a Print that went on regardless would
        // leave a file at this path.
        return false;
    };
    platform::SetCommonDialogHooks(hooks);
    auto pane = Pane();
    pane->AddText("text\r");
    pane->Print(nullptr, "PORT A");
    platform::SetCommonDialogHooks({});
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
}  // namespace qim::test
