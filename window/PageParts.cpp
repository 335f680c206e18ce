#include "window/PageParts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <limits>

#include "base/assets.h"

namespace Project1 {
namespace {

// The width of an "Import..." button, in pixels of the 6 x 13 font cell.
constexpr int kImportButtonWidth = 72;

// "Import the Idle sprite", "Import the Die sound", "Import the Preview image".
QString importButtonName(const rookvale::AssetDef& asset) {
    QString what = qs(asset.label);
    if (what.endsWith(QLatin1Char(':'))) what.chop(1);
    if (asset.page == rookvale::AssetPage::Sprites) what += QStringLiteral(" sprite");
    if (asset.kind == rookvale::AssetKind::Sound) what += QStringLiteral(" sound");
    return QStringLiteral("Import the ") + what;
}

}  // namespace

QLabel* label(std::string_view text, QWidget* parent) { return new QLabel(qs(text), parent); }

// No box has a length limit of its own: a longer text would be cut, and a
// save would write the cut text.
namespace {

QLineEdit* unlimited(QLineEdit* box) {
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

// A read-only path box, shown on the window's colour as read-only boxes are
// on the desktop, so that nobody tries to type a path into it; it follows
// the window's colour when the desktop's colours change while it runs (its
// text takes the new colours in any case).
class PathBox : public QLineEdit {
public:
    explicit PathBox(QWidget* parent) : QLineEdit(parent) {
        setReadOnly(true);
        followWindowColour();
    }

protected:
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !following_) followWindowColour();
    }

private:
    void followWindowColour() {
        following_ = true;
        QPalette shown = palette();
        shown.setColor(QPalette::Base, shown.color(QPalette::Window));
        setPalette(shown);
        following_ = false;
    }
    bool following_ = false;
};

}  // namespace

QLineEdit* lineEdit(const FontCell& cell, std::string_view name, int width, QWidget* parent) {
    return unlimited(designedWidth<QLineEdit>(cell, name, width, parent));
}

// The label that names `field`, to screen readers too.
QLabel* labelOf(std::string_view text, QWidget* field) {
    QLabel* named = label(text, field->parentWidget());
    named->setBuddy(field);
    return named;
}

// A label left of its field.
void labelBeside(QGridLayout* grid, std::string_view text, QWidget* field, int row, int column) {
    grid->addWidget(labelOf(text, field), row, column);
    grid->addWidget(field, row, column + 1);
}

// A label above its field.
void labelAbove(QGridLayout* grid, std::string_view text, QWidget* field, int row, int column, int columnSpan) {
    grid->addWidget(labelOf(text, field), row, column, 1, columnSpan);
    grid->addWidget(field, row + 1, column, 1, columnSpan, Qt::AlignLeft);
}

namespace {

// A multi-line box framed as the one-line boxes are. The frame of a
// scrolling area lies on its outermost pixels, which a fractional scale (1.5
// times) rounds away on the left and at the top; a one-line box's frame
// stands inside. It shows the focus as the one-line boxes do, too.
class FramedTextBox : public QPlainTextEdit {
public:
    explicit FramedTextBox(QWidget* parent) : QPlainTextEdit(parent) {
        setFrameShape(QFrame::NoFrame);
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        setViewportMargins(frame, frame, frame, frame);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }
    // As tall as designed (its minimum); where the page has room, taller.
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), minimumHeight()}; }

protected:
    bool event(QEvent* event) override {
        const bool handled = QPlainTextEdit::event(event);
        if (event->type() == QEvent::Paint) {
            QPainter painter(this);
            QStyleOptionFrame frame;
            frame.initFrom(this);
            frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
            frame.midLineWidth = 0;
            frame.state |= QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter, this);
        }
        return handled;
    }
};

}  // namespace

QPlainTextEdit* multiLine(const FontCell& cell, std::string_view name, int width, int height, QWidget* parent) {
    QPlainTextEdit* box = designedWidth<FramedTextBox>(cell, name, width, parent);
    // Taller where the page has room, never shorter than designed.
    box->setMinimumHeight(cell.y(height));
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    return box;
}

AssetRow assetRow(const FontCell& cell, std::size_t asset, int boxWidth, QWidget* parent) {
    const rookvale::AssetDef& def = rookvale::kAssets.at(asset);
    AssetRow row;
    row.box = unlimited(designedWidth<PathBox>(cell, def.textBox, boxWidth, parent));
    // Its button imports; the box is read by clicking it, not a stop of its own.
    row.box->setFocusPolicy(Qt::ClickFocus);
    row.button = named(new QPushButton(QStringLiteral("Import..."), parent), def.button);
    row.button->setAccessibleName(importButtonName(def));
    row.button->setFixedWidth(cell.x(kImportButtonWidth));
    return row;
}

// Sets the keyboard order of `chain`, first to last.
void tabChain(const std::vector<QWidget*>& chain) {
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// A column as wide as the page's wide text boxes (narrower where the page
// is), centred on the page; its fields stand below their labels.
QGridLayout* centredColumn(const FontCell& cell, QWidget* page) {
    auto* outer = new QHBoxLayout(page);
    // The other pages' margin at the sides, where the page is narrower than the column.
    outer->setContentsMargins(cell.x(8), cell.y(6), cell.x(8), cell.y(6));
    auto* body = new QWidget(page);
    body->setMaximumWidth(cell.x(kWideBoxWidth));
    outer->addStretch(1);
    outer->addWidget(body);
    outer->addStretch(1);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(cell.x(6));
    grid->setVerticalSpacing(cell.y(2));
    return grid;
}

}  // namespace Project1
