// The lister's desktop without its windows: the folders made at start, the question to
// the forwarder and its answer, the registered messages from the forwarder and the 7PLUS
// converter, and the show states of [WINDOWBBS].
#pragma once

#include <cstdint>

#include "common/settings.h"
#include "lister/message_list.h"
#include "platform/message_bus.h"

namespace qim {

// Show states as the window system numbers them: 1 normal, 2 minimised, 3 maximised.
struct ShowStates {
    int main = 1;
    int sendList = 1;
    int bbsList = 1;
    bool bbsListActive = true;  // [WINDOWBBS] ACTIVE 1; any other value: "Send List"
};
ShowStates ReadShowStates(const Settings& settings);
bool WriteShowStates(const Settings& settings, const ShowStates& states);

// What the "Send List" window does for the desktop.
class SendListHooks {
  public:
    virtual ~SendListHooks() = default;
    // A record of SEND\BBS.SND changed.
    virtual void RefreshMsg(std::int32_t number) = 0;
    // The 7PLUS converter finished a run: queue the parts it listed.
    virtual void Queue7PlusParts() = 0;
};

// What a registered message changed, for the windows to show.
struct ShellEvent {
    enum class Kind {
        None,
        RowsAdded,       // `count` rows came into the message list
        RowChanged,      // `row` of the message list changed
        SendRowChanged,  // the send list was told (`number`)
        SeptaWin,        // the send list queued the converter's parts
        ForwarderAnswered,
    };
    Kind kind = Kind::None;
    int count = 0;
    int row = -1;
    std::int32_t number = 0;
};

class ListerShell {
  public:
    explicit ListerShell(platform::MessageBus& bus) : bus_(bus) {}

    // Before the main window: the names the frame handles (BBSLISTUPDATE, SEPTAWIN,
    // YESQIMFWD).
    void RegisterFrameMessages();
    // The desktop's set-up: registers BBSREADNOW and ISQIMFWDACTIVE and asks once whether
    // a forwarder runs. Call before the list windows are opened.
    void SetupDesktop();

    void SetBbsList(MessageList* list) { bbsList_ = list; }
    void SetSendList(SendListHooks* sendList) { sendList_ = sendList; }

    // One post from the bus.
    ShellEvent OnMessage(unsigned message, std::uint32_t wParam, std::int32_t lParam);

    // Tells the forwarder to rescan (READNOW_RESCAN) or that the mail was seen.
    bool PostReadNow(std::uint32_t wParam);

    bool ForwarderAnswered() const { return forwarderAnswered_; }
    // A forwarder answered the question or reported an index change: it may hold offsets
    // into BBS\BBS.RCV, which the trim at close would move.
    bool ForwarderSeen() const { return forwarderAnswered_ || listUpdateSeen_; }

  private:
    platform::MessageBus& bus_;
    MessageList* bbsList_ = nullptr;
    SendListHooks* sendList_ = nullptr;
    unsigned bbsListUpdate_ = 0;
    unsigned septaWin_ = 0;
    unsigned yesQimFwd_ = 0;
    unsigned readNow_ = 0;
    unsigned isQimFwdActive_ = 0;
    bool forwarderAnswered_ = false;
    bool listUpdateSeen_ = false;
};

}  // namespace qim
