/*
 * Builds the ordered list of places for the manual and picks the first usable one, without opening
 * it.
 */
#include "ui/UserManual.h"

#include <QDir>
#include <QFileInfo>

#include "ui/Commands.h"

namespace trivert {

QString FirstReadableFile(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // A folder bearing the manual's name is passed over.
        if (info.isFile() && info.isReadable()) return info.absoluteFilePath();
    }
    return QString();
}

QStringList ManualCandidates(const QString& programDir, const QString& sourceDocs) {
    const QDir dir(programDir);
    const QString name = QString::fromLatin1(USER_MANUAL_NAME);
    // For a program in /usr/bin the third entry becomes /usr/share/doc/trivert/ plus the name, as
    // cleanPath() folds the "..".
    QStringList candidates = {
        dir.filePath(name),
        dir.filePath("docs/" + name),
        QDir::cleanPath(dir.filePath("../share/doc/trivert/" + name)),
    };
    if (!sourceDocs.isEmpty()) candidates << QDir(sourceDocs).filePath(name);
    return candidates;
}

}  // namespace trivert
