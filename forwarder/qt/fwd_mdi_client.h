// The forwarder's main window: the MDI client of the frame, which owns the whole
// forwarding state (the forward session, and with it the engine link), the monitor panes
// in their MDI children, the timer that drives the session, the pane font and the
// printer. It implements the session's hosts with the frame's status bar, its panes and
// its dialogs.
#pragma once

#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/qt/font_block.h"
#include "common/settings.h"
#include "forwarder/fwd_host.h"
#include "forwarder/fwd_session.h"
#include "forwarder/qt/about_dialog.h"
#include "forwarder/qt/fwd_fonts.h"
#include "platform/qt/widgets/status_gadgets.h"

class QMdiSubWindow;
class QMenu;
class QPrinter;

namespace platform {
class DdeClient;
class MessageBus;
}  // namespace platform

namespace qim {

class TPropertySheet;
class TTerm;

// Commands of the client.
inline constexpr int CM_ABOUT = 900;
inline constexpr int CM_HELP = 901;
inline constexpr int CM_WHATSTHIS = 902;
inline constexpr int CM_ZAP = 1201;
inline constexpr int CM_CONNECTNOW = 1202;
inline constexpr int CM_DISCONNECTNOW = 1203;
inline constexpr int CM_PROPERTIES = 1204;
inline constexpr int CM_BEACONTX = 1205;
inline constexpr int CM_MHEARD = 1206;
inline constexpr int CM_PRINT = 24337;

inline constexpr int kAboutSeconds = 15;
inline constexpr int kPaneIdSingle = 1;

// What the forwarder window works with: the engine's and the bus's stand-ins, the clock,
// the message boxes and the settings file.
struct FwdServices {
    platform::DdeClient& dde;
    platform::MessageBus& bus;
    const Clock& clock;
    MessageBoxes& boxes;
    std::string iniPath;
};

class FwdMdiClient : public QMdiArea, public StatusBar, public MailIndicator, public PaneChooser {
    Q_OBJECT

  public:
    explicit FwdMdiClient(const FwdServices& services, QWidget* parent = nullptr);
    ~FwdMdiClient() override;

    // The frame's gadgets this window writes to.
    void AttachGadgets(platform::TextGadget* statusText, platform::BitmapGadget* connection,
                       platform::BitmapGadget* mail);
    void AttachFontCombos(TComboBoxAsGadget* faces, TComboBoxAsGadget* sizes);

    // Start-up: settings, files, the first schedule, the engine link, the panes, the timer.
    void SetupWindow();
    // Once the windows exist: the frame's and the panes' placement.
    void RestorePlacements();
    // Closing: placements saved, the timer stopped, the engine link closed.
    void CleanupWindow();

    // The commands this window takes, and their dispatch.
    static const std::set<int>& Commands();
    void Command(int id);

    void CmProperties();
    // The sheet of CmProperties, and what an OK does to the running forwarder.
    std::unique_ptr<TPropertySheet> MakePropertySheet();
    void PropertiesApplied();
    void CmPrint();
    void CmFonts();
    void CmFontCombo();
    void FillFontCombos();
    void CmHelp();
    void CmAbout();
    void ShowAbout(int seconds);

    // One tick of timer 251.
    void TimerTick();

    FwdSession& Session() { return *session_; }
    const Settings& IniSettings() const { return settings_; }
    const std::vector<TTerm*>& PaneList() const { return paneList_; }
    const std::vector<QMdiSubWindow*>& PaneWindows() const { return paneWindows_; }
    TTerm* PaneOfChild(const QMdiSubWindow* child) const;
    QMenu* ContextMenu() const { return contextMenu_; }
    ABOUTDIAL* About() const { return about_; }
    QPrinter* Printer() const { return printer_.get(); }
    const QTimer& Timer() const { return timer_; }
    const LogFont& PaneLogFont() const { return paneLogFont_; }
    const QFont& PaneFont() const { return paneFont_; }
    int MultiMonitor() const { return multiMonitor_; }
    // Pixels per inch of the first pane, or of the screen when there is none.
    int PaneDpiY() const;

    // StatusBar, MailIndicator, PaneChooser.
    void SetStatusText(std::string_view text) override;
    void SetConnectionIndicator(int image) override;
    void SetMailIndicator(int image) override;
    MonitorPane* ActivePane() override;
    int FindPort(const std::array<std::string, kMaxPorts>& names, int count, int current) override;

  protected:
    bool viewportEvent(QEvent* event) override;

  private:
    void MakePanes();
    TTerm* MakePane(int id, const QString& caption);
    void SetPaneFont(const LogFont& font);
    // The face and the size in points of the font the panes draw.
    QString DrawnFace() const;
    int DrawnPoints() const;
    void SelectFontInCombos();
    void SetOemToAnsi(const LogFont& font);

    FwdServices services_;
    Settings settings_;
    FwdHost host_;
    std::unique_ptr<FwdSession> session_;

    std::vector<TTerm*> paneList_;
    std::vector<QMdiSubWindow*> paneWindows_;
    QMenu* contextMenu_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QPointer<ABOUTDIAL> about_;
    QTimer timer_;
    bool timerStarted_ = false;
    bool cleanedUp_ = false;

    LogFont paneLogFont_;
    QFont paneFont_;
    std::string fontSection_ = "FONTS";
    bool fontTableAcquired_ = false;

    std::int32_t scrollLines_ = 200;
    int multiMonitor_ = 0;
    std::uint32_t textColour_ = 0;
    std::uint32_t ownCallColour_ = 255;
    std::uint32_t headerColour_ = 16711680;

    QPointer<platform::TextGadget> statusText_;
    QPointer<platform::BitmapGadget> connection_;
    QPointer<platform::BitmapGadget> mail_;
    QPointer<TComboBoxAsGadget> faceCombo_;
    QPointer<TComboBoxAsGadget> sizeCombo_;
};

}  // namespace qim
