/*
 * Runs a tabbed settings dialog whose pages get their windows on first showing. Constructing a
 * page registers it with the sheet; Open, Execute, a tab click or SelectPage then lead to
 * ShowPage, which creates and activates it. Leaving, applying and cancelling go through Notify,
 * where a nonzero answer holds the sheet back. The sheet keeps the shown page in current_, -1
 * before the first, and sets switching_ while it changes tabs itself.
 */
#include "common/qt/property_page.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/widgets/dialog_controls.h"

namespace qim {

TPropertyPageDlg::TPropertyPageDlg(TPropertySheet& sheet, DialogResource resource)
    : sheet_(sheet), resource_(std::move(resource)) {
    // The tab shows the resource's caption before the page exists.
    QWidget scratch;
    // The resource runs on a throwaway widget here, again when the sheet measures its pages and
    // again in Create, so it must be repeatable and keep nothing of the widget it was given.
    if (resource_) resource_(&scratch);
    caption_ = scratch.windowTitle();
    sheet_.AddPage(this);
}

TPropertyPageDlg::~TPropertyPageDlg() = default;

int TPropertyPageDlg::Notify(PageNotification code) {
    switch (code) {
        case PageNotification::Apply:
            return Apply();
        // A page returns true from KillActive to refuse being left; the default false lets the
        // user go.
        case PageNotification::KillActive:
            return KillActive() ? 1 : 0;
        case PageNotification::Help:
            Help();
            return 0;
        case PageNotification::SetActive:
            return SetActive();
        case PageNotification::WizBack:
            return WizBack();
        case PageNotification::WizFinish:
            return WizFinish() ? 1 : 0;
        case PageNotification::WizNext:
            return WizNext();
        // Not in this class's table: the platform page resets and lets the sheet go.
        case PageNotification::Reset:
            Reset();
            return 0;
        case PageNotification::QueryCancel:
            return 0;
    }
    return 0;
}

int TPropertyPageDlg::SetActive() {
    return 0;
}
bool TPropertyPageDlg::KillActive() {
    return false;
}
int TPropertyPageDlg::Apply() {
    return PSNRET_NOERROR;
}
void TPropertyPageDlg::Reset() {}
void TPropertyPageDlg::Help() {}
int TPropertyPageDlg::WizBack() {
    return 0;
}
int TPropertyPageDlg::WizNext() {
    return 0;
}
bool TPropertyPageDlg::WizFinish() {
    return false;
}
void TPropertyPageDlg::SetupWindow() {}

void TPropertyPageDlg::Create(QWidget* parent) {
    // ShowPage calls this at each showing. The guard keeps SetupWindow from running again and
    // overwriting what the user has entered.
    if (window_ != nullptr) return;
    window_ = new QWidget(parent);
    if (resource_) resource_(window_);
    platform::ApplyEditStyles(window_);
    // The cast is unchecked and relies on the parent being a holder made by AddPage, whose layout
    // is a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(parent->layout());
    if (layout != nullptr) layout->addWidget(window_);
    window_->show();
    // Comes last because Control finds nothing until window_ is set and the resource has built its
    // controls.
    SetupWindow();
}

TPropertySheet::TPropertySheet(const QString& caption, QWidget* parent)
    : QDialog(parent), tabs_(new QTabWidget) {
    setWindowTitle(caption);
    auto* buttons = new QDialogButtonBox;
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    apply_->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buttons);
    connect(ok_, &QPushButton::clicked, this, &TPropertySheet::PressOk);
    connect(cancel_, &QPushButton::clicked, this, &TPropertySheet::PressCancel);
    connect(apply_, &QPushButton::clicked, this, [this] { ApplyPages(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (switching_ || index == current_) return;
        // The tab widget has already switched when this signal arrives, so a refusal has to put
        // the old tab back.
        if (!SelectPage(index)) {
            switching_ = true;
            tabs_->setCurrentIndex(current_);
            switching_ = false;
        }
    });
}

TPropertySheet::~TPropertySheet() {
    // Pages are not widgets, so Qt's parent ownership does not free them. They must be allocated
    // with new and not deleted elsewhere; their windows go with the widget tree.
    for (TPropertyPageDlg* page : pages_) delete page;
}

void TPropertySheet::AddPage(TPropertyPageDlg* page) {
    pages_.push_back(page);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the first tab makes it current and emits currentChanged. Without the flag the handler
    // would create the page while its base constructor is still running, and the derived
    // SetupWindow would not be called.
    switching_ = true;
    tabs_->addTab(holder, page->Caption());
    switching_ = false;
}

int TPropertySheet::CurrentIndex() const {
    return current_;
}

void TPropertySheet::ShowPage(int index) {
    TPropertyPageDlg* page = pages_[static_cast<std::size_t>(index)];
    // The window has to exist before the tab turns to it and before SetActive reaches the page.
    // The index is not checked here; callers pass a valid one.
    page->Create(tabs_->widget(index));
    current_ = index;
    switching_ = true;
    tabs_->setCurrentIndex(index);
    switching_ = false;
    page->Notify(PageNotification::SetActive);
}

bool TPropertySheet::SelectPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return false;
    // With no page shown yet there is nobody to ask. Selecting the current page also skips the
    // question, but still sends it SetActive again.
    if (current_ >= 0 && current_ != index &&
        pages_[static_cast<std::size_t>(current_)]->Notify(PageNotification::KillActive) != 0) {
        return false;
    }
    ShowPage(index);
    return true;
}

