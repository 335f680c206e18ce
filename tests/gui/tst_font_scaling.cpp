// The window at a larger font and in other styles: it grows with the font's
// cell up to the screen's free area, every label, number and box of both
// panels stays whole inside its page (a page scrolls where the window is too
// small for it), and the rows of buttons and the status strip stay in view. ROOKVALE_SCREENSHOTS=<folder> also saves
// each page as a picture, to be looked at.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/DecimalSpinBox.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"

using Project1::MyForm;

namespace {

// Every visible control of `area` lies inside it; every label and button
// shows its text whole; every number field shows its number whole; no error
// mark covers another control.
QStringList cutControls(QWidget* area) {
    QStringList cut;
    const QRect inside = area->rect();
    QList<QPair<QString, QRect>> marks, controls;
    for (QWidget* control : area->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->window() != area->window()) continue;
        // What a scroll area inside `area` holds is seen by scrolling.
        bool scrolled = false;
        for (QWidget* up = control->parentWidget(); up && up != area; up = up->parentWidget())
            scrolled = scrolled || qobject_cast<QScrollArea*>(up);
        if (scrolled) continue;
        const bool framed = qobject_cast<QLabel*>(control) || qobject_cast<QPushButton*>(control) ||
                            qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                            qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QGroupBox*>(control) ||
                            qobject_cast<QAbstractSpinBox*>(control);
        // The editors inside number fields and lists are theirs to place.
        if (!framed || qobject_cast<QAbstractSpinBox*>(control->parentWidget()) ||
            qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        const QString name =
            control->objectName().isEmpty()
                ? control->metaObject()->className() + QStringLiteral(" ") + control->property("text").toString()
                : control->objectName();
        const QRect at(control->mapTo(area, QPoint(0, 0)), control->size());
        if (!inside.contains(at)) cut << name + QStringLiteral(" outside");
        auto* mark = qobject_cast<QLabel*>(control);
        (mark && !mark->pixmap().isNull() ? marks : controls).append({name, at});
        if (auto* label = qobject_cast<QLabel*>(control); label && label->pixmap().isNull()) {
            const QSize needed = label->sizeHint();
            if (label->width() < needed.width() || label->height() < needed.height())
                cut << name + QStringLiteral(" cut");
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            if (button->contentsRect().width() < text) cut << name + QStringLiteral(" cut");
        }
        if (auto* field = qobject_cast<Project1::DecimalSpinBox*>(control)) {
            // The widest number it shows: its maximum with the decimal places.
            const QString widest = field->textFromValue(field->maximum());
            if (field->findChild<QLineEdit*>()->width() < field->fontMetrics().horizontalAdvance(widest))
                cut << name + QStringLiteral(" cut");
        }
        if (auto* group = qobject_cast<QGroupBox*>(control))
            if (group->width() < group->fontMetrics().horizontalAdvance(group->title()))
                cut << name + QStringLiteral(" cut");
    }
    for (const auto& [mark, markAt] : marks)
        for (const auto& [other, otherAt] : controls)
            if (markAt.intersects(otherAt) && !qobject_cast<QGroupBox*>(area->findChild<QWidget*>(other)))
                cut << mark + QStringLiteral(" covers ") + other;
    return cut;
}

// The pages of the configuration panel, each in the area that scrolls it.
QList<QScrollArea*> pageAreas(MyForm& form) {
    QList<QScrollArea*> areas;
    auto* tabs = guitest::control<QTabWidget>(form, "tabControl1");
    for (int page = 0; page < tabs->count(); ++page) areas << qobject_cast<QScrollArea*>(tabs->widget(page));
    return areas;
}

// The pages that scroll across (`across`) or down in the window as it is.
QStringList scrollingPages(MyForm& form, bool across) {
    QStringList scrolling;
    auto* tabs = guitest::control<QTabWidget>(form, "tabControl1");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        const QScrollArea* area = pageAreas(form).at(page);
        const QScrollBar* bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
        if (bar->maximum() > 0)
            scrolling << tabs->tabText(page) + QStringLiteral(" by ") + QString::number(bar->maximum());
    }
    tabs->setCurrentIndex(0);
    return scrolling;
}

