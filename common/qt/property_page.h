// TPropertyPageDlg, the base of every settings page, and TPropertySheet, the modal sheet
// that holds the pages.
//
// A page is built from a dialog resource (a designer form); its tab shows the form's
// caption. The sheet makes a page's window only when the page is first shown, so a page
// the user never opened is neither set up nor applied. OK applies the made pages in the
// order they were added and closes the sheet; Cancel resets them. No page reports a
// change, so the sheet's Apply button stays disabled.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QPushButton;
class QTabWidget;

namespace qim {

// The sheet's notifications to a page.
enum class PageNotification {
    SetActive,
    KillActive,
    Apply,
    Reset,
    Help,
    WizBack,
    WizNext,
    WizFinish,
    QueryCancel,
};

// Results of Apply.
inline constexpr int PSNRET_NOERROR = 0;
inline constexpr int PSNRET_INVALID = 1;
inline constexpr int PSNRET_INVALID_NOCHANGEPAGE = 2;

class TPropertySheet;

class TPropertyPageDlg {
  public:
    // Builds the dialog resource's controls into a page window (a designer form's setupUi).
    using DialogResource = std::function<void(QWidget* window)>;

    // The sheet takes the page into its list and owns it from then on.
    TPropertyPageDlg(TPropertySheet& sheet, DialogResource resource);
    virtual ~TPropertyPageDlg();
    TPropertyPageDlg(const TPropertyPageDlg&) = delete;
    TPropertyPageDlg& operator=(const TPropertyPageDlg&) = delete;

    // The routing of the sheet's notifications; returns what goes back to the sheet.
    int Notify(PageNotification code);

    virtual int SetActive();
    virtual bool KillActive();
    virtual int Apply();
    virtual void Reset();
    virtual void Help();
    virtual int WizBack();
    virtual int WizNext();
    virtual bool WizFinish();

    // The caption of the dialog resource.
    const QString& Caption() const { return caption_; }
    // The dialog resource, for a sheet that measures its pages before they are made.
    const DialogResource& Resource() const { return resource_; }
    // The page's window; nullptr until the page was first shown.
    QWidget* Window() const { return window_; }
    TPropertySheet& Sheet() const { return sheet_; }

    // Makes the window inside `parent` and sets it up. Done once, by the sheet.
    void Create(QWidget* parent);

  protected:
    // Runs after the controls exist: a page fills them from the settings here.
    virtual void SetupWindow();

    template <typename T>
    T* Control(int id) const;

  private:
    TPropertySheet& sheet_;
    DialogResource resource_;
    QString caption_;
    QWidget* window_ = nullptr;
};

class TPropertySheet : public QDialog {
    Q_OBJECT

  public:
    TPropertySheet(const QString& caption, QWidget* parent);
    ~TPropertySheet() override;

    // Gives every page the room of the largest one (at least `minWidth` wide), so the
    // sheet opens at that size instead of growing as pages are first shown.
    void SizeForLargestPage(int minWidth = 0);

    // Runs the sheet modally from its first page; 1 when it was closed with OK.
    int Execute();
    // Shows the sheet without waiting, as Execute does (for tests and modeless use).
    void Open();

    const std::vector<TPropertyPageDlg*>& Pages() const { return pages_; }
    int CurrentIndex() const;
    // Switches to a page as a click on its tab does; false when the page refused to be
    // left.
    bool SelectPage(int index);

    // The buttons, as the user presses them.
    void PressOk();
    void PressCancel();
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ApplyButton() const { return apply_; }

    // Escape and the window's close box cancel.
    void reject() override { PressCancel(); }

  private:
    friend class TPropertyPageDlg;
    void AddPage(TPropertyPageDlg* page);
    void ShowPage(int index);
    bool ApplyPages();

    QTabWidget* tabs_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
    std::vector<TPropertyPageDlg*> pages_;
    int current_ = -1;
    bool switching_ = false;
};

}  // namespace qim

#include "platform/qt/widgets/dialog_controls.h"

template <typename T>
T* qim::TPropertyPageDlg::Control(int id) const {
    return window_ != nullptr ? platform::FindControl<T>(window_, id) : nullptr;
}
