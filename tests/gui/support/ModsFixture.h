#pragma once
// A private application-data folder for one window test. The constructor
// makes a temporary folder and points XDG_DATA_HOME at it (so MyForm never
// touches the real home), XDG_RUNTIME_DIR at an empty folder in it (so no
// Workshop service answers unless the test starts one), and HOME and
// XDG_CONFIG_HOME at folders in it (no Steam of the machine, no kept choice
// of the mods folder); ROOKVALE_MODS_DIR and STEAM_DIR are unset. The
// destructor restores the variables and removes the folder. Build the mods folder content BEFORE constructing MyForm:
// the launch check scans it in the constructor.
//
//     guitest::ModsFixture fixture;                 // XDG_DATA_HOME = <tmp>
//     fixture.addMod("Plume", "123");               // <tmp>/Rookvale/mods/Plume/steam_metadata.ini, id 123
//     fixture.addMod("Bare");                       // folder only, no steam_metadata.ini
//     fixture.writeFile("mods.txt", "Plume\r\nBare\r\n");
//     Project1::MyForm form(&dialogs);
//
// Paths given to addMod/writeFile are relative to the mods folder.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace guitest {

class ModsFixture {
public:
    ModsFixture();
    ~ModsFixture();
    ModsFixture(const ModsFixture&) = delete;
    ModsFixture& operator=(const ModsFixture&) = delete;

    bool isValid() const { return dir_.isValid(); }
    // The folder XDG_DATA_HOME points at.
    std::filesystem::path appData() const;
    // HOME and XDG_CONFIG_HOME, both empty at first.
    std::filesystem::path home() const;
    std::filesystem::path configFolder() const;
    // <appData>/Rookvale/mods (not created until something is written).
    std::filesystem::path modsFolder() const;
    // <modsFolder>/<name>
    std::filesystem::path modFolder(const std::string& name) const;

    // Creates the mods folder (empty).
    void makeModsFolder() const;
    // Creates the mod folder `name`; with an id, also its steam_metadata.ini
    // in the editor's nine-line format (id written as given, between quotes).
    std::filesystem::path addMod(const std::string& name, std::optional<std::string> id = std::nullopt) const;
    // Writes `bytes` to <modsFolder>/<relative>, making the folders on the
    // way. Bytes are written as given (use "\r\n" for the editor's files).
    std::filesystem::path writeFile(const std::filesystem::path& relative, const QByteArray& bytes) const;
    // Whole content of <modsFolder>/<relative>; empty when missing.
    QByteArray readFile(const std::filesystem::path& relative) const;

    // The nine-line steam_metadata.ini the editor writes, with the given id.
    static QByteArray steamMetadata(const std::string& id, const std::string& title = "");

private:
    QTemporaryDir dir_;
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

}  // namespace guitest