void TPropertySheet::SizeForLargestPage(int minWidth) {
    // Measured on the forms alone: a page is made only when the user first shows it. The
    // width first, then each page's height at that width (wrapped texts grow).
    QSize largest(minWidth, 0);
    for (const TPropertyPageDlg* page : pages_) {
        QWidget form;
        if (page->Resource()) page->Resource()(&form);
        largest.setWidth(std::max(largest.width(), form.sizeHint().width()));
    }
    for (const TPropertyPageDlg* page : pages_) {
        QWidget form;
        if (page->Resource()) page->Resource()(&form);
        const int height = form.hasHeightForWidth() ? form.heightForWidth(largest.width())
                                                    : form.sizeHint().height();
        largest.setHeight(std::max(largest.height(), height));
    }
    // The size goes on the tab holders, which exist for pages not yet created too, so this has to
    // run after the pages were added.
    for (int i = 0; i < tabs_->count(); ++i) tabs_->widget(i)->setMinimumSize(largest);
}

void TPropertySheet::Open() {
    if (current_ < 0 && !pages_.empty()) ShowPage(0);
    show();
}

int TPropertySheet::Execute() {
    // Closing the sheet does not reset current_, so a second run continues on the page shown last.
    if (current_ < 0 && !pages_.empty()) ShowPage(0);
    return exec() == QDialog::Accepted ? 1 : 0;
}

// Stops at the first page that reports anything but PSNRET_NOERROR. Pages before it have already
// applied and are not undone.
bool TPropertySheet::ApplyPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        TPropertyPageDlg* page = pages_[i];
        if (page->Window() == nullptr) continue;
        const int result = page->Notify(PageNotification::Apply);
        // Only PSNRET_INVALID brings the failing page to the front; PSNRET_INVALID_NOCHANGEPAGE
        // leaves the shown page in place. Either way the sheet stays open.
        if (result == PSNRET_INVALID) SelectPage(static_cast<int>(i));
        if (result != PSNRET_NOERROR) return false;
    }
    return true;
}

void TPropertySheet::PressOk() {
    // Only the current page is asked, since the other created pages agreed when they were left.
    if (current_ >= 0 &&
        pages_[static_cast<std::size_t>(current_)]->Notify(PageNotification::KillActive) != 0) {
        return;
    }
    if (ApplyPages()) done(QDialog::Accepted);
}

void TPropertySheet::PressCancel() {
    // Asking and resetting are separate passes, so that no page is reset until none objects.
    for (TPropertyPageDlg* page : pages_) {
        if (page->Window() != nullptr && page->Notify(PageNotification::QueryCancel) != 0) return;
    }
    for (TPropertyPageDlg* page : pages_) {
        if (page->Window() != nullptr) page->Notify(PageNotification::Reset);
    }
    // Calls done and not reject, because reject is overridden to call PressCancel and would
    // recurse without end.
    done(QDialog::Rejected);
}

}  // namespace qim
