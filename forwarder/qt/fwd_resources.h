// The forwarder's resources: the menus and the string table, the tool-bar and
// status-bar bitmaps and the icon, all compiled into the program (resources/forwarder/).
#pragma once

#include <QIcon>
#include <QPixmap>

#include "platform/qt/widgets/menu_resource.h"

namespace qim {

// Menu ids.
inline constexpr int MENU_FRAME = 100;
inline constexpr int MENU_CLIENT_CONTEXT = 101;
inline constexpr int MENU_PANE_CONTEXT = 32541;

// Bitmap ids beside the command ids of the tool bar.
inline constexpr int BMP_CONNECTION = 1004;  // 2 images of 60 x 30
inline constexpr int BMP_MAIL = 1005;        // 3 images of 60 x 30
inline constexpr int ICON_FRAME = 100;

// The menus and strings, loaded once.
const platform::ResourceScript& ForwarderResources();

// A bitmap resource by id; a null pixmap when there is none.
QPixmap ForwarderBitmap(int id);
QIcon ForwarderIcon(int id);

}  // namespace qim
