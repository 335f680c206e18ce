// The application icon, painted at any size: the window's icon and the
// desktop's icon theme images come from the same painter.
#include "window/AppIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <utility>
#include <vector>

namespace Project1 {

// One image of the application icon: a rook on a dark slate tile; from 48
// pixels up a golden quill leans against it. Shapes are laid out on a unit
// square and snapped to whole pixels so that the small sizes stay crisp.
QImage paintIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto px = [size](double unit) { return std::round(unit * size); };
    const auto box = [&](double x0, double y0, double x1, double y1) {
        return QRectF(QPointF(px(x0), px(y0)), QPointF(px(x1), px(y1)));
    };

    // Tile.
    const double radius = size <= 16 ? 2.0 : size * 0.16;
    QLinearGradient tile(0, 0, 0, size);
    tile.setColorAt(0.0, QColor(0x35, 0x4a, 0x6e));
    tile.setColorAt(1.0, QColor(0x1a, 0x24, 0x3a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);

    // Rook: base, plinth, tapering body, collar, three merlons.
    const bool quill = size >= 48;
    const double shift = quill ? -0.07 : 0.0;
    QPainterPath rook;
    rook.setFillRule(Qt::WindingFill);
    rook.addRect(box(0.20 + shift, 0.78, 0.80 + shift, 0.88));
    rook.addRect(box(0.27 + shift, 0.70, 0.73 + shift, 0.78));
    QPolygonF body;
    body << QPointF(px(0.33 + shift), px(0.70)) << QPointF(px(0.67 + shift), px(0.70))
         << QPointF(px(0.62 + shift), px(0.40)) << QPointF(px(0.38 + shift), px(0.40));
    rook.addPolygon(body);
    rook.addRect(box(0.29 + shift, 0.31, 0.71 + shift, 0.40));
    rook.addRect(box(0.29 + shift, 0.13, 0.39 + shift, 0.31));
    rook.addRect(box(0.45 + shift, 0.13, 0.55 + shift, 0.31));
    rook.addRect(box(0.61 + shift, 0.13, 0.71 + shift, 0.31));
    painter.setBrush(QColor(0xf2, 0xe8, 0xcf));
    painter.drawPath(rook.simplified());

    if (quill) {
        // Vane: two curves from the tip down to the quill's shaft.
        QPainterPath vane;
        vane.moveTo(size * 0.91, size * 0.08);
        vane.cubicTo(size * 0.98, size * 0.30, size * 0.86, size * 0.52, size * 0.73, size * 0.66);
        vane.cubicTo(size * 0.72, size * 0.50, size * 0.78, size * 0.24, size * 0.91, size * 0.08);
        painter.setBrush(QColor(0xe6, 0xa8, 0x32));
        painter.drawPath(vane);
        QPen shaft(QColor(0x8a, 0x5a, 0x12), std::max(1.0, size / 40.0), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(shaft);
        painter.setBrush(Qt::NoBrush);
        QPainterPath spine;
        spine.moveTo(size * 0.89, size * 0.13);
        spine.quadTo(size * 0.82, size * 0.50, size * 0.66, size * 0.90);
        painter.drawPath(spine);
    }
    return image;
}

namespace {

// The images of kWindowIconSizes, in its order, painted ahead.
using ImagesAhead = std::shared_future<std::vector<QImage>>;

// Paints each image when it is first asked for, unless they were painted
// ahead: a window system that shows no window icon (Wayland, offscreen)
// never pays for the larger sizes.
class PaintedIconEngine final : public QIconEngine {
public:
    explicit PaintedIconEngine(ImagesAhead ahead) : ahead_(std::move(ahead)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        takeImagesAhead();
        const int side = std::max(1, std::min(size.width(), size.height()));
        auto found = painted_.find(side);
        if (found == painted_.end()) found = painted_.emplace(side, QPixmap::fromImage(paintIconImage(side))).first;
        return found->second;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : kWindowIconSizes) sizes << QSize(side, side);
        return sizes;
    }
    QIconEngine* clone() const override { return new PaintedIconEngine(*this); }
    QString key() const override { return QStringLiteral("RookvalePaintedIcon"); }

private:
    // Waits for the images painted ahead, once, and keeps them as pixmaps
    // (made on the window's thread, as pixmaps must be).
    void takeImagesAhead() {
        if (!ahead_.valid()) return;
        const std::vector<QImage>& images = ahead_.get();
        for (std::size_t i = 0; i < images.size(); ++i)
            painted_.try_emplace(kWindowIconSizes[i], QPixmap::fromImage(images[i]));
        ahead_ = {};
    }

    ImagesAhead ahead_;
    std::map<int, QPixmap> painted_;
};

}  // namespace

IconPainting iconPaintingOfThisDesktop() {
    // An X11 window manager reads the icon from a property of the window,
    // which Qt fills with every size as it makes the window.
    return QGuiApplication::platformName() == QLatin1String("xcb") ? IconPainting::Ahead : IconPainting::WhenAsked;
}

QIcon applicationIcon(IconPainting painting) {
    ImagesAhead ahead;
    // Painted while the window is built, so that making it finds them done.
    if (painting == IconPainting::Ahead)
        ahead = std::async(std::launch::async, [] {
                    std::vector<QImage> images;
                    for (const int side : kWindowIconSizes) images.push_back(paintIconImage(side));
                    return images;
                }).share();
    return QIcon(new PaintedIconEngine(std::move(ahead)));
}

}  // namespace Project1
