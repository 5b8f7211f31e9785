// Draws the forwarder's pictures and makes its sounds at build time: the tool-bar
// bitmaps (20 x 20, named by command id), the status-bar strips 1004 and 1005, the frame
// icon 100, the splash picture QIMBBS.SYS (400 x 300) and the three wave sounds.
//
//   qimfwd_art PICTURE_DIR SOUND_DIR
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Every picture is painted in memory with a QPainter and handed to Save, while Sound computes its
// samples and writes the WAV file itself. The tool-bar pictures go through Button, which prepares
// a small canvas and passes the painter to a lambda; the strips, the icon and the splash set up
// their own. Antenna, Envelope and Link are shared shapes that leave their pen and brush set, so a
// caller sets its own again afterwards. main creates the Qt application first, makes the folders,
// then writes everything in one chain that ends at the first failure.
const QColor kInk(40, 48, 64);
const QColor kBlue(38, 104, 190);
const QColor kRed(200, 40, 40);
const QColor kGreen(40, 150, 60);
const QColor kAmber(236, 170, 20);

// The fill is needed because a new QImage holds undefined pixels; without it, whatever the shapes
// leave uncovered would be garbage instead of clear.
QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The format is named outright because QImage::save would otherwise go by the extension, and that
// of QIMBBS.SYS names no picture format.
bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "qimfwd_art: cannot write %s\n", qPrintable(path));
    return false;
}

// Round caps make drawPoint leave a round dot as wide as the pen, which the printer's lamp and the
// exclamation mark rely on.
QPen Pen(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An antenna mast with its waves, centred at x, standing on y.
void Antenna(QPainter& p, double x, double top, double bottom, double scale, const QColor& wave) {
    // top and bottom are used as given; scale changes only the line widths, the legs and the
    // waves.
    p.setPen(Pen(kInk, 1.6 * scale));
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    p.drawLine(QPointF(x, top + 3 * scale), QPointF(x - 3.5 * scale, bottom));
    p.drawLine(QPointF(x, top + 3 * scale), QPointF(x + 3.5 * scale, bottom));
    p.setPen(Pen(wave, 1.4 * scale));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        // The rings have radii of 3 and 6 times scale around the mast's top, so a scale of 1.6
        // gives 4.8 and 9.6. The caller must leave that much room beside the mast.
        const double r = 3.0 * scale * i;
        const QRectF arc(x - r, top - r, 2 * r, 2 * r);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
        // arc runs from -40 to 40 degrees on the right, the next from 140 to 220 on the left.
        p.drawArc(arc, -40 * 16, 80 * 16);
        p.drawArc(arc, 140 * 16, 80 * 16);
    }
}

void Envelope(QPainter& p, const QRectF& r, const QColor& paper, const QColor& edge) {
    p.setPen(Pen(edge, 1.4));
    p.setBrush(paper);
    p.drawRoundedRect(r, 1.5, 1.5);
    QPainterPath flap;
    flap.moveTo(r.topLeft());
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.55);
    flap.lineTo(r.topRight());
    // An open path is filled as if it were closed, so with the paper brush left on the flap would
    // paint over the inner half of the top border.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

