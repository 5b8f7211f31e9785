// TDMyFrame: the forwarder's decorated MDI frame. It carries menu 100, the tool bar with
// the font boxes, the status bar with the connection and mail indicators and the status
// text, and hears the lister's BBSREADNOW and ISQIMFWDACTIVE on the message bus.
#pragma once

#include <cstdint>

#include "platform/qt/widgets/mdi_frame.h"

namespace platform {
class BitmapGadget;
class MessageBus;
class TextGadget;
}  // namespace platform

namespace qim {

class FwdMdiClient;
class TComboBoxAsGadget;

inline constexpr int ID_MAIL_INDICATOR = 3000;
inline constexpr int ID_CONNECTION_INDICATOR = 3001;
inline constexpr int ID_STATUS_TEXT = 3002;
inline constexpr int kStatusTextChars = 35;

class TDMyFrame : public platform::DecoratedMdiFrame {
    Q_OBJECT

  public:
    TDMyFrame(FwdMdiClient* client, platform::MessageBus& bus);
    ~TDMyFrame() override;

    FwdMdiClient* Client() const { return client_; }
    void CreateToolbar();
    void CreateStatusBar();

    // The registered messages of the frame.
    void EvBbsReadNow(std::uint32_t wParam);
    void EvIsForwarderActive();
    // YESQIMFWD (0, 0) to every program of the station.
    void PostForwarderActive();
    unsigned BbsReadNowMessage() const { return readNow_; }
    unsigned IsForwarderActiveMessage() const { return isActive_; }

    platform::TextGadget* StatusText() const { return statusText_; }
    platform::BitmapGadget* ConnectionIndicator() const { return connection_; }
    platform::BitmapGadget* MailIndicator() const { return mail_; }
    TComboBoxAsGadget* FontNameCombo() const { return faces_; }
    TComboBoxAsGadget* FontSizeCombo() const { return sizes_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    FwdMdiClient* client_;
    platform::MessageBus& bus_;
    unsigned readNow_ = 0;
    unsigned isActive_ = 0;
    platform::TextGadget* statusText_ = nullptr;
    platform::BitmapGadget* connection_ = nullptr;
    platform::BitmapGadget* mail_ = nullptr;
    TComboBoxAsGadget* faces_ = nullptr;
    TComboBoxAsGadget* sizes_ = nullptr;
};

}  // namespace qim
