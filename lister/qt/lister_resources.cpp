/*
 * Hands out the lister's script and pictures from the embedded Qt resources. The script and both
 * image lists load on the first call and are shared by reference from then on, while the icon
 * functions build a new icon each time. A script, strip or command picture that fails to load
 * gives an empty script, list or icon, so callers get no error.
 */
#include "lister/qt/lister_resources.h"

#include <QBitmap>
#include <QImage>

#include "platform/qt/widgets/menu_resource.h"

namespace qim {
namespace {

// Only exact white is masked, so 254,254,254 stays opaque. Both callers pass RGB32, whose full
// alpha matches that of qRgb in the comparison.
QPixmap WhiteTransparent(const QImage& image) {
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 255, 255))));
    return pixmap;
}

}  // namespace

const platform::ResourceScript& ListerScript() {
    static const platform::ResourceScript script =
        platform::ResourceScript::Load(QStringLiteral(":/lister/QIMBBS.rc"))
            .value_or(platform::ResourceScript());
    return script;
}

ImageList ImageList::FromStrip(const QString& path, int width) {
    ImageList list;
    const QImage strip = QImage(path).convertToFormat(QImage::Format_RGB32);
    // A width of zero or less would keep the loop below from advancing.
    if (strip.isNull() || width <= 0) return list;
    // A remainder narrower than the width is dropped: 100 pixels at width 18 give 5 images.
    for (int x = 0; x + width <= strip.width(); x += width)
        list.images_.push_back(WhiteTransparent(strip.copy(x, 0, width, strip.height())));
    return list;
}

QPixmap ImageList::At(int index) const {
    if (index < 0 || index >= Count()) return {};
    return images_[static_cast<std::size_t>(index)];
}

const ImageList& StatusImages() {
    static const ImageList images =
        ImageList::FromStrip(QStringLiteral(":/lister/bitmaps/100.png"), kStatusImageWidth);
    return images;
}

const ImageList& FolderImages() {
    static const ImageList images =
        ImageList::FromStrip(QStringLiteral(":/lister/bitmaps/101.png"), kFolderImageWidth);
    return images;
}

QIcon CommandIcon(int command) {
    const QImage image(QStringLiteral(":/lister/bitmaps/%1.png").arg(command));
    if (image.isNull()) return {};
    return QIcon(WhiteTransparent(image.convertToFormat(QImage::Format_RGB32)));
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const char* size : {"16", "32", "48"})
        icon.addFile(QStringLiteral(":/lister/icons/qimbbs%1.png").arg(QLatin1String(size)));
    return icon;
}

}  // namespace qim
