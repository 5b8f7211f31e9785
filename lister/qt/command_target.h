// The command route of the lister's frame: a command goes to the active document window
// first, then the desktop, the frame and the application; an item whose command nobody on
// that route handles is shown disabled.
#pragma once

namespace qim {

// Command ids of the menus, the accelerators and the tool bar.
enum ListerCommand : int {
    CM_FONTSELECTION = 625,
    CM_HELPTOPICS = 901,
    CM_WHATSTHIS = 902,
    CM_ABOUT = 999,
    CM_DESELECT = 1101,
    CM_READMSG = 1102,
    CM_GETMSG = 1103,
    CM_SEARCHLIST = 1104,
    CM_KILLMSG = 1105,
    CM_MOVEMSG = 1106,
    CM_NEWFOLDER = 1107,
    CM_SENDFILE = 1108,
    CM_REPLYMSG = 1109,
    CM_WRITEMSG = 1110,
    CM_DECODE7PLUS = 1111,
    CM_PROPERTIES = 1112,
    CM_COLUMNS = 1113,
    CM_SENDLIST = 1114,
    CM_BBSLIST = 1115,
    CM_EXIT = 24310,
    CM_CASCADE = 24361,
    CM_TILEVERTICAL = 24362,
    CM_TILEHORIZONTAL = 24363,
    CM_ARRANGEICONS = 24364,
    CM_STATUSBAR = 32040,
    CM_TOOLBAR = 32041,
};

class CommandTarget {
  public:
    virtual ~CommandTarget() = default;
    virtual bool HandlesCommand(int id) const = 0;
    virtual void Command(int id) = 0;
};

}  // namespace qim
