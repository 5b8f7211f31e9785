// Draws the lister's pictures and makes its sounds at build time: the status image strip
// (BITMAP 100: eleven images of 18 x 18), the folder strip (BITMAP 101: six images of
// 16 x 16), the tool-bar bitmaps (20 x 20, named by command id), the program icon, the
// splash picture qimbbs.sys (400 x 300) and the wave sounds qim.syw and Tas.wav.
// The bitmaps are drawn on white, their mask colour; shapes use off-white inside.
//
//   qimbbs_art PICTURE_DIR SOUND_DIR
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

// Most pictures are kept as lists of drawing functions: StatusImages, FolderImages and
// ToolbarButtons return them, Tile runs one on a white square, and Strip sets tiles side by side
// in list order. The functions share small shapes such as Envelope, Arrow and FolderShape, which
// leave their pen and brush set for whatever is drawn next. ProgramIcon and Splash paint directly,
// and WriteWave turns a list of notes into a WAV file. main creates the Qt application, then the
// folders, and tries every output even after one has failed.
const QColor kInk(40, 48, 64);
const QColor kPaper(252, 250, 236);  // off-white: white is the mask colour
const QColor kBlue(38, 104, 190);
const QColor kRed(206, 40, 40);
const QColor kGreen(36, 150, 60);
const QColor kAmber(232, 164, 20);
const QColor kFolder(240, 196, 72);
const QColor kFolderDark(190, 140, 30);
const QColor kGrey(128, 132, 140);

using Draw = std::function<void(QPainter&)>;

// With round caps a line reaches half the pen's width past its end points, which matters close to
// the edge of a tile.
QPen Pen(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The drawing works in pixel coordinates from 0 to size. The white must be there first, because
// smoothed edges blend with what lies under them and a new image starts with undefined pixels.
QImage Tile(int size, const Draw& draw) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

// A drawing's place in the list is its image number: at size 18, number 3 begins at x = 54. Each
// one is painted in a tile of its own first, so a shape that runs past its square is cut off
// instead of spilling into its neighbour.
QImage Strip(int size, const std::vector<Draw>& draws) {
    QImage strip(size * static_cast<int>(draws.size()), size, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < draws.size(); ++i)
        painter.drawImage(static_cast<int>(i) * size, 0, Tile(size, draws[i]));
    return strip;
}

// Reports the path and returns false instead of ending the program, which lets main go on to the
// next picture.
bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "qimbbs_art: cannot write %s\n", qPrintable(path));
    return false;
}

// Shapes in a box of `s` pixels.
void Envelope(QPainter& p, QRectF box, const QColor& body, bool open) {
    p.setPen(Pen(kInk, 1.1));
    p.setBrush(body);
    p.drawRect(box);
    QPainterPath flap;
    if (open) {
        flap.moveTo(box.left(), box.top());
        // The open flap stands above the box by 0.55 of its height, and the caller must leave room
        // for it: a box at y = 8.5 that is 8 tall puts the tip at 4.1. The body brush is still
        // set, so the flap is filled too.
        flap.lineTo(box.center().x(), box.top() - box.height() * 0.55);
        flap.lineTo(box.right(), box.top());
        p.drawPath(flap);
        p.setPen(Pen(kGrey, 1.0));
        // The two lines of writing lie at fixed distances of 3 and 5.5 from the top, so an open
        // envelope must be taller than that whatever its width.
        p.drawLine(QPointF(box.left() + 3, box.top() + 3), QPointF(box.right() - 3, box.top() + 3));
        p.drawLine(QPointF(box.left() + 3, box.top() + 5.5),
                   QPointF(box.right() - 5, box.top() + 5.5));
    } else {
        // With the body brush left on, the flap would be filled as well and paint over the inner
        // half of the top edge.
        p.setBrush(Qt::NoBrush);
        flap.moveTo(box.left(), box.top());
        flap.lineTo(box.center().x(), box.center().y() + 1);
        flap.lineTo(box.right(), box.top());
        p.drawPath(flap);
    }
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width) {
    p.setPen(Pen(colour, width));
    p.drawLine(from, to);
    // atan2 looks at the signs of both differences, so the head comes out right in every
    // direction, including straight up and down.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = width * 2.2;
    // A turn of 2.5 radians, about 143 degrees, points each stroke back along the shaft, some 37
    // degrees to either side. A width of 2.4 makes the strokes 5.28 pixels long.
    for (double turn : {2.5, -2.5}) {
        p.drawLine(to, QPointF(to.x() + head * std::cos(angle + turn),
                               to.y() + head * std::sin(angle + turn)));
    }
}

