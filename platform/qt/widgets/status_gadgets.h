// Gadgets of a status bar: a picture from a strip of equal images, one shown at a time,
// and a text field a given number of characters wide.
#pragma once

#include <QLabel>
#include <QPixmap>

namespace platform {

class BitmapGadget : public QLabel {
    Q_OBJECT

  public:
    // `strip` holds `count` images side by side.
    BitmapGadget(const QPixmap& strip, int count, int id, QWidget* parent = nullptr);

    void SelectImage(int index);
    int SelectedImage() const { return selected_; }
    int ImageCount() const { return count_; }

  signals:
    // Each change of the image shown, for whoever follows the gadget.
    void ImageSelected(int index);

  private:
    QPixmap strip_;
    int count_;
    int selected_ = -1;
};

class TextGadget : public QLabel {
    Q_OBJECT

  public:
    TextGadget(int widthChars, int id, QWidget* parent = nullptr);
    void SetText(const QString& text) {
        setText(text);
        emit TextSet(text);
    }

    // As wide as `widthChars` ordinary characters of the gadget's font, whatever the text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // Every text set, also one the same as before.
    void TextSet(const QString& text);

  private:
    int widthChars_;
};

// The recessed line between two gadgets.
QWidget* MakeGadgetSeparator(QWidget* parent = nullptr);

}  // namespace platform
