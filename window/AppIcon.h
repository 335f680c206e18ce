#pragma once
// The application icon: a rook on a dark slate tile, from 48 pixels up with a
// golden quill.
#include <QIcon>
#include <QImage>
#include <array>

namespace Project1 {

// The sizes the window's icon holds, in pixels square.
inline constexpr std::array<int, 7> kWindowIconSizes{16, 32, 48, 64, 96, 128, 256};

// One image of the icon, `size` pixels square, with a transparent corner;
// any thread may paint one.
QImage paintIconImage(int size);

// When the window's icon paints its images.
enum class IconPainting {
    WhenAsked,  // each size when first asked for
    Ahead,      // every size of kWindowIconSizes at once, on a thread of its own
};
// Ahead where the window system asks for every size as the window is made,
// before its first paint (X11), else when asked (Wayland asks for none).
IconPainting iconPaintingOfThisDesktop();

// The window's icon: one image per size of kWindowIconSizes.
QIcon applicationIcon(IconPainting painting = iconPaintingOfThisDesktop());

}  // namespace Project1
