// The settings of the desktop application: recent files, remembered folders and the window
// place.
#pragma once

#include <QSettings>
#include <memory>

namespace trivert {

// One INI file in the user's configuration folder.
std::unique_ptr<QSettings> AppSettings();

}  // namespace trivert
