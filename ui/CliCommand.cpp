#include "ui/CliCommand.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "scene/StoreQueries.h"

namespace trivert {

namespace {

constexpr int kMaxListedChanges = 8;

QString ObjectName(const SceneStore& store, int i) { return QString::fromUtf8(TextView(store.Objects[i].Name)); }

// The word that selects object i on the command line: its name when no other object has it
// and it cannot be read as an index or as "all"; else its index.
QString ObjectToken(const SceneStore& store, int i) {
    const QString name = ObjectName(store, i);
    bool digits = !name.isEmpty();
    for (QChar c : name) digits = digits && c.isDigit();
    if (name.isEmpty() || digits || name == QLatin1String("all")) return QString::number(i);
    for (int j = 0; j < LiveObjectCount(store); ++j) {
        if (j != i && ObjectName(store, j) == name) return QString::number(i);
    }
    return name;
}

QString Describe(const SceneStore& store, int i) {
    return QStringLiteral("\"%1\" (object %2)").arg(ObjectName(store, i)).arg(i);
}

QString YesNo(int value) { return QString::fromLatin1(value != 0 ? "Yes" : "No"); }

// One line per switch that differs between `from` and `to`.
QStringList Changes(const SceneStore& store, const SwitchSnapshot& from, const SwitchSnapshot& to) {
    QStringList lines;
    const std::size_t n = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int object = static_cast<int>(i);
        const struct {
            const char* name;
            int before, after;
        } switches[] = {{"Wrap", from[i].Wrap, to[i].Wrap},
                        {"UVMap", from[i].UVMap, to[i].UVMap},
                        {"Add", from[i].Add, to[i].Add}};
        for (const auto& s : switches) {
            if ((s.before != 0) == (s.after != 0)) continue;
            lines << QStringLiteral("%1 of %2: %3 to %4")
                         .arg(QString::fromLatin1(s.name), Describe(store, object), YesNo(s.before), YesNo(s.after));
        }
    }
    if (lines.size() > kMaxListedChanges) {
        const qsizetype more = lines.size() - kMaxListedChanges;
        lines = lines.mid(0, kMaxListedChanges);
        lines << QStringLiteral("and %1 more").arg(more);
    }
    return lines;
}

QString SaveName(const SaveRecord& save, std::size_t index) {
    return QStringLiteral("save %1 (%2)").arg(index + 1).arg(QFileInfo(QString::fromStdString(save.path)).fileName());
}

// The switch options that turn the load's defaults into `wanted`.
QStringList SwitchOptions(const SceneStore& store, const SwitchSnapshot& wanted) {
    QStringList wrap, uvmap, noUvmap, skip;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int object = static_cast<int>(i);
        const QString token = ObjectToken(store, object);
        const bool fileUv = store.Objects[object].HasTexVerts != 0;
        if (wanted[i].Wrap != 0) wrap << token;
        if ((wanted[i].UVMap != 0) && !fileUv) uvmap << token;
        if ((wanted[i].UVMap == 0) && fileUv) noUvmap << token;
        if (wanted[i].Add == 0) skip << token;
    }
    QStringList words;
    const struct {
        const char* option;
        const QStringList& objects;
    } groups[] = {{"--wrap", wrap}, {"--uvmap", uvmap}, {"--no-uvmap", noUvmap}, {"--skip", skip}};
    for (const auto& group : groups) {
        if (group.objects.isEmpty()) continue;
        words << QString::fromLatin1(group.option) << ShellQuote(group.objects.join(QLatin1Char(',')));
    }
    return words;
}

}  // namespace

QString ShellQuote(const QString& text) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_,./:=@%+-]+$"));
    if (safe.match(text).hasMatch()) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

SwitchSnapshot TakeSwitches(const SceneStore& store) {
    SwitchSnapshot snapshot;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        snapshot.push_back({store.Rows[i].Wrap != 0, store.Rows[i].UVMap != 0, store.Rows[i].Add != 0});
    }
    return snapshot;
}

CliCommand BuildCliCommand(const SceneStore& store, const std::vector<SaveRecord>& saves, const QString& program) {
    CliCommand result;
    QStringList problems;
    for (std::size_t k = 1; k < saves.size(); ++k) {
        if (saves[k].switches == saves[k - 1].switches) continue;
        problems << QStringLiteral("Between %1 and %2:").arg(SaveName(saves[k - 1], k - 1), SaveName(saves[k], k));
        for (const QString& line : Changes(store, saves[k - 1].switches, saves[k].switches)) problems << "  " + line;
    }
    if (!problems.isEmpty()) {
        result.explanation = QStringLiteral(
                                 "The switches were changed between two saves. trivert-cli sets every switch before "
                                 "its first save, so one call cannot make these files again:\n\n") +
                             problems.join(QLatin1Char('\n')) +
                             QStringLiteral("\n\nNothing was copied. Open the file again, set the switches and save "
                                            "to get a command line for those saves.");
        return result;
    }

    const SwitchSnapshot current = TakeSwitches(store);
    const SwitchSnapshot& used = saves.empty() ? current : saves.front().switches;
    QStringList words = {ShellQuote(program)};
    words << SwitchOptions(store, used);
    for (const SaveRecord& save : saves) {
        if (save.failed) continue;
        words << QString::fromLatin1(save.kind == OutputKind::Include ? "--include" : "--zeb")
              << ShellQuote(QString::fromStdString(save.path));
    }
    // Absolute, so that the command works from any folder (a file named on the program's
    // command line may have been given relative).
    words << ShellQuote(QFileInfo(QString::fromUtf8(TextView(store.LoadedFileName))).absoluteFilePath());
    result.reproducible = true;
    result.command = words.join(QLatin1Char(' '));
    if (!saves.empty() && current != used) {
        result.explanation = QStringLiteral("The command line makes the saves again; these changes made after the "
                                            "last save are not in it:\n\n") +
                             Changes(store, used, current).join(QLatin1Char('\n'));
    }
    return result;
}

}  // namespace trivert
