// The pages of the forwarder's settings sheet: Monitor, Beacon, Radio and Scripts. Each
// fills its controls from QIMBBS.INI when it is first shown and writes them back in
// Apply; the Monitor page also changes the running forwarder's monitor word at once.
#pragma once

#include <QColor>
#include <array>
#include <cstdint>
#include <string>

#include "common/qt/property_page.h"
#include "common/settings.h"
#include "forwarder/fwd_host.h"
#include "platform/qt/widgets/common_dialogs.h"

namespace qim {

// Dialog resources of the pages.
inline constexpr int DLG_MONITOR = 1;
inline constexpr int DLG_BEACON = 2;
inline constexpr int DLG_RADIO = 3;
inline constexpr int DLG_SCRIPT = 5;

// The monitor word's bit of each box of the Monitor page, by control id. Each box sets
// the bit its label names, as the receiver reads it.
struct MonitorBox {
    int id;
    unsigned bit;
};
inline constexpr std::array<MonitorBox, 5> kMonitorBoxes{{
    {102, 0x02},  // [I]nformation Others
    {103, 0x04},  // [U]nproto Information
    {104, 0x08},  // [S]upervisory Frames
    {105, 0x20},  // [T]ransmit Mine
    {106, 0x10},  // [C]onnected While
}};

// The custom colours of the Header and Mine buttons: they live as long as the program,
// 16 greys until the user defines others.
platform::CustomColors& HeaderCustomColors();
platform::CustomColors& MineCustomColors();

class MONITORDIAL : public TPropertyPageDlg {
  public:
    MONITORDIAL(TPropertySheet& sheet, Settings settings);

    int Apply() override;
    void CmHeaderColor();
    void CmMineColor();
    std::uint32_t HeaderColour() const { return headerColour_; }
    std::uint32_t MineColour() const { return mineColour_; }

  protected:
    void SetupWindow() override;

  private:
    void ChooseColour(std::uint32_t& colour, platform::CustomColors& custom);

    Settings settings_;
    std::uint32_t headerColour_;
    std::uint32_t mineColour_;
};

class BEACONDIAL : public TPropertyPageDlg {
  public:
    BEACONDIAL(TPropertySheet& sheet, Settings settings);

    int Apply() override;
    void CmBrowse();

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
};

class RADIODIAL : public TPropertyPageDlg {
  public:
    RADIODIAL(TPropertySheet& sheet, Settings settings,
              const std::array<std::string, kMaxPorts>& portNames, int portCount, int port,
              const int* state, MessageBoxes& boxes);

    int Apply() override;
    // The node and via fields are usable only for a connect through a node or via.
    void CmConnectMode();

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
    std::array<std::string, kMaxPorts> portNames_;
    int portCount_;
    int port_;
    const int* state_;
    MessageBoxes& boxes_;
};

class SCRIPTDIAL : public TPropertyPageDlg {
  public:
    SCRIPTDIAL(TPropertySheet& sheet, Settings settings);

    int Apply() override;
    void CmBrowseConnect();
    void CmBrowseDisconnect();

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
};

}  // namespace qim
