// Typing on the mod list jumps to the first row whose name starts with the
// typed letters; a pause starts a new search.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/MyForm.h"

using Project1::MyForm;

namespace {

QString currentName(const MyForm& form) {
    const QTreeWidgetItem* item = guitest::control<QTreeWidget>(form, "listView_mods")->currentItem();
    return item ? item->text(0) : QString();
}

QStringList selectedNames(const MyForm& form) {
    QStringList names;
    for (const QTreeWidgetItem* item : guitest::control<QTreeWidget>(form, "listView_mods")->selectedItems())
        names << item->text(0);
    return names;
}

// The topmost row whose name starts with `prefix` (any letter case). The
// rows come in the order the file system lists the folders, so the test asks
// the list rather than assuming an order.
QString firstRowStartingWith(const MyForm& form, const QString& prefix) {
    for (int row = 0; row < guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItemCount(); ++row) {
        const QString name = guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItem(row)->text(0);
        if (name.startsWith(prefix, Qt::CaseInsensitive)) return name;
    }
    return QString();
}

void waitPastTypingPause() { QTest::qWait(QApplication::keyboardInputInterval() + 250); }

}  // namespace

class TypeAheadTest : public QObject {
    Q_OBJECT

private slots:
    void typedLettersFindTheFirstMatchingRow_data();
    void typedLettersFindTheFirstMatchingRow();
    void aPauseStartsANewSearch();
};

void TypeAheadTest::typedLettersFindTheFirstMatchingRow_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // empty: the first row starting with `typed`
    QTest::newRow("one letter") << "b"
                                << "";
    QTest::newRow("two letters narrow it down") << "brav"
                                                << "Bravo";
    QTest::newRow("other letter case") << "BRAM"
                                       << "bramble";
    QTest::newRow("digits and underscore") << "mod_2"
                                           << "mod_2";
    QTest::newRow("whole name") << "charlie"
                                << "charlie";
}

void TypeAheadTest::typedLettersFindTheFirstMatchingRow() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    guitest::ModsFixture fixture;
    for (const char* name : {"alpha", "Bravo", "bramble", "charlie", "mod_10", "mod_2", "brook"})
        fixture.addMod(name, "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QCOMPARE(QApplication::focusWidget(), guitest::control<QTreeWidget>(form, "listView_mods"));
    if (expected.isEmpty()) expected = firstRowStartingWith(form, typed);

    QTest::keyClicks(guitest::control<QTreeWidget>(form, "listView_mods"), typed);
    QCOMPARE(currentName(form), expected);
    QCOMPARE(selectedNames(form), QStringList{expected});
    QVERIFY(
        guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled());  // the selection counts as the user's
}

void TypeAheadTest::aPauseStartsANewSearch() {
    guitest::ModsFixture fixture;
    for (const char* name : {"alpha", "Bravo", "charlie", "bramble", "brook"}) fixture.addMod(name, "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));

    QTest::keyClicks(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("ch"));
    QCOMPARE(currentName(form), QStringLiteral("charlie"));
    // Without a match nothing moves.
    waitPastTypingPause();
    QTest::keyClicks(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("x"));
    QCOMPARE(selectedNames(form), QStringList{QStringLiteral("charlie")});
    // After a pause "a" is a new search, not "cha" or "xa".
    waitPastTypingPause();
    QTest::keyClicks(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("a"));
    QCOMPARE(currentName(form), QStringLiteral("alpha"));
    // Quickly typed letters add up: "b" then "r" is "br".
    waitPastTypingPause();
    QTest::keyClicks(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("b"));
    QTest::keyClicks(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("r"));
    const QString firstBr = firstRowStartingWith(form, QStringLiteral("br"));
    QCOMPARE(currentName(form), firstBr);
    // The search starts at the top, not below the current row: from the last
    // "br" row, "br" leads back to the first.
    QTreeWidgetItem* lastBr = nullptr;
    for (int row = 0; row < guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItemCount(); ++row)
        if (guitest::control<QTreeWidget>(form, "listView_mods")
                ->topLevelItem(row)
                ->text(0)
                .startsWith(QStringLiteral("br"), Qt::CaseInsensitive))
            lastBr = guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItem(row);
    guitest::control<QTreeWidget>(form, "listView_mods")->setCurrentItem(lastBr);
    QVERIFY(currentName(form) != firstBr);
    waitPastTypingPause();
    QTest::keyClicks(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("br"));
    QCOMPARE(currentName(form), firstBr);
    // Enter still opens the row found.
    QTest::keyClick(guitest::control<QTreeWidget>(form, "listView_mods"), Qt::Key_Return);
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
}

QTEST_MAIN(TypeAheadTest)
#include "tst_type_ahead.moc"
