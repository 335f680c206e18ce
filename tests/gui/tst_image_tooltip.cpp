// The tooltip of a filled image box shows the image, crisp, with its pixel
// and file size; a file that is no image says so; an empty box keeps its own
// tooltip.
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <filesystem>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/MyForm.h"

using Project1::MyForm;
namespace fs = std::filesystem;

namespace {

const QString kPreviewTip = QStringLiteral("Image must be square and at least of 512x512 size.");

// Hovers `box` long enough for its tooltip; the tooltip's text.
QString hover(QLineEdit* box) {
    QToolTip::hideText();
    const QPoint at = box->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The picture a tooltip shows (its first image, a data URL).
QImage pictureIn(const QString& tooltip) {
    const auto match = QRegularExpression(QStringLiteral("src=\"data:image/png;base64,([^\"]+)\"")).match(tooltip);
    if (!match.hasMatch()) return QImage();
    return QImage::fromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG");
}

}  // namespace

class ImageToolTipTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheImageCrispWithItsSizes();
    void saysWhenTheFileIsNoImage();
    void aPaletteImagesSoftEdgesKeepTheirColours();
};

void ImageToolTipTest::showsTheImageCrispWithItsSizes() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    // A 2 x 1 sprite: one red pixel, one blue.
    QImage sprite(2, 1, QImage::Format_RGB32);
    sprite.setPixel(0, 0, qRgb(255, 0, 0));
    sprite.setPixel(1, 0, qRgb(0, 0, 255));
    fixture.makeModsFolder();
    QVERIFY(sprite.save(QString::fromStdString((fixture.modFolder("Plume") / "idle.png").string())));
    const auto bytes = fs::file_size(fixture.modFolder("Plume") / "idle.png");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentWidget(guitest::control<QWidget>(form, "Sprites"));

    const QString tip = hover(guitest::control<QLineEdit>(form, "textBox_image_idle"));
    QVERIFY2(tip.contains(QStringLiteral("idle.png")), qPrintable(tip.right(200)));
    QVERIFY2(tip.contains(QStringLiteral("2 \u00D7 1 pixels, %1 bytes").arg(bytes)), qPrintable(tip.right(200)));
    // Grown by whole pixels to 256 x 128, no blending where red meets blue.
    const QImage picture = pictureIn(tip);
    QCOMPARE(picture.size(), QSize(256, 128));
    for (const int y : {0, 64, 127}) {
        QCOMPARE(picture.pixel(0, y), qRgb(255, 0, 0));
        QCOMPARE(picture.pixel(127, y), qRgb(255, 0, 0));
        QCOMPARE(picture.pixel(128, y), qRgb(0, 0, 255));
        QCOMPARE(picture.pixel(255, y), qRgb(0, 0, 255));
    }

    // The preview box: an empty box keeps its own tooltip; a filled one adds it
    // below the picture. A large image is shrunk to fit.
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentWidget(guitest::control<QWidget>(form, "Steam"));
    QCOMPARE(hover(guitest::control<QLineEdit>(form, "textBox_image_preview")), kPreviewTip);
    QImage large(1024, 512, QImage::Format_RGB32);
    large.fill(qRgb(0, 128, 0));
    const QString largePath = QString::fromStdString((fixture.appData() / "cover.png").string());
    QVERIFY(large.save(largePath));
    dialogs.answerFile(largePath);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_image_preview"), Qt::LeftButton);
    const QString previewTip = hover(guitest::control<QLineEdit>(form, "textBox_image_preview"));
    QVERIFY2(previewTip.contains(QStringLiteral("1024 \u00D7 512 pixels")), qPrintable(previewTip.right(200)));
    QVERIFY(previewTip.contains(kPreviewTip));
    QCOMPARE(pictureIn(previewTip).size(), QSize(256, 128));
}

void ImageToolTipTest::saysWhenTheFileIsNoImage() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    fixture.writeFile("Plume/dead.png", "not a picture");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentWidget(guitest::control<QWidget>(form, "Sprites"));

    const QString tip = hover(guitest::control<QLineEdit>(form, "textBox_image_dead"));
    QVERIFY2(tip.contains(QStringLiteral("Not a readable image (13 bytes)")), qPrintable(tip));
    QVERIFY(pictureIn(tip).isNull());

    // A box whose file has gone since it was filled.
    fs::remove(fixture.modFolder("Plume") / "dead.png");
    QVERIFY2(hover(guitest::control<QLineEdit>(form, "textBox_image_dead"))
                 .contains(QStringLiteral("The file is not there.")),
             "");
}

// A palette (indexed) PNG with a half-transparent edge pixel: it is blended
// over the checkerboard as its colour says, not as its palette index.
void ImageToolTipTest::aPaletteImagesSoftEdgesKeepTheirColours() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    // Grown (2 x 1) and shrunk (600 x 300): half red on the left, blue on the right.
    for (const QSize size : {QSize(2, 1), QSize(600, 300)}) {
        QImage sprite(size, QImage::Format_Indexed8);
        sprite.setColorTable({qRgba(255, 0, 0, 128), qRgba(0, 0, 255, 255)});
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) sprite.setPixel(x, y, x < size.width() / 2 ? 0 : 1);
        const QString path = QString::fromStdString((fixture.appData() / "idle.png").string());
        QVERIFY(sprite.save(path));
        QVERIFY(QImage(path).format() == QImage::Format_Indexed8 || QImage(path).colorCount() > 0);
        dialogs.answerFile(path);
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_image_idle"), Qt::LeftButton);
        guitest::control<QTabWidget>(form, "tabControl1")->setCurrentWidget(guitest::control<QWidget>(form, "Sprites"));

        const QImage picture = pictureIn(hover(guitest::control<QLineEdit>(form, "textBox_image_idle")));
        QVERIFY(!picture.isNull());
        // Half red over the checkerboard's white corner: a light red.
        const QRgb edge = picture.pixel(0, 0);
        QVERIFY2(qRed(edge) >= 250 && qAbs(qGreen(edge) - 127) <= 3 && qAbs(qBlue(edge) - 127) <= 3,
                 qPrintable(QString::number(edge, 16)));
        QCOMPARE(picture.pixel(picture.width() - 1, picture.height() / 2), qRgb(0, 0, 255));
    }
}

QTEST_MAIN(ImageToolTipTest)
#include "tst_image_tooltip.moc"
