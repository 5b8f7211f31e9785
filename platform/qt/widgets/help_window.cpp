/*
 * Shows an HTML help file in a window of its own with contents, back and forward buttons. A caller
 * turns a help name into a path with FindHelpFile, then passes it to ShowHelpContents, which
 * reuses or creates a window and has it load the file again.
 */
#include "platform/qt/widgets/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/dos_path.h"

namespace platform {

HelpWindow::HelpWindow(const QString& helpFile, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(helpFile), browser_(new QTextBrowser) {
    // Closing destroys the window, so a pointer from ShowHelpContents must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("helpFile", helpFile);
    auto* contents = new QPushButton(QStringLiteral("&Contents"));
    auto* back = new QPushButton(QStringLiteral("&Back"));
    auto* forward = new QPushButton(QStringLiteral("&Forward"));
    // Both start grey; the browser's history signals, connected below, switch them from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
    browser_->setOpenExternalLinks(false);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::ShowContents);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    resize(640, 520);
}

void HelpWindow::ShowContents() {
    QFile file(file_);
    // If the file cannot be opened, the page and title stay as they were.
    if (!file.open(QIODevice::ReadOnly)) return;
    browser_->setHtml(QString::fromUtf8(file.readAll()));
    setWindowTitle(browser_->documentTitle().isEmpty() ? QFileInfo(file_).fileName()
                                                       : browser_->documentTitle());
    browser_->moveCursor(QTextCursor::Start);
}

QString FindHelpFile(const QString& dosName) {
    const QString local = QString::fromStdString(MapPath(dosName.toStdString()));
    if (QFileInfo(local).isFile()) return local;
    if (QCoreApplication::instance() != nullptr) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(dosName);
        if (QFileInfo(beside).isFile()) return beside;
    }
    // This last choice is returned without a test; ShowHelpContents checks the path, and QFileInfo
    // understands resource paths too.
    return QStringLiteral(":/help/") + dosName;
}

HelpWindow* ShowHelpContents(QWidget* owner, const QString& helpFile) {
    if (!QFileInfo(helpFile).isFile()) return nullptr;
    HelpWindow* window = nullptr;
    const QObject* scope = owner != nullptr ? static_cast<QObject*>(owner) : qApp;
    for (HelpWindow* open : scope->findChildren<HelpWindow*>()) {
        // The paths are compared as text, so the same file spelled in two ways counts as two.
        if (open->HelpFile() == helpFile) window = open;
    }
    if (window == nullptr) window = new HelpWindow(helpFile, owner);
    window->ShowContents();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace platform
