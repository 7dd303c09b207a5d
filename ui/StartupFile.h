// The .3ds file named on the desktop program's command line.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace trivert {

// The first positional argument, if any. `arguments` starts with the program name, as
// QCoreApplication::arguments() does.
std::optional<QString> StartupFile(const QStringList& arguments);

}  // namespace trivert
