// File > Properties: the settings sheet "QIMFWD", and what its OK changes in the running
// forwarder.
#include "common/qt/property_page.h"
#include "forwarder/fwd_texts.h"
#include "forwarder/qt/fwd_mdi_client.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "forwarder/qt/settings_pages.h"

namespace qim {

std::unique_ptr<TPropertySheet> FwdMdiClient::MakePropertySheet() {
    FwdSession& s = *session_;
    auto sheet = std::make_unique<TPropertySheet>(
        QString::fromUtf8(text::kSheetCaption.data(),
                          static_cast<qsizetype>(text::kSheetCaption.size())),
        this);
    new MONITORDIAL(*sheet, settings_);
    new BEACONDIAL(*sheet, settings_);
    new RADIODIAL(*sheet, settings_, s.PortNames, s.PortCount, s.Port, &s.State, services_.boxes);
    new SCRIPTDIAL(*sheet, settings_);
    sheet->SizeForLargestPage();
    return sheet;
}

void FwdMdiClient::CmProperties() {
    std::unique_ptr<TPropertySheet> sheet = MakePropertySheet();
    if (sheet->Execute() == 1) PropertiesApplied();
}

void FwdMdiClient::PropertiesApplied() {
    FwdSession& s = *session_;
    // The link's fields change as one input: no step sees half of them.
    s.PostInput([this, &s] {
        s.ApplyLinkSettings(settings_);
        if (settings_.Number(Key::PacketMultiMonitor) != multiMonitor_) {
            s.ShowBox(text::kRestartForMultiMonitor, text::kMailrunCaption, BoxIcon::None);
        }
    });
}

}  // namespace qim
