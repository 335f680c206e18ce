#include <QApplication>

#include "window/MyForm.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Project1::MyForm form;
    form.show();
    app.exec();
    return 0;
}
