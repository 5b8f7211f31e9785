/*
 * Builds the window around the client and passes its input on: menu and tool-bar ids go to the
 * client's Command, and a read-now message on the bus goes to its session. The tool bar and status
 * bar are made by separate calls, which also hand their boxes and gadgets to the client; until
 * then the client's writes to them are dropped. Closing the window runs the client's clean-up
 * first.
 */
#include "forwarder/qt/fwd_frame.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QToolBar>

#include "common/window_messages.h"
#include "forwarder/qt/fwd_fonts.h"
#include "forwarder/qt/fwd_mdi_client.h"
#include "forwarder/qt/fwd_resources.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "platform/message_bus.h"
#include "platform/qt/widgets/status_gadgets.h"

namespace qim {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TDMyFrame::TDMyFrame(FwdMdiClient* client, platform::MessageBus& bus)
    : platform::DecoratedMdiFrame(FromUtf8(text::kFrameCaption), client, ForwarderResources(),
                                  MENU_FRAME),
      client_(client),
      bus_(bus) {
    setWindowIcon(ForwarderIcon(ICON_FRAME));
    SetCommandHandler([this](int id) { client_->Command(id); }, FwdMdiClient::Commands());
    readNow_ = bus_.RegisterMessage(BBSREADNOW);
    isActive_ = bus_.RegisterMessage(ISQIMFWDACTIVE);
    bus_.SetHandler([this](unsigned message, std::uint32_t wParam, std::int32_t) {
        // RegisterMessage can yield 0, as PostForwarderActive allows for, and a 0 message would
        // then match an id that was not registered.
        if (message == 0) return;
        if (message == readNow_) EvBbsReadNow(wParam);
        if (message == isActive_) EvIsForwarderActive();
    });
}

TDMyFrame::~TDMyFrame() {
    // The handler captures this frame, so it must not stay on a bus that outlives it.
    bus_.SetHandler({});
}

void TDMyFrame::EvBbsReadNow(std::uint32_t wParam) {
    client_->Session().BbsReadNow(wParam);
}

void TDMyFrame::EvIsForwarderActive() {
    PostForwarderActive();
}

void TDMyFrame::PostForwarderActive() {
    const unsigned yes = bus_.RegisterMessage(YESQIMFWD);
    if (yes != 0) bus_.Post(yes, 0, 0);
}

void TDMyFrame::CreateToolbar() {
    QToolBar* bar = CreateToolBar(FromUtf8(text::kToolBarCaption));
    // Set before the boxes are made: they take the bar's font and work out their visible rows from
    // its height.
    QFont gadgetFont = bar->font();
    gadgetFont.setPointSize(10);
    bar->setFont(gadgetFont);
    for (int id : {CM_PROPERTIES, CM_PRINT}) AddToolButton(id, ForwarderBitmap(id));
    bar->addSeparator();
    for (int id : {CM_ZAP, CM_CONNECTNOW, CM_DISCONNECTNOW}) AddToolButton(id, ForwarderBitmap(id));
    bar->addSeparator();
    for (int id : {CM_MHEARD, CM_BEACONTX}) AddToolButton(id, ForwarderBitmap(id));
    bar->addSeparator();
    bar->addSeparator();
    faces_ = new TComboBoxAsGadget(CM_FONTNAME, 180, 150, true, bar);
    bar->addWidget(faces_);
    bar->addSeparator();
    sizes_ = new TComboBoxAsGadget(CM_FONTSIZE, 50, 200, false, bar);
    bar->addWidget(sizes_);
    for (TComboBoxAsGadget* box : {faces_, sizes_}) {
        connect(box, &TComboBoxAsGadget::SelectionChanged, this, [this](int id) { Command(id); });
    }
    client_->AttachFontCombos(faces_, sizes_);
}

void TDMyFrame::CreateStatusBar() {
    connection_ =
        new platform::BitmapGadget(ForwarderBitmap(BMP_CONNECTION), 2, ID_CONNECTION_INDICATOR);
    connection_->SelectImage(1);
    mail_ = new platform::BitmapGadget(ForwarderBitmap(BMP_MAIL), 3, ID_MAIL_INDICATOR);
    mail_->SelectImage(2);
    statusText_ = new platform::TextGadget(kStatusTextChars, ID_STATUS_TEXT);
    statusText_->SetText(FromUtf8(text::kStatusFirst));
    AddStatusGadget(connection_);
    AddStatusGadget(platform::MakeGadgetSeparator());
    AddStatusGadget(mail_);
    AddStatusGadget(platform::MakeGadgetSeparator());
    AddStatusGadget(statusText_);
    // The client holds these as QPointers, which turn null when Qt deletes a gadget, so late
    // writes are dropped.
    client_->AttachGadgets(statusText_, connection_, mail_);
}

void TDMyFrame::closeEvent(QCloseEvent* event) {
    // The placements are read from the live windows, so this runs before the close is accepted;
    // the client's destructor calls it again without effect.
    client_->CleanupWindow();
    event->accept();
}

}  // namespace qim
