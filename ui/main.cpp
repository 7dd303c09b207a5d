#include <QApplication>

#include "ui/Artwork.h"
#include "ui/Commands.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trivert"));
    // Lets the desktop match the windows to the installed desktop entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("org.trivert.Trivert"));
    QApplication::setWindowIcon(trivert::AppIcon());
    // The store, and with it every loaded array, goes with the window when the loop ends.
    trivert::MainWindow window;
    window.show();
    return app.exec();
}
