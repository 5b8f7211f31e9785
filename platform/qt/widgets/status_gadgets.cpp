/*
 * Labels for a status bar, sized so that changing content doesn't shift their neighbours.
 * BitmapGadget cuts one image at a time out of its strip; TextGadget derives its width from a
 * character count.
 */
#include "platform/qt/widgets/status_gadgets.h"

#include <QFrame>

namespace platform {

BitmapGadget::BitmapGadget(const QPixmap& strip, int count, int id, QWidget* parent)
    : QLabel(parent), strip_(strip), count_(count > 0 ? count : 1) {
    setProperty("id", id);
    const int width = strip_.width() / count_;
    setFixedSize(width, strip_.height());
    // selected_ is still -1, so index 0 counts as a change and the first image is set.
    SelectImage(0);
}

void BitmapGadget::SelectImage(int index) {
    if (index < 0 || index >= count_ || index == selected_) return;
    selected_ = index;
    const int width = strip_.width() / count_;
    // With a strip 64 wide and 4 images, index 2 copies the 16 columns from x = 32.
    setPixmap(strip_.copy(index * width, 0, width, strip_.height()));
    emit ImageSelected(index);
}

TextGadget::TextGadget(int widthChars, int id, QWidget* parent)
    : QLabel(parent), widthChars_(widthChars) {
    setProperty("id", id);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize TextGadget::sizeHint() const {
    // Room for as many ordinary characters as asked, not just average ones.
    const int width = fontMetrics().horizontalAdvance(QString(widthChars_, QLatin1Char('n')));
    // Margin and frame take room on both sides; the 8 is spare width.
    return QSize(width + 2 * (margin() + frameWidth()) + 8, QLabel::sizeHint().height());
}

QWidget* MakeGadgetSeparator(QWidget* parent) {
    QFrame* line = new QFrame(parent);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    return line;
}

}  // namespace platform
