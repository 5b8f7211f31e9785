// TEditorWindow, the editor's one window: the platform's file window with the menu and
// accelerators "FileCommands", the icon "QIMEDIT" and the OEM screen font kept in
// [FONTS] of QIMEDIT.INI. The text is the file's bytes shown through the code page of the
// font: the page an installed face names, else the station's OEM page, or the Windows page
// for a font of the ANSI character set.
#pragma once

#include <QFont>
#include <string>

#include "common/qt/font_block.h"
#include "editor/byte_text.h"
#include "platform/qt/widgets/file_window.h"

namespace qim {

inline constexpr char kApplicationName[] = "Scribe";  // also the caption of its boxes
inline constexpr int CM_FONTS = 900;
inline constexpr char kFontSection[] = "FONTS";

// The accelerator table "FileCommands".
std::vector<platform::Accelerator> FileCommandKeys();

class TEditorWindow final : public platform::TFileWindow {
    Q_OBJECT

  public:
    TEditorWindow(QWidget* parent, const QString& title, const QString& fileName,
                  std::string iniPath);
    ~TEditorWindow() override;

    // The base set-up, which reads the file, then the font of the settings for the edit.
    void SetupWindow() override;
    bool Command(int id) override;

    // The font dialog; the font settings are written after OK and after Cancel.
    void CMFonts();

    const LogFont& EditorLogFont() const { return logFont_; }
    const QFont& EditorFont() const { return font_; }
    bool EditorFontChosen() const { return fontChosen_; }
    const ByteText& Bytes() const { return bytes_; }
    const std::string& IniPath() const { return iniPath_; }

  private:
    void LoadFont();
    // Gives the edit the font, and the code page of its character set: the text is shown
    // anew from the same bytes when that changes.
    void GiveFontToEdit();
    void SaveFontSettings();

    std::string iniPath_;
    LogFont logFont_;
    QFont font_;
    bool fontChosen_ = false;
    ByteText bytes_;
};

}  // namespace qim
