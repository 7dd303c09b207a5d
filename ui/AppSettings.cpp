/*
 * Keeps each setting under a fixed name in one INI file. The folder and recent-file functions go
 * through the read, write and remove functions, which open the settings anew for each call, so no
 * settings object is held between calls. A change to the recent files reads the whole list, edits
 * it and writes it back.
 */
#include "ui/AppSettings.h"

#include <QFileInfo>

#include "ui/Commands.h"

namespace trivert {

QString SettingName(SettingKey key) {
    switch (key) {
        case SettingKey::RecentFiles: return QStringLiteral("recentFiles");
        case SettingKey::OpenFolder: return QStringLiteral("openFolder");
        case SettingKey::SaveFolder: return QStringLiteral("saveFolder");
        case SettingKey::SaveSourceFolder: return QStringLiteral("saveSourceFolder");
        case SettingKey::WindowGeometry: return QStringLiteral("window/geometry");
        case SettingKey::PreviewFlat: return QStringLiteral("preview/flat");
        case SettingKey::PreviewNormals: return QStringLiteral("preview/normals");
    }
    return QString();
}

std::unique_ptr<QSettings> AppSettings() {
    // When the returned object is destroyed, QSettings writes its pending changes.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("trivert"),
                                       QStringLiteral("trivert"));
}

QVariant ReadSetting(SettingKey key) {
    return AppSettings()->value(SettingName(key));
}

void WriteSetting(SettingKey key, const QVariant& value) {
    AppSettings()->setValue(SettingName(key), value);
}

void RemoveSetting(SettingKey key) {
    AppSettings()->remove(SettingName(key));
}

void RememberFolder(SettingKey key, const QString& file) {
    WriteSetting(key, QFileInfo(file).absolutePath());
}

QString RememberedFolder(SettingKey key) {
    const QString folder = ReadSetting(key).toString();
    // An unset key gives an empty string, which is no directory either.
    return QFileInfo(folder).isDir() ? folder : QString();
}

QStringList RecentFiles() {
    return ReadSetting(SettingKey::RecentFiles).toStringList();
}

void AddRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removing before prepending moves a known file up: adding C to A, B, C gives C, A, B.
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > RECENT_FILES_MAX) files.removeLast();
    WriteSetting(SettingKey::RecentFiles, files);
}

void ForgetRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    // Matches the exact string, so `path` must be absolute as stored.
    files.removeAll(path);
    WriteSetting(SettingKey::RecentFiles, files);
}

void ClearRecentFiles() {
    RemoveSetting(SettingKey::RecentFiles);
}

}  // namespace trivert
