// The two conversations with the packet engine: set-up, the port list, the callback and
// the close.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "forwarder/engine_names.h"
#include "forwarder/fwd_texts.h"
#include "forwarder/fwdwin.h"

namespace qim {

// DdeCallback is a plain function with no object of its own and finds the window here. LinkSetup
// sets it, the destructor clears it; while it is null, events are turned down.
FWDWIN* TheFwdWin = nullptr;

FWDWIN::FWDWIN(const FwdHost& host) : host_(host) {
    PortNames[0] = text::kNoServerPort;
}

FWDWIN::~FWDWIN() {
    // Only when it still points here: another window may have run its own set-up since.
    if (TheFwdWin == this) TheFwdWin = nullptr;
}

bool InitEngineLibrary(platform::DdeClient& dde, MessageBoxes& boxes) {
    if (dde.Initialize(DdeCallback) != 0) return true;
    boxes.ShowMessage(text::kInitFailed, text::kDdeClientCaption, BoxIcon::Stop);
    boxes.RequestQuit();
    return false;
}

// DdeLinkClose has to run first, because it frees the string handles only while the instance
// exists.
void TermEngineLibrary(platform::DdeClient& dde) {
    if (dde.Instance() != 0) dde.Uninitialize();
}

void FWDWIN::ShowBox(std::string_view text, std::string_view caption, BoxIcon icon,
                     BoxButtons buttons) {
    // The texts are copied since the box comes up later, when a caller's buffer, such as the one
    // in RequestPortList, is gone.
    inputs_.AfterInputs([this, text = std::string(text), caption = std::string(caption), icon,
                         buttons] { host_.boxes.ShowMessage(text, caption, icon, buttons); });
}

// Reports only; the set-up goes on after it returns.
void FWDWIN::LinkSetupFailed(std::string_view message) {
    BbsEnabled = 0;
    host_.status.SetStatusText(text::kStatusNoPorts);
    ShowBox(message, text::kMailrunCaption, BoxIcon::Stop);
}

void FWDWIN::DdeLinkSetup() {
    // Records that come while a set-up call waits are taken after it.
    PostInput([this] { LinkSetup(); });
}

void FWDWIN::LinkSetup() {
    platform::DdeClient& dde = host_.dde;
    TheFwdWin = this;
    MonitorConv = 0;
    DataConv = 0;
    Strings = DdeStrings{};

    Strings.Service = dde.CreateStringHandle(engine::kService);
    Strings.TopicHuman = dde.CreateStringHandle(engine::kTopicHuman);
    Strings.TopicData = dde.CreateStringHandle(engine::kTopicData);
    Strings.MonData = dde.CreateStringHandle(engine::kItemMonData);
    Strings.InfoData = dde.CreateStringHandle(engine::kItemInfoData);
    Strings.Ports = dde.CreateStringHandle(engine::kItemPorts);
    Strings.Heard = dde.CreateStringHandle(engine::kItemHeard);
    Strings.Users = dde.CreateStringHandle(engine::kItemUsers);
    Strings.StatusData = dde.CreateStringHandle(engine::kItemStatusData);
    const platform::DdeString all[] = {Strings.Service, Strings.TopicHuman, Strings.TopicData,
                                       Strings.MonData, Strings.InfoData,   Strings.Ports,
                                       Strings.Heard,   Strings.Users,      Strings.StatusData};
    if (std::find(std::begin(all), std::end(all), 0u) != std::end(all)) {
        ShowBox(text::kStringsFailed, text::kMailrunCaption, BoxIcon::Stop);
        host_.boxes.RequestQuit();
    }

    // Each step runs on whatever the earlier ones gave, so without an engine every step
    // from the first conversation on fails with its own box.
    const bool ackEach = Speed == 0;
    MonitorConv = dde.Connect(Strings.Service, Strings.TopicHuman);
    if (MonitorConv == 0) LinkSetupFailed(text::kNoMonitorConv);
    if (!dde.StartAdvise(MonitorConv, Strings.MonData, ackEach, kEngineTimeoutMs)) {
        LinkSetupFailed(text::kNoMonitorAdvise);
    }
    ENGINEREC registration = NewRecord(ENGREC_REGISTER, {});
    registration.Port = 0;
    registration.Data.assign(engine::kTopicData.begin(), engine::kTopicData.end());
    registration.Length = static_cast<std::int16_t>(engine::kTopicData.size());
    if (!dde.Poke(MonitorConv, Strings.MonData, SerializeEngineRec(registration),
                  kEngineTimeoutMs)) {
        LinkSetupFailed(text::kNoRegister);
    }
    DataConv = dde.Connect(Strings.Service, Strings.TopicData);
    if (DataConv == 0) LinkSetupFailed(text::kNoDataConv);
    if (!dde.StartAdvise(DataConv, Strings.InfoData, ackEach, kEngineTimeoutMs)) {
        LinkSetupFailed(text::kNoDataAdvise);
    }
    std::vector<std::uint8_t> ownCall(MyCall.begin(), MyCall.end());
    ownCall.push_back(0);
    if (!dde.Poke(DataConv, Strings.InfoData, ownCall, kEngineTimeoutMs)) {
        LinkSetupFailed(text::kNoMyCall);
    }
    if (!dde.StartAdvise(DataConv, Strings.StatusData, ackEach, kEngineTimeoutMs)) {
        LinkSetupFailed(text::kNoStatusAdvise);
    }
    if (!dde.StartAdvise(DataConv, Strings.Heard, ackEach, kEngineTimeoutMs)) {
        LinkSetupFailed(text::kNoHeardAdvise);
    }

    RequestPortList();
    if (Port < 0 || Port >= PortCount) {
        // The settings file keeps its value; only this run uses the first port.
        Port = 0;
        ShowBox(text::kPortReset, text::kMailrunCaption, BoxIcon::Information);
    }
}

// The list is emptied first, so a failed request leaves no ports and the placeholder name in slot
// 0.
void FWDWIN::RequestPortList() {
    PortCount = 0;
    PortNames.fill({});
    PortNames[0] = text::kNoServerPort;
    if (MonitorConv == 0) return;
    const auto reply = host_.dde.Request(MonitorConv, Strings.Ports, kPortListTimeoutMs);
    if (!reply) {
        char message[32];
        std::snprintf(message, sizeof message, text::kPortListErrorFormat.data(),
                      static_cast<int>(host_.dde.LastError()));
        ShowBox(message, text::kFwdCaption, BoxIcon::None);
        return;
    }
    // "count;name;name;..." from the engine: the count is held to the names we can keep
    // and each name to its field, whatever the reply says.
    std::string_view rest(reinterpret_cast<const char*>(reply->data()),
                          std::min(reply->size(), kPortReplyMax));
    // The reply is text inside a data block; whatever follows its NUL is not part of the list.
    rest = rest.substr(0, rest.find('\0'));
    bool first = true;
    int filled = 0;
    // "2;VHF;UHF;" gives PortCount 2 and the names VHF and UHF; a third name would end the loop.
    // Empty pieces are skipped and take no slot. A count that is no number reads as 0, so no name
    // is stored.
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view piece = rest.substr(0, end);
        // The last piece may have no ';' behind it; end + 1 would then lie past the end of the
        // text.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (piece.empty()) continue;
        if (first) {
            const long count = std::strtol(std::string(piece).c_str(), nullptr, 10);
            PortCount = static_cast<int>(std::clamp<long>(count, 0, kMaxPorts));
            first = false;
        } else if (filled < PortCount) {
            PortNames[filled++] = std::string(piece.substr(0, kPortNameMax));
        } else {
            break;
        }
    }
}

