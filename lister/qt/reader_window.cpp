/*
 * Loads a message file into a read-only text view and scrolls it so that the routing lines sit
 * above the top edge. ShowMessage drives it all: bytes are read, decoded by the font's code page,
 * given uniform line ends and set as plain text, then KeepRoomBelow and ScrollToLine place the
 * view. KeepRoomBelow runs again on every resize, because the room it reserves depends on the
 * viewport height.
 */
#include "lister/qt/reader_window.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <algorithm>
#include <optional>
#include <string>

#include "common/qt/font_block.h"
#include "common/qt/screen_font.h"
#include "lister/qt/reader_font.h"
#include "lister/reader_pane.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

// Message files end their lines with CR LF, some with a lone CR.
QString PlainLines(QString text) {
    // The pairs go first: "A\r\nB\rC" becomes three lines, while replacing each CR first would
    // turn the pair into two line ends and add a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

ReaderWindow::ReaderWindow(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("reader534"));
    setProperty("id", kControlId);
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setAcceptRichText(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void ReaderWindow::Clear() {
    clear();
    fileName_.clear();
}

void ReaderWindow::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    KeepRoomBelow();
}

// The room is the document's bottom margin, one line less than the viewport: a height of 300 with
// 16-pixel lines gives 284. A viewport lower than one line gives 0.
void ReaderWindow::KeepRoomBelow() {
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    const int room = std::max(0, viewport()->height() - fontMetrics().lineSpacing());
    // An unchanged margin is left alone, which spares a new layout of the text.
    if (static_cast<int>(format.bottomMargin()) == room) return;
    format.setBottomMargin(room);
    document()->rootFrame()->setFrameFormat(format);
}

// Lines count from 0 and match text blocks, since nothing wraps. A line past the end leaves the
// view where it is.
void ReaderWindow::ScrollToLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid()) return;
    // Moving the cursor can scroll by itself to make it visible, so the scroll bar is set last.
    setTextCursor(QTextCursor(block));
    const QRectF box = document()->documentLayout()->blockBoundingRect(block);
    verticalScrollBar()->setValue(static_cast<int>(box.top()));
}

bool ReaderWindow::ShowMessage(std::int32_t number, const Settings& settings) {
    const std::string path = MessageFilePath(number);
    // A folder or a FIFO in the message's place reads as no message.
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        Clear();
        return false;
    }
    const LogFont font = ReadReaderFont(settings);
    setFont(ScreenFont(font));
    fileName_ = QString::fromStdString(path);
    setPlainText(PlainLines(BytesToScreen(*bytes, ScreenCodePage(font))));
    // Setting the text rebuilds the document and its root frame, so the margin is put back here,
    // before the scrolling that needs its range.
    KeepRoomBelow();
    // The routing lines stay in the text, scrolled out of view.
    ScrollToLine(RoutingLinesToSkip(path).value_or(0));
    return true;
}

// Counts from 0, like ScrollToLine; the probe point lies one pixel below the viewport's top edge.
int ReaderWindow::FirstVisibleLine() const {
    return cursorForPosition(QPoint(0, 1)).blockNumber();
}

}  // namespace qim
