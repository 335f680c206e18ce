// The character editor through the real window: the decimal fields, the
// description list, the HP coupling, validation marks and the keyboard order.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <tuple>

#include "base/assets.h"
#include "base/tables.h"
#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/ConfigurationPage.h"
#include "window/DecimalSpinBox.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"

using Project1::DecimalSpinBox;
using Project1::MyForm;
using rookvale::Decimal;

namespace {

// Takes only text that is sure to parse: the result of parse is dereferenced without a check, so
// call this with number literals and not with text read from a field.
Decimal dec(const char* text) { return *Decimal::parse(text); }
// The table strings are views, so the length is handed over with the pointer and no closing zero
// is relied on.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// What takes a typed text into a field.
enum class Take { Enter, FocusOut, StepUp };

}  // namespace

// Each test drives a real window with key and mouse events and then reads back the fields, the
// status line, the error marks or the stored description slots. The helpers keep typing apart from
// taking the text, because many rules here only run on Enter, on a step or when a box is left.
// init() builds a new window for every test function and every data row, so no test depends on
// another.
class EditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<guitest::ModsFixture> fixture;
    // The form is given this object as a plain pointer and does not own it, so it has to live
    // longer than the form. Declaring it before the form keeps that true even when the members are
    // destroyed without cleanup().
    std::unique_ptr<guitest::ScriptedDialogs> dialogs;
    std::unique_ptr<MyForm> form;

    // The open mod's folder, with the named files in it.
    void openMod(const std::string& name, std::initializer_list<std::string_view> files = {}) {
        // The folder and its files are made before the session opens the mod, so that opening
        // already finds them. The files hold only the letter x, which is enough for these tests
        // because the image check passes on such files.
        fixture->addMod(name);
        for (std::string_view file : files) fixture->writeFile(std::filesystem::path(name) / file, "x");
        form->session().openMod(name, true);
    }

    // Replaces the whole text of a field but does not take it: a decimal field still has to get
    // Enter, a step or a loss of focus before its value follows.
    void type(QWidget* field, const QString& text) {
        field->setFocus();
        // Selecting everything makes the first typed key replace the old text, where otherwise the
        // new text would be added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty string would send no key at all and leave the old text selected, so an
        // empty text needs Delete.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    // Types into a decimal field and takes the text with Enter.
    void enter(DecimalSpinBox* field, const QString& text) {
        // Enter takes the text while the focus stays in the field, so range notes and HP coupling
        // can be checked without the effects of leaving it.
        type(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Leaves the focus in the box, so the typed text is not yet stored in its slot; that happens
    // when the box is left, or on a switch, add or remove. An empty text would send no keys and
    // change nothing.
    void typeDescription(const QString& text) {
        guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->setFocus();
        guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->selectAll();
        QTest::keyClicks(guitest::control<QPlainTextEdit>(*form, "textBox_character_description"), text);
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Chooses an entry of the description list with the keyboard, as a user.
    void chooseDescription(int position) {
        // The position must exist in the list: at either end the arrow keys no longer move the
        // index, and the loops below would not finish.
        QComboBox* list = guitest::control<QComboBox>(*form, "comboBox_descriptions");
        // Taking the focus also leaves the description box. The arrows then pass through every
        // entry on the way, so each switch on the path stores and shows texts as it would for a
        // user.
        list->setFocus();
        while (list->currentIndex() < position) QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > position) QTest::keyClick(list, Qt::Key_Up);
    }
    // Gives an empty string for a control without a mark, which is why the tests compare with
    // QString() to say that there is none.
    QString mark(QWidget* control) const {
        return guitest::control<Project1::ErrorProvider>(*form, "errorProvider")->error(control);
    }

    // At the window's designed size the boxes have their designed widths
    // (where the window is smaller they give way, tst_font_scaling).
    void showAtDesignedSize(QWidget* control) {
        // The designed size is worked out from the font cell, so the width checks hold for
        // whatever font the test machine uses.
        form->resize(MyForm::clientSize(form->fontCell()));
        // A page that is not current may not have been laid out at the new size, so the page
        // holding the control is brought to the front before anything is measured.
        auto* tabs = guitest::control<QTabWidget>(*form, "tabControl1");
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(control)) tabs->setCurrentIndex(page);
        // Resizing and laying out go through events; without this a caller could read the widths
        // from before the change.
        QApplication::processEvents();
    }

private slots:
    // Runs before each test function and again before each data row. The order counts: the mods
    // folder exists before the window is built, and the dialogs exist before they are passed to
    // it.
    void init() {
        fixture = std::make_unique<guitest::ModsFixture>();
        fixture->makeModsFolder();
        dialogs = std::make_unique<guitest::ScriptedDialogs>();
        form = std::make_unique<MyForm>(dialogs.get());
        // Goes straight to the editor without passing through the launch panel.
        guitest::control<QWidget>(*form, "panel_launch_window")->hide();
        // The configuration panel is asked for first, because the next lines look up its controls
        // by name.
        form->ensureConfigurationPanel();
        guitest::control<QWidget>(*form, "panel_configuration")->show();
        guitest::control<QTabWidget>(*form, "tabControl1")->setCurrentIndex(0);
        // Keyboard focus only works in an active window. If the window cannot become active the
        // check fails here, and not later as a puzzling focus error.
        QVERIFY(guitest::showActive(*form));
    }
    // Takes things down in the reverse order of init(): the form still points at the dialogs, and
    // both may use the folder that the fixture looks after.
    void cleanup() {
        form.reset();
        dialogs.reset();
        fixture.reset();
    }

    // ---- Controls -----------------------------------------------------------

    // Nothing changes behind the user's back: a value brought into range and
    // a character the mod name box drops are said on the status line.
    void typedValuesBroughtIntoRangeAndDroppedCharactersAreSaid() {
        // The rows are steps of one sequence and cannot be reordered: each starts from the values
        // the row before left. Max HP and HP both stand at 20, max HP 5 pulls HP to 5, and max HP
        // 0 becomes 1 and pulls HP to 1. The last row repeats the 0 when nothing is left to pull
        // down.
        const struct {
            DecimalSpinBox* field;
            const char* typed;
            const char* said;
        } cases[] = {
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_speed"), "99",
             "Character speed: 99 is above 1.50; set to 1.50"},
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_reload"), "0.1",
             "Weapon reload and fire rate: 0.1 is below 0.30; set to 0.30"},
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "25",
             "Max HP: 25 is above 20; set to 20"},
            // HP's bound is max HP, and HP follows max HP down: both said.
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp"), "25",
             "HP: 25 is above 20; set to 20, the Max HP"},
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "5",
             "HP: 20 is above 5; set to 5, the Max HP"},
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp"), "7",
             "HP: 7 is above 5; set to 5, the Max HP"},
            // Max HP brought up to its minimum still takes HP down with it:
            // both notes of the one change are said.
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "0",
             "Max HP: 0 is below 1; set to 1. HP: 5 is above 1; set to 1, the Max HP"},
            // Already at 1, nothing follows: no HP note of an earlier change.
            {guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "0",
             "Max HP: 0 is below 1; set to 1"},
        };
        for (const auto& c : cases) {
            // Puts a neutral text back before each entry, so a change that says nothing shows up
            // as Ready and cannot pass on the note of the row before.
            form->SetStatus(QStringLiteral("Ready"));
            enter(c.field, QString::fromLatin1(c.typed));
            QCOMPARE(guitest::control<QLabel>(*form, "toolStripStatusLabel1")->text(), QString::fromLatin1(c.said));
        }
        // A value in range says nothing.
        form->SetStatus(QStringLiteral("Ready"));
        // 1.2 lies between the speed limits 0.10 and 1.50, so it is taken as typed and the status
        // stays as it was.
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_speed"), QStringLiteral("1.2"));
        QCOMPARE(guitest::control<QLabel>(*form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));

        openMod("Plume");
        guitest::control<QLineEdit>(*form, "textBox_mod_name")->setText(QStringLiteral("Plume"));
        // The keys arrive one at a time, so the dash is dropped alone and the letters around it
        // stay: Kni-ght becomes Knight.
        type(guitest::control<QLineEdit>(*form, "textBox_mod_name"), QStringLiteral("Kni-ght"));
        QCOMPARE(guitest::control<QLineEdit>(*form, "textBox_mod_name")->text(), QStringLiteral("Knight"));
        // Three accepted letters follow the dash, and the note must still stand after them.
        QCOMPARE(guitest::control<QLabel>(*form, "toolStripStatusLabel1")->text(),
                 QStringLiteral("Mod name: \"-\" is not allowed (only a-z, A-Z, 0-9 and _)"));
    }

    // Holds every decimal field against its table row, so a change of a limit, step, initial value
    // or name in the table has to reach the window.
    void numericFieldsFollowTheTable() {
        for (std::size_t i = 0; i < rookvale::kNumericCount; ++i) {
            const rookvale::NumericFieldDef& def = rookvale::kNumericFields[i];
            DecimalSpinBox* field = guitest::numericField(*form, i);
            QVERIFY(field);
            QCOMPARE(field->objectName(), qs(def.name));
            // Finding the same object by name and by table index shows that no other decimal field
            // earlier in the window carries that name.
            QCOMPARE(form->findChild<DecimalSpinBox*>(qs(def.name)), field);
            QVERIFY(field->minimum() == def.minimum);
            QVERIFY(field->singleStep() == def.step);
            QCOMPARE(field->decimals(), def.decimals);
            QVERIFY(field->value() == def.initial);
            // The width is given in font cell units and compared after scaling, not as a fixed
            // number of pixels.
            QCOMPARE(field->width(), form->fontCell().x(56));
            QVERIFY(field->alignment() & Qt::AlignHCenter);
        }
        // Two fields checked by their text show the number of decimals at work: two places give
        // 1.00 for coins, none give 0 for invincibility.
        QCOMPARE(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_coins")->text(), QStringLiteral("1.00"));
        QCOMPARE(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_invincibility")->text(),
                 QStringLiteral("0"));
    }

    // Asset rows are reached by their index in kAssets, so the order of that table must match the
    // order of the boxes and buttons.
    void assetRowsAreNamedReadOnlyAndSized() {
        for (std::size_t i = 0; i < rookvale::kAssets.size(); ++i) {
            const rookvale::AssetDef& asset = rookvale::kAssets[i];
            QLineEdit* box = guitest::assetBox(*form, i);
            QPushButton* button = guitest::assetButton(*form, i);
            QVERIFY(box && button);
            QCOMPARE(box->objectName(), qs(asset.textBox));
            QCOMPARE(button->objectName(), qs(asset.button));
            QCOMPARE(button->text(), QStringLiteral("Import..."));
            QVERIFY(box->isReadOnly());
            // The width is set by the layout, so the page of this box has to be in front before it
            // is read.
            showAtDesignedSize(box);
            // The two pages have different box widths; a row on any other page gets no width check
            // here.
            if (asset.page == rookvale::AssetPage::Sprites) QCOMPARE(box->width(), form->fontCell().x(161));
            if (asset.page == rookvale::AssetPage::Sounds) QCOMPARE(box->width(), form->fontCell().x(333));
        }
        // Ties two indexes to names, so a row added or moved in the table is noticed. Index 13 is
        // used again in folderMissingOneSprite as the sprite left out.
        QCOMPARE(guitest::control<QLineEdit>(*form, "textBox_image_walk_skull"), guitest::assetBox(*form, 13));
        QCOMPARE(guitest::control<QPushButton>(*form, "button_menu_switch"), guitest::assetButton(*form, 22));
    }

    void listsAndTooltips() {
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_weapons")->count(), 47);
        // With 47 entries the last index is 46, so this also fixes which weapon ends the list.
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_weapons")->itemText(46), QStringLiteral("Zig Zag"));
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_abilities")->count(), 9);
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox1")->count(), 3);
        QVERIFY(!guitest::control<QComboBox>(*form, "comboBox1")->isEditable());
        for (const rookvale::TooltipDef& tip : rookvale::kTooltips) {
            QWidget* control = form->findChild<QWidget*>(qs(tip.control));
            QVERIFY2(control, tip.control.data());
            QString expected = qs(tip.text);
            // The table texts may break lines with CR LF while the tooltips hold LF alone, so the
            // expected text is brought to that form before comparing.
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QCOMPARE(control->toolTip(), expected);
        }
        // The text ends in a space after the full stop, and that space has to stay.
        QVERIFY(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")
                    ->toolTip()
                    .endsWith(QStringLiteral("\"Item:#Cloak\"). ")));
        // Looks for a carriage return directly, so this does not rest on the replacement made in
        // the loop.
        QVERIFY(guitest::control<QLineEdit>(*form, "textBox_character_name")->toolTip().indexOf(u'\r') < 0);
        const Project1::FontCell& cell = form->fontCell();
        // As wide as designed, and at least as tall (taller where the page has room).
        for (const auto& [name, width, height] : {std::tuple{"textBox_patch", 712, 110},
                                                  {"textBox_description_optional", 712, 243},
                                                  {"textBox_character_description", 171, 192}}) {
            // The width must match exactly, but the height is only a lower bound, because a box
            // may grow into spare room on its page.
            auto* box = guitest::control<QPlainTextEdit>(*form, name);
            showAtDesignedSize(box);
            QCOMPARE(box->width(), cell.x(width));
            QVERIFY2(box->height() >= cell.y(height), name);
        }
        // The small add button is fixed in both directions, so its whole size is compared and not
        // only its width.
        QCOMPARE(guitest::control<QPushButton>(*form, "button_add_description")->size(), cell.size(21, 21));
    }

    // Follows the Tab key through the first page from the mod name to the last decimal field. The
    // description box stands in the middle of the list, so Tab must move on from it and not put a
    // tab character into the text.
    void configurationKeyboardOrder() {
        const QStringList expected = {"textBox_mod_name",
                                      "textBox_character_name",
                                      "comboBox_descriptions",
                                      "button_add_description",
                                      "button_remove_description",
                                      "textBox_character_description",
                                      "comboBox_weapons",
                                      "comboBox_abilities",
                                      "numeric_hp",
                                      "numeric_max_hp",
                                      "numeric_coins",
                                      "numeric_keys",
                                      "numeric_hearts",
                                      "numeric_items",
                                      "numeric_artefacts",
                                      "numeric_abilities",
                                      "numeric_cooldown",
                                      "numeric_shop_price",
                                      "numeric_reload",
                                      "numeric_range",
                                      "numeric_damage",
                                      "numeric_speed",
                                      "numeric_invincibility"};
        // With a single description the remove button starts out disabled and would be missing
        // from the walk.
        guitest::control<QPushButton>(*form, "button_remove_description")
            ->setEnabled(true);  // a disabled button takes no focus
        guitest::control<QLineEdit>(*form, "textBox_mod_name")->setFocus();
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            // The focus may sit in an inner part of a control, so the loop below climbs the
            // parents until it meets a listed name.
            QWidget* w = QApplication::focusWidget();
            while (w && !expected.contains(w->objectName())) w = w->parentWidget();
            // A stop outside all listed controls is noted as a question mark, so an extra stop
            // appears in the compared list at the place where it happens.
            visited << (w ? w->objectName() : QStringLiteral("?"));
            // Tab goes to the widget that really has the focus, which may be an inner part, and
            // not to the named parent found above.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Compared once after the whole walk, so a failure is judged on the complete order and not
        // on the first wrong stop alone.
        QCOMPARE(visited, expected);
    }

    // Tab walks each of the other pages in its own order; the read-only path
    // boxes are no stops of their own (their buttons name them).
    void pageKeyboardOrder_data() {
        // The page is the index of the tab; index 0 has its own test above because one of its
        // buttons must be enabled first.
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Sprites") << 1 << QStringList{"button_image_idle",        "button_image_walk",
                                                     "button_image_hit",         "button_image_dead",
                                                     "button_image_slide",       "button_image_jump_ingame",
                                                     "button_image_jump",        "button_image_frozen",
                                                     "button_image_idle_skull",  "button_image_walk_skull",
                                                     "button_image_slide_skull", "button_image_menu",
                                                     "button_image_tournament"};
        QTest::newRow("Sounds") << 2 << QStringList{"button_import_hit1",  "button_import_hit2", "button_import_hit3",
                                                    "button_import_die",   "button_jump_out",    "button_land_to",
                                                    "button_import_enter", "button_menu_ready",  "button_menu_switch"};
        QTest::newRow("Steam") << 3
                               << QStringList{"textBox_steam_name", "button_image_preview", "comboBox1",
                                              "textBox_steam_description", "textBox_patch"};
        QTest::newRow("Other") << 4 << QStringList{"textBox_author", "textBox_description_optional"};
    }
    void pageKeyboardOrder() {
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        guitest::control<QTabWidget>(*form, "tabControl1")->setCurrentIndex(page);
        // The walk starts at the first expected control, so the order of each list matters from
        // its very first name.
        form->findChild<QWidget*>(expected.front())->setFocus();
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            // Here the focused widget itself must carry the name, with no climb to its parents.
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
        // After the page's last control Tab leaves the page for "Back".
        QCOMPARE(QApplication::focusWidget(), guitest::control<QPushButton>(*form, "button_back"));
    }

    // ---- Decimal fields ---------------------------------------------------------

    void typedValues_data() {
        // Each row tells the value held, with all its digits, apart from the text shown, which is
        // rounded to the decimals of the field. Most mistakes in these fields would show in only
        // one of the two.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("take");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("shown");
        // The ways of taking a text travel through the data table as int and are turned back into
        // Take in the test. Inside this function enter is a number and hides the helper of that
        // name.
        const int enter = int(Take::Enter), focus = int(Take::FocusOut), up = int(Take::StepUp);
        // 1.234 shows as 1.23 with two decimals, but the third digit must stay in the value.
        QTest::newRow("all digits held") << "numeric_coins"
                                         << "1.234" << enter << "1.234"
                                         << "1.23";
        QTest::newRow("comma as the separator") << "numeric_coins"
                                                << "1,25" << enter << "1.25"
                                                << "1.25";
        // The comma text is taken before the step is added: 2.5 plus the step 0.01 gives 2.51.
        QTest::newRow("comma, then stepped") << "numeric_reload"
                                             << "2,5" << up << "2.51"
                                             << "2.51";
        // After the comma the dot is refused as it is typed, while the 5 behind it is still
        // accepted: the text ends as 1,25 and is read as 1.25.
        QTest::newRow("two separators refused") << "numeric_coins"
                                                << "1,2.5" << focus << "1.25"
                                                << "1.25";
        // A binary double holds 1.005 as slightly less than that and would show 1.00. Exact
        // decimals see a true half and round it away from zero to 1.01.
        QTest::newRow("half shown away from zero") << "numeric_coins"
                                                   << "1.005" << focus << "1.005"
                                                   << "1.01";
        QTest::newRow("above max HP") << "numeric_max_hp"
                                      << "25" << enter << "20"
                                      << "20";
        // 0.05 is below the minimum, so the value itself becomes 0.1; the second decimal in 0.10
        // belongs to the display alone.
        QTest::newRow("below speed") << "numeric_speed"
                                     << "0.05" << focus << "0.1"
                                     << "0.10";
        QTest::newRow("above shop price") << "numeric_shop_price"
                                          << "12" << enter << "1"
                                          << "1.00";
        // The minus sign has to count: -4 lies below the range and ends at 0.3, whereas a plain 4
        // would never be raised to that.
        QTest::newRow("negative") << "numeric_cooldown"
                                  << "-4" << enter << "0.3"
                                  << "0.30";
        // Nothing of the typed text gets in, so Enter leaves the field at the 1 it started with.
        QTest::newRow("letters refused") << "numeric_coins"
                                         << "abc" << enter << "1"
                                         << "1.00";
        // An empty text is no number; after the focus leaves, the field holds 1 and shows it again
        // instead of staying blank.
        QTest::newRow("emptied") << "numeric_range"
                                 << "" << focus << "1"
                                 << "1.00";
        // The step starts from the digits held: 1.234 plus 0.01 is 1.244. Starting from the shown
        // 1.23 would give 1.24, and the shown text would look the same in both cases.
        QTest::newRow("typed then stepped") << "numeric_coins"
                                            << "1.234" << up << "1.244"
                                            << "1.24";
        QTest::newRow("many digits") << "numeric_damage"
                                     << "2.123456789" << enter << "2.123456789"
                                     << "2.12";
        // This field shows no decimals, so 2.4 reads as 2 while the .4 stays in the value.
        QTest::newRow("whole seconds shown") << "numeric_invincibility"
                                             << "2.4" << enter << "2.4"
                                             << "2";
    }
    void typedValues() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, take);
        QFETCH(QString, held);
        QFETCH(QString, shown);
        auto* box = form->findChild<DecimalSpinBox*>(field);
        QVERIFY(box);
        // The text is only typed here; the switch below decides how the field comes to take it.
        type(box, typed);
        switch (Take(take)) {
            case Take::Enter: QTest::keyClick(box, Qt::Key_Return); break;
            // Any other box that accepts the focus would do; moving there is what makes the field
            // take its text.
            case Take::FocusOut: guitest::control<QLineEdit>(*form, "textBox_character_name")->setFocus(); break;
            // The Up key does two things in order: it takes the typed text and then adds one step.
            case Take::StepUp: QTest::keyClick(box, Qt::Key_Up); break;
        }
        // Compared as text, so every digit counts and a failure prints both values.
        QCOMPARE(QString::fromStdString(box->value().toString()), held);
        QCOMPARE(box->text(), shown);
        // Leaving the field without typing keeps every digit held.
        box->setFocus();
        // A field that read its own rounded text again on leaving would turn 1.234 into 1.23 here.
        guitest::control<QLineEdit>(*form, "textBox_character_name")->setFocus();
        QCOMPARE(QString::fromStdString(box->value().toString()), held);
    }

    // Steps must add up exactly, without the drift that repeated binary additions of 0.01 would
    // bring.
    void spinsMoveExactlyByTheStep() {
        DecimalSpinBox* reload = guitest::control<Project1::DecimalSpinBox>(*form, "numeric_reload");
        reload->setFocus();
        QTest::keyClick(reload, Qt::Key_Up);
        QCOMPARE(reload->text(), QStringLiteral("1.01"));
        QVERIFY(reload->value() == dec("1.01"));
        QTest::keyClick(reload, Qt::Key_Down);
        QCOMPARE(reload->text(), QStringLiteral("1.00"));
        QVERIFY(reload->value() == dec("1"));
        // Two hundred cent steps down from 1.00 stop exactly at 0.3.
        for (int i = 0; i < 200; ++i) QTest::keyClick(reload, Qt::Key_Down);
        // From 1.00 to 0.30 takes 70 steps; the other 130 presses must change nothing and must not
        // push the value below the limit.
        QCOMPARE(reload->text(), QStringLiteral("0.30"));
        QVERIFY(reload->value() == dec("0.3"));

        DecimalSpinBox* inv = guitest::control<Project1::DecimalSpinBox>(*form, "numeric_invincibility");
        inv->setFocus();
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(inv, Qt::Key_Up);
            seen << inv->text();
        }
        // Starting from 0, three presses reach the upper limit 3 and the fourth leaves it there.
        QCOMPARE(seen, (QStringList{"1", "2", "3", "3"}));
    }

    // The signal must come once for each real change and before setValue returns; the counts are
    // read right after each call, with no wait for events.
    void valueChangedOnlyOnChangeAndAtOnce() {
        DecimalSpinBox* coins = guitest::control<Project1::DecimalSpinBox>(*form, "numeric_coins");
        QSignalSpy spy(coins, &DecimalSpinBox::valueChanged);
        // Taking a text that equals the held value is no change, even though Enter was pressed.
        enter(coins, "1.00");  // same value
        QCOMPARE(spy.count(), 0);
        coins->setValue(dec("2.5"));
        QCOMPARE(spy.count(), 1);
        // 2.50 and 2.5 are the same number, so the extra zero must not count as a change.
        coins->setValue(dec("2.50"));
        QCOMPARE(spy.count(), 1);
        // The limit is applied before the signal goes out: 7 becomes 3 and is told once, not once
        // for 7 and again for 3.
        coins->setValue(dec("7"));  // brought into range: 3
        QCOMPARE(spy.count(), 2);
        QVERIFY(coins->value() == dec("3"));
    }

    // Raising max HP lets HP rise again; its up button shows that at once,
    // although the HP text stays the same.
    void spinButtonsRepaintWhenTheRangeMoves() {
        // Puts HP right at its upper bound, 5 of 5, so that it cannot be raised any further before
        // max HP goes up.
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "5");
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp"), "5");
        guitest::control<QLineEdit>(*form, "textBox_character_name")->setFocus();
        // Lets the paints caused by the typing and the focus change finish before the counter is
        // attached, so they are not counted.
        QTest::qWait(20);
        struct PaintCounter : QObject {
            int paints = 0;
            // Counts paint events and returns false, so that the field still gets every event and
            // behaves as usual.
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->installEventFilter(&counter);
        // HP stays at 5 while its upper bound moves from 5 to 8, which is the only thing about the
        // HP field that changes.
        guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp")->setValue(dec("8"));
        // With the text the same as before, a repaint cannot be put down to a new value.
        QCOMPARE(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->text(), QStringLiteral("5"));
        // A repaint is asked for now but done later by the event loop, so the check waits for it.
        QTRY_VERIFY(counter.paints > 0);
    }

    // ---- HP coupling ---------------------------------------------------------------

    void hpNeverAboveMaxHp() {
        // The rule goes one way only: lowering max HP takes HP down, but raising it again does not
        // bring the old HP back.
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "8");
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp"), "6");
        // HP is at 6 with a bound of 8, so a typed 10 ends at 8.
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp"), "10");
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->value() == dec("8"));
        QCOMPARE(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->text(), QStringLiteral("8"));
        // Max HP drops from 8 to 4 and HP goes from 8 to 4 with it.
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "4");
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->value() == dec("4"));
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp")->value() == dec("4"));
        // Max HP returns to 8: HP stays at 4, and only its upper bound moves back to 8.
        enter(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp"), "8");
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->value() == dec("4"));
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->maximum() == dec("8"));
        // Spinning HP stops at max HP.
        guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->setFocus();
        // Going from 4 to 8 takes four presses; the two left over must do nothing.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp"), Qt::Key_Up);
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->value() == dec("8"));
        // Code that sets max HP (the loader) finds HP already lowered when the
        // setter returns.
        guitest::control<Project1::DecimalSpinBox>(*form, "numeric_max_hp")->setValue(dec("2"));
        // Read directly after the setter with no event processing between, so lowering HP cannot
        // be put off until later.
        QVERIFY(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->value() == dec("2"));
        QCOMPARE(guitest::control<Project1::DecimalSpinBox>(*form, "numeric_hp")->text(), QStringLiteral("2"));
    }

    // ---- Descriptions -------------------------------------------------------------

    void switchingKeepsTexts() {
        // Adding stores the shown text in slot 0 and opens an empty second entry. Moving to 0 then
        // stores abc in slot 1, and moving back to 1 must find it there.
        typeDescription("one");
        click(guitest::control<QPushButton>(*form, "button_add_description"));
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->currentIndex(), 1);
        QCOMPARE(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->toPlainText(), QString());
        typeDescription("abc");
        chooseDescription(0);
        QCOMPARE(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->toPlainText(),
                 QStringLiteral("one"));
        chooseDescription(1);
        QCOMPARE(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->toPlainText(),
                 QStringLiteral("abc"));
        // The slots are checked as well as the box, so a text that is only shown but not stored
        // would be noticed.
        QCOMPARE(guitest::descriptionSlot(*form, 0), QStringLiteral("one"));
        QCOMPARE(guitest::descriptionSlot(*form, 1), QStringLiteral("abc"));
        // After the last switch this index is 1, the entry now shown, and not 0, the one just
        // left.
        QCOMPARE(guitest::configurationPage(*form)->descriptions().previous, 1);
    }

    // Removing the last entry while it is shown must empty its slot, step back to the one before
    // and leave that text untouched.
    void removingTheShownThirdShowsTheSecond() {
        typeDescription("one");
        click(guitest::control<QPushButton>(*form, "button_add_description"));
        typeDescription("two");
        click(guitest::control<QPushButton>(*form, "button_add_description"));
        typeDescription("three");
        click(guitest::control<QPushButton>(*form, "button_remove_description"));
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->count(), 2);
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->currentIndex(), 1);
        QCOMPARE(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->toPlainText(),
                 QStringLiteral("two"));
        // The removed text has to leave the slot as well as the list; otherwise it would come back
        // when a third entry is added again.
        QCOMPARE(guitest::descriptionSlot(*form, 2), QString());
        // Two entries lie between the limits of one and five, so both buttons are usable.
        QVERIFY(guitest::control<QPushButton>(*form, "button_add_description")->isEnabled());
        QVERIFY(guitest::control<QPushButton>(*form, "button_remove_description")->isEnabled());
        // Adding again brings back the name Description3, numbered one higher than its index 2,
        // but with an empty text and not the removed one.
        click(guitest::control<QPushButton>(*form, "button_add_description"));
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->itemText(2),
                 QStringLiteral("Description3"));
        QCOMPARE(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->toPlainText(), QString());
        QCOMPARE(guitest::descriptionSlot(*form, 1), QStringLiteral("two"));
    }

    void pressesAtTheLimitsOnlyChangeButtons() {
        QVERIFY(!guitest::control<QPushButton>(*form, "button_remove_description")->isEnabled());
        // Goes from one entry to five in four rounds. Each round types into the shown entry and
        // then adds the next, so text 1 to text 4 fill slots 0 to 3 and the fifth entry stays
        // empty.
        for (int i = 2; i <= 5; ++i) {
            typeDescription(QStringLiteral("text %1").arg(i - 1));
            click(guitest::control<QPushButton>(*form, "button_add_description"));
        }
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->count(), 5);
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->itemText(4),
                 QStringLiteral("Description5"));
        QVERIFY(!guitest::control<QPushButton>(*form, "button_add_description")->isEnabled());
        QVERIFY(guitest::control<QPushButton>(*form, "button_remove_description")->isEnabled());

        // Left enabled (as after a load): a press at five only disables it.
        guitest::control<QPushButton>(*form, "button_add_description")->setEnabled(true);
        // The press finds the list already full: the count stays 5, the shown entry stays at index
        // 4 and no stored text moves.
        click(guitest::control<QPushButton>(*form, "button_add_description"));
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->count(), 5);
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->currentIndex(), 4);
        QVERIFY(!guitest::control<QPushButton>(*form, "button_add_description")->isEnabled());
        QCOMPARE(guitest::descriptionSlot(*form, 3), QStringLiteral("text 4"));

        // Four removals take the list from five to one. Each starts from the last entry, so the
        // first text is the one that is left.
        for (int i = 0; i < 4; ++i) click(guitest::control<QPushButton>(*form, "button_remove_description"));
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->count(), 1);
        QVERIFY(!guitest::control<QPushButton>(*form, "button_remove_description")->isEnabled());
        QCOMPARE(guitest::descriptionSlot(*form, 0), QStringLiteral("text 1"));
        QCOMPARE(guitest::descriptionSlot(*form, 1), QString());
        // The same case at the lower limit: with the button enabled by hand, a press on the only
        // entry must keep its text and only disable the button again.
        guitest::control<QPushButton>(*form, "button_remove_description")->setEnabled(true);
        click(guitest::control<QPushButton>(*form, "button_remove_description"));
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->count(), 1);
        QVERIFY(!guitest::control<QPushButton>(*form, "button_remove_description")->isEnabled());
        QCOMPARE(guitest::descriptionSlot(*form, 0), QStringLiteral("text 1"));
        QCOMPARE(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->toPlainText(),
                 QStringLiteral("text 1"));
    }

    void buttonsFollowARebuiltList() {
        // A new window has one entry and a disabled remove button, so showing three loaded
        // descriptions has to enable it. The list length comes from descriptionCount, not from the
        // five slots.
        rookvale::ModSettings loaded;
        loaded.descriptions = {"one", "two", "three", "", ""};
        loaded.descriptionCount = 3;
        guitest::configurationPage(*form)->showSettings(loaded);
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->count(), 3);
        QVERIFY(guitest::control<QPushButton>(*form, "button_add_description")->isEnabled());
        QVERIFY(guitest::control<QPushButton>(*form, "button_remove_description")->isEnabled());
    }

    // Characters that Windows-1252 lacks still become "?" in the files, but
    // never silently: the box says which, as soon as they are in it.
    void charactersWindows1252LacksAreMarkedBeforeSaving() {
        openMod("Plume");
        // Typed as the keyboard or an input method hands over such letters.
        const auto typeLetters = [this](QWidget* box, const QString& text) {
            // The box is emptied first, so the mark that follows belongs to the new text alone.
            type(box, QString());
            // One key event carries the whole text, because keyClicks turns each character into
            // Latin-1 and would lose the Cyrillic letters.
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
        };
        const QString saved = QStringLiteral("These characters will be saved as \"?\": ");
        typeLetters(guitest::control<QLineEdit>(*form, "textBox_character_name"),
                    QStringLiteral("\u0414\u0440\u0430\u043A\u043E\u043D"));  // Дракон
        // All six letters are outside Windows-1252, and the mark lists them one by one with spaces
        // between.
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_character_name")),
                 saved + QStringLiteral("\u0414 \u0440 \u0430 \u043A \u043E \u043D"));
        typeLetters(guitest::control<QPlainTextEdit>(*form, "textBox_character_description"),
                    QStringLiteral("Caf\u00E9 and fire "));
        // This character takes two UTF-16 units, yet the mark must show it once and whole.
        guitest::control<QPlainTextEdit>(*form, "textBox_character_description")
            ->insertPlainText(QStringLiteral("\U0001F525"));  // pasted
        // Leaving the box runs the checks; they keep both marks.
        guitest::control<QLineEdit>(*form, "textBox_author")->setFocus();
        // The letter é exists in Windows-1252, so the mark names only the emoji from the whole
        // text.
        QCOMPARE(mark(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")),
                 saved + QStringLiteral("\U0001F525"));
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_character_name")),
                 saved + QStringLiteral("\u0414 \u0440 \u0430 \u043A \u043E \u043D"));
        for (QWidget* box :
             std::initializer_list<QWidget*>{guitest::control<QLineEdit>(*form, "textBox_steam_name"),
                                             guitest::control<QPlainTextEdit>(*form, "textBox_steam_description"),
                                             guitest::control<QPlainTextEdit>(*form, "textBox_patch"),
                                             guitest::control<QLineEdit>(*form, "textBox_author"),
                                             guitest::control<QPlainTextEdit>(*form, "textBox_description_optional")}) {
            typeLetters(box, QStringLiteral("\u03A9 \u00A0 \u20AC"));
            // Of the three characters only the omega is missing from Windows-1252; the no-break
            // space and the euro sign are in it and must not be listed.
            QCOMPARE(mark(box), saved + QStringLiteral("\u03A9"));
            typeLetters(box, QStringLiteral("\u00A0 \u20AC"));
            // Read without leaving the box first, so the mark has to go as soon as the last such
            // character is gone.
            QVERIFY(mark(box).isEmpty());
        }
        // Typed away, the mark goes; emptied, the missing name's mark comes.
        type(guitest::control<QLineEdit>(*form, "textBox_character_name"), QStringLiteral("Drakon"));
        QVERIFY(mark(guitest::control<QLineEdit>(*form, "textBox_character_name")).isEmpty());
        type(guitest::control<QLineEdit>(*form, "textBox_character_name"), QString());
        guitest::control<QLineEdit>(*form, "textBox_author")->setFocus();
        // Typing here and then leaving the box runs the checks, and these mark the empty name
        // although the description is the box being left.
        typeDescription(QStringLiteral("x"));
        guitest::control<QLineEdit>(*form, "textBox_author")->setFocus();
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_character_name")),
                 QStringLiteral("At least 1 symbol required"));
        // All of this is told by marks beside the boxes; no dialog may come up.
        QVERIFY(dialogs->calls().isEmpty());
    }

    // ---- Validation ----------------------------------------------------------------

    void emptyModFolderMarksPreviewTextsAndSprites() {
        // The folder has no files at all and both texts are empty, so each required item must
        // carry its own mark at the same time.
        openMod("Bare");
        QVERIFY(form->hasErrors());
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_image_preview")),
                 QStringLiteral("Missing required image"));
        QCOMPARE(mark(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")),
                 QStringLiteral("At least 1 symbol required"));
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_character_name")),
                 QStringLiteral("At least 1 symbol required"));
        // Starts at 1 because the preview box has just been checked by its own name.
        for (std::size_t i = 1; i < rookvale::kImageAssetCount; ++i) {
            QCOMPARE(mark(guitest::assetBox(*form, i)), QStringLiteral("Missing required image"));
            QLabel* icon =
                guitest::control<Project1::ErrorProvider>(*form, "errorProvider")->iconFor(guitest::assetBox(*form, i));
            QVERIFY(icon);
            // The icon stands beside the box, clear of its "Import..." button.
            const QRect iconRect(icon->mapTo(form.get(), QPoint()), icon->size());
            // Icon and button can have different parents, so both rectangles are mapped into the
            // form before they are compared.
            const QRect buttonRect(guitest::assetButton(*form, i)->mapTo(form.get(), QPoint()),
                                   guitest::assetButton(*form, i)->size());
            QVERIFY(!iconRect.intersects(buttonRect));
        }
        // The assets after the images are sounds, and these are optional: a missing one gives no
        // mark.
        for (std::size_t i = rookvale::kImageAssetCount; i < rookvale::kAssets.size(); ++i)
            QCOMPARE(mark(guitest::assetBox(*form, i)), QString());
    }

    void folderMissingOneSprite() {
        // Every image is there except that one name differs in case: Walk_sk.png does not count as
        // walk_sk.png, so names are matched exactly.
        openMod("Plume", {"preview.png", "dead.png", "frozen.png", "hit.png", "idle.png", "idle_sk.png", "jump.png",
                          "jump_ingame.png", "menu.png", "slide.png", "slide_sk.png", "tournament.png", "walk.png",
                          "Walk_sk.png"});
        guitest::control<QLineEdit>(*form, "textBox_character_name")->setText("Plume");
        typeDescription("A bird.");
        guitest::control<QLineEdit>(*form, "textBox_character_name")->setFocus();  // stored
        QVERIFY(form->hasErrors());
        // Exactly one mark is expected, on row 13, the skull walk sprite; all the other image rows
        // must be free of marks.
        for (std::size_t i = 0; i < rookvale::kImageAssetCount; ++i)
            QCOMPARE(mark(guitest::assetBox(*form, i)), i == 13 ? QStringLiteral("Missing required image") : QString());
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_character_name")), QString());
        QCOMPARE(mark(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")), QString());

        fixture->writeFile(std::filesystem::path("Plume") / "walk_sk.png", "x");
        // The check looks at the folder again on each call, so a file added from outside the
        // program clears the mark without opening the mod anew.
        QVERIFY(!form->hasErrors());
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_image_walk_skull")), QString());
    }

    void firstEmptyListedDescriptionIsShown() {
        // The list becomes first, empty, third, with the third one shown when the box is left.
        openMod("Plume");
        typeDescription("first");
        click(guitest::control<QPushButton>(*form, "button_add_description"));
        click(guitest::control<QPushButton>(*form, "button_add_description"));
        typeDescription("third");
        guitest::control<QLineEdit>(*form, "textBox_character_name")->setFocus();  // leaving the box validates
        // The check moves from index 2 to the empty entry at index 1, so the mark stands beside
        // the text that needs filling in.
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->currentIndex(), 1);
        QCOMPARE(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")->toPlainText(), QString());
        QCOMPARE(mark(guitest::control<QPlainTextEdit>(*form, "textBox_character_description")),
                 QStringLiteral("At least 1 symbol required"));
        // The text just typed must be stored before the check moves to another entry; in the other
        // order it would be lost.
        QCOMPARE(guitest::descriptionSlot(*form, 2), QStringLiteral("third"));
    }

    // The box's context menu keeps the shown description: what the user
    // pastes from it lands in the description being edited.
    void contextMenuKeepsTheShownDescription() {
        openMod("Plume");
        click(guitest::control<QPushButton>(*form,
                                            "button_add_description"));  // Description2 shown, Description1 still empty
        // Description1 is empty, so a check run now would jump to index 0. That makes any unwanted
        // check during the menu visible.
        typeDescription("second");
        QPlainTextEdit* box = guitest::control<QPlainTextEdit>(*form, "textBox_character_description");
        // Neither a list position nor the -1 of a list without a choice, so the value shows
        // whether the timer function has run.
        int shownWhileOpen = -2;
        QString textWhileOpen;
        // Set up before the menu is opened, so that it can look at the box and close the menu even
        // if opening does not return until the menu is gone.
        QTimer::singleShot(0, this, [&] {
            shownWhileOpen = guitest::control<QComboBox>(*form, "comboBox_descriptions")->currentIndex();
            textWhileOpen = box->toPlainText();
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        });
        const QPoint at = box->viewport()->rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
        // The event goes to the viewport, the part of a text box that receives mouse input, with
        // the position in both local and screen coordinates.
        QApplication::sendEvent(box->viewport(), &menuEvent);
        // Waits for the timer function and shows that the second entry was still in place while
        // the menu was open.
        QTRY_COMPARE(shownWhileOpen, 1);
        QCOMPARE(textWhileOpen, QStringLiteral("second"));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Really leaving the box still stores and validates.
        form->activateWindow();
        // The popup may have taken the activation with it, and the focus change in the next step
        // needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        guitest::control<QLineEdit>(*form, "textBox_character_name")->setFocus();
        QCOMPARE(guitest::descriptionSlot(*form, 1), QStringLiteral("second"));
        // A real change of focus does run the check: the second text is stored first, and then the
        // empty first entry is shown.
        QCOMPARE(guitest::control<QComboBox>(*form, "comboBox_descriptions")->currentIndex(), 0);
    }

    void exportCheckLooksAtTextsOnly() {
        openMod("Bare");
        // The texts as a loaded mod puts them in, with no check run.
        rookvale::ModSettings texts;
        // A single space is enough for the name, as the check asks for at least one symbol and
        // does not trim.
        texts.characterName = " ";
        texts.descriptions[0] = "x";
        guitest::configurationPage(*form)->showSettings(texts);
        // The folder has no images at all, yet the export check passes and puts no mark on the
        // image boxes.
        QVERIFY(!form->hasErrorsExport());
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_image_preview")), QString());
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_image_dead")), QString());
        guitest::control<QLineEdit>(*form, "textBox_character_name")->clear();
        // With the name emptied the same call reports an error and sets the mark for it, still
        // without looking at the images.
        QVERIFY(form->hasErrorsExport());
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_character_name")),
                 QStringLiteral("At least 1 symbol required"));
        QCOMPARE(mark(guitest::control<QLineEdit>(*form, "textBox_image_dead")), QString());
    }
};

// Supplies the main function, which creates the application object and runs the private slots as
// tests. The moc file is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