// Fusion with its boxes, lists, spin fields and buttons taller by half a
// line, as desktop styles with roomier controls draw them.
class TallerStyle final : public QProxyStyle {
public:
    TallerStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize grown = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_LineEdit || type == CT_ComboBox || type == CT_SpinBox || type == CT_PushButton)
            grown.rheight() += 10;
        return grown;
    }
};

// The edges of `box` (left, top, right, bottom) without a line of its frame
// where `page` is drawn at `scale` times (a box then often stands at half
// pixels): a frame pixel is darker than both the box's and the page's
// background.
QStringList edgesWithoutFrame(QWidget* page, QWidget* box, qreal scale) {
    QImage picture((QSizeF(page->size()) * scale).toSize() + QSize(2, 2), QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::magenta);
    page->render(&picture);
    const int lighter =
        std::min(box->palette().color(QPalette::Base).lightness(), page->palette().color(QPalette::Window).lightness());
    const QRect at(box->mapTo(page, QPoint(0, 0)), box->size());
    const auto framed = [&](QPoint from, QPoint step) {
        for (int i = -2; i <= 2; ++i) {
            const QPoint pixel = from + i * step;
            if (picture.rect().contains(pixel) && QColor(picture.pixel(pixel)).lightness() < lighter - 15) return true;
        }
        return false;
    };
    const QPoint middle = (QPointF(at.center()) * scale).toPoint();
    QStringList missing;
    if (!framed({int(at.left() * scale), middle.y()}, {1, 0})) missing << QStringLiteral("left");
    if (!framed({middle.x(), int(at.top() * scale)}, {0, 1})) missing << QStringLiteral("top");
    if (!framed({int((at.right() + 1) * scale) - 1, middle.y()}, {1, 0})) missing << QStringLiteral("right");
    if (!framed({middle.x(), int((at.bottom() + 1) * scale) - 1}, {0, 1})) missing << QStringLiteral("bottom");
    return missing;
}

void saveScreenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("ROOKVALE_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace

class FontScalingTest : public QObject {
    Q_OBJECT

private slots:
    void everyLabelNumberAndBoxIsWhole_data();
    void everyLabelNumberAndBoxIsWhole();
    void boxesGiveWayBeforeAPageScrollsAcross_data();
    void boxesGiveWayBeforeAPageScrollsAcross();
    void aTallerStyleOpensTheEditorWhole_data();
    void aTallerStyleOpensTheEditorWhole();
    void multiLineBoxesKeepTheirFramesAtAFractionalScale();
};

void FontScalingTest::everyLabelNumberAndBoxIsWhole_data() {
    QTest::addColumn<int>("pointSize");  // 0: the default font
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dark");
    QTest::newRow("default font, Fusion") << 0 << QStringLiteral("Fusion") << false;
    QTest::newRow("13 pt, Fusion") << 13 << QStringLiteral("Fusion") << false;
    QTest::newRow("default font, Windows") << 0 << QStringLiteral("Windows") << false;
    QTest::newRow("13 pt, Windows, dark") << 13 << QStringLiteral("Windows") << true;
    // A taller desktop style, where the system has it.
    QTest::newRow("13 pt, Adwaita-Dark") << 13 << QStringLiteral("Adwaita-Dark") << true;
}

void FontScalingTest::everyLabelNumberAndBoxIsWhole() {
    QFETCH(int, pointSize);
    QFETCH(QString, style);
    QFETCH(bool, dark);
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        QSKIP(qPrintable(style + QStringLiteral(" is not installed here")));
    const QFont defaultFont = QApplication::font();
    const QPalette defaultPalette = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create(style));
    QPalette palette = QApplication::style()->standardPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    QApplication::setPalette(palette);
    QFont font = defaultFont;
    if (pointSize > 0) font.setPointSize(pointSize);
    QApplication::setFont(font);

    {
        guitest::ModsFixture fixture;
        fixture.addMod("Plume", "0");
        fixture.addMod("A_mod_with_a_long_name_that_fills_its_column", "0");
        guitest::ScriptedDialogs dialogs;
        MyForm form(&dialogs);
        QVERIFY(guitest::showActive(form));

        // The window grows with the font's cell, never past the screen's free area.
        const Project1::FontCell& cell = form.fontCell();
        const QSize room = form.screen()->availableGeometry().size();
        QVERIFY(form.width() <= room.width() && form.height() <= room.height());
        if (pointSize > 0) QVERIFY(form.width() > 764 || form.width() > room.width() - 100);
        if (form.width() >= cell.x(764))
            QVERIFY(guitest::control<QPushButton>(form, "button_edit_mod1")->width() >= cell.x(150));
        QCOMPARE(guitest::control<QStatusBar>(form, "statusStrip1")->geometry().bottom(), form.height() - 1);

        const QString prefix = QString::fromLatin1(QTest::currentDataTag())
                                   .replace(QRegularExpression("[^A-Za-z0-9]+"), QStringLiteral("-"));
        QStringList cut = cutControls(guitest::control<QWidget>(form, "panel_launch_window"));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("launch window: ") + cut.join(QStringLiteral(", "))));
        saveScreenshot(form, prefix + QStringLiteral("-launch"));

        QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(form, "numeric_reload")->width() >= cell.x(56));
        // The bottom row stays in the window whatever the pages need.
        cut = cutControls(&form);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("window: ") + cut.join(QStringLiteral(", "))));
        // A sound whose import failed is marked as the missing sprites are;
        // no mark may cover its row's button.
        dialogs.answerFile(QStringLiteral("/nowhere/hit2.ogg"));
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_import_hit2"), Qt::LeftButton);
        QVERIFY(!guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                     ->error(guitest::control<QLineEdit>(form, "textBox_sound_hit2"))
                     .isEmpty());
        for (int page = 0; page < guitest::control<QTabWidget>(form, "tabControl1")->count(); ++page) {
            guitest::control<QTabWidget>(form, "tabControl1")->setCurrentIndex(page);
            QApplication::processEvents();
            // The page itself: where the window is too small for it, it scrolls.
            QWidget* shown =
                qobject_cast<QScrollArea*>(guitest::control<QTabWidget>(form, "tabControl1")->currentWidget())
                    ->widget();
            cut = cutControls(shown);
            QVERIFY2(cut.isEmpty(), qPrintable(guitest::control<QTabWidget>(form, "tabControl1")->tabText(page) +
                                               QStringLiteral(": ") + cut.join(QStringLiteral(", "))));
            saveScreenshot(
                form, prefix + QLatin1Char('-') + guitest::control<QTabWidget>(form, "tabControl1")->tabText(page));
        }
        cut = cutControls(guitest::control<QWidget>(form, "panel_configuration"));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("configuration panel: ") + cut.join(QStringLiteral(", "))));
        form.hide();
    }
    QApplication::setFont(defaultFont);
    QApplication::setPalette(defaultPalette);
}

void FontScalingTest::boxesGiveWayBeforeAPageScrollsAcross_data() {
    QTest::addColumn<int>("pointSize");  // 0: the default font
    QTest::addColumn<QString>("style");
    QTest::newRow("default font, Fusion") << 0 << QStringLiteral("Fusion");
    QTest::newRow("13 pt, Fusion") << 13 << QStringLiteral("Fusion");
    QTest::newRow("default font, Adwaita-Dark") << 0 << QStringLiteral("Adwaita-Dark");
}

