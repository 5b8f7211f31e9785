// The font commands of the forwarder window: the tool-bar face and size boxes and Fonts
// Selection. Each gives every pane the new font and sets OEMANSI from its character set;
// only Fonts Selection keeps the font for the next start.
#include <QFontInfo>

#include "common/qt/screen_font.h"
#include "forwarder/qt/fwd_fonts.h"
#include "forwarder/qt/fwd_mdi_client.h"
#include "platform/qt/widgets/common_dialogs.h"

namespace qim {

void FwdMdiClient::FillFontCombos() {
    if (!faceCombo_ || !sizeCombo_) return;
    if (!fontTableAcquired_) {
        AcquireFontTable();
        fontTableAcquired_ = true;
    }
    FillFontNameList(faceCombo_);
    for (const char* size : FontSizes()) sizeCombo_->AddString(QString::fromLatin1(size));
    SelectFontInCombos();
}

QString FwdMdiClient::DrawnFace() const {
    return QFontInfo(paneFont_).family();
}

int FwdMdiClient::DrawnPoints() const {
    return HeightToPoints(QFontInfo(paneFont_).pixelSize(), PaneDpiY());
}

void FwdMdiClient::SelectFontInCombos() {
    // The boxes show what the panes draw: the face standing in for one not installed, and
    // the size a stand-in is drawn at when the stored one is below its least.
    if (faceCombo_) faceCombo_->SelectByPrefix(DrawnFace());
    if (sizeCombo_) sizeCombo_->SelectByPrefix(QString::number(DrawnPoints()));
}

void FwdMdiClient::CmFontCombo() {
    if (!faceCombo_ || !sizeCombo_ || FontTable().empty()) return;
    // A box without a selection keeps the face or size the panes draw.
    const QString face = faceCombo_->SelectedText().left(40);
    const std::string faceName = (face.isEmpty() ? DrawnFace() : face).toStdString();
    const QString sizeText = sizeCombo_->SelectedText().left(9);
    const int dpi = PaneDpiY();
    const int size = sizeText.isEmpty() ? DrawnPoints() : sizeText.toInt();

    LogFont font;
    if (!GetLogFont(font, FontTable()[static_cast<std::size_t>(FindFontEntry(faceName))])) return;
    font.underline = 0;
    font.strikeOut = 0;
    font.italic = 0;
    font.weight = 300;
    font.escapement = 0;
    font.height = PointsToHeight(size, dpi);
    font.width = font.height / 2;
    paneLogFont_ = font;
    SetPaneFont(font);
    SetOemToAnsi(font);
}

void FwdMdiClient::CmFonts() {
    QFont initial = FontForDialog(paneFont_, PaneDpiY());
    initial.setWeight(QFont::Normal);
    const std::optional<QFont> chosen = platform::ChooseFont(this, initial);
    if (!chosen) return;
    const LogFont font = LogFontOf(*chosen, PaneDpiY());
    paneLogFont_ = font;
    SetPaneFont(font);
    WriteFontSettings(settings_.iniPath(), font, fontSection_);
    SelectFontInCombos();
    SetOemToAnsi(font);
}

}  // namespace qim
