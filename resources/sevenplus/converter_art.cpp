// The converter's pictures: the About box's bitmap (1100), the Browse button's bitmap
// (1200) and the program's icon, drawn rather than stored.
#include "sevenplus/qt/converter_art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qim {

namespace {

// Seven bars of a 7PLUS line over a disk: the program's mark.
void DrawMark(QPainter& p, const QRectF& area) {
    // Sizes are fractions of the width alone, so the area must be square. The same code then
    // serves a 16-pixel icon and a 96-pixel bitmap.
    const qreal w = area.width();
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0, QColor(0, 96, 160));
    sky.setColorAt(1, QColor(0, 32, 96));
    p.setPen(QPen(QColor(0, 0, 64), w / 48));
    p.setBrush(sky);
    p.drawRoundedRect(area.adjusted(w / 32, w / 32, -w / 32, -w / 32), w / 8, w / 8);
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(w * 0.5));
    p.setFont(font);
    p.setPen(QColor(255, 220, 0));
    p.drawText(area.adjusted(0, -w / 10, 0, -w / 10), Qt::AlignCenter, QStringLiteral("7+"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 230, 255));
    const qreal bar = w * 0.08;
    for (int i = 0; i < 7; ++i) {
        // Bars 0.08 wide at a pitch of 0.1 make the seven span from 0.18 to 0.86 of the width.
        const qreal x = area.left() + w * 0.18 + i * bar * 1.25;
        // The factor runs 0, 3, 1, 4, 2, 0, 3, which gives uneven heights between 0.06 and 0.16 of
        // the width without a table.
        const qreal h = w * (0.06 + 0.025 * ((i * 3) % 5));
        p.drawRect(QRectF(x, area.bottom() - w * 0.14 - h, bar, h));
    }
}

// An open folder with a page in it.
void DrawFolder(QPainter& p, const QRectF& area) {
    const qreal w = area.width();
    p.setPen(QPen(QColor(96, 64, 0), w / 24));
    p.setBrush(QColor(230, 180, 60));
    p.drawRect(QRectF(area.left() + w * 0.08, area.top() + w * 0.25, w * 0.84, w * 0.6));
    // The order of painting makes the depth: the page covers the folder's back, and the flap,
    // drawn last, covers the page's lower part.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(64, 64, 64), w / 32));
    p.drawRect(QRectF(area.left() + w * 0.25, area.top() + w * 0.12, w * 0.5, w * 0.5));
    p.setPen(QPen(QColor(255, 200, 80).darker(140), w / 24));
    p.setBrush(QColor(250, 205, 90));
    QPainterPath flap;
    flap.moveTo(area.left() + w * 0.08, area.top() + w * 0.85);
    flap.lineTo(area.left() + w * 0.2, area.top() + w * 0.45);
    flap.lineTo(area.left() + w * 0.96, area.top() + w * 0.45);
    flap.lineTo(area.left() + w * 0.92, area.top() + w * 0.85);
    flap.closeSubpath();
    p.drawPath(flap);
}

QPixmap Draw(int size, void (*draw)(QPainter&, const QRectF&)) {
    QPixmap picture(size, size);
    // A new pixmap has undefined pixels until it is filled. Transparent keeps the area outside the
    // rounded corners see-through.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(0, 0, size, size));
    return picture;
}

}  // namespace

// An id other than kBrowseBitmap gets the 96-pixel mark, so an unknown id still yields a picture.
QPixmap ConverterBitmap(int id) {
    if (id == kBrowseBitmap) return Draw(24, DrawFolder);
    return Draw(96, DrawMark);
}

QIcon ConverterIcon() {
    QIcon icon;
    // Each size is painted afresh, not scaled from one picture, so line widths and text suit the
    // size.
    for (int size : {16, 32, 48}) icon.addPixmap(Draw(size, DrawMark));
    return icon;
}

}  // namespace qim
