// The texts of the Open Recent items.
#pragma once

#include <QString>
#include <QStringList>

namespace trivert {

// One label per path (absolute, '/' between folders), in order: the file's name, and where
// other paths of the list have the same name, its folder after " — ": the fewest last
// folders that tell these files apart, "…/" before them unless they are the whole folder.
// "/work/a/ship.3ds" and "/work/b/ship.3ds" give "ship.3ds — …/a" and "ship.3ds — …/b".
QStringList RecentFileLabels(const QStringList& paths);

}  // namespace trivert
