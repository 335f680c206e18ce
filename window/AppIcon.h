#pragma once
// The application icon: a rook on a dark slate tile, from 48 pixels up with a
// golden quill.
#include <QIcon>
#include <QPixmap>
#include <array>

namespace Project1 {

// The sizes the window's icon holds, in pixels square.
inline constexpr std::array<int, 7> kWindowIconSizes{16, 32, 48, 64, 96, 128, 256};

// One image of the icon, `size` pixels square, with a transparent corner.
QPixmap paintIconImage(int size);

// The window's icon: one image per size of kWindowIconSizes, each painted
// when first needed.
QIcon applicationIcon();

}  // namespace Project1
