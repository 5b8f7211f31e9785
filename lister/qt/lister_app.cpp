#include "lister/qt/lister_app.h"

#include <QMouseEvent>

#include "common/station_setup.h"
#include "lister/qt/dos_text.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/window_texts.h"
#include "platform/qt/widgets/splash_window.h"
#include "platform/qt/widgets/window_placement.h"

namespace qim {
namespace {

constexpr QSize kSplashSize(400, 300);
constexpr int kSplashMs = 5000;

// The start-up picture closes after its time or when clicked.
class TQIMFWDSPLASH final : public platform::SplashWindow {
  public:
    using platform::SplashWindow::SplashWindow;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        close();
    }
};

}  // namespace

// The settings, the bus and the given hosts are not copied and must outlive this object.
TQIMWINBBS::TQIMWINBBS(const Settings& settings, platform::MessageBus& bus, ListerDialogs* dialogs,
                       const ListerClock* clock)
    : settings_(settings),
      bus_(&bus),
      shell_(bus),
      dialogs_(dialogs != nullptr ? *dialogs : ownDialogs_),
      clock_(clock != nullptr ? *clock : ownClock_),
      status_(new StatusField) {
    shell_.RegisterFrameMessages();
}

TQIMWINBBS::~TQIMWINBBS() {
    // The bus handler set by the frame points into the frame, so it is removed before the frame
    // goes.
    bus_->SetHandler({});
    // Without a frame nobody has taken over the status field, so it is deleted here.
    if (!frame_) delete status_;
    frame_.reset();
}

void TQIMWINBBS::ShowSplash() {
    // The station's own picture, else ours; the window shrinks to a smaller picture.
    const QPixmap picture = platform::LoadPictureFile(AnsiText(window_text::kSplashPicture));
    if (picture.isNull()) return;
    // Width and height are limited separately: 640 by 200 becomes 400 by 200.
    const QSize size = picture.size().boundedTo(kSplashSize);
    auto* splash =
        new TQIMFWDSPLASH(picture, size, kSplashMs, std::string(window_text::kSplashSound));
    splash->Start();
}

void TQIMWINBBS::InitMainWindow(bool splash) {
    if (splash) ShowSplash();
    // Nothing reports a folder that cannot be made: the code that uses it fails in its own way.
    (void)CreateStationFolders(kListerFolders);
    desktop_ = new BBSDSKTP(ListerHosts{settings_, *status_, dialogs_, clock_}, shell_);
    frame_ = std::make_unique<TDMyFrame>(desktop_, status_, *bus_);
    desktop_->SetupWindow();
}

void TQIMWINBBS::InitInstance() {
    platform::ShowWithCommand(frame_.get(), ReadShowStates(settings_).main);
    desktop_->RestoreChildren();
    frame_->UpdateRoute();
}

}  // namespace qim