// Conversations go before the string handles, and everything is set to 0, so a second call finds
// nothing left to close and PokeEngine drops later records.
void FWDWIN::DdeLinkClose() {
    platform::DdeClient& dde = host_.dde;
    // An open BBS link is left to the engine: no disconnect command goes out here.
    if (MonitorConv != 0) dde.Disconnect(MonitorConv);
    if (DataConv != 0) dde.Disconnect(DataConv);
    MonitorConv = 0;
    DataConv = 0;
    if (dde.Instance() != 0) {
        for (platform::DdeString* handle :
             {&Strings.Service, &Strings.TopicHuman, &Strings.TopicData, &Strings.MonData,
              &Strings.InfoData, &Strings.Ports, &Strings.Heard, &Strings.Users,
              &Strings.StatusData}) {
            if (*handle != 0) dde.FreeStringHandle(*handle);
            *handle = 0;
        }
    }
}

void FWDWIN::OnEngineDisconnect(platform::DdeConv conv) {
    // The state first: the box's own event loop lets the next inputs in.
    BbsEnabled = 0;
    // The conversation is already gone: at 0, DdeLinkClose does not disconnect it again and
    // PokeEngine stops using it.
    if (conv == MonitorConv) MonitorConv = 0;
    if (conv == DataConv) DataConv = 0;
    host_.status.SetStatusText(text::kStatusIdleMode);
    ShowBox(text::kEngineGone, text::kMailrunCaption, BoxIcon::Information);
}

void FWDWIN::OnEngineError() {
    ShowBox(text::kCriticalDdeError, text::kMailrunCaption, BoxIcon::Information);
}

// Does no work itself: each event is queued as an input of the window, which keeps engine data in
// order with the other inputs. True is returned for advise data alone.
bool DdeCallback(const platform::DdeEvent& event) {
    FWDWIN* win = TheFwdWin;
    if (win == nullptr) return false;
    switch (event.kind) {
        case platform::DdeEventKind::AdviseData: {
            // Accepted, but there is nothing to queue.
            if (event.data == nullptr) return true;
            // The data lives only during the call; the input may run later.
            std::vector<std::uint8_t> bytes(std::min(event.data->Size(), kEngineDataMax + 1));
            // Shrunk to the count GetData returns, so the zeros of the unused buffer are not taken
            // for received bytes.
            bytes.resize(event.data->GetData(bytes));
            win->PostInput([win, data = platform::DdeData(std::move(bytes))] {
                win->ReceiveEngineData(&data);
            });
            return true;
        }
        case platform::DdeEventKind::Error:
            win->PostInput([win] { win->OnEngineError(); });
            return false;
        case platform::DdeEventKind::Disconnect:
            win->PostInput([win, conv = event.conv] { win->OnEngineDisconnect(conv); });
            return false;
    }
    return false;
}

}  // namespace qim
