// Help > Help Topics and What's This: the lister's help text in the station's help
// window, and short help on the part of the window the user clicks next.
#include <QApplication>
#include <QWhatsThis>

#include "lister/qt/bbs_desktop.h"
#include "lister/qt/settings_texts.h"
#include "platform/qt/widgets/help_window.h"

namespace qim {
namespace {

struct PaneHelp {
    const char* objectName;
    const char* text;
};

constexpr PaneHelp kPaneHelp[] = {
    {"tree501",
     "Your folders. The first shows every message, the others the messages that match their "
     "criteria."},
    {"list502",
     "The messages the BBS announced. Insert marks a message to get, Alt+R reads it, Delete "
     "kills it."},
    {"reader534", "The message selected in the list, in the reader font."},
    {"list500", "The messages you wrote or sent, newest first, with their state."},
};

}  // namespace

void BBSDSKTP::CmHelpTopics() {
    const std::string_view name = settings_text::kHelpFile;
    platform::ShowHelpContents(this, platform::FindHelpFile(QString::fromLatin1(
                                         name.data(), static_cast<qsizetype>(name.size()))));
}

void BBSDSKTP::CmWhatsThis() {
    // The windows come and go; their help goes with them.
    for (const PaneHelp& help : kPaneHelp) {
        for (QWidget* pane : window()->findChildren<QWidget*>(QLatin1String(help.objectName)))
            pane->setWhatsThis(QString::fromLatin1(help.text));
    }
    QWhatsThis::enterWhatsThisMode();
}

}  // namespace qim
