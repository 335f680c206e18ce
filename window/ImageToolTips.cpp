/*
 * Answers the tooltip event of a watched line edit with rich text built on the spot: the box's
 * text is taken as a path, and that file is decoded, scaled and embedded in the HTML as a PNG data
 * URL. Nothing is kept between hovers, so each one reads the file again and shows its present
 * state. Tooltip events of an empty box pass through to the box itself.
 */
#include "window/ImageToolTips.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImageReader>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace Project1 {
namespace {

// The largest side of the picture in the tooltip, in pixels.
constexpr int kPictureSide = 256;

// `image` scaled to fit kPictureSide by repeating pixels (whole factors when
// it grows), over a checkerboard that shows its transparent parts.
QImage tooltipPicture(const QImage& image) {
    QSize size = image.size();
    // The caller has ruled out a null image, so neither side is zero here. A 32 x 20 image grows
    // by min(8, 12) = 8 to 256 x 160; a 1024 x 2 one shrinks to 256 x 0, which expandedTo makes
    // 256 x 1.
    if (size.width() <= kPictureSide && size.height() <= kPictureSide)
        size *= std::max(1, std::min(kPictureSide / size.width(), kPictureSide / size.height()));
    else
        size = size.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The new image's pixels are uninitialized; the checkerboard below covers them all.
    QImage picture(size, QImage::Format_ARGB32);
    QPainter painter(&picture);
    constexpr int cell = 8;
    for (int y = 0; y < size.height(); y += cell)
        for (int x = 0; x < size.width(); x += cell)
            painter.fillRect(x, y, cell, cell,
                             ((x + y) / cell) % 2 ? QColor(0xcc, 0xcc, 0xcc) : QColor(0xff, 0xff, 0xff));
    // A palette (indexed) image is made ARGB first, so that no scaling step
    // works on palette indexes: its soft edges keep their colours.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    painter.drawImage(QRect(QPoint(0, 0), size), argb.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return picture;
}

QString dataUrl(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString imageToolTip(const QString& path, const QString& ownTip) {
    const QFileInfo info(path);
    const QString name = info.fileName().toHtmlEscaped();
    QString html;
    if (!info.isFile()) {
        html = QStringLiteral("<b>%1</b><br>The file is not there.").arg(name);
    } else {
        const QString bytes = QLocale().formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
        QImageReader reader(path);
        // The bytes decide the format, so an image with the wrong extension still decodes.
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            html = QStringLiteral("<b>%1</b><br>Not a readable image (%2).").arg(name, bytes);
        } else {
            const QImage picture = tooltipPicture(image);
            html = QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"><br><b>%4</b><br>%5 \u00D7 %6 pixels, %7")
                       .arg(dataUrl(picture))
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(name)
                       .arg(image.width())
                       .arg(image.height())
                       .arg(bytes);
        }
    }
    // The tip is escaped because it joins HTML here and would otherwise be read as markup.
    if (!ownTip.isEmpty()) html += QStringLiteral("<br>") + ownTip.toHtmlEscaped();
    return QStringLiteral("<qt>%1</qt>").arg(html);
}

}  // namespace

void ImageToolTips::watch(QLineEdit* box) { box->installEventFilter(this); }

bool ImageToolTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return false;
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || box->text().isEmpty()) return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), imageToolTip(box->text(), box->toolTip()), box);
    // Consuming the event keeps the box from showing its plain tooltip over this one, which
    // already carries that text.
    return true;
}

}  // namespace Project1
