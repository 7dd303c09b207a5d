/*
 * Picks the scene to open at start-up; unknown options do not stop the program, and an empty first
 * argument counts as no file.
 */
#include "ui/StartupFile.h"

#include <QCommandLineParser>

namespace trivert {

std::optional<QString> StartupFile(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addPositionalArgument("file", "A scene to open at start-up: a .3ds, .obj, .gltf or .glb file.");
    parser.parse(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return files.first();
}

}  // namespace trivert
