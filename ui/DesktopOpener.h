// Opening a file with the program the desktop has for its type, and finding out whether
// one did.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QObject;

namespace trivert {

// How long the desktop's opener may run before it counts as having opened the file: a
// desktop without a file manager of its own runs the viewer from the opener, which then
// only ends when the viewer does. Giving up takes xdg-open several seconds where it tries
// every browser it knows, so the wait is long; the answer comes as soon as it ends.
inline constexpr std::chrono::milliseconds DESKTOP_OPENER_PATIENCE{30000};

// Opens `file` with the desktop's program for it and calls `done` (on this thread, while
// `context` lives) with whether one took it.
//
// QDesktopServices::openUrl cannot say that on the free desktops: it reports success as
// soon as it has started xdg-open, which then gives up (exit status 3 or 4) when no program
// opens the type, and nothing shows. So where xdg-open is found (on the PATH) it is run and
// watched: a zero exit status, or still running after `patience`, is success; any other exit
// status, or failing to start, is not. Elsewhere (Windows, macOS, no xdg-open) openUrl's
// answer stands; it tries a browser of its own first.
void OpenWithDesktop(const QString& file, QObject* context, std::function<void(bool opened)> done,
                     std::chrono::milliseconds patience = DESKTOP_OPENER_PATIENCE);

}  // namespace trivert
