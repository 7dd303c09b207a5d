// The settings of the desktop application: recent files, remembered folders and the window
// place, each under a key named here and nowhere else.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace trivert {

enum class SettingKey {
    RecentFiles,       // the last files opened, newest first
    OpenFolder,        // the folder of the last file opened
    SaveFolder,        // the folder of the last save
    SaveSourceFolder,  // the folder of the file loaded at the last save
    WindowGeometry,    // the main window's place and size
    PreviewFlat,       // the preview lights each face by its own plane
    PreviewNormals,    // the preview draws the vertex normals
};

// The key's name in the settings file.
QString SettingName(SettingKey key);

// One INI file in the user's configuration folder.
std::unique_ptr<QSettings> AppSettings();

QVariant ReadSetting(SettingKey key);
void WriteSetting(SettingKey key, const QVariant& value);
void RemoveSetting(SettingKey key);

// The folder of `file`, kept under `key`; the folder kept under `key` while it still exists,
// else empty.
void RememberFolder(SettingKey key, const QString& file);
QString RememberedFolder(SettingKey key);

// The recent files, newest first, at most `RECENT_FILES_MAX`.
QStringList RecentFiles();
// `path` made absolute at the head of the recent files, once.
void AddRecentFile(const QString& path);
void ForgetRecentFile(const QString& path);
void ClearRecentFiles();

}  // namespace trivert
