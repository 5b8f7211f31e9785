// What the download and the upload ask of the session: the BBS as a peer and the
// station's reports of what they did.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/window_messages.h"

namespace qim {

class FwdPeer {
  public:
    virtual ~FwdPeer() = default;
    // Connected data to the BBS.
    virtual void SendText(std::string_view text) = 0;
    // Asks the engine again for the frames the BBS has not acknowledged; the count it
    // reported last.
    virtual int OutstandingFrames() = 0;
};

class FwdReport {
  public:
    virtual ~FwdReport() = default;
    virtual void SetStatusText(std::string_view text) = 0;
    // BBSLISTUPDATE to all programs, after a record changed.
    virtual void PostListUpdate(ListUpdateParam what, std::int32_t number) = 0;
};

}  // namespace qim
