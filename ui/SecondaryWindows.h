// The application's windows besides the main one (the preview, the manual): where a new
// one goes on the screen, and the keys that close it.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QAction;
class QWidget;

namespace trivert {

// The geometry (without the frame) of a new window that would like `wanted` and needs at
// least `minimum`, in the screen's free area `available` (logical pixels, so a scaled
// screen has less of them), given the `frame` the window manager adds around it: `wanted`
// shrunk so that window and frame fit in the area (never below `minimum`), centred on
// `centre`, then moved so that the frame stays inside the area (its top-left corner first
// when it cannot fit).
QRect FirstWindowRect(const QRect& available, QSize wanted, QSize minimum, QMargins frame, QPoint centre);

// The frame the window manager will add around a new window, judged by the frame `ownerFrame`
// of the window it belongs to in the state `ownerState`: that frame while the owner shows
// one in its normal state; a usual title bar and border when it has none, or when it is
// maximized or full screen (window managers take away its borders, or all of its frame,
// then, while the new window gets them all).
QMargins ExpectedFrame(QMargins ownerFrame, Qt::WindowStates ownerState);

// FirstWindowRect on the screen of `owner`, centred on it, with the frame ExpectedFrame
// judges by `owner`'s.
QRect FirstWindowRectBeside(const QWidget* owner, QSize wanted, QSize minimum);

// Gives `window` an action that closes it on Esc, Ctrl+W and the desktop's own key for
// closing a window, while it is the active window. Returns the action.
QAction* AddCloseKeys(QWidget* window);

}  // namespace trivert
