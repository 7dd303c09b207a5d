/*
 * Holds independent helpers that work on names, paths, arguments and settings, and share no state.
 * The manual is found in two steps: ManualCandidates builds the paths in order of preference
 * without looking at the disk, and FirstReadableFile then tests them. IncludeNameNotes compares
 * the names picked for the include file with those of the store, index by index.
 */
#include "ui/ShellHelpers.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "export/IdentifierNames.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

}  // namespace

std::string DefaultSaveName(std::string_view loaded, std::string_view extension) {
#ifdef _WIN32
    const std::size_t slash = loaded.find_last_of("/\\");
#else
    const std::size_t slash = loaded.find_last_of('/');
#endif
    // Only a dot after this position can start an extension: "models.v2/ship" keeps its folder's
    // dot and just gains the extension, while "models.v2/ship.3ds" is cut back to "models.v2/ship"
    // first.
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = loaded.find_last_of('.');
    std::string name(loaded);
    // A dot that leads the file name (".hidden") starts no extension.
    if (dot != std::string_view::npos && dot > nameStart) name.resize(dot);
    name += extension;
    return name;
}

std::vector<std::string> IncludeNameNotes(const SceneStore& store) {
    const IncludeNames names = PickIncludeNames(store);
    std::vector<std::string> notes;
    for (std::size_t m = 0; m < names.materialConstants.size(); ++m) {
        const std::string_view name = TextView(store.Materials[m].MatName);
        // Dropping the first two characters, the M_ prefix, leaves the part to compare with the
        // scene's own name.
        if (names.materialConstants[m].substr(2) != name) {
            notes.push_back("material \"" + std::string(name) + "\" is " + names.materialConstants[m]);
        }
    }
    for (std::size_t i = 0; i < names.objectNames.size(); ++i) {
        // Rows, Objects and objectNames share one index; an object whose Add is 0 is not exported,
        // so its name needs no note.
        if (store.Rows[i].Add == 0) continue;
        const std::string_view name = TextView(store.Objects[i].Name);
        if (names.objectNames[i] != name) {
            notes.push_back("object \"" + std::string(name) + "\" is " + UpperCase(names.objectNames[i]));
        }
        const std::string_view material = TextView(store.Objects[i].MaterialName);
        // The name "NULL" is exempt because it asks for no table entry. This test is separate from
        // the one above, so one object can give two notes.
        if (material != "NULL" && FindMaterial(store, material) < 0) {
            notes.push_back("object \"" + std::string(name) + "\" names no material of the table (\"" +
                            std::string(material) + "\"), so it refers to M_NULL");
        }
    }
    return notes;
}

QString FirstReadableFile(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // The isFile test keeps out a folder that happens to bear the name. The path is returned
        // absolute, so it holds even if the working directory changes later.
        if (info.isFile() && info.isReadable()) return info.absoluteFilePath();
    }
    return QString();
}

QStringList ManualCandidates(const QString& programDir, const QString& sourceDocs) {
    const QDir dir(programDir);
    QStringList candidates = {
        dir.filePath("manual.html"),
        dir.filePath("docs/manual.html"),
        QDir::cleanPath(dir.filePath("../share/doc/trivert/manual.html")),
    };
    if (!sourceDocs.isEmpty()) candidates << QDir(sourceDocs).filePath("manual.html");
    return candidates;
}

std::optional<QString> StartupFile(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addPositionalArgument("file", "A scene to open at start-up: a .3ds, .obj, .gltf or .glb file.");
    // Unlike process(), parse() does not end the program on an unknown option, and its result is
    // ignored, so the positional arguments are still used.
    parser.parse(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return files.first();
}

std::unique_ptr<QSettings> AppSettings() {
    // Each call makes a new object that the caller owns; objects with the same names reach the
    // same INI file.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("trivert"),
                                       QStringLiteral("trivert"));
}

QString ShellQuote(const QString& text) {
    // The + demands at least one character, so an empty text is quoted as '' and remains a word of
    // its own.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_,./:=@%+-]+$"));
    if (safe.match(text).hasMatch()) return text;
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString CountText(long long count, const char* singular, const char* plural) {
    // Only exactly 1 takes the singular; 0 gives "0 objects".
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? singular : plural);
}

}  // namespace trivert
