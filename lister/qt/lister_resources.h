// The lister's resources: the menus and strings of its resource script, and its pictures:
// the status images of the message rows (BITMAP 100, eleven images 18 pixels wide), the
// folder images of the tree (BITMAP 101, six images 16 pixels wide), the tool-bar pictures
// (one bitmap per command number) and the program icon. White is the mask colour.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <vector>

namespace platform {
class ResourceScript;
}

namespace qim {

// The menus (100, 91) and the string table.
const platform::ResourceScript& ListerScript();

class ImageList {
  public:
    ImageList() = default;
    // Cuts the bitmap into images `width` pixels wide; white becomes transparent.
    static ImageList FromStrip(const QString& path, int width);

    int Count() const { return static_cast<int>(images_.size()); }
    // An empty pixmap for an index the list does not have.
    QPixmap At(int index) const;

  private:
    std::vector<QPixmap> images_;
};

inline constexpr int kStatusImageWidth = 18;
inline constexpr int kFolderImageWidth = 16;

const ImageList& StatusImages();  // BITMAP 100
const ImageList& FolderImages();  // BITMAP 101
// The tool-bar picture of a command, white transparent.
QIcon CommandIcon(int command);
QIcon ProgramIcon();  // ICON 100

}  // namespace qim
