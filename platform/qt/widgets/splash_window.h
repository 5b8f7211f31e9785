// The start-up picture: a frameless window in the middle of the screen that closes itself
// after a time, with a sound started as it appears.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <string>

namespace platform {

class SplashWindow : public QWidget {
    Q_OBJECT

  public:
    // The picture is scaled to `size` when it differs. `sound` may be empty.
    SplashWindow(const QPixmap& picture, QSize size, int timeoutMs, std::string sound = {});

    // Shows and paints the picture at once, then starts the sound and the timer.
    void Start();
    const QPixmap& Picture() const { return picture_; }
    int TimeoutMs() const { return timeoutMs_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
    int timeoutMs_;
    std::string sound_;
    QTimer timer_;
};

// A picture file as the program names it: in the station folder, beside the program,
// or else in the program's resources (":/pictures/NAME"). The file is read by its
// content, whatever its extension.
QPixmap LoadPictureFile(const QString& dosName);

}  // namespace platform