// A window somewhat narrower than designed, as on a 1280 x 800 screen at
// 1.5 times scale or with a 13 pt font: the boxes and lists give way, and no
// page scrolls across with its boxes and buttons cut at its edge.
void FontScalingTest::boxesGiveWayBeforeAPageScrollsAcross() {
    QFETCH(int, pointSize);
    QFETCH(QString, style);
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        QSKIP(qPrintable(style + QStringLiteral(" is not installed here")));
    const QFont defaultFont = QApplication::font();
    QApplication::setStyle(QStyleFactory::create(style));
    QFont font = defaultFont;
    if (pointSize > 0) font.setPointSize(pointSize);
    QApplication::setFont(font);
    {
        guitest::ModsFixture fixture;
        fixture.addMod("Plume", "0");
        guitest::ScriptedDialogs dialogs;
        MyForm form(&dialogs);
        QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
        QApplication::processEvents();  // the window as the editor opens it
        const QSize designed = MyForm::clientSize(form.fontCell());
        form.setMinimumSize(0, 0);
        form.resize(designed.width() * 9 / 10, designed.height() * 3 / 2);
        QApplication::processEvents();
        const QStringList across = scrollingPages(form, true);
        QVERIFY2(across.isEmpty(), qPrintable(across.join(QStringLiteral(", "))));
        // Given way, each is still whole.
        const QStringList cut = cutControls(guitest::control<QWidget>(form, "panel_configuration"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        form.hide();
    }
    QApplication::setFont(defaultFont);
}

void FontScalingTest::aTallerStyleOpensTheEditorWhole_data() {
    QTest::addColumn<bool>("taller");
    QTest::newRow("Fusion: the pages fit the designed window") << false;
    QTest::newRow("a taller style") << true;
}

// In a style whose controls are taller than the design's, opening the editor
// makes the window as tall as its pages need, where the screen has room for
// it: no page scrolls. Where the pages fit, the window keeps its size.
void FontScalingTest::aTallerStyleOpensTheEditorWhole() {
    QFETCH(bool, taller);
    const QFont defaultFont = QApplication::font();
    QApplication::setStyle(taller ? new TallerStyle : QStyleFactory::create(QStringLiteral("Fusion")));
    // A small font: the designed window leaves the screen room to grow.
    QFont font = defaultFont;
    if (taller) font.setPointSize(7);
    QApplication::setFont(font);
    {
        guitest::ModsFixture fixture;
        fixture.addMod("Plume", "0");
        guitest::ScriptedDialogs dialogs;
        MyForm form(&dialogs);
        QVERIFY(guitest::showActive(form));
        const QSize opened = form.size();
        QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
        QApplication::processEvents();
        if (!taller) QCOMPARE(form.size(), opened);
        if (taller) QVERIFY(form.height() > opened.height());
        QVERIFY(form.height() <= form.screen()->availableGeometry().height());
        const QStringList down = scrollingPages(form, false);
        QVERIFY2(down.isEmpty(), qPrintable(down.join(QStringLiteral(", "))));
        // Back in the list and open again, the window keeps its size.
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
        QVERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
        const QSize shown = form.size();
        QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
        QApplication::processEvents();
        QCOMPARE(form.size(), shown);
        form.hide();
    }
    QApplication::setFont(defaultFont);
}

// At 1.5 times scale (a Steam Deck's desktop) and the like, a box standing
// at a part of a pixel keeps every line of its frame: the multi-line boxes as
// the one-line ones.
void FontScalingTest::multiLineBoxesKeepTheirFramesAtAFractionalScale() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    auto* tabs = guitest::control<QTabWidget>(form, "tabControl1");
    for (const char* name : {"textBox_mod_name", "textBox_character_description", "textBox_steam_description",
                             "textBox_patch", "textBox_description_optional"}) {
        QWidget* box = guitest::control<QWidget>(form, name);
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(box)) tabs->setCurrentIndex(page);
        QApplication::processEvents();
        auto* page = qobject_cast<QScrollArea*>(tabs->currentWidget())->widget();
        // A box whose place these scales make no whole pixel.
        for (const qreal scale : {1.25, 1.5, 1.75}) {
            const QStringList missing = edgesWithoutFrame(page, box, scale);
            QVERIFY2(missing.isEmpty(),
                     qPrintable(QString::fromLatin1(name) + QStringLiteral(" at ") + QString::number(scale) +
                                QStringLiteral(": no frame at the ") + missing.join(QStringLiteral(", "))));
        }
    }
}

QTEST_MAIN(FontScalingTest)
#include "tst_font_scaling.moc"
