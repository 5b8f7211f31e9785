// The converter's pictures (resources/sevenplus/converter_art.cpp).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace qim {

inline constexpr int kAboutBitmap = 1100;
inline constexpr int kBrowseBitmap = 1200;

QPixmap ConverterBitmap(int id);
QIcon ConverterIcon();

}  // namespace qim
