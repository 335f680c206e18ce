/*
 * Gives a window test its own environment variables and file tree, all below one temporary folder.
 * The constructor saves each variable just before changing it, and the destructor plays that list
 * back, so two fixtures alive at once must end in the reverse order of their construction. The
 * file helpers build on modsFolder(), which lies under the same folder as XDG_DATA_HOME.
 */
#include "support/ModsFixture.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace guitest {

ModsFixture::ModsFixture() {
    // A runtime folder of its own: the window never meets a Workshop service
    // the test did not start. A home and a configuration folder of its own:
    // no Steam of the machine and no folder chosen in a real editor.
    const auto runtime = appData() / "run";
    std::filesystem::create_directories(runtime);
    // Replaces the mode with 0700, the one the XDG convention asks of a runtime folder.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(appData() / "home");
    // An empty optional means the variable is unset, not set to an empty string.
    const std::pair<const char*, std::optional<std::filesystem::path>> variables[] = {
        {"XDG_DATA_HOME", appData()}, {"XDG_RUNTIME_DIR", runtime},        {"XDG_CONFIG_HOME", appData() / "config"},
        {"HOME", appData() / "home"}, {"ROOKVALE_MODS_DIR", std::nullopt}, {"STEAM_DIR", std::nullopt}};
    for (const auto& [name, value] : variables) {
        // qgetenv gives an empty array both for an unset and for an empty variable, so wasSet
        // keeps the two apart.
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value)
            qputenv(name, QByteArray::fromStdString(value->string()));
        else
            qunsetenv(name);
    }
}

ModsFixture::~ModsFixture() {
    // Runs before dir_ is destroyed, so no variable still points into the folder when it is
    // removed.
    for (const Saved& variable : saved_) {
        if (variable.wasSet)
            qputenv(variable.name, variable.value);
        else
            qunsetenv(variable.name);
    }
}

std::filesystem::path ModsFixture::configFolder() const { return appData() / "config"; }
std::filesystem::path ModsFixture::home() const { return appData() / "home"; }

std::filesystem::path ModsFixture::appData() const { return std::filesystem::path(dir_.path().toStdString()); }
std::filesystem::path ModsFixture::modsFolder() const { return appData() / "Rookvale" / "mods"; }
std::filesystem::path ModsFixture::modFolder(const std::string& name) const { return modsFolder() / name; }

void ModsFixture::makeModsFolder() const { std::filesystem::create_directories(modsFolder()); }

std::filesystem::path ModsFixture::addMod(const std::string& name, std::optional<std::string> id) const {
    const auto folder = modFolder(name);
    std::filesystem::create_directories(folder);
    // writeFile adds modsFolder() itself, so it gets the path from `name` on, not `folder`. The
    // mod's name also becomes its title.
    if (id) writeFile(std::filesystem::path(name) / "steam_metadata.ini", steamMetadata(*id, name));
    return folder;
}

std::filesystem::path ModsFixture::writeFile(const std::filesystem::path& relative, const QByteArray& bytes) const {
    const auto file = modsFolder() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    return file;
}

QByteArray ModsFixture::readFile(const std::filesystem::path& relative) const {
    std::ifstream in(modsFolder() / relative, std::ios::binary);
    // A missing file and an empty one give the same result.
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray ModsFixture::steamMetadata(const std::string& id, const std::string& title) {
    // Neither id nor title is escaped: id 123 gives the line id="123"; and a quote inside either
    // goes into the file as it is.
    const std::string text = "[steamID]\r\nid=\"" + id + "\";\r\n[steamData]\r\ntitle=\"" + title +
                             "\";\r\ndescription=\"\";\r\nchangeNotes=\"\";\r\n[credits]\r\nauthor=\"\";\r\n"
                             "description_optional=\"\";\r\n";
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace guitest
