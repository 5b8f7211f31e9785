// Dynamic data exchange between programs of the station: a client that holds
// conversations with a named service (one per topic), pokes and requests items and
// receives the data of advise loops through one callback; and the server side that
// offers such a service. The stand-in on the session bus lives in platform/qt/
// (docs/dde-interface.xml describes what travels on the bus).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using DdeInstance = std::uint32_t;  // 0: not initialised
using DdeString = std::uint32_t;    // string handle; 0: none
using DdeConv = std::uint32_t;      // conversation handle; 0: none

// The last error of an instance, shown to users as a number.
enum class DdeError : int {
    None = 0,
    NotInitialized = 1,
    InvalidParameter = 2,
    NoConversation = 3,  // the service or topic is not there, or the conversation ended
    Timeout = 4,
    NotProcessed = 5,  // the server refused the transaction
    ServerDied = 6,
    BusFailure = 7,
};

// A block of transaction data as the callback receives it.
class DdeData {
  public:
    explicit DdeData(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::size_t Size() const { return bytes_.size(); }
    // Copies at most out.size() bytes from the start; returns how many were copied.
    std::size_t GetData(std::span<std::uint8_t> out) const {
        std::size_t n = bytes_.size() < out.size() ? bytes_.size() : out.size();
        if (n != 0) std::memcpy(out.data(), bytes_.data(), n);
        return n;
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

enum class DdeEventKind {
    AdviseData,  // data of an advise loop; the callback's answer is the acknowledgement
    Error,       // a critical failure of the link itself
    Disconnect,  // the server ended the conversation or left the bus
};

struct DdeEvent {
    DdeEventKind kind = DdeEventKind::AdviseData;
    DdeConv conv = 0;
    DdeString item = 0;  // handle of the item's name when this instance made one, else 0
    std::string itemName;
    const DdeData* data = nullptr;  // AdviseData only; valid during the call
    DdeError error = DdeError::None;
};

// Returns true when advise data was taken; ignored for the other kinds. Runs on the
// program's one thread, also while a synchronous transaction of the same client waits.
using DdeCallback = std::function<bool(const DdeEvent&)>;

class DdeClient {
  public:
    virtual ~DdeClient() = default;

    // Starts the use of the library as a client; returns the instance id, 0 on failure.
    virtual DdeInstance Initialize(DdeCallback callback) = 0;
    // Ends every conversation and the use of the library.
    virtual void Uninitialize() = 0;
    virtual DdeInstance Instance() const = 0;

    // Equal names (without regard to case) give the same handle; each create needs a free.
    virtual DdeString CreateStringHandle(std::string_view text) = 0;
    virtual void FreeStringHandle(DdeString handle) = 0;

    // Opens a conversation; 0 when the service does not answer for the topic.
    virtual DdeConv Connect(DdeString service, DdeString topic) = 0;
    // Ends a conversation from this side; the callback is not told.
    virtual bool Disconnect(DdeConv conv) = 0;

    // Synchronous transactions: each waits up to timeoutMs for the server's answer
    // while the program's other events (and this client's callback) keep running.
    virtual bool StartAdvise(DdeConv conv, DdeString item, bool ackEach, int timeoutMs) = 0;
    virtual bool Poke(DdeConv conv, DdeString item, std::span<const std::uint8_t> data,
                      int timeoutMs) = 0;
    virtual std::optional<std::vector<std::uint8_t>> Request(DdeConv conv, DdeString item,
                                                             int timeoutMs) = 0;
    // Sends a poke without waiting for its answer; pokes stay in order on the connection.
    // False when it cannot be sent at all. A refusal or a time-out that comes later sets
    // LastError, and a bus that is gone is told to the callback, as for the synchronous
    // transactions.
    virtual bool PokeNoWait(DdeConv conv, DdeString item, std::span<const std::uint8_t> data,
                            int timeoutMs) = 0;

    virtual DdeError LastError() const = 0;
};

// What a service does with the transactions of its clients. Conversation ids are the
// server's own.
class DdeServerHandler {
  public:
    virtual ~DdeServerHandler() = default;
    virtual bool OnConnect(DdeConv conv, std::string_view topic) = 0;
    virtual void OnDisconnect(DdeConv conv) = 0;
    virtual bool OnAdviseStart(DdeConv conv, std::string_view item) = 0;
    virtual bool OnPoke(DdeConv conv, std::string_view item,
                        std::span<const std::uint8_t> data) = 0;
    virtual std::optional<std::vector<std::uint8_t>> OnRequest(DdeConv conv,
                                                               std::string_view item) = 0;
};

class DdeServer {
  public:
    virtual ~DdeServer() = default;
    // Offers the service; false when the name cannot be had (another server holds it).
    virtual bool Register(std::string_view service, DdeServerHandler& handler) = 0;
    // Ends every conversation and gives the name up.
    virtual void Unregister() = 0;
    // Sends data on the advise loop of `item` in `conv`; false when there is no such loop.
    // With an acknowledged loop the data waits until the client took the previous block.
    virtual bool Advise(DdeConv conv, std::string_view item,
                        std::span<const std::uint8_t> data) = 0;
    // Ends a conversation from the server's side; the client is told.
    virtual void Disconnect(DdeConv conv) = 0;
    // Topic of an open conversation, empty when there is none.
    virtual std::string Topic(DdeConv conv) const = 0;
};

}  // namespace platform
