// A picture of a window for a person to look at: grabbed, saved as PNG and read back, so
// a test fails when nothing was drawn or nothing reached the file.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <filesystem>

namespace qim::test {

inline void SaveScreenshot(QWidget* widget, const std::filesystem::path& file) {
    const QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull()) << file;
    const QString name = QString::fromStdString(file.string());
    ASSERT_TRUE(picture.save(name, "PNG")) << file;
    std::error_code error;
    EXPECT_GT(std::filesystem::file_size(file, error), 0u) << file;
    const QImage written(name);
    ASSERT_FALSE(written.isNull()) << file;
    EXPECT_EQ(written.size(), picture.size()) << file;
    EXPECT_GT(written.width(), 100) << file;
}

}  // namespace qim::test
