// The font commands of the forwarder window: the tool-bar face and size boxes and Fonts
// Selection. Each gives every pane the new font and sets OEMANSI from its character set;
// only Fonts Selection keeps the font for the next start.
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
    SelectFontInCombos(paneLogFont_);
}

void FwdMdiClient::SelectFontInCombos(const LogFont& font) {
    if (faceCombo_) faceCombo_->SelectByPrefix(QString::fromStdString(font.faceName));
    if (sizeCombo_) {
        sizeCombo_->SelectByPrefix(QString::number(HeightToPoints(font.height, PaneDpiY())));
    }
}

void FwdMdiClient::CmFontCombo() {
    if (!faceCombo_ || !sizeCombo_ || FontTable().empty()) return;
    // A box without a selection keeps the face or size the panes have.
    const QString face = faceCombo_->SelectedText().left(40);
    const std::string faceName = face.isEmpty() ? paneLogFont_.faceName : face.toStdString();
    const QString sizeText = sizeCombo_->SelectedText().left(9);
    const int dpi = PaneDpiY();
    const int size =
        sizeText.isEmpty() ? HeightToPoints(paneLogFont_.height, dpi) : sizeText.toInt();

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
    QFont initial = paneFont_;
    initial.setWeight(QFont::Normal);
    const std::optional<QFont> chosen = platform::ChooseFont(this, initial);
    if (!chosen) return;
    const LogFont font = LogFontOf(*chosen, PaneDpiY());
    paneLogFont_ = font;
    SetPaneFont(font);
    WriteFontSettings(settings_.iniPath(), font, fontSection_);
    SelectFontInCombos(font);
    SetOemToAnsi(font);
}

}  // namespace qim
