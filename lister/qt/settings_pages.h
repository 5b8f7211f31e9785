// The pages of the lister's settings sheet "QIMBBS", in tab order: Read&Write Msg,
// Header/Footer, Read Msgs, Not Read, Send Num, Calls, List and List Attr. Each fills its
// controls from QIMBBS.INI when it is first shown and writes them back in Apply; the
// reader font is written as soon as its dialog says OK.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/qt/property_page.h"
#include "common/settings.h"
#include "lister/lister_host.h"
#include "platform/qt/widgets/common_dialogs.h"

class QLineEdit;
class QSpinBox;
class QWidget;

namespace qim {

// Dialog resources of the pages.
inline constexpr int DLG_HEADERFOOTER = 200;
inline constexpr int DLG_RWEDITOR = 201;
inline constexpr int DLG_READ = 203;
inline constexpr int DLG_NOTREAD = 204;
inline constexpr int DLG_MID = 205;
inline constexpr int DLG_CALLS = 206;
inline constexpr int DLG_LIST = 207;
inline constexpr int DLG_LISTSET = 208;

// A settings text in an edit and back, byte for byte, through the lister's one conversion
// of stored texts; an upper-case edit shows the stored text as it stands.
void ShowIniText(QLineEdit* edit, std::string_view bytes);
std::string IniTextOf(const QLineEdit* edit);

// The sheet with its eight pages, on `parent`.
std::unique_ptr<TPropertySheet> MakeListerSheet(QWidget* parent, const Settings& settings,
                                                ListerDialogs& dialogs);

// A number edit with its up-down control. It shows the stored number as it is, takes
// 0 (or `floor`) up to 2^31-1, and tells its text only when the user changed it, so a plain
// OK writes nothing back.
class NumberField {
  public:
    void Attach(QSpinBox* box, long long stored, int floor = 0);
    void Clear(QSpinBox* box);
    std::optional<std::string> Edited() const;

  private:
    QPointer<QSpinBox> box_;
    int floor_ = 0;
    bool edited_ = false;
};

class RWEDITORDIAL : public TPropertyPageDlg {
  public:
    RWEDITORDIAL(TPropertySheet& sheet, Settings settings);

    int Apply() override;
    void CmBrowseRead();
    void CmBrowseWrite();
    void CmFonts();

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
};

class HEADERFOOTERDIAL : public TPropertyPageDlg {
  public:
    HEADERFOOTERDIAL(TPropertySheet& sheet, Settings settings);

    int Apply() override;
    void CmBrowseHeader();
    void CmBrowseFooter();

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
};

// The word lists of Read Msgs and Not Read: one edit per key.
struct CriteriaField {
    int id;
    Key key;
};

class CriteriaPage : public TPropertyPageDlg {
  public:
    int Apply() override;

  protected:
    CriteriaPage(TPropertySheet& sheet, DialogResource resource, Settings settings,
                 std::span<const CriteriaField> fields);
    void SetupWindow() override;

  private:
    Settings settings_;
    std::span<const CriteriaField> fields_;
};

class READDIAL final : public CriteriaPage {
  public:
    READDIAL(TPropertySheet& sheet, Settings settings);
};

class NOTREADDIAL final : public CriteriaPage {
  public:
    NOTREADDIAL(TPropertySheet& sheet, Settings settings);
};

class MIDDIAL : public TPropertyPageDlg {
  public:
    MIDDIAL(TPropertySheet& sheet, Settings settings);

    int Apply() override;

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
    NumberField mid_;
};

class CALLSDIAL : public TPropertyPageDlg {
  public:
    CALLSDIAL(TPropertySheet& sheet, Settings settings, ListerDialogs& dialogs);

    int Apply() override;
    // The via and node fields are usable only for a connect via a node.
    void CmViaNode();

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
    ListerDialogs& dialogs_;
    int storedMode_ = 0;
    bool viaClicked_ = false;
};

class LISTDIAL : public TPropertyPageDlg {
  public:
    LISTDIAL(TPropertySheet& sheet, Settings settings);

    int Apply() override;

  protected:
    void SetupWindow() override;

  private:
    Settings settings_;
    NumberField active_;
    NumberField fileSize_;
};

// The custom colours of the MyCall and MyCountry buttons: they live as long as the
// program.
platform::CustomColors& MyCallCustomColors();
platform::CustomColors& MyCountryCustomColors();

class LISTSETDIAL : public TPropertyPageDlg {
  public:
    LISTSETDIAL(TPropertySheet& sheet, Settings settings, ListerDialogs& dialogs);

    int Apply() override;
    void CmMyCallColor();
    void CmMyCountryColor();
    std::uint32_t MyCallColour() const { return myCall_; }
    std::uint32_t MyCountryColour() const { return myCountry_; }

  protected:
    void SetupWindow() override;

  private:
    void ChooseColour(std::uint32_t& colour, platform::CustomColors& custom, int button);

    Settings settings_;
    ListerDialogs& dialogs_;
    std::uint32_t myCall_ = 0;
    std::uint32_t myCountry_ = 0;
};

}  // namespace qim
