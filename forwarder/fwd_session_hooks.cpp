// The link's calls into the forward session, for a FWDWIN that runs no session.
#include "forwarder/fwdwin.h"

namespace qim {

void FWDWIN::SessionEvent(std::string_view, int) {}

bool FWDWIN::IsBbsListFrame(std::string_view) {
    return false;
}

void FWDWIN::CaptureBbsList(std::string) {}

}  // namespace qim
