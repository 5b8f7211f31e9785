// The settings-page base and its sheet: notification routing and defaults, pages made
// when first shown, OK applying the made pages in order, Cancel writing nothing.
#include "common/qt/property_page.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "tests/support/qt_app_env.h"

namespace qim::test {
namespace {

::testing::Environment* const kApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment<QApplication>("pagetest"));

// Builds a page's content. The window title becomes the tab's caption, and the id property is the
// number that Control<QLabel>(101) looks the label up by.
void Form(QWidget* window, const char* caption) {
    window->setWindowTitle(QString::fromLatin1(caption));
    auto* label = new QLabel(QStringLiteral("text"), window);
    label->setProperty("id", 101);
}

// A page that records what the sheet asked of it.
class RecordingPage : public TPropertyPageDlg {
  public:
    // The form builder may run long after the constructor, when the page is first shown, and it
    // holds caption as a bare pointer. Pass a string that outlives the page, as the literals here
    // do. log is kept by reference, so the tests declare it before the sheet.
    RecordingPage(TPropertySheet& sheet, const char* caption, std::vector<std::string>& log)
        : TPropertyPageDlg(sheet, [caption](QWidget* w) { Form(w, caption); }),
          name_(caption),
          log_(log) {}
    int Apply() override {
        log_.push_back(name_ + ".Apply");
        return applyResult;
    }
    bool KillActive() override {
        log_.push_back(name_ + ".KillActive");
        // True means the page refuses to be left, false lets it go.
        return refuseLeave;
    }
    void Reset() override { log_.push_back(name_ + ".Reset"); }

    int applyResult = PSNRET_NOERROR;
    bool refuseLeave = false;

  protected:
    void SetupWindow() override {
        TPropertyPageDlg::SetupWindow();
        log_.push_back(name_ + ".Setup");
        EXPECT_NE(Control<QLabel>(101), nullptr);  // the controls exist when it is set up
    }

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The base's own defaults, untouched.
class PlainPage : public TPropertyPageDlg {
  public:
    explicit PlainPage(TPropertySheet& sheet)
        : TPropertyPageDlg(sheet, [](QWidget* w) { Form(w, "Plain"); }) {}
};

TEST(PropertyPageTest, RoutingAndDefaults) {
    TPropertySheet sheet("QIMFWD", nullptr);
    auto* page = new PlainPage(sheet);
    EXPECT_EQ(page->Caption(), "Plain");
    // The caption is known although the page has no window yet, so tabs can be labelled before
    // their pages are shown.
    EXPECT_EQ(page->Window(), nullptr);
    struct Case {
        PageNotification code;
        int result;
    } cases[] = {{PageNotification::Apply, PSNRET_NOERROR},
                 {PageNotification::KillActive, 0},
                 {PageNotification::Help, 0},
                 {PageNotification::SetActive, 0},
                 {PageNotification::WizBack, 0},
                 {PageNotification::WizFinish, 0},
                 {PageNotification::WizNext, 0},
                 {PageNotification::Reset, 0},
                 {PageNotification::QueryCancel, 0}};
    for (Case c : cases) EXPECT_EQ(page->Notify(c.code), c.result);
}

TEST(PropertyPageTest, OnlyShownPagesAreSetUpAndApplied) {
    std::vector<std::string> log;
    TPropertySheet sheet("QIMFWD", nullptr);
    // Constructing a page with the sheet is enough to add it as the next tab, so the pointers are
    // not needed here.
    new RecordingPage(sheet, "One", log);
    new RecordingPage(sheet, "Two", log);
    new RecordingPage(sheet, "Three", log);
    QTabWidget* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), "Three");  // the caption of the page's form

    sheet.Open();
    EXPECT_EQ(log, (std::vector<std::string>{"One.Setup"}));
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    tabs->setCurrentIndex(2);  // a click on the third tab
    EXPECT_EQ(sheet.CurrentIndex(), 2);
    tabs->setCurrentIndex(0);
    // Showing the third page has logged its setup; clearing leaves just what OK causes.
    log.clear();
    sheet.PressOk();
    // Leaving is asked of the current page alone, before the pages are applied. Two was not shown,
    // so it has no window and is passed over.
    EXPECT_EQ(log, (std::vector<std::string>{"One.KillActive", "One.Apply", "Three.Apply"}));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.Pages()[1]->Window(), nullptr);
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
}

TEST(PropertyPageTest, CancelAppliesNothing) {
    std::vector<std::string> log;
    TPropertySheet sheet("QIMFWD", nullptr);
    new RecordingPage(sheet, "One", log);
    new RecordingPage(sheet, "Two", log);
    // Execute does not return until the sheet is closed, so the click is queued beforehand and
    // runs once the event loop is turning.
    QTimer::singleShot(0, &sheet, [&] { sheet.CancelButton()->click(); });
    EXPECT_EQ(sheet.Execute(), 0);
    // Two was not shown, so it gets no Reset either.
    EXPECT_EQ(log, (std::vector<std::string>{"One.Setup", "One.Reset"}));
}

TEST(PropertyPageTest, ExecuteGivesOneForOk) {
    std::vector<std::string> log;
    TPropertySheet sheet("QIMFWD", nullptr);
    new RecordingPage(sheet, "One", log);
    QTimer::singleShot(0, &sheet, [&] { sheet.OkButton()->click(); });
    EXPECT_EQ(sheet.Execute(), 1);
}

TEST(PropertyPageTest, APageMayHoldTheSheet) {
    // No page of the programs does this, but the sheet honours the platform's answers.
    std::vector<std::string> log;
    TPropertySheet sheet("QIMFWD", nullptr);
    auto* one = new RecordingPage(sheet, "One", log);
    auto* two = new RecordingPage(sheet, "Two", log);
    sheet.Open();
    one->refuseLeave = true;
    // The true from KillActive stops the change of tab: SelectPage returns false and the index
    // stays at 0.
    EXPECT_FALSE(sheet.SelectPage(1));
    EXPECT_EQ(sheet.CurrentIndex(), 0);
    one->refuseLeave = false;
    ASSERT_TRUE(sheet.SelectPage(1));
    two->applyResult = PSNRET_INVALID;
    // The current page lets itself be left, so it is the PSNRET_INVALID from its Apply that keeps
    // the sheet open. Cancel then closes it regardless.
    sheet.PressOk();
    EXPECT_TRUE(sheet.isVisible());
    sheet.PressCancel();
    EXPECT_FALSE(sheet.isVisible());
}

}  // namespace
}  // namespace qim::test
