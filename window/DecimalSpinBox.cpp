/*
 * Keeps an exact decimal beside the line edit's text and carries numbers between the two. Typing
 * only raises userEdit_; Enter, loss of focus or a step then runs interpretText, which parses the
 * text and hands the number to setValue. setValue is the one place that stores the value: it
 * clamps, rewrites the text through showValue, then signals. showValue lowers userEdit_, so the
 * text counts as mere display until the next edit.
 */
#include "window/DecimalSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <optional>

#include "editor/character_rules.h"

namespace Project1 {
namespace {

using rookvale::Decimal;

// Typed text: "." or "," as the decimal separator (editor/character_rules.h).
bool isPartialNumber(const QString& text) { return rookvale::isPartialTypedNumber(text.toStdString()); }

std::optional<Decimal> parseTyped(const QString& text) { return rookvale::parseTypedNumber(text.toStdString()); }

}  // namespace

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setAlignment(Qt::AlignCenter);
    setFixedWidth(56);
    // textEdited fires for the user's edits but not for setText, so showValue does not mark its
    // own text as typed.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        userEdit_ = true;
        update();  // both spin buttons work on typed text
    });
    showValue();
}

void DecimalSpinBox::setValue(Decimal value) {
    value = rookvale::bringIntoRange(value, {minimum_, maximum_});
    // Compared after clamping: in 0 to 100 with 100 held, setting 250 emits nothing.
    const bool changed = !(value == value_);
    value_ = value;
    showValue();
    if (changed) emit valueChanged(value_);
}

void DecimalSpinBox::setMaximum(Decimal maximum) {
    maximum_ = maximum;
    if (maximum_ < minimum_) minimum_ = maximum_;
    setValue(value_);
}

void DecimalSpinBox::setMinimum(Decimal minimum) {
    minimum_ = minimum;
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void DecimalSpinBox::setRange(Decimal minimum, Decimal maximum) {
    minimum_ = minimum;
    // Here the minimum wins: setRange(5, 2) gives 5 to 5.
    maximum_ = maximum < minimum ? minimum : maximum;
    setValue(value_);
}

void DecimalSpinBox::setDecimals(int decimals) {
    decimals_ = decimals < 0 ? 0 : decimals;
    showValue();
}

QString DecimalSpinBox::textFromValue(Decimal value) const { return QString::fromStdString(value.toFixed(decimals_)); }

void DecimalSpinBox::showValue() {
    userEdit_ = false;
    const QString text = textFromValue(value_);
    // setText would move the cursor and drop the selection, so equal text is left alone.
    if (lineEdit()->text() != text) lineEdit()->setText(text);
    update();  // the spin buttons follow the value and the range even when the text stays
}

void DecimalSpinBox::interpretText() {
    // Untouched text must not be parsed: a field showing 1.23 for a held 1.234 would lose the last
    // digit.
    if (!userEdit_) return;
    if (const std::optional<Decimal> typed = parseTyped(lineEdit()->text())) {
        const QScopedValueRollback<bool> user(byUser_, true);
        // Said before the value is taken, so that what taking it brings
        // about (valueChanged) is heard after it.
        if (*typed < minimum_ || maximum_ < *typed)
            emit typedOutOfRange(*typed, rookvale::bringIntoRange(*typed, {minimum_, maximum_}), minimum_, maximum_);
        setValue(*typed);
    } else
        showValue();  // nothing usable typed: the held value stays
    userEdit_ = false;
}

void DecimalSpinBox::stepBy(int steps) {
    // Typed text is taken first, so the step starts from it; valueChanged can therefore come
    // twice.
    interpretText();
    const QScopedValueRollback<bool> user(byUser_, true);
    setValue(rookvale::stepValue(value_, step_, steps, {minimum_, maximum_}));
    if (hasFocus()) selectAll();
}

QValidator::State DecimalSpinBox::validate(QString& input, int&) const {
    if (!isPartialNumber(input)) return QValidator::Invalid;
    // The range is not checked here; interpretText applies it.
    return parseTyped(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void DecimalSpinBox::fixup(QString& input) const {
    if (!parseTyped(input)) input = textFromValue(value_);
}

QAbstractSpinBox::StepEnabled DecimalSpinBox::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    if (userEdit_) return StepUpEnabled | StepDownEnabled;  // the typed value decides
    StepEnabled enabled = StepNone;
    if (value_ < maximum_) enabled |= StepUpEnabled;
    if (minimum_ < value_) enabled |= StepDownEnabled;
    return enabled;
}

void DecimalSpinBox::keyPressEvent(QKeyEvent* event) {
    // Taken before the base class emits editingFinished, so its listeners read the new value.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) interpretText();
    QAbstractSpinBox::keyPressEvent(event);
}

void DecimalSpinBox::focusOutEvent(QFocusEvent* event) {
    interpretText();
    QAbstractSpinBox::focusOutEvent(event);
}

void DecimalSpinBox::setValueText(const QString& text) {
    if (const auto parsed = rookvale::Decimal::parse(text.trimmed().toStdString())) setValue(*parsed);
}

}  // namespace Project1
