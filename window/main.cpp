#include <malloc.h>

#include <QApplication>

#include "app/process_environment.h"
#include "app/steam_api_search.h"
#include "steam/connection.h"
#include "window/MyForm.h"

int main(int argc, char** argv) {
    // The program's threads (the reads ahead below, Qt's painters, Steam's)
    // share one heap besides the main thread's instead of taking one each:
    // every heap keeps its first pages however little its thread allocates.
    mallopt(M_ARENA_MAX, 2);
    // What the core reads of the environment, read once, before any thread
    // starts and before the application object may change it.
    const auto environment = rookvale::app::ProcessEnvironment::read();
    // The run's one connection to Steam (it sets the game's app ID in the
    // environment, so it comes before the threads). Its library may be one
    // that a game of the user's brought: the search for it runs while the
    // window is built; the library is checked and loaded once, when Steam is
    // first asked.
    rookvale::app::SteamApiOfGames gamesLibraries(environment.locate);
    rookvale::steam::Connection steam(environment.steam, &gamesLibraries);
    // Started in the order they are needed: the mods folder and its list as
    // the window is built, Steam once it is shown.
    Project1::MyForm::readModListEarly(environment.locate);
    gamesLibraries.searchEarly();
    QApplication app(argc, argv);
    // Ties the window to its desktop entry (icon and name in docks and task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("rookvale-editor"));
    // Steam is asked once the window is on screen.
    const Project1::RunSetup run{environment.locate, steam};
    Project1::MyForm form(nullptr, nullptr, Project1::MyForm::FirstListing::AfterShow, &run);
    form.show();
    app.exec();
    return 0;
}
