#include "ui/ShellHelpers.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "scene/StoreQueries.h"

namespace trivert {

namespace {

bool IsIdentifierCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether "M_" + name is a C identifier: the prefix makes any first character legal.
bool MakesIdentifier(std::string_view name) { return std::all_of(name.begin(), name.end(), IsIdentifierCharacter); }

void AddOnce(std::vector<std::string>& names, std::string_view name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

}  // namespace

std::string DefaultSaveName(std::string_view loaded, std::string_view extension) {
#ifdef _WIN32
    const std::size_t slash = loaded.find_last_of("/\\");
#else
    const std::size_t slash = loaded.find_last_of('/');
#endif
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = loaded.find_last_of('.');
    std::string name(loaded);
    // A dot that leads the file name (".hidden") starts no extension.
    if (dot != std::string_view::npos && dot > nameStart) name.resize(dot);
    name += extension;
    return name;
}

std::vector<std::string> NonIdentifierMaterialNames(const SceneStore& store) {
    std::vector<std::string> names;
    const int materials = LiveMaterialCount(store);
    for (int m = 0; m < materials; ++m) {
        const std::string_view name = TextView(store.Materials[m].MatName);
        if (!MakesIdentifier(name)) AddOnce(names, name);
    }
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects; ++i) {
        if (store.Rows[i].Add == 0) continue;
        const std::string_view name = TextView(store.Objects[i].MaterialName);
        if (!MakesIdentifier(name)) AddOnce(names, name);
    }
    return names;
}

QString FirstReadableFile(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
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
    parser.addPositionalArgument("file", "A .3ds file to open at start-up.");
    parser.parse(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return files.first();
}

std::unique_ptr<QSettings> AppSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("trivert"),
                                       QStringLiteral("trivert"));
}

QString ShellQuote(const QString& text) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_,./:=@%+-]+$"));
    if (safe.match(text).hasMatch()) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString CountText(long long count, const char* singular, const char* plural) {
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? singular : plural);
}

}  // namespace trivert
