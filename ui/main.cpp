#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "TrivertVersion.h"
#include "ui/Artwork.h"
#include "ui/Commands.h"
#include "ui/MainWindow.h"
#include "ui/SceneSession.h"
#include "ui/StartupFile.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trivert"));
    QApplication::setApplicationVersion(QStringLiteral(TRIVERT_VERSION));
    // Lets the desktop match the windows to the installed desktop entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("org.trivert.Trivert"));
    QApplication::setWindowIcon(trivert::AppIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts 3D Studio scenes into mesh data for Vexalon applications."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A scene to open at start-up: a .3ds, .obj, .gltf or .glb file."));
    parser.process(app);

    // The store, and with it every loaded array, goes with the window when the loop ends.
    trivert::MainWindow window;
    window.show();
    // A file named on the command line is opened once the window is up.
    if (const std::optional<QString> file = trivert::StartupFile(QApplication::arguments())) {
        QTimer::singleShot(0, &window, [&window, path = *file] { window.Session().OpenPath(path); });
    }
    return app.exec();
}
