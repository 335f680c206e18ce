#include <QApplication>

#include "window/MyForm.h"

int main(int argc, char** argv) {
    Project1::MyForm::readModListEarly();
    QApplication app(argc, argv);
    // Ties the window to its desktop entry (icon and name in docks and task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("rookvale-editor"));
    Project1::MyForm form;
    form.show();
    app.exec();
    return 0;
}
