/*
 * Loads a picture from the first place that yields a readable one and shows it in a window that
 * closes itself. The constructor scales the picture and wires the timer; nothing is visible or
 * timed until Start. The timer fires from the event loop, so the window stays up until that loop
 * runs.
 */
#include "platform/qt/widgets/splash_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include "platform/dos_path.h"
#include "platform/qt/widgets/sound.h"

namespace platform {

namespace {

QPixmap ReadPicture(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

QPixmap LoadPictureFile(const QString& dosName) {
    QStringList places{QString::fromStdString(MapPath(dosName.toStdString()))};
    if (QCoreApplication::instance() != nullptr) {
        places << QDir(QCoreApplication::applicationDirPath()).filePath(dosName);
    }
    places << QStringLiteral(":/pictures/") + dosName;
    for (const QString& place : places) {
        if (!QFileInfo(place).isFile()) continue;
        const QPixmap picture = ReadPicture(place);
        // A file that exists but can't be decoded doesn't end the search; the next place is tried.
        if (!picture.isNull()) return picture;
    }
    return {};
}

SplashWindow::SplashWindow(const QPixmap& picture, QSize size, int timeoutMs, std::string sound)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      picture_(picture.size() == size || picture.isNull()
                   ? picture
                   : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
      timeoutMs_(timeoutMs),
      sound_(std::move(sound)) {
    // Closing deletes the window, so create it with new and don't keep a bare pointer past the
    // timeout.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QWidget::close);
}

void SplashWindow::Start() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // For a free area of 1920x1080 at 0,0 and a 400x300 window: (959,539) - (199,149) =
        // (760,390).
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    // Paints now instead of waiting for the event loop, which start-up work may hold up.
    repaint();
    if (!sound_.empty()) PlaySound(sound_);
    timer_.start(timeoutMs_);
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawPixmap(0, 0, picture_);
}

}  // namespace platform
