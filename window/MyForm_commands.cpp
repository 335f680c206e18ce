// The mod commands: Create New Mod, Edit Mod, Back, Delete Mod.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <optional>

#include "app/mod_commands.h"
#include "app/modlist.h"
#include "app/workshop_listing.h"
#include "window/MyForm.h"
#include "config/ini_files.h"
#include "window/ErrorProvider.h"
#include "platform/text.h"
#include "storage/delete_directory.h"

namespace Project1 {

namespace {

// The first selected row of the mod list (the selected row with the lowest
// index), its cells as narrow text.
std::optional<rookvale::ModRow> firstSelectedRow(const QTreeWidget* list) {
    int first = -1;
    for (const QTreeWidgetItem* item : list->selectedItems()) {
        const int index = list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
        if (index >= 0 && (first < 0 || index < first)) first = index;
    }
    if (first < 0) return std::nullopt;
    const QTreeWidgetItem* item = list->topLevelItem(first);
    const auto cell = [item](int column) { return rookvale::platform::utf8ToAnsi(item->text(column).toStdString()); };
    return rookvale::ModRow{cell(0), cell(1), cell(2), cell(3), cell(4)};
}

// The editor opens with the focus in its first field, the mod name box, its
// text selected so that typing replaces it.
void focusFirstField(QLineEdit* modNameBox) {
    modNameBox->setFocus(Qt::OtherFocusReason);
    modNameBox->selectAll();
}

}  // namespace

void MyForm::button_create_new_mod_Click() {
    tabControl1->setCurrentIndex(0);
    SetStatus(std::string("Creating new mod..."));
    panel_configuration->show();
    modName = rookvale::newTemporaryModName(modsFolder());
    textBox_mod_name->setText(QString::fromStdString(modName));
    errorProvider->SetError(textBox_mod_name, QString());  // a refused name of the last mod is no concern of this one
    panel_launch_window->hide();
    CreateModFolder();
    createInModsTxt(modName);
    button_save_changes->setText(QStringLiteral("Upload to Steam"));
    modEdit = false;
    SetStatus(std::string("Ready"));
    loadConfigData();
    checkImageFilesOfMod();
    checkSoundFilesOfMod();
    comboBox1->setCurrentIndex(0);
    focusFirstField(textBox_mod_name);
}

void MyForm::button_edit_mod1_Click() {
    const auto row = firstSelectedRow(listView_mods);
    if (!row) return;
    // A Workshop item's name becomes a folder and a mods.txt line only when
    // it is a mod name.
    if (const std::string refusal = rookvale::workshopRowOpenRefusal(*row); !refusal.empty()) {
        dialogs().messageBox(this, QString::fromStdString(rookvale::platform::ansiToUtf8(refusal)),
                             QStringLiteral("Edit Mod"), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    }
    tabControl1->setCurrentIndex(0);
    comboBox1->setCurrentIndex(0);
    modEdit = true;
    panel_launch_window->hide();
    panel_configuration->show();
    modName = row->name;
    textBox_mod_name->setText(QString::fromStdString(rookvale::platform::ansiToUtf8(modName)));
    errorProvider->SetError(textBox_mod_name, QString());
    checkSoundFilesOfMod();
    checkImageFilesOfMod();
    loadConfigData();
    checkEditId();
    workshopOnlyItemId = rookvale::isWorkshopOnlyRow(*row) ? rookvale::workshopIdOfRow(*row) : 0;
    button_save_changes->setText(QStringLiteral("Upload to Steam"));
    hasErrors();
    createInModsTxt(modName);
    focusFirstField(textBox_mod_name);
}

void MyForm::checkEditId() { editId = rookvale::readWorkshopId(modFolder()).id; }

void MyForm::button_back_Click() {
    // Escape must not leave the editor dropping the edits: the question needs
    // an answer.
    const auto answer = dialogs().messageBox(this, QStringLiteral("Save changes?"), QStringLiteral("Warning"),
                                             Dialogs::Buttons::YesNoMustAnswer, Dialogs::Icon::Question);
    // A save that could not write its files has told the user; staying in the
    // editor keeps every edit.
    if (answer == Dialogs::Answer::Yes && !saveIni()) return;
    panel_configuration->hide();
    panel_launch_window->show();
    listView_mods->clear();
    checkLaunchSuccess();
}

void MyForm::button_delete_mod_Click() {
    const auto row = firstSelectedRow(listView_mods);
    if (!row) return;
    const auto answer = dialogs().messageBox(
        this, QStringLiteral("This will remove the mod completely from Steam and locally. Are you sure?"),
        QStringLiteral("Warning"), Dialogs::Buttons::YesNoDefaultNo, Dialogs::Icon::Question);
    if (answer != Dialogs::Answer::Yes) return;

    // The selection must not change while the command runs.
    for (QWidget* control : {static_cast<QWidget*>(button_edit_mod1), static_cast<QWidget*>(button_quit),
                             static_cast<QWidget*>(button_delete_mod), static_cast<QWidget*>(button_create_new_mod),
                             static_cast<QWidget*>(listView_mods)})
        control->setEnabled(false);

    std::int32_t code = 0;
    if (row->localCopy == rookvale::kYes) {
        code = DeleteDirectory(modsFolder() / row->name);
        if (code == 0) deleteInModsTxt(row->name);
    }
    SetStatus(std::string("Deleting mod. Please wait."));
    const rookvale::DeleteReport report = workshopStepOfDelete(code, row->id);
    SetStatus(std::string(""));

    button_quit->setEnabled(true);
    button_create_new_mod->setEnabled(true);
    listView_mods->setEnabled(true);
    listView_mods->clear();
    checkLaunchSuccess();
    dialogs().outcomeBox(this, QString::fromStdString(rookvale::platform::ansiToUtf8(report.text)),
                         QStringLiteral("Delete Status"),
                         QString::fromStdString(rookvale::platform::ansiToUtf8(report.details)));
}

std::int32_t MyForm::DeleteDirectory(const std::filesystem::path& folder) { return rookvale::deleteDirectory(folder); }

}  // namespace Project1
