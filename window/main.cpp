#include <QApplication>

#include "app/steam_api_search.h"
#include "window/MyForm.h"

int main(int argc, char** argv) {
    Project1::MyForm::readModListEarly();
    // Steam's library may also be one that a game of the user's brought.
    rookvale::app::useSteamApiOfGames();
    QApplication app(argc, argv);
    // Ties the window to its desktop entry (icon and name in docks and task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("rookvale-editor"));
    // Steam is asked once the window is on screen.
    Project1::MyForm form(nullptr, nullptr, Project1::MyForm::FirstListing::AfterShow);
    form.show();
    app.exec();
    return 0;
}
