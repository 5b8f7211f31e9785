// Stand-ins for the forwarder core's hosts: a DDE client that records every transaction
// and can be told to refuse any of them, and a host that records boxes, status texts,
// indicators and pane text. Shared by the forwarder's tests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "forwarder/fwdwin.h"
#include "platform/dde.h"

namespace qim::test {

// String handles are positions in names_ counted from 1, and conversations_ maps each open
// conversation to its topic, so calls can be checked and recorded by name. A refused connect,
// advise or poke goes through Fail and leaves no record, so those vectors hold only what was
// accepted; disconnects takes any number it is given.
class FakeDde : public platform::DdeClient {
  public:
    struct PokeRecord {
        platform::DdeConv conv;
        std::string item;
        std::vector<std::uint8_t> bytes;
        bool waited = true;  // sent by Poke, not PokeNoWait
    };
    struct Advise {
        platform::DdeConv conv;
        std::string item;
        bool ackEach;
    };

    // Without an engine nothing answers; with one, each topic gets a conversation.
    bool engineRunning = true;
    std::set<std::string> refusedAdvise;  // item names
    std::set<std::string> refusedPoke;    // item names
    std::optional<std::string> portReply = std::string("1;PORT 1");
    // Refuses the string USERS alone. The others still get handles, so a test can check in freed
    // how a half-made set is released.
    bool failStrings = false;
    bool failInitialize = false;
    platform::DdeError lastError = platform::DdeError::None;

    std::vector<PokeRecord> pokes;
    std::vector<Advise> advises;
    std::vector<std::string> connects;  // topics
    std::vector<platform::DdeConv> disconnects;
    std::vector<platform::DdeString> freed;
    platform::DdeCallback callback;
    // Called after each poke is taken, as an engine that answers at once would: what it
    // delivers comes while the forwarder is still in the step that poked.
    std::function<void(const PokeRecord&)> onPoke;

    platform::DdeInstance Initialize(platform::DdeCallback cb) override {
        // A refused start leaves callback and instance_ as they were, so Deliver has nobody to
        // call unless an earlier start succeeded.
        if (failInitialize) return 0;
        callback = std::move(cb);
        instance_ = 7;
        return instance_;
    }
    void Uninitialize() override { instance_ = 0; }
    platform::DdeInstance Instance() const override { return instance_; }

    platform::DdeString CreateStringHandle(std::string_view text) override {
        if (failStrings && text == "USERS") return 0;
        // The same text given twice gets two handles. The first string is handle 1 and sits in
        // names_[0], which keeps 0 free to mean failure.
        names_.push_back(std::string(text));
        return static_cast<platform::DdeString>(names_.size());
    }
    // Freeing only takes a note: names_ keeps the text, since erasing it would shift the handles
    // that follow.
    void FreeStringHandle(platform::DdeString handle) override { freed.push_back(handle); }