// The back with its tab is drawn first and the front over it, so the tab shows above the front
// whether the folder is open or closed.
void FolderShape(QPainter& p, QRectF box, bool open) {
    p.setPen(Pen(kFolderDark, 1.0));
    p.setBrush(kFolderDark.lighter(120));
    QPainterPath back;
    back.moveTo(box.left(), box.bottom());
    back.lineTo(box.left(), box.top() + 1);
    // The tab ends at 0.38 of the width and slopes down two pixels by 0.48: in a box 13 wide at x
    // = 1.5 that is about 6.4 and 7.7.
    back.lineTo(box.left() + box.width() * 0.38, box.top() + 1);
    back.lineTo(box.left() + box.width() * 0.48, box.top() + 3);
    back.lineTo(box.right(), box.top() + 3);
    back.lineTo(box.right(), box.bottom());
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kFolder);
    QPainterPath front;
    if (open) {
        front.moveTo(box.left(), box.bottom());
        front.lineTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.42);
        // The open front leans one pixel past the right side of the box, so the caller needs a
        // free column there: a box ending at 14.5 gives 15.5 in a 16-pixel tile.
        front.lineTo(box.right() + 1, box.top() + box.height() * 0.42);
        front.lineTo(box.right() - box.width() * 0.18, box.bottom());
    } else {
        front.addRect(
            QRectF(box.left(), box.top() + box.height() * 0.32, box.width(), box.height() * 0.68));
    }
    // Draws the bottom edge of the open front; the rectangle of the other branch is closed
    // already.
    front.closeSubpath();
    p.drawPath(front);
}

