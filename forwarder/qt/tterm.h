// TTerm: a read-only monitor pane. Every piece of engine text is appended at the end,
// coloured by how it begins (engine header lines, the own call, the BBS prompt), and the
// pane keeps near its scroll-back limit by cutting from the top as much as it adds. Its
// context menu offers the edit and search commands; it prints through the print dialog.
//
// Text arrives as DOS bytes and is decoded for the screen with the code page of the
// pane's font.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <cstdint>
#include <string>
#include <string_view>

#include "forwarder/fwd_host.h"
#include "platform/codepage.h"

class QMenu;
class QPrinter;

namespace platform {
class TextSearch;
}

namespace qim {

// Edit and search commands of the pane's context menu.
inline constexpr int CM_EDITUNDO = 24321;
inline constexpr int CM_EDITCUT = 24322;
inline constexpr int CM_EDITCOPY = 24323;
inline constexpr int CM_EDITPASTE = 24324;
inline constexpr int CM_EDITDELETE = 24325;
inline constexpr int CM_EDITCLEAR = 24326;
inline constexpr int CM_EDITFIND = 24351;
inline constexpr int CM_EDITREPLACE = 24352;
inline constexpr int CM_EDITFINDNEXT = 24353;

inline constexpr std::uint32_t kScrollLinesMax = 500;

class TTerm : public QPlainTextEdit, public MonitorPane {
    Q_OBJECT

  public:
    enum class PieceColour { Text, Header, OwnCall };

    // Colours are COLORREF values. A scroll-back limit above 500, or negative, is 500.
    TTerm(QWidget* parent, std::int32_t scrollLines, bool noClose, std::uint32_t headerColour,
          std::uint32_t textColour, std::uint32_t ownCallColour, int id, QWidget* tabWindow,
          std::string ownCall);
    ~TTerm() override;

    // Read-only, and the window around the pane loses its Close command when asked.
    void SetupWindow();

    // One piece of received text, at most `text.size()` bytes and not beyond a NUL.
    void AddText(std::string_view text) override;
    // Inserts a piece at the caret in the colour its beginning asks for.
    void InsertColored(std::string_view piece);

    // CR LF and LF CR become LF, every other CR an LF. Returns the new length.
    static std::size_t NormalizeLineEnds(std::string& text);
    static PieceColour ChoosePieceColour(std::string_view piece, std::string_view ownCall);

    // The pane never asks whether its text should be saved.
    bool CanClear() const { return true; }

    // Prints the whole text under `title`; makes a printer when none is given. The print
    // dialog comes first.
    void Print(QPrinter* printer, const QString& title);

    // The font and the code page that decodes the pane's bytes.
    void SetPaneFont(const QFont& font, platform::CodePage page);
    platform::CodePage DecodePage() const { return page_; }
    bool DrawsAnsiSet() const override { return page_ == platform::CodePage::Windows1252; }

    std::uint32_t ScrollLimit() const { return scrollLimit_; }
    bool NoClose() const { return noClose_; }
    const std::string& OwnCall() const { return ownCall_; }
    int Id() const { return id_; }
    QColor ColourOf(PieceColour colour) const;
    QMenu* ContextMenu() const { return menu_; }
    platform::TextSearch* Search() const { return search_; }

    // The commands of the context menu; false for one the pane does not take.
    bool Command(int id);
    bool IsCommandEnabled(int id) const;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OpenContextMenu(const QPoint& globalPos);

    std::uint32_t scrollLimit_;
    bool noClose_;
    std::uint32_t headerColour_;
    std::uint32_t textColour_;
    std::uint32_t ownCallColour_;
    int id_;
    QPointer<QWidget> tabWindow_;
    std::string ownCall_;
    platform::CodePage page_ = platform::OemCodePage();
    QMenu* menu_ = nullptr;
    platform::TextSearch* search_ = nullptr;
};

}  // namespace qim
