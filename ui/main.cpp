#include <QApplication>

#include "ui/Artwork.h"
#include "ui/Commands.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trivert"));
    QApplication::setWindowIcon(trivert::AppIcon());
    // The store, and with it every loaded array, goes with the window when the loop ends.
    trivert::MainWindow window;
    window.show();
    return app.exec();
}