// The callback draws in pixel coordinates from 0 to 20. With antialiasing on, a coordinate ending
// in .5 lies in the middle of a pixel, which keeps thin upright and level lines even.
QImage Button(const std::function<void(QPainter&)>& draw) {
    QImage image = Canvas(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QImage Properties() {
    return Button([](QPainter& p) {
        p.setPen(Pen(kInk, 1.2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(QRectF(3.5, 2.5, 13, 15));
        p.setPen(Pen(kBlue, 1.4));
        for (int i = 0; i < 4; ++i) {
            const double y = 6 + i * 3;
            p.drawLine(QPointF(6, y), QPointF(8, y));
            p.drawLine(QPointF(10, y), QPointF(14, y));
        }
    });
}

QImage Printer() {
    return Button([](QPainter& p) {
        p.setPen(Pen(kInk, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        // The order gives the depth: the body goes over the upper sheet's bottom edge, and the
        // lower sheet is then laid over the body.
        p.setBrush(QColor(150, 158, 170));
        p.drawRoundedRect(QRectF(2.5, 8.5, 15, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 12.5, 9, 5));
        p.setPen(Pen(kGreen, 1.5));
        p.drawPoint(QPointF(15, 10.5));
    });
}

QImage Zap() {
    return Button([](QPainter& p) {
        QPainterPath bolt;
        bolt.moveTo(12, 1.5);
        bolt.lineTo(4.5, 11);
        bolt.lineTo(9.5, 11);
        bolt.lineTo(7.5, 18.5);
        bolt.lineTo(15.5, 8);
        bolt.lineTo(10.5, 8);
        bolt.closeSubpath();
        p.setPen(Pen(QColor(150, 90, 0), 1.0));
        p.setBrush(kAmber);
        p.drawPath(bolt);
    });
}

// Two halves of a link, joined or apart.
void Link(QPainter& p, bool joined) {
    // Only the inner ends move; the outer ones stay at 1.5 and 18.5. Joined, the halves end at
    // 10.5 and 9.5 and overlap by one pixel; apart, they end at 7.5 and 12.5, which leaves room
    // for the red stroke of Disconnect.
    const double gap = joined ? 0 : 3;
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(joined ? kGreen : kInk, 2.2));
    p.drawRoundedRect(QRectF(1.5, 6.5, 9 - gap, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(9.5 + gap, 6.5, 9 - gap, 7), 3.5, 3.5);
    if (joined) p.drawLine(QPointF(6, 10), QPointF(14, 10));
}

QImage Connect() {
    return Button([](QPainter& p) { Link(p, true); });
}

QImage Disconnect() {
    return Button([](QPainter& p) {
        Link(p, false);
        p.setPen(Pen(kRed, 2.0));
        p.drawLine(QPointF(8, 2.5), QPointF(12, 17.5));
    });
}

QImage Heard() {
    return Button([](QPainter& p) {
        Antenna(p, 6, 5, 18, 1.0, kBlue);
        p.setPen(Pen(kInk, 1.3));
        for (int i = 0; i < 4; ++i) {
            // The rows begin at x = 12, just where the outer wave of the mast ends: 6 plus a
            // radius of 6.
            const double y = 5.5 + i * 3.5;
            p.drawLine(QPointF(12, y), QPointF(18, y));
        }
    });
}

QImage Beacon() {
    return Button([](QPainter& p) { Antenna(p, 10, 6, 18.5, 1.25, kRed); });
}

// The connection strip: 0 connected, 1 not connected; 60 x 30 each.
QImage ConnectionStrip() {
    QImage image = Canvas(120, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        p.save();
        p.translate(i * 60, 0);
        const bool on = i == 0;
        Antenna(p, 13, 8, 26, 1.6, on ? kGreen : QColor(160, 160, 160));
        p.setPen(Pen(on ? kGreen : QColor(150, 150, 150), 2.6));
        p.setBrush(Qt::NoBrush);
        if (on) {
            p.drawLine(QPointF(25, 15), QPointF(55, 15));
            p.setBrush(kGreen);
            // The green pen is still set and adds 1.3 to the radius, so the disc reaches x = 56.3,
            // inside its 60-pixel image.
            p.drawEllipse(QPointF(52, 15), 3, 3);
        } else {
            p.drawLine(QPointF(25, 15), QPointF(36, 15));
            p.drawLine(QPointF(44, 15), QPointF(55, 15));
            p.setPen(Pen(kRed, 2.4));
            p.drawLine(QPointF(37, 9), QPointF(43, 21));
        }
        p.restore();
    }
    return image;
}

// The mail strip: 0 new mail, 1 mail for this station, 2 none; 60 x 30 each.
QImage MailStrip() {
    QImage image = Canvas(180, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        // Saving and restoring keeps the shifts from adding up: without it the third image would
        // move by 0 + 60 + 120 = 180 and fall outside the strip.
        p.save();
        p.translate(i * 60, 0);
        const QRectF letter(14, 6, 32, 20);
        if (i == 2) {
            Envelope(p, letter, QColor(235, 235, 235), QColor(160, 160, 160));
        } else {
            Envelope(p, letter, QColor(255, 252, 235), kInk);
            p.setPen(Pen(Qt::white, 1.2));
            p.setBrush(i == 0 ? kAmber : kRed);
            p.drawEllipse(QPointF(45, 8), 6.5, 6.5);
            p.setPen(Pen(Qt::white, 2.0));
            if (i == 0) {
                p.drawLine(QPointF(45, 4.5), QPointF(45, 11.5));
                p.drawLine(QPointF(41.5, 8), QPointF(48.5, 8));
            } else {
                p.drawLine(QPointF(45, 4.5), QPointF(45, 9));
                p.drawPoint(QPointF(45, 11.5));
            }
        }
        p.restore();
    }
    return image;
}

QImage Icon(int size) {
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a 32 x 32 grid. Pens and gradient are scaled along with the
    // shapes, so a size of 16 would halve everything.
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient sky(0, 0, 0, 32);
    sky.setColorAt(0, QColor(70, 130, 210));
    sky.setColorAt(1, QColor(30, 70, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    Antenna(p, 10, 8, 27, 1.7, QColor(255, 230, 120));
    Envelope(p, QRectF(15.5, 15.5, 13, 9), QColor(255, 252, 235), kInk);
    return image;
}

QImage Splash() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(22, 44, 92));
    sky.setColorAt(1, QColor(52, 110, 180));
    p.fillRect(image.rect(), sky);
    // The waves of a station on the air.
    QRadialGradient glow(310, 120, 120);
    // Beyond its radius of 120 the gradient goes on with its last colour, which is fully
    // transparent, so filling the whole picture leaves no visible edge.
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        // The rings fade outwards: alpha is 165, 120 and 75 for radii 20, 40 and 60. A fifth ring
        // would take it below zero.
        p.setPen(Pen(QColor(255, 225, 120, 210 - i * 45), 3));
        const double r = 20.0 * i;
        const QRectF arc(310 - r, 110 - r, 2 * r, 2 * r);
        p.drawArc(arc, -35 * 16, 70 * 16);
        p.drawArc(arc, 145 * 16, 70 * 16);
    }
    p.setPen(Pen(QColor(230, 235, 245), 4));
    p.drawLine(QPointF(310, 110), QPointF(310, 260));
    p.drawLine(QPointF(310, 125), QPointF(285, 260));
    p.drawLine(QPointF(310, 125), QPointF(335, 260));
    p.drawLine(QPointF(296, 190), QPointF(324, 190));
    // Ground.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 30, 60));
    // Painted after the mast so that it covers the feet, which reach down to 260.
    p.drawRect(QRectF(0, 258, 400, 42));

    QFont title(QStringLiteral("DejaVu Sans"));
    // Sizes in pixels keep the text fitted to its fixed boxes whatever the screen's resolution.
    title.setPixelSize(48);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(24, 40, 260, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QIMFWD"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(17);
    p.setFont(line);
    p.setPen(QColor(220, 230, 250));
    p.drawText(QRectF(26, 104, 260, 24), Qt::AlignLeft,
               QStringLiteral("Packet-radio mail forwarder"));
    p.drawText(QRectF(26, 128, 260, 24), Qt::AlignLeft, QStringLiteral("for the FBB BBS"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(14);
    p.setFont(small);
    p.setPen(QColor(255, 225, 120));
    p.drawText(QRectF(26, 170, 260, 20), Qt::AlignLeft, QStringLiteral("VER 95.15"));
    p.setPen(QColor(200, 210, 230));
    p.drawText(QRectF(26, 266, 360, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Starting the station..."));
    return image;
}

// A short sound of rising or falling tones: 16-bit mono PCM at 22050 Hz.
bool Sound(const QString& path, const std::vector<double>& tones, double toneSeconds) {
    constexpr int kRate = 22050;
    const int perTone = static_cast<int>(kRate * toneSeconds);
    std::vector<std::int16_t> samples;
    for (double frequency : tones) {
        for (int i = 0; i < perTone; ++i) {
            // Time restarts with each tone, so each begins where both sines are zero.
            const double t = static_cast<double>(i) / kRate;
            // Soft attack and decay, so the tones do not click.
            const double envelope =
                std::min(1.0, i / (0.01 * kRate)) * std::exp(-3.0 * i / perTone);
            // The second sine is an octave higher at 0.3 of the strength. The sum cannot pass 1.3,
            // so value stays within 0.35 * 1.3 = 0.455 and the conversion to 16 bits cannot
            // overflow. By the end of a tone the decay has brought it down to about 5 percent.
            const double value = 0.35 * envelope *
                                 (std::sin(2 * std::numbers::pi * frequency * t) +
                                  0.3 * std::sin(4 * std::numbers::pi * frequency * t));
            samples.push_back(static_cast<std::int16_t>(value * 32767));
        }
    }
    QByteArray wav;
    // Writes the low byte first, as WAV requires, whatever the machine's own order: 22050 is
    // 0x5622 and becomes 22 56 00 00.
    auto put32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&wav](std::uint16_t v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>(v >> 8));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    wav.append("RIFF");
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data chunk's header, then the samples.
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    // Bytes per second, followed by bytes per sample frame and bits per sample. The three depend
    // on each other and on the channel count, so they must change together.
    put32(kRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataBytes);
    for (std::int16_t s : samples) put16(static_cast<std::uint16_t>(s));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
        std::fprintf(stderr, "qimfwd_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before any drawing of text, which needs the application object. It also takes Qt's
    // own options out of argc, so the check below counts only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qimfwd_art PICTURE_DIR SOUND_DIR\n");
        return 2;
    }
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    const QDir sounds(QString::fromLocal8Bit(argv[2]));
    // mkpath makes missing parents too, so this also creates PICTURE_DIR itself, where the splash
    // goes.
    QDir().mkpath(pictures.filePath(QStringLiteral("bitmaps")));
    QDir().mkpath(pictures.filePath(QStringLiteral("icons")));
    QDir().mkpath(sounds.path());
    const auto bitmap = [&](int id) {
        return pictures.filePath(QStringLiteral("bitmaps/%1.png").arg(id));
    };
    // The && chain stops at the first failure and leaves the later files, sounds included,
    // unwritten.
    bool ok = Save(Properties(), bitmap(1204)) && Save(Printer(), bitmap(24337)) &&
              Save(Zap(), bitmap(1201)) && Save(Connect(), bitmap(1202)) &&
              Save(Disconnect(), bitmap(1203)) && Save(Heard(), bitmap(1206)) &&
              Save(Beacon(), bitmap(1205)) && Save(ConnectionStrip(), bitmap(1004)) &&
              Save(MailStrip(), bitmap(1005)) &&
              Save(Icon(32), pictures.filePath(QStringLiteral("icons/100.png"))) &&
              Save(Splash(), pictures.filePath(QStringLiteral("QIMBBS.SYS")));
    ok = ok &&
         Sound(sounds.filePath(QStringLiteral("qimw1.sys")), {523.25, 659.25, 783.99}, 0.22) &&
         Sound(sounds.filePath(QStringLiteral("welc.wav")), {659.25, 880.0}, 0.18) &&
         Sound(sounds.filePath(QStringLiteral("bye.wav")), {880.0, 659.25, 523.25}, 0.16);
    return ok ? 0 : 1;
}
