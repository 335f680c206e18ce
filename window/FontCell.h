#pragma once
// The window's fixed layout is drawn for a font cell of 6 x 13 pixels (the
// dialog font it was designed with). Every fixed position and size scales
// with the cell of the font in use, as dialogs scale on the desktop it comes
// from, so that a larger font or a taller style shows every label, number
// and box whole. A cell smaller than the design keeps the design's sizes.
#include <QRect>
#include <QSize>

class QFont;

namespace Project1 {

class FontCell {
public:
    static constexpr int kDesignWidth = 6;
    static constexpr int kDesignHeight = 13;

    FontCell() = default;
    // The cell of `font`: its average character width (over the 52 letters
    // a-z and A-Z) and its line height.
    explicit FontCell(const QFont& font);

    int width() const { return width_; }
    int height() const { return height_; }

    // Design pixels to pixels: across with the cell's width, down with its height.
    int x(int designPixels) const { return (designPixels * width_ + kDesignWidth / 2) / kDesignWidth; }
    int y(int designPixels) const { return (designPixels * height_ + kDesignHeight / 2) / kDesignHeight; }
    QSize size(int width, int height) const { return {x(width), y(height)}; }
    QRect rect(int left, int top, int width, int height) const { return {x(left), y(top), x(width), y(height)}; }

private:
    int width_ = kDesignWidth;
    int height_ = kDesignHeight;
};

}  // namespace Project1