    platform::DdeConv Connect(platform::DdeString service, platform::DdeString topic) override {
        if (!engineRunning || service == 0 || topic == 0) return Fail();
        connects.push_back(Name(topic));
        // Numbers count up from 1 and are not used again, so the first conversation is 1, the
        // default of Deliver, and a closed one cannot be mistaken for a later one.
        conversations_[++lastConv_] = Name(topic);
        return lastConv_;
    }
    bool Disconnect(platform::DdeConv conv) override {
        disconnects.push_back(conv);
        return conversations_.erase(conv) != 0;
    }
    bool StartAdvise(platform::DdeConv conv, platform::DdeString item, bool ackEach, int) override {
        if (!conversations_.count(conv) || refusedAdvise.count(Name(item))) return Fail();
        advises.push_back({conv, Name(item), ackEach});
        return true;
    }
    bool Poke(platform::DdeConv conv, platform::DdeString item, std::span<const std::uint8_t> data,
              int) override {
        if (!conversations_.count(conv) || refusedPoke.count(Name(item))) return Fail();
        // The field waited is left out here and so takes its default of true.
        pokes.push_back({conv, Name(item), {data.begin(), data.end()}});
        // The callback gets a copy because it may poke again, and growing pokes would leave a
        // reference to its last element dangling.
        if (onPoke) onPoke(PokeRecord(pokes.back()));
        return true;
    }
    bool PokeNoWait(platform::DdeConv conv, platform::DdeString item,
                    std::span<const std::uint8_t> data, int timeoutMs) override {
        if (!Poke(conv, item, data, timeoutMs)) return false;
        pokes.back().waited = false;
        return true;
    }
    std::optional<std::vector<std::uint8_t>> Request(platform::DdeConv conv,
                                                     platform::DdeString item, int) override {
        if (!conversations_.count(conv) || Name(item) != "PORTS" || !portReply) {
            Fail();
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(portReply->begin(), portReply->end());
    }
    platform::DdeError LastError() const override { return lastError; }

    std::string Name(platform::DdeString handle) const {
        return handle == 0 || handle > names_.size() ? std::string() : names_[handle - 1];
    }
    std::string TopicOf(platform::DdeConv conv) const {
        auto it = conversations_.find(conv);
        return it == conversations_.end() ? std::string() : it->second;
    }
    // The records poked on the monitor conversation's INFODATA item, taken apart.
    std::vector<ENGINEREC> Records() const {
        std::vector<ENGINEREC> records;
        for (const PokeRecord& poke : pokes) {
            // A closed conversation has no topic, so pokes made on it drop out here; collect the
            // records before the conversation ends. Bytes that ParseEngineRec turns down are
            // skipped too.
            if (poke.item != "INFODATA" || TopicOf(poke.conv) != "QQ9ZZZ HUMAN") continue;
            if (auto rec = ParseEngineRec(poke.bytes)) records.push_back(*rec);
        }
        return records;
    }

    // The engine ends a conversation.
    void EndConversation(platform::DdeConv conv) {
        // Removed before the callback runs, so a poke or advise the handler tries on this number
        // is refused. Nothing goes into disconnects, which keeps the forwarder's own closings
        // apart.
        conversations_.erase(conv);
        platform::DdeEvent event;
        event.kind = platform::DdeEventKind::Disconnect;
        event.conv = conv;
        if (callback) callback(event);
    }
    // Delivers one advise record as the engine would.
    bool Deliver(const std::vector<std::uint8_t>& bytes, platform::DdeConv conv = 1) {
        // The event points at this local, so the data is gone once the callback has returned and a
        // handler must not keep the pointer.
        platform::DdeData data(bytes);
        platform::DdeEvent event;
        event.kind = platform::DdeEventKind::AdviseData;
        event.conv = conv;
        event.data = &data;
        return callback ? callback(event) : false;
    }

  private:
    // The 0 returned means no conversation for Connect and converts to false in the bool methods.
    // A value that a test has put in lastError is overwritten here, and a later success does not
    // reset it.
    platform::DdeConv Fail() {
        lastError = platform::DdeError::NoConversation;
        return 0;
    }

    platform::DdeInstance instance_ = 0;
    std::vector<std::string> names_;
    std::map<platform::DdeConv, std::string> conversations_;
    platform::DdeConv lastConv_ = 0;
};

// Time stands still until a test changes now, so expected times can be compared exactly.
class ManualClock : public Clock {
  public:
    std::int64_t now = 1'000'000;
    std::int64_t Now() const override { return now; }
};

class RecordingPane : public MonitorPane {
  public:
    std::vector<std::string> texts;
    bool ansi = true;
    void AddText(std::string_view text) override { texts.emplace_back(text); }
    bool DrawsAnsiSet() const override { return ansi; }
};

struct Box {
    std::string text;
    std::string caption;
    BoxIcon icon;
    BoxButtons buttons = BoxButtons::Ok;
    bool operator==(const Box&) const = default;
};

// One object plays all three host roles, so the fixture passes it three times and a test reads
// everything shown in one place.
class RecordingHost : public MessageBoxes, public StatusBar, public PaneChooser {
  public:
    std::vector<Box> boxes;
    bool quitRequested = false;
    std::vector<std::string> statusTexts;
    std::vector<int> indicators;
    MonitorPane* activePane = nullptr;
    int portChoice = FINDPORT_NONE;
    int findPortCalls = 0;
    // Called as each box opens.
    std::function<void(const Box&)> onBox;

    void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon,
                     BoxButtons buttons = BoxButtons::Ok) override {
        boxes.push_back({std::string(text), std::string(caption), icon, buttons});
        if (onBox) onBox(boxes.back());
    }
    void RequestQuit() override { quitRequested = true; }
    void SetStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
    void SetConnectionIndicator(int image) override { indicators.push_back(image); }
    MonitorPane* ActivePane() override { return activePane; }
    int FindPort(const std::array<std::string, kMaxPorts>&, int, int) override {
        ++findPortCalls;
        return portChoice;
    }
};

// A FWDWIN whose session records the events the link gives it.
class RecordingFwdWin : public FWDWIN {
  public:
    using FWDWIN::FWDWIN;
    struct Event {
        std::string data;
        int event;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    std::vector<std::string> captured;
    bool listFrames = false;

    void SessionEvent(std::string_view data, int event) override {
        events.push_back({std::string(data), event});
    }
    bool IsBbsListFrame(std::string_view) override { return listFrames; }
    void CaptureBbsList(std::string text) override { captured.push_back(std::move(text)); }
};

// Everything a FWDWIN needs, with the settings of a small station.
struct FwdFixture {
    // The order matters: hosts is built from the fakes above it and win from hosts. Destruction
    // runs backwards, so win goes while what it refers to still exists.
    FakeDde dde;
    ManualClock clock;
    RecordingHost host;
    RecordingPane pane;
    FwdHost hosts{dde, clock, host, host, host};
    RecordingFwdWin win{hosts};

    FwdFixture() {
        win.MyCall = "QQ9ZZZ";
        win.BbsCall = "QQ9BBS";
        win.Digi = "QQ9NOD";
        win.Panes.fill(nullptr);
    }
    // The link as set-up leaves it, with one pane for all ports.
    void Open() {
        InitEngineLibrary(dde, host);
        win.DdeLinkSetup();
        // Runs after set-up because it reads PortCount. With a count of 2 the first two entries
        // get the pane; with 0 the first still does, and the rest are null.
        for (int i = 0; i < kMaxPanes; ++i)
            win.Panes[i] = i < win.PortCount || i == 0 ? &pane : nullptr;
        // Drops what set-up itself produced, so a test sees only its own. connects, advises and
        // indicators keep their entries from set-up.
        dde.pokes.clear();
        host.boxes.clear();
        host.statusTexts.clear();
    }
};

}  // namespace qim::test
