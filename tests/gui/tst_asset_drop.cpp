// Files dropped on asset boxes, import buttons and the Sprites and Sounds
// pages, with synthesized drag-and-drop events.
#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"

using Project1::MyForm;
namespace fs = std::filesystem;

namespace {

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

// Drags `files` over `target` and drops them there, as a file manager does;
// true when the target took the drop.
bool dropFiles(QWidget* target, const QStringList& files) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    // Enter, move and drop go out in the order Qt delivers them, and the first refusal ends the
    // drag. QApplication offers an enter event that a widget refuses to its parents, so the page
    // behind a box can take the files. Copy and move are both offered, which leaves the choice to
    // the target.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The target has to settle on copy: after a move, the file manager would be free to delete the
    // user's originals.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Lists one folder without going into its subfolders. The iterator promises no order, so comparing
// the result with a list works for a single entry, as it is used below.
QStringList entries(const fs::path& folder) {
    QStringList names;
    for (const auto& entry : fs::directory_iterator(folder))
        names << QString::fromStdString(entry.path().filename().string());
    return names;
}

// Encodes a real 4 by 4 PNG in memory. A different colour gives different bytes, so comparing a
// copy with them shows which source it came from.
QByteArray pngBytes(QRgb colour) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The Ogg page marker, 24 zero bytes and the tag, 29 bytes in all: the head of an Ogg file, but no
// playable sound. The tag tells one file from another.
QByteArray oggBytes(char tag) { return QByteArray("OggS") + QByteArray(24, '\0') + tag; }

// A mod "Plume" opened in the editor, with a folder of files to drop.
struct OpenMod {
    // The order of these members matters: they are destroyed in reverse, so the window goes first,
    // then the dialogs it points to, then the folders on disk.
    guitest::ModsFixture fixture;
    guitest::ScriptedDialogs dialogs;
    // Null until open() runs, so a test can put files into the mod folder before the window reads
    // it.
    std::unique_ptr<MyForm> form;

    // Check the result before going on: after a failure the editor is not showing the mod, and the
    // later steps would act on the wrong panel.
    bool open() {
        fixture.addMod("Plume", "0");
        form = std::make_unique<MyForm>(&dialogs);
        return guitest::openModFromList(*form, QStringLiteral("Plume"));
    }
    // A file beside the mods folder, outside the mod.
    QString source(const QString& name, const QByteArray& bytes) const {
        return pathText(fixture.writeFile(fs::path("../drops") / name.toStdString(), bytes));
    }
    // Needs open() to have run, as it goes through the form. An unknown name gives null, so
    // callers that need a line edit cast the result and check it.
    QWidget* control(const char* name) const { return form->findChild<QWidget*>(QString::fromLatin1(name)); }
};

}  // namespace

class AssetDropTest : public QObject {
    Q_OBJECT

private slots:
    void oneFileOnAnAssetImportsIt_data();
    void oneFileOnAnAssetImportsIt();
    void filesOnAPageImportTheAssetsTheyAreNamedFor();
    void aTargetThatTakesTheFilesIsHighlightedWhileDragging();
    void aFailedDropKeepsTheBoxAndSaysWhy();
};

// Sends enter and leave without a drop, to see the highlight come and go. Both signs of it are
// checked: the dropTarget property and the base colour.
void AssetDropTest::aTargetThatTakesTheFilesIsHighlightedWhileDragging() {
    OpenMod mod;
    QVERIFY(mod.open());
    QLineEdit* box = guitest::control<QLineEdit>(*mod.form, "textBox_image_walk");
    // Read before the drag, so the test compares with whatever colour the current style uses and
    // needs no fixed value.
    const QColor before = box->palette().color(QPalette::Base);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(mod.source(QStringLiteral("walk.png"), pngBytes(qRgb(1, 2, 3))))});
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(box->property("dropTarget").toBool());
    QVERIFY(box->palette().color(QPalette::Base) != before);
    QDragLeaveEvent leave;
    QApplication::sendEvent(box, &leave);
    QVERIFY(!box->property("dropTarget").toBool());
    QCOMPARE(box->palette().color(QPalette::Base), before);

    // A sound does not go into an image's box: it falls to the page, which
    // takes files by their names, and the page is highlighted instead.
    QMimeData sound;
    sound.setUrls({QUrl::fromLocalFile(mod.source(QStringLiteral("die.ogg"), oggBytes('d')))});
    QDragEnterEvent refused(at, Qt::CopyAction, &sound, Qt::LeftButton, Qt::NoModifier);
    // The event is sent to the box, which refuses it, and QApplication then offers it to the
    // parents. That is how the page gets highlighted without being addressed.
    QApplication::sendEvent(box, &refused);
    QVERIFY(!box->property("dropTarget").toBool());
    QVERIFY(guitest::control<QWidget>(*mod.form, "Sprites")->property("dropTarget").toBool());
    // The leave goes to the page, as the page holds the highlight now.
    QApplication::sendEvent(guitest::control<QWidget>(*mod.form, "Sprites"), &leave);
    QVERIFY(!guitest::control<QWidget>(*mod.form, "Sprites")->property("dropTarget").toBool());
}

