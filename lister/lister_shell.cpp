/*
 * Turns the registered messages posted by other programs into calls on the message list and the
 * send list, and returns a ShellEvent telling the windows what changed. Message ids stay 0 until
 * the two set-up methods fetch them from the bus, so RegisterFrameMessages and SetupDesktop come
 * before the posts they serve. The list pointers may be null, and a post for a list that is not
 * there yields an event of kind None.
 */
#include "lister/lister_shell.h"

#include "common/window_messages.h"

namespace qim {

ShowStates ReadShowStates(const Settings& settings) {
    ShowStates states;
    states.main = settings.Number(Key::WindowBbsCmdShow);
    states.sendList = settings.Number(Key::WindowBbsCmdShow0);
    states.bbsList = settings.Number(Key::WindowBbsCmdShow1);
    states.bbsListActive = settings.Number(Key::WindowBbsActive) == 1;
    return states;
}

// Each write stands left of "&& ok", so all four are tried even after one has failed.
bool WriteShowStates(const Settings& settings, const ShowStates& states) {
    bool ok = settings.WriteNumber(Key::WindowBbsCmdShow, states.main);
    ok = settings.WriteNumber(Key::WindowBbsCmdShow0, states.sendList) && ok;
    ok = settings.WriteNumber(Key::WindowBbsCmdShow1, states.bbsList) && ok;
    return settings.Write(Key::WindowBbsActive, states.bbsListActive ? "1" : "0") && ok;
}

void ListerShell::RegisterFrameMessages() {
    bbsListUpdate_ = bus_.RegisterMessage(BBSLISTUPDATE);
    septaWin_ = bus_.RegisterMessage(SEPTAWIN);
    yesQimFwd_ = bus_.RegisterMessage(YESQIMFWD);
}

void ListerShell::SetupDesktop() {
    readNow_ = bus_.RegisterMessage(BBSREADNOW);
    isQimFwdActive_ = bus_.RegisterMessage(ISQIMFWDACTIVE);
    // The answer arrives as YESQIMFWD, which OnMessage knows only once RegisterFrameMessages has
    // run.
    if (isQimFwdActive_ != 0) bus_.Post(isQimFwdActive_, 0, 0);
}

bool ListerShell::PostReadNow(std::uint32_t wParam) {
    return readNow_ != 0 && bus_.Post(readNow_, wParam, 0);
}

ShellEvent ListerShell::OnMessage(unsigned message, std::uint32_t wParam, std::int32_t lParam) {
    ShellEvent event;
    // An id not yet registered is also 0 and would otherwise match here.
    if (message == 0) return event;
    if (message == yesQimFwd_) {
        forwarderAnswered_ = true;
        event.kind = ShellEvent::Kind::ForwarderAnswered;
    } else if (message == septaWin_) {
        if (sendList_) {
            sendList_->Queue7PlusParts();
            event.kind = ShellEvent::Kind::SeptaWin;
        }
    } else if (message == bbsListUpdate_) {
        // Set before the code is looked at: an update with no list open still counts for
        // ForwarderSeen.
        listUpdateSeen_ = true;
        switch (wParam) {
            case LISTUPDATE_NEW:
                if (bbsList_ && !bbsList_->FilterShown()) {
                    event.count = bbsList_->AppendNew();
                    if (event.count > 0) event.kind = ShellEvent::Kind::RowsAdded;
                }
                break;
            case LISTUPDATE_MSG:
                if (bbsList_) {
                    if (const auto row = bbsList_->UpdateMsg(lParam)) {
                        event.kind = ShellEvent::Kind::RowChanged;
                        event.row = *row;
                    }
                }
                break;
            case LISTUPDATE_SEND:
                if (sendList_) {
                    sendList_->RefreshMsg(lParam);
                    event.kind = ShellEvent::Kind::SendRowChanged;
                    event.number = lParam;
                }
                break;
            default:
                break;
        }
    }
    return event;
}

}  // namespace qim
