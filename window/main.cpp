#include <QApplication>

#include "app/steam_api_search.h"
#include "window/MyForm.h"

int main(int argc, char** argv) {
    Project1::MyForm::readModListEarly();
    // Steam's library may also be one that a game of the user's brought; the
    // search for it runs while the window is built.
    rookvale::app::useSteamApiOfGames(/*searchEarly=*/true);
    QApplication app(argc, argv);
    // Ties the window to its desktop entry (icon and name in docks and task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("rookvale-editor"));
    // Steam is asked once the window is on screen.
    Project1::MyForm form(nullptr, nullptr, Project1::MyForm::FirstListing::AfterShow);
    form.show();
    app.exec();
    return 0;
}
