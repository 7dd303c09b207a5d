/*
 * Makes short labels for a list of file paths. A first pass gathers the different folders under
 * each file name; a second writes the bare name where there is one folder, and otherwise adds the
 * last folders that tell the files apart. Labels come out one per path and in the same order, so a
 * caller can pair them by index.
 */
#include "ui/RecentFileLabels.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace trivert {

namespace {

// The last `count` folders of `folder`, '/' between them; `whole` when that is all of them.
QString LastFolders(const QString& folder, int count, bool* whole) {
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    *whole = count >= parts.size();
    return parts.mid(std::max<qsizetype>(0, parts.size() - count)).join(QLatin1Char('/'));
}

// The fewest last folders that tell `folders` (all different) apart.
int FoldersNeeded(const QStringList& folders) {
    int deepest = 1;
    // For "/work/a" this gives 3, one more than its two folders, because the leading slash counts
    // too; the loop can thus still try both folders.
    for (const QString& folder : folders) deepest = std::max<int>(deepest, folder.count(QLatin1Char('/')) + 1);
    for (int count = 1; count < deepest; ++count) {
        QStringList tails;
        bool whole = false;
        for (const QString& folder : folders) tails << LastFolders(folder, count, &whole);
        tails.removeDuplicates();
        if (tails.size() == folders.size()) return count;
    }
    return deepest;
}

}  // namespace

QStringList RecentFileLabels(const QStringList& paths) {
    QHash<QString, QStringList> foldersByName;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QStringList& folders = foldersByName[info.fileName()];
        // A path listed twice adds its folder once, so a duplicate alone does not put a folder
        // into the label.
        if (!folders.contains(info.path())) folders << info.path();
    }
    QStringList labels;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QStringList& alike = foldersByName[info.fileName()];
        if (alike.size() < 2) {
            labels << info.fileName();
            continue;
        }
        bool whole = false;
        const QString tail = LastFolders(info.path(), FoldersNeeded(alike), &whole);
        const QString folder = whole ? info.path() : QStringLiteral("\u2026/") + tail;
        labels << QStringLiteral("%1 \u2014 %2").arg(info.fileName(), QDir::toNativeSeparators(folder));
    }
    return labels;
}

}  // namespace trivert
