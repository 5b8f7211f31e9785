/*
 * Joins the platform's file window to the byte-for-character text and the screen font. The
 * constructor installs a codec that works through bytes_ and then reads the font settings, which
 * decide the code page; SetupWindow lets the base set up first and then gives the edit its font. A
 * later choice in the font dialog takes the same way through GiveFontToEdit. Between these steps
 * bytes_ stands for the page of the text now shown, which may lag behind logFont_ until
 * GiveFontToEdit has run.
 */
#include "editor/qt/editor_window.h"

#include <QFontMetrics>
#include <QIcon>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "common/qt/screen_font.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/menu_resource.h"

namespace qim {

namespace {

const platform::ResourceScript& Script() {
    static const platform::ResourceScript script =
        platform::ResourceScript::Load(QStringLiteral(":/editor/QIMEDIT.rc"))
            .value_or(platform::ResourceScript());
    return script;
}

// The edit's text as UTF-16 without a copy.
std::u16string_view View(const QString& text) {
    // The view borrows the string's storage, so it is good only while that string lives and is
    // unchanged.
    return {reinterpret_cast<const char16_t*>(text.constData()),
            static_cast<std::size_t>(text.size())};
}

constexpr int kScreenColumns = 80;
constexpr int kScreenLines = 25;

}  // namespace

std::vector<platform::Accelerator> FileCommandKeys() {
    return {
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), platform::CM_EDITCUT},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), platform::CM_EDITCOPY},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), platform::CM_EDITPASTE},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), platform::CM_EDITCLEAR},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), platform::CM_EDITUNDO},
        {QKeySequence(Qt::Key_F3), platform::CM_EDITFINDNEXT},
    };
}

TEditorWindow::TEditorWindow(QWidget* parent, const QString& title, const QString& fileName,
                             std::string iniPath)
    : platform::TFileWindow(parent, title, fileName, {}, kApplicationName),
      iniPath_(std::move(iniPath)),
      bytes_(platform::CodePage::Dos437) {
    // The functions capture the window and look at bytes_ when called, so a new code page reaches
    // loading and saving without a new codec.
    File().SetCodec(platform::FileCodec{
        [this](std::string_view bytes) {
            // The text can be shorter or longer than the bytes: "a", CR LF, "b" is 4 bytes and 3
            // characters, while "a", LF, "b" is 3 bytes and 4 characters.
            QString text(static_cast<qsizetype>(ByteText::TextSize(bytes)), Qt::Uninitialized);
            text.truncate(static_cast<qsizetype>(
                bytes_.ToText(bytes, reinterpret_cast<char16_t*>(text.data()))));
            return text;
        },
        [this](const QString& rawText) { return bytes_.ToBytes(View(rawText)); },
        [this](const QString& text) { return bytes_.CanHold(View(text)); }});
    if (const platform::MenuResource* menu = Script().Menu(QStringLiteral("FileCommands"))) {
        SetMenu(*menu);
    }
    setWindowIcon(QIcon(QStringLiteral(":/editor/QIMEDIT.xpm")));
    // The settings are read before the file, so that its bytes are shown once, in the
    // code page of the font.
    LoadFont();
}

TEditorWindow::~TEditorWindow() = default;

void TEditorWindow::SetupWindow() {
    platform::TFileWindow::SetupWindow();
    GiveFontToEdit();
    // Room for a DOS screen of text at the start.
    const QFontMetrics metrics(Editor()->font());
    const QSize text(metrics.horizontalAdvance(QLatin1Char('M')) * kScreenColumns,
                     metrics.lineSpacing() * kScreenLines);
    QPlainTextEdit* edit = Editor();
    const int margins =
        2 * (edit->frameWidth() + static_cast<int>(edit->document()->documentMargin()));
    resize(text.width() + margins + edit->verticalScrollBar()->sizeHint().width(),
           text.height() + margins + edit->horizontalScrollBar()->sizeHint().height() +
               menuBar()->sizeHint().height());
}

bool TEditorWindow::Command(int id) {
    if (id == CM_FONTS) {
        CMFonts();
        return true;
    }
    return platform::TFileWindow::Command(id);
}

void TEditorWindow::LoadFont() {
    logFont_ = ReadFontSettings(iniPath_, kFontSection, EditorFontDefaults());
    font_ = ScreenFont(logFont_);
    bytes_ = ByteText(ScreenCodePage(logFont_));
}

void TEditorWindow::CMFonts() {
    // Until a font has been chosen in this window the dialog gets no starting font. A cancelled
    // dialog leaves logFont_ and font_ alone, but the steps after the block still run.
    const std::optional<QFont> chosen =
        platform::ChooseScreenFont(this, fontChosen_ ? &font_ : nullptr);
    if (chosen) {
        // The character set stays as stored: no installed face is made for DOS text, and
        // an OEM font shows the same bytes through the station's code page at any face.
        const std::uint8_t charSet = logFont_.charSet;
        logFont_ = LogFontOf(*chosen, Editor()->logicalDpiY());
        logFont_.charSet = charSet;
        font_ = ScreenFont(logFont_);
        fontChosen_ = true;
    }
    update();
    GiveFontToEdit();
    SaveFontSettings();
}

void TEditorWindow::GiveFontToEdit() {
    QPlainTextEdit* edit = Editor();
    edit->setFont(font_);
    const platform::CodePage page = ScreenCodePage(logFont_);
    // Setting the text anew would also drop the undo history, so an unchanged page stops here.
    if (page == bytes_.Page()) return;
    // One character per byte on both sides, so the caret keeps its place.
    QTextDocument* document = edit->document();
    // The old bytes_ must do this before it is replaced, as it alone knows which byte each shown
    // character stands for. The raw text keeps no-break spaces, which toPlainText would turn into
    // blanks.
    const std::string bytes = bytes_.ToBytes(View(document->toRawText()));
    bytes_ = ByteText(page);
    // setPlainText resets both the modified flag and the caret, so they are taken before it and
    // put back after.
    const bool modified = document->isModified();
    const int caret = edit->textCursor().position();
    edit->setPlainText(File().Codec().toText(bytes));
    QTextCursor cursor(document);
    // characterCount includes the final paragraph separator: "ab" counts 3, and its last caret
    // position is 2.
    cursor.setPosition(std::min(caret, document->characterCount() - 1));
    edit->setTextCursor(cursor);
    document->setModified(modified);
}

void TEditorWindow::SaveFontSettings() {
    WriteFontSettings(iniPath_, logFont_, kFontSection, false);
}

}  // namespace qim
