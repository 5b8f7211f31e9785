/*
 * Loads the menus, strings and pictures from Qt resource paths, building each picture's path from
 * its id: 1004 gives ":/forwarder/bitmaps/1004.png".
 */
#include "forwarder/qt/fwd_resources.h"

#include <QFile>

namespace qim {

const platform::ResourceScript& ForwarderResources() {
    // Built on the first call only; a file that does not load is left out of the merged script.
    static const platform::ResourceScript script = [] {
        platform::ResourceScript all;
        for (const char* file : {":/forwarder/menus.txt", ":/forwarder/strings.txt"}) {
            if (auto part = platform::ResourceScript::Load(QString::fromLatin1(file))) {
                all.Merge(*part);
            }
        }
        return all;
    }();
    return script;
}

QPixmap ForwarderBitmap(int id) {
    return QPixmap(QStringLiteral(":/forwarder/bitmaps/%1.png").arg(id));
}

QIcon ForwarderIcon(int id) {
    return QIcon(QStringLiteral(":/forwarder/icons/%1.png").arg(id));
}

}  // namespace qim
