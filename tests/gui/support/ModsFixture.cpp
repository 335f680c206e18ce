#include "support/ModsFixture.h"

#include <fstream>
#include <iterator>

namespace guitest {

ModsFixture::ModsFixture()
    : hadValue_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), hadRuntime_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    if (hadValue_) oldValue_ = qgetenv("XDG_DATA_HOME");
    if (hadRuntime_) oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
    // A runtime folder of its own: the window never meets a Workshop service
    // the test did not start.
    const auto runtime = appData() / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
}

ModsFixture::~ModsFixture() {
    if (hadValue_)
        qputenv("XDG_DATA_HOME", oldValue_);
    else
        qunsetenv("XDG_DATA_HOME");
    if (hadRuntime_)
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

std::filesystem::path ModsFixture::appData() const { return std::filesystem::path(dir_.path().toStdString()); }
std::filesystem::path ModsFixture::modsFolder() const { return appData() / "Rookvale" / "mods"; }
std::filesystem::path ModsFixture::modFolder(const std::string& name) const { return modsFolder() / name; }

void ModsFixture::makeModsFolder() const { std::filesystem::create_directories(modsFolder()); }

std::filesystem::path ModsFixture::addMod(const std::string& name, std::optional<std::string> id) const {
    const auto folder = modFolder(name);
    std::filesystem::create_directories(folder);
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
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray ModsFixture::steamMetadata(const std::string& id, const std::string& title) {
    const std::string text = "[steamID]\r\nid=\"" + id + "\";\r\n[steamData]\r\ntitle=\"" + title +
                             "\";\r\ndescription=\"\";\r\nchangeNotes=\"\";\r\n[credits]\r\nauthor=\"\";\r\n"
                             "description_optional=\"\";\r\n";
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace guitest