// Each row gives the widget to drop on, the file's name, the box to read afterwards and the
// expected copy. Target and box differ where the drop lands on a button. An empty last column
// sends the test into its branch for refused files.
void AssetDropTest::oneFileOnAnAssetImportsIt_data() {
    QTest::addColumn<QString>("target");     // box or button
    QTest::addColumn<QString>("dropped");    // name of the dropped file
    QTest::addColumn<QString>("box");        // the asset's box
    QTest::addColumn<QString>("assetFile");  // the copy in the mod folder; empty when the asset refuses the file
    QTest::newRow("png on a sprite box") << "textBox_image_walk"
                                         << "My Walk.png"
                                         << "textBox_image_walk"
                                         << "walk.png";
    // The name x.png matches no asset, which does not matter here: a file dropped on an asset's
    // own button is stored under the asset's name, dead.png.
    QTest::newRow("png on a sprite button") << "button_image_dead"
                                            << "x.png"
                                            << "textBox_image_dead"
                                            << "dead.png";
    // An extension in capitals is accepted too, and the copy still gets the asset's own lower-case
    // name.
    QTest::newRow("PNG on the preview box") << "textBox_image_preview"
                                            << "cover.PNG"
                                            << "textBox_image_preview"
                                            << "preview.png";
    QTest::newRow("ogg on a sound button") << "button_import_die"
                                           << "scream.ogg"
                                           << "textBox_sound_die"
                                           << "die.ogg";
    QTest::newRow("ogg on a sound box") << "textBox_sound_hit2"
                                        << "ouch.ogg"
                                        << "textBox_sound_hit2"
                                        << "hit2.ogg";
    // A file the asset refuses falls to the page, which takes files by their
    // names: these match none.
    QTest::newRow("png on a sound") << "button_import_die"
                                    << "die.png"
                                    << "textBox_sound_die"
                                    << "";
    // The part before the dot fits the idle image, but the extension does not. The page matches
    // whole file names, so it finds no asset for idle.ogg either.
    QTest::newRow("ogg on an image") << "textBox_image_idle"
                                     << "idle.ogg"
                                     << "textBox_image_idle"
                                     << "";
    QTest::newRow("text file on an image") << "button_image_idle"
                                           << "idle.txt"
                                           << "textBox_image_idle"
                                           << "";
}

void AssetDropTest::oneFileOnAnAssetImportsIt() {
    QFETCH(QString, target);
    QFETCH(QString, dropped);
    QFETCH(QString, box);
    QFETCH(QString, assetFile);
    OpenMod mod;
    QVERIFY(mod.open());
    // The lookup returns a plain widget, so the cast and the check after it catch both a wrong
    // name in the table and a widget that is no line edit.
    auto* assetBox = qobject_cast<QLineEdit*>(mod.control(box.toLatin1().constData()));
    QVERIFY(assetBox);
    const bool image = box.startsWith(QStringLiteral("textBox_image"));
    // The mark has to be there at the start; otherwise finding none after the import would prove
    // nothing. Sound boxes are not checked for one.
    if (image)
        QVERIFY(!guitest::control<Project1::ErrorProvider>(*mod.form, "errorProvider")
                     ->error(assetBox)
                     .isEmpty());  // marked as missing on opening
    // Anything not ending in "ogg" gets PNG bytes, idle.txt included, so that row is refused for
    // its name although its content is an image.
    const QByteArray bytes = dropped.endsWith(QStringLiteral("ogg")) ? oggBytes('1') : pngBytes(qRgb(9, 8, 7));
    const QString source = mod.source(dropped, bytes);

    // True for the refused rows as well: the page takes the drop in the asset's place and then
    // reports that no asset has that name.
    QVERIFY(dropFiles(mod.control(target.toLatin1().constData()), {source}));
    if (!assetFile.isEmpty()) {
        QCOMPARE(mod.fixture.readFile(fs::path("Plume") / assetFile.toStdString()), bytes);
        // The box shows where the file came from, not the path of the copy in the mod folder.
        QCOMPARE(assetBox->text(), source);
        if (image)
            QVERIFY(guitest::control<Project1::ErrorProvider>(*mod.form, "errorProvider")->error(assetBox).isEmpty());
        QCOMPARE(guitest::control<QLabel>(*mod.form, "toolStripStatusLabel1")->text(),  // as the button says it
                 QStringLiteral("Imported ") + dropped + QStringLiteral(" as ") + assetFile);
    } else {
        QVERIFY(assetBox->text().isEmpty());
        // The metadata file is the only entry, so nothing was copied under any other name either.
        QCOMPARE(entries(mod.fixture.modFolder("Plume")), QStringList{QStringLiteral("steam_metadata.ini")});
        QCOMPARE(guitest::control<QLabel>(*mod.form, "toolStripStatusLabel1")->text(),
                 QStringLiteral("Imported 0 files; no asset is named: ") + dropped);
    }
    // The outcome is told in the status line alone; a drop opens no box or dialog.
    QVERIFY(mod.dialogs.calls().isEmpty());
}

