/*
 * Measures a font once and stores its cell, never below the design size.
 */
#include "window/FontCell.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

namespace Project1 {

FontCell::FontCell(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Adding 26, half of 52, rounds to nearest: 390 gives 416 / 52 = 8.
    const int average = (metrics.horizontalAdvance(letters) + 26) / 52;
    width_ = std::max(kDesignWidth, average);
    height_ = std::max(kDesignHeight, metrics.height());
}

}  // namespace Project1
