// The window's operations on the open mod's folder, its Workshop item ID and
// mods.txt, each over its core function. They report nothing: the commands
// use the use cases of app/use_cases.h, which return what happened.
#include <iostream>

#include "config/ini_files.h"
#include "storage/delete_directory.h"
#include "storage/mod_folder.h"
#include "storage/mods_txt.h"
#include "window/MyForm.h"

namespace Project1 {

void MyForm::CreateModFolder() {
    // Without a local application-data folder nothing is created.
    if (!modsFolderUsable()) return;
    (void)rookvale::createModFolder(modFolder());
}

std::int32_t MyForm::DeleteDirectory(const std::filesystem::path& folder) { return rookvale::deleteDirectory(folder); }

void MyForm::checkEditId() {
    const std::uint64_t unsaved = unsavedWorkshopId();
    editId = unsaved != 0 ? unsaved : rookvale::readWorkshopId(modFolder()).id;
}

void MyForm::createInModsTxt(const std::string& name) {
    (void)rookvale::createInModsTxt(modsFolder(), name, std::cerr);
}

void MyForm::renameInModsTxt(const std::string& oldName, const std::string& newName) {
    (void)rookvale::renameInModsTxt(modsFolder(), oldName, newName, std::cerr);
}

void MyForm::deleteInModsTxt(const std::string& name) {
    (void)rookvale::deleteInModsTxt(modsFolder(), name, std::cerr);
}

}  // namespace Project1