// Of the five files, idle.png, die.ogg and dead.png match an asset, which gives "Imported 3
// files". The other two are named in the order they were dropped.
void AssetDropTest::filesOnAPageImportTheAssetsTheyAreNamedFor() {
    OpenMod mod;
    QVERIFY(mod.open());
    // Needs a file system that tells letter case apart: elsewhere Dead.png and dead.png would be
    // one and the same source file.
    const QStringList files{
        mod.source(QStringLiteral("idle.png"), pngBytes(qRgb(1, 1, 1))),
        mod.source(QStringLiteral("readme.txt"), "notes"),
        mod.source(QStringLiteral("die.ogg"), oggBytes('d')),
        mod.source(QStringLiteral("Dead.png"), pngBytes(qRgb(2, 2, 2))),  // names are told apart by letter case
        mod.source(QStringLiteral("dead.png"), pngBytes(qRgb(3, 3, 3))),
    };

    // The page is brought to the front first, as a user can drop only on a page in view.
    guitest::control<QTabWidget>(*mod.form, "tabControl1")
        ->setCurrentWidget(guitest::control<QWidget>(*mod.form, "Sprites"));
    QVERIFY(dropFiles(guitest::control<QWidget>(*mod.form, "Sprites"), files));
    QCOMPARE(guitest::control<QLabel>(*mod.form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Imported 3 files; no asset is named: readme.txt, Dead.png"));
    QCOMPARE(mod.fixture.readFile("Plume/idle.png"), pngBytes(qRgb(1, 1, 1)));
    // The bytes are those of dead.png, colour 3, 3, 3, so Dead.png with 2, 2, 2 did not end up
    // under this name.
    QCOMPARE(mod.fixture.readFile("Plume/dead.png"), pngBytes(qRgb(3, 3, 3)));
    // A sound dropped on the Sprites page is imported as well: the names are matched against the
    // sounds too, not just the page's own images.
    QCOMPARE(mod.fixture.readFile("Plume/die.ogg"), oggBytes('d'));
    QVERIFY(!fs::exists(mod.fixture.modFolder("Plume") / "readme.txt"));
    QCOMPARE(guitest::control<QLineEdit>(*mod.form, "textBox_image_idle")->text(), files[0]);
    // Index 2 is die.ogg in the list above; the box shows its source path.
    QCOMPARE(guitest::control<QLineEdit>(*mod.form, "textBox_sound_die")->text(), files[2]);
    QVERIFY(guitest::control<Project1::ErrorProvider>(*mod.form, "errorProvider")
                ->error(guitest::control<QLineEdit>(*mod.form, "textBox_image_idle"))
                .isEmpty());
    QVERIFY(!guitest::control<Project1::ErrorProvider>(*mod.form, "errorProvider")
                 ->error(guitest::control<QLineEdit>(*mod.form, "textBox_image_walk"))
                 .isEmpty());  // not dropped: still missing

    // Several files over one of the page's boxes count as dropped on the page.
    const QStringList sounds{mod.source(QStringLiteral("hit1.ogg"), oggBytes('h')),
                             mod.source(QStringLiteral("menu_ready.ogg"), oggBytes('m'))};
    guitest::control<QTabWidget>(*mod.form, "tabControl1")
        ->setCurrentWidget(guitest::control<QWidget>(*mod.form, "Sounds"));
    // The target is the box for die, yet neither file is meant for it. With two files the names
    // decide, and the box is just the place where the drop landed.
    QVERIFY(dropFiles(guitest::control<QLineEdit>(*mod.form, "textBox_sound_die"), sounds));
    QCOMPARE(guitest::control<QLabel>(*mod.form, "toolStripStatusLabel1")->text(), QStringLiteral("Imported 2 files"));
    QCOMPARE(mod.fixture.readFile("Plume/hit1.ogg"), oggBytes('h'));
    QCOMPARE(mod.fixture.readFile("Plume/menu_ready.ogg"), oggBytes('m'));
    // The sound imported earlier for the box that was dropped on is untouched.
    QCOMPARE(mod.fixture.readFile("Plume/die.ogg"), oggBytes('d'));

    // The preview sits on the Steam page, which takes one file at a time.
    guitest::control<QTabWidget>(*mod.form, "tabControl1")
        ->setCurrentWidget(guitest::control<QWidget>(*mod.form, "Steam"));
    // The same five files that the Sprites page took are refused outright here, so the drag ends
    // before a drop and no preview is written.
    QVERIFY(!dropFiles(guitest::control<QLineEdit>(*mod.form, "textBox_image_preview"), files));
    QVERIFY(!fs::exists(mod.fixture.modFolder("Plume") / "preview.png"));
    QVERIFY(mod.dialogs.calls().isEmpty());
}

// A dropped file that cannot be imported, alone or among others: its box
// keeps what it showed, its mark and the status line say why.
void AssetDropTest::aFailedDropKeepsTheBoxAndSaysWhy() {
    OpenMod mod;
    // Written before open(), so the editor finds an image and fills the box. The test needs a box
    // with text to see that a failed drop leaves it alone.
    mod.fixture.writeFile("Plume/idle.png", pngBytes(qRgb(5, 5, 5)));
    // create_directory makes just the last folder of a path, so Plume has to exist by now; the
    // write above has put a file into it.
    fs::create_directory(mod.fixture.modFolder("Plume") / "die.ogg");  // a folder in the copy's way
    QVERIFY(mod.open());
    auto* status = mod.form->findChild<QLabel*>(QStringLiteral("toolStripStatusLabel1"));
    auto* idle = qobject_cast<QLineEdit*>(mod.control("textBox_image_idle"));
    auto* die = qobject_cast<QLineEdit*>(mod.control("textBox_sound_die"));
    QVERIFY(status && idle && die);
    const QString idleShown = idle->text();
    const QString dieShown = die->text();  // the folder in the file's place
    QVERIFY(!idleShown.isEmpty());

    // The name and the extension are right and the content is wrong, so this passes only if the
    // import looks into the file.
    const QString text = mod.source(QStringLiteral("idle.png"), "not an image");
    QVERIFY(dropFiles(idle, {text}));
    QCOMPARE(idle->text(), idleShown);
    QCOMPARE(guitest::control<Project1::ErrorProvider>(*mod.form, "errorProvider")->error(idle),
             text + QStringLiteral(" is not a PNG image"));
    QCOMPARE(status->text(), QStringLiteral("idle.png not imported: ") + text + QStringLiteral(" is not a PNG image"));
    // The image already in the mod survives the failed import, byte for byte.
    QCOMPARE(mod.fixture.readFile("Plume/idle.png"), pngBytes(qRgb(5, 5, 5)));

    const QString sound = mod.source(QStringLiteral("die.ogg"), oggBytes('d'));
    const QString hit = mod.source(QStringLiteral("hit1.ogg"), oggBytes('h'));
    guitest::control<QTabWidget>(*mod.form, "tabControl1")
        ->setCurrentWidget(guitest::control<QWidget>(*mod.form, "Sounds"));
    // One file that must fail comes before one that must succeed, which shows that a failure does
    // not stop the rest of the drop.
    QVERIFY(dropFiles(guitest::control<QWidget>(*mod.form, "Sounds"), {sound, hit}));
    QCOMPARE(status->text(), QStringLiteral("Imported 1 file; not imported: die.ogg"));
    QCOMPARE(die->text(), dieShown);
    // The mark holds the full reason with the system's own words, while the status line gives just
    // the name. "Is a directory" is the POSIX wording, so the check expects such a system.
    QCOMPARE(guitest::control<Project1::ErrorProvider>(*mod.form, "errorProvider")->error(die),
             QStringLiteral("Could not copy ") + sound + QStringLiteral(" to die.ogg: Is a directory"));
    QCOMPARE(mod.fixture.readFile("Plume/hit1.ogg"), oggBytes('h'));
    QVERIFY(mod.dialogs.calls().isEmpty());
}

QTEST_MAIN(AssetDropTest)
#include "tst_asset_drop.moc"