void Cross(QPainter& p, QRectF box, double width) {
    p.setPen(Pen(kRed, width));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

// The point given is the left end of the short stroke, not the centre. From (7.5, 11) at scale 1
// the mark goes down to (10.5, 14) and up to (16.5, 7).
void Check(QPainter& p, QPointF at, double scale, const QColor& colour) {
    p.setPen(Pen(colour, 2.2 * scale));
    p.drawLine(at, at + QPointF(3 * scale, 3 * scale));
    p.drawLine(at + QPointF(3 * scale, 3 * scale), at + QPointF(9 * scale, -4 * scale));
}

void Page(QPainter& p, QRectF box) {
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(kPaper);
    QPainterPath page;
    const double fold = box.width() * 0.3;
    page.moveTo(box.topLeft());
    page.lineTo(box.right() - fold, box.top());
    page.lineTo(box.right(), box.top() + fold);
    page.lineTo(box.bottomRight());
    page.lineTo(box.bottomLeft());
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(Pen(kGrey, 1.0));
    // The rows start below the cut corner and stop 1.5 above the bottom. A box 11 x 15 at y = 1.5
    // gets rows at 6.3, 8.9, 11.5 and 14.1; the next, 16.7, is past the limit of 15.
    for (double y = box.top() + fold + 1.5; y < box.bottom() - 1.5; y += 2.6)
        p.drawLine(QPointF(box.left() + 2, y), QPointF(box.right() - 2, y));
}

// BITMAP 100, in the order of the status images: G K M N R A B C F E blank.
std::vector<Draw> StatusImages() {
    // Strip numbers the images by their place here, from 0 for G to 10 for the blank one. A
    // picture put in the middle would shift the number of all those after it.
    return {
        [](QPainter& p) {  // G: to get
            p.setPen(Pen(kInk, 1.1));
            p.setBrush(QColor(214, 226, 244));
            p.drawRect(QRectF(2.5, 11.5, 13, 4.5));
            Arrow(p, {9, 1.5}, {9, 11}, kBlue, 2.4);
        },
        [](QPainter& p) { Cross(p, QRectF(3.5, 3.5, 11, 11), 2.8); },  // K: killed
        [](QPainter& p) {                                              // M: moved
            // The folder stops at 13.5 to leave the arrow's tip clear at 16.5.
            FolderShape(p, QRectF(1.5, 3.5, 12, 11), false);
            Arrow(p, {8, 9.5}, {16.5, 9.5}, kBlue, 2.0);
        },
        [](QPainter& p) {  // N: new
            Envelope(p, QRectF(1.5, 5.5, 15, 10), QColor(255, 236, 150), false);
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawEllipse(QPointF(14.5, 4.5), 3, 3);
        },
        [](QPainter& p) {  // R: read
            // Sits lower than the closed envelopes because its flap needs the space above the box.
            Envelope(p, QRectF(1.5, 8.5, 15, 8), kPaper, true);
        },
        [](QPainter& p) {  // A: queued
            Envelope(p, QRectF(1.5, 6.5, 12, 8), kPaper, false);
            p.setPen(Pen(kBlue, 1.2));
            p.setBrush(QColor(222, 234, 250));
            // A clock face over the letter's corner, with hands at twelve and three. Radius and
            // half the pen bring it to x = 17.7, just inside the 18-pixel tile.
            p.drawEllipse(QPointF(12.5, 11.5), 4.6, 4.6);
            p.drawLine(QPointF(12.5, 11.5), QPointF(12.5, 8.5));
            p.drawLine(QPointF(12.5, 11.5), QPointF(14.8, 11.5));
        },
        [](QPainter& p) {  // B: sent
            Envelope(p, QRectF(1.5, 6.5, 12, 8), kPaper, false);
            Check(p, {7.5, 11}, 1.0, kGreen);
        },
        [](QPainter& p) {  // C: asked for, answer outstanding
            // The amber arrow points up and the blue one down, since the start and end points are
            // swapped.
            Arrow(p, {5.5, 15.5}, {5.5, 3}, kAmber, 2.0);
            Arrow(p, {12.5, 2.5}, {12.5, 15}, kBlue, 2.0);
        },
        [](QPainter& p) {  // F: file part merged
            Page(p, QRectF(3.5, 1.5, 11, 15));
            p.setPen(Pen(kGreen, 2.2));
            p.drawLine(QPointF(9, 9), QPointF(9, 16));
            p.drawLine(QPointF(5.5, 12.5), QPointF(12.5, 12.5));
        },
        [](QPainter& p) {  // E: error
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawEllipse(QPointF(9, 9), 7.5, 7.5);
            p.setPen(Pen(kPaper, 2.4));
            p.drawLine(QPointF(9, 4.5), QPointF(9, 10));
            // The pen is still 2.4 wide, so the point becomes a dot as thick as the stroke above
            // it.
            p.drawPoint(QPointF(9, 13.5));
        },
        [](QPainter& p) {  // blank: header listed
            p.setPen(Pen(kGrey, 1.3));
            p.drawLine(QPointF(4, 6), QPointF(14, 6));
            p.drawLine(QPointF(4, 9), QPointF(14, 9));
            p.drawLine(QPointF(4, 12), QPointF(11, 12));
        },
    };
}

// BITMAP 101: folder, open folder, and four more of the same family.
std::vector<Draw> FolderImages() {
    // Places count as image numbers here too, from 0 to 5. The closed and open folders use the
    // same box, so the back keeps its place when one image replaces the other; the next two repeat
    // the pair with a letter on top.
    return {
        [](QPainter& p) { FolderShape(p, QRectF(1.5, 2.5, 13, 11), false); },
        [](QPainter& p) { FolderShape(p, QRectF(1.5, 2.5, 13, 11), true); },
        [](QPainter& p) {
            FolderShape(p, QRectF(1.5, 2.5, 13, 11), false);
            Envelope(p, QRectF(6.5, 8.5, 8, 6), kPaper, false);
        },
        [](QPainter& p) {
            FolderShape(p, QRectF(1.5, 2.5, 13, 11), true);
            Envelope(p, QRectF(6.5, 8.5, 8, 6), kPaper, false);
        },
        [](QPainter& p) {
            FolderShape(p, QRectF(1.5, 2.5, 13, 11), false);
            p.setPen(Pen(kInk, 1.4));
            p.setBrush(kPaper);
            // The lens is filled, so it hides the folder behind it.
            p.drawEllipse(QPointF(9.5, 9.5), 2.8, 2.8);
            p.drawLine(QPointF(11.5, 11.5), QPointF(14.5, 14.5));
        },
        [](QPainter& p) {
            FolderShape(p, QRectF(1.5, 2.5, 13, 11), false);
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawEllipse(QPointF(12, 11), 3, 3);
        },
    };
}

// The id becomes the file name, so two buttons with the same id would overwrite each other's
// picture. The drawing is meant for a 20 x 20 tile.
struct Button {
    int id;
    Draw draw;
};

// The order has no effect on the pictures, because each button goes to a file of its own.
std::vector<Button> ToolbarButtons() {
    return {
        {1112,
         [](QPainter& p) {  // Properties: three sliders
             for (int i = 0; i < 3; ++i) {
                 const double y = 4.5 + i * 5.5;
                 p.setPen(Pen(kGrey, 1.4));
                 p.drawLine(QPointF(3, y), QPointF(17, y));
                 p.setPen(Pen(kInk, 1.0));
                 p.setBrush(kBlue);
                 // The knob moves 4.5 to the right with each row, to x = 4.5, 9 and 13.5. Starting
                 // 2.2 above the line with a height of 4.4 centres it there.
                 p.drawRect(QRectF(4.5 + i * 4.5, y - 2.2, 3.5, 4.4));
             }
         }},
        {1114,
         [](QPainter& p) {  // Send List: the out tray
             p.setPen(Pen(kInk, 1.2));
             p.setBrush(QColor(214, 226, 244));
             p.drawRect(QRectF(2.5, 12.5, 15, 5));
             Arrow(p, {10, 11}, {10, 2.5}, kGreen, 2.4);
         }},
        {1115,
         [](QPainter& p) {  // BBS List: rows of headers
             for (int i = 0; i < 4; ++i) {
                 const double y = 3.5 + i * 4.3;
                 p.setPen(Qt::NoPen);
                 // The second row alone gets a blue marker, like a chosen entry in the list.
                 p.setBrush(i == 1 ? kBlue : kGrey);
                 p.drawRect(QRectF(2.5, y - 1.2, 3, 2.6));
                 p.setPen(Pen(kInk, 1.4));
                 p.drawLine(QPointF(7.5, y), QPointF(17.5, y));
             }
         }},
        {1102, [](QPainter& p) { Envelope(p, QRectF(2.5, 8.5, 15, 9), kPaper, true); }},  // Read
        {1105,
         [](QPainter& p) {  // Kill
             Envelope(p, QRectF(2.5, 6.5, 12, 8), kPaper, false);
             Cross(p, QRectF(10.5, 10.5, 7, 7), 2.2);
         }},
        {1103,
         [](QPainter& p) {  // Mark Get
             p.setPen(Pen(kInk, 1.2));
             p.setBrush(QColor(214, 226, 244));
             p.drawRect(QRectF(2.5, 13.5, 15, 4));
             // The arrow points down into the tray, where the Send List picture has it pointing up
             // and out.
             Arrow(p, {10, 2}, {10, 12.5}, kBlue, 2.6);
         }},
        {1106,
         [](QPainter& p) {  // Move
             FolderShape(p, QRectF(5.5, 5.5, 13, 12), false);
             Arrow(p, {1.5, 4}, {10.5, 11}, kBlue, 2.0);
         }},
        {1104,
         [](QPainter& p) {  // Search
             p.setPen(Pen(kInk, 2.0));
             p.setBrush(QColor(214, 232, 250));
             p.drawEllipse(QPointF(8.5, 8.5), 5.2, 5.2);
             p.setPen(Pen(kInk, 3.0));
             // The handle starts just outside the lens, whose rim crosses the diagonal at about
             // (12.2, 12.2).
             p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
         }},
        {1107,
         [](QPainter& p) {  // New Folder
             // Kept to the lower left so that the plus sign has the top right corner.
             FolderShape(p, QRectF(1.5, 4.5, 14, 12), false);
             p.setPen(Pen(kGreen, 2.4));
             p.drawLine(QPointF(15.5, 1.5), QPointF(15.5, 8.5));
             p.drawLine(QPointF(12, 5), QPointF(19, 5));
         }},
        {1108,
         [](QPainter& p) {  // Send a file
             Page(p, QRectF(2.5, 2.5, 11, 15));
             Arrow(p, {9, 12.5}, {18, 12.5}, kGreen, 2.2);
         }},
        {1110,
         [](QPainter& p) {  // Compose
             Page(p, QRectF(2.5, 2.5, 12, 15));
             p.setPen(Pen(kInk, 1.0));
             p.setBrush(kAmber);
             QPainterPath pencil;
             pencil.moveTo(17.5, 4.5);
             pencil.lineTo(19, 6);
             pencil.lineTo(10, 15);
             pencil.lineTo(7.5, 16);
             pencil.lineTo(8.5, 13.5);
             pencil.closeSubpath();
             p.drawPath(pencil);
         }},
        {1109,
         [](QPainter& p) {  // Reply
             p.setPen(Pen(kBlue, 2.4));
             p.setBrush(Qt::NoBrush);
             QPainterPath curve;
             curve.moveTo(16.5, 16);
             // The second control point shares y = 7 with the end, so the curve arrives level and
             // the two strokes of the head lie evenly above and below it.
             curve.cubicTo(16.5, 8, 12, 7, 5, 7);
             p.drawPath(curve);
             p.drawLine(QPointF(5, 7), QPointF(9, 3));
             p.drawLine(QPointF(5, 7), QPointF(9, 11));
         }},
        {1111,
         [](QPainter& p) {  // Decode with the 7PLUS converter
             p.setPen(Pen(kInk, 1.2));
             p.setBrush(QColor(222, 240, 222));
             p.drawRoundedRect(QRectF(1.5, 3.5, 17, 13), 2, 2);
             QFont font(QStringLiteral("DejaVu Sans"));
             font.setPixelSize(10);
             font.setBold(true);
             p.setFont(font);
             // drawText takes its colour from the pen; the brush plays no part.
             p.setPen(kGreen.darker(130));
             p.drawText(QRectF(1.5, 3.5, 17, 13), Qt::AlignCenter, QStringLiteral("7+"));
         }},
    };
}

QImage ProgramIcon(int size) {
    // This picture has real transparency, so plain white can be used in it, unlike in the tiles.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The layout is a 32 x 32 grid: size 16 draws it at half scale and 48 at one and a half, pen
    // widths and gradient included.
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient sky(0, 0, 0, 32);
    sky.setColorAt(0, QColor(60, 120, 200));
    sky.setColorAt(1, QColor(30, 70, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    Envelope(p, QRectF(5.5, 15.5, 21, 12), QColor(255, 240, 170), false);
    p.setPen(Pen(QColor(255, 255, 255), 1.6));
    p.drawLine(QPointF(16, 8), QPointF(16, 14));
    p.setBrush(Qt::NoBrush);
    // The arcs run from 35 to 145 degrees, given in sixteenths of a degree, and so open upwards
    // from the mast's top at (16, 8).
    for (double r : {3.0, 5.5}) p.drawArc(QRectF(16 - r, 8 - r, 2 * r, 2 * r), 35 * 16, 110 * 16);
    return image;
}

QImage Splash() {
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(24, 58, 110));
    sky.setColorAt(1, QColor(70, 130, 200));
    // Covers every pixel, so the new image needs no separate clearing.
    p.fillRect(image.rect(), sky);
    // The mast and its waves.
    p.setPen(Pen(QColor(220, 228, 240), 3));
    p.drawLine(QPointF(320, 250), QPointF(320, 90));
    p.drawLine(QPointF(300, 250), QPointF(320, 150));
    p.drawLine(QPointF(340, 250), QPointF(320, 150));
    for (double r : {18.0, 34.0, 50.0}) {
        p.setPen(Pen(QColor(255, 214, 90, 220), 2.4));
        // The rings share the mast's top at (320, 90) as their centre; the largest, with radius
        // 50, rises to y = 40.
        p.drawArc(QRectF(320 - r, 90 - r, 2 * r, 2 * r), 35 * 16, 110 * 16);
    }
    // A letter on its way.
    p.save();
    // Moving first and turning second tilts the letter around its own top left corner at (70,
    // 150). The y axis points down, so a negative angle turns it anticlockwise.
    p.translate(70, 150);
    p.rotate(-8);
    Envelope(p, QRectF(0, 0, 120, 74), QColor(255, 242, 180), false);
    // Without this the text below would be moved and tilted with the letter.
    p.restore();
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(48);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(24, 24, 360, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QIMBBS"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(16);
    p.setFont(line);
    p.setPen(QColor(226, 236, 250));
    p.drawText(QRect(26, 84, 360, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Packet-radio mail lister"));
    p.drawText(QRect(26, 262, 360, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("BBS list  \u2022  folders  \u2022  send list"));
    return image;
}

// A mono 16-bit wave of the notes given as (frequency, milliseconds).
bool WriteWave(const QString& path, const std::vector<std::pair<double, int>>& notes) {
    constexpr int kRate = 22050;
    QByteArray samples;
    for (const auto& [frequency, ms] : notes) {
        // Whole-number arithmetic: 120 ms gives 2646 samples. The product must fit an int, which
        // limits a note to about 97 seconds.
        const int count = kRate * ms / 1000;
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The level rises over the first 10 ms and falls over the last 10 ms, so notes start
            // and end without a click. A note shorter than 20 ms would not reach full level.
            const double fade = std::min(1.0, std::min(i, count - i) / (kRate * 0.01));
            const auto value = static_cast<std::int16_t>(
                9000 * fade * std::sin(2 * std::numbers::pi * frequency * t));
            // Low byte first, as WAV requires. The masks keep just eight bits, also for negative
            // samples, whose shift brings in ones from the left.
            samples.append(static_cast<char>(value & 0xFF));
            samples.append(static_cast<char>((value >> 8) & 0xFF));
        }
    }
    QByteArray wav;
    auto put32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&wav](std::uint16_t v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>((v >> 8) & 0xFF));
    };
    wav.append("RIFF");
    // The 36 covers the header bytes after this field. samples already holds bytes, two for each
    // sample, so its size is not doubled.
    put32(static_cast<std::uint32_t>(36 + samples.size()));
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(static_cast<std::uint32_t>(samples.size()));
    wav.append(samples);
    QFile file(path);
    // Opening for writing empties an existing file, and a write that takes fewer bytes than asked
    // counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
        std::fprintf(stderr, "qimbbs_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The 7PLUS button and the splash draw text, which needs this object to exist. It also removes
    // Qt's own options from argc before the count is checked.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qimbbs_art PICTURE_DIR SOUND_DIR\n");
        return 2;
    }
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    const QDir sounds(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(pictures.path());
    QDir().mkpath(sounds.path());
    bool ok = Save(Strip(18, StatusImages()), pictures.filePath(QStringLiteral("100.png")));
    // Save stands to the left of && so that it runs even when ok is already false; the other way
    // round, one failure would skip all the later files.
    ok = Save(Strip(16, FolderImages()), pictures.filePath(QStringLiteral("101.png"))) && ok;
    for (const Button& button : ToolbarButtons())
        ok = Save(Tile(20, button.draw),
                  pictures.filePath(QStringLiteral("%1.png").arg(button.id))) &&
             ok;
    for (int size : {16, 32, 48})
        ok = Save(ProgramIcon(size), pictures.filePath(QStringLiteral("qimbbs%1.png").arg(size))) &&
             ok;
    ok = Save(Splash(), pictures.filePath(QStringLiteral("splash.png"))) && ok;
    // Three rising notes of 460 ms in all, or 10143 samples; the second sound falls instead.
    ok = WriteWave(sounds.filePath(QStringLiteral("qim.syw")),
                   {{660, 120}, {880, 120}, {1320, 220}}) &&
         ok;
    ok = WriteWave(sounds.filePath(QStringLiteral("Tas.wav")), {{330, 160}, {220, 260}}) && ok;
    return ok ? 0 : 1;
}
