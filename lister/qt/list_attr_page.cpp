// LISTSETDIAL: who draws the BBS list, and the colours of the rows marked with the own
// call and the own country.
#include <QPushButton>
#include <QRadioButton>

#include "lister/message_list.h"
#include "lister/qt/settings_pages.h"
#include "lister/qt/settings_texts.h"
#include "platform/qt/widgets/colorref.h"
#include "ui_208.h"

namespace qim {
namespace {

// The other kind is written as 0; when loading, a number other than 1 selects button 102.
constexpr int kListKindOwnerDrawn = 1;

}  // namespace

// The static is made on the first call and lives until the program ends, so the custom colours
// outlast the page. Each of the two row colours has its own set.
platform::CustomColors& MyCallCustomColors() {
    static platform::CustomColors colours = platform::GreyCustomColors();
    return colours;
}

platform::CustomColors& MyCountryCustomColors() {
    static platform::CustomColors colours = platform::GreyCustomColors();
    return colours;
}

LISTSETDIAL::LISTSETDIAL(TPropertySheet& sheet, Settings settings, ListerDialogs& dialogs)
    : TPropertyPageDlg(sheet, [](QWidget* w) { Ui::Dialog208().setupUi(w); }),
      settings_(std::move(settings)),
      dialogs_(dialogs) {}

void LISTSETDIAL::SetupWindow() {
    TPropertyPageDlg::SetupWindow();
    // The members are working copies: the colour buttons change them, and only Apply writes them
    // to the settings.
    const ListColours colours = ReadListColours(settings_);
    myCall_ = colours.myCall;
    myCountry_ = colours.myCountry;
    const bool ownerDrawn = settings_.Number(Key::BbsListKind) == kListKindOwnerDrawn;
    Control<QRadioButton>(ownerDrawn ? 103 : 102)->setChecked(true);
    QObject::connect(Control<QPushButton>(105), &QPushButton::clicked, Window(),
                     [this] { CmMyCallColor(); });
    QObject::connect(Control<QPushButton>(106), &QPushButton::clicked, Window(),
                     [this] { CmMyCountryColor(); });
    platform::ShowColourSwatch(Control<QPushButton>(105), platform::FromColorRef(myCall_));
    platform::ShowColourSwatch(Control<QPushButton>(106), platform::FromColorRef(myCountry_));
}

// `colour` refers to the member, so a choice takes effect there at once. A cancelled chooser
// leaves it unchanged, and the swatch is then redrawn in the old colour.
void LISTSETDIAL::ChooseColour(std::uint32_t& colour, platform::CustomColors& custom, int button) {
    const auto chosen = platform::ChooseColor(Window(), platform::FromColorRef(colour), custom);
    if (chosen) colour = platform::ToColorRef(*chosen);
    platform::ShowColourSwatch(Control<QPushButton>(button), platform::FromColorRef(colour));
}

void LISTSETDIAL::CmMyCallColor() {
    ChooseColour(myCall_, MyCallCustomColors(), 105);
}

void LISTSETDIAL::CmMyCountryColor() {
    ChooseColour(myCountry_, MyCountryCustomColors(), 106);
}

int LISTSETDIAL::Apply() {
    // The old kind must be read before the writes below, or the comparison would find no change.
    const int before = settings_.Number(Key::BbsListKind);
    // The colour is stored as a signed decimal: 0x000000FF becomes "255", and a value with the top
    // bit set becomes negative, such as 0xFFFFFFFF as "-1".
    settings_.Write(Key::BbsMyCallColor, std::to_string(static_cast<std::int32_t>(myCall_)));
    settings_.Write(Key::BbsMyCountryColor, std::to_string(static_cast<std::int32_t>(myCountry_)));
    const int kind = Control<QRadioButton>(102)->isChecked() ? 0 : kListKindOwnerDrawn;
    settings_.Write(Key::BbsListKind, std::to_string(kind));
    // The list's style is chosen when its window is made.
    if (kind != before) {
        dialogs_.ShowMessage(settings_text::kRestartForList, settings_text::kBoxCaption,
                             BoxIcon::None);
    }
    return PSNRET_NOERROR;
}

}  // namespace qim
