/*
 * Works out where a new window goes and gives it its closing shortcuts. FirstWindowRectBeside
 * gathers the screen, the centre and a judgement of the frame, and FirstWindowRect turns these
 * into a rectangle by arithmetic alone. The frame margins are added before the placing and taken
 * off again at the end, so the result is a geometry without the frame.
 */
#include "ui/SecondaryWindows.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace trivert {

namespace {

// What a window manager usually adds when the owner's own frame is not known.
constexpr QMargins USUAL_FRAME(8, 32, 8, 8);

QMargins FrameOf(const QWidget* window) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    return ExpectedFrame(frame, window->windowState());
}

}  // namespace

QMargins ExpectedFrame(QMargins ownerFrame, Qt::WindowStates ownerState) {
    const bool normal = !(ownerState & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    return normal && !ownerFrame.isNull() ? ownerFrame : USUAL_FRAME;
}

QRect FirstWindowRect(const QRect& available, QSize wanted, QSize minimum, QMargins frame, QPoint centre) {
    // An area of 1000 by 700 with margins 8, 32, 8, 8 leaves room for 984 by 660, so a wanted 1200
    // by 600 becomes 984 by 600. The minimum is applied last and wins over the room.
    const int roomWidth = available.width() - frame.left() - frame.right();
    const int roomHeight = available.height() - frame.top() - frame.bottom();
    const QSize size(std::max(minimum.width(), std::min(wanted.width(), roomWidth)),
                     std::max(minimum.height(), std::min(wanted.height(), roomHeight)));
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(centre);
    // Inside the area: the right and bottom edges first, so that the top-left corner wins.
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    // These two moves must come last: when the frame is larger than the area they override the two
    // above, and the excess hangs off the right and bottom.
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    return outer.marginsRemoved(frame);
}

QRect FirstWindowRectBeside(const QWidget* owner, QSize wanted, QSize minimum) {
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    // Without a screen there is no area to fit into, so only the size is settled.
    if (screen == nullptr) return QRect(QPoint(0, 0), wanted.expandedTo(minimum));
    const QRect available = screen->availableGeometry();
    // An owner not yet shown has no dependable position or frame, so the screen's centre and the
    // usual frame stand in.
    const bool placed = owner != nullptr && owner->isVisible();
    const QMargins frame = placed ? FrameOf(owner) : USUAL_FRAME;
    const QPoint centre = placed ? owner->frameGeometry().center() : available.center();
    return FirstWindowRect(available, wanted, minimum, frame, centre);
}

QAction* AddCloseKeys(QWidget* window) {
    QList<QKeySequence> keys = {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    // The platform's list may hold Ctrl+W as well; skipping known keys keeps each one in the
    // action once.
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!keys.contains(key)) keys << key;
    }
    // The window is the action's parent and deletes it, so the returned pointer lives no longer
    // than the window.
    auto* close = new QAction(QObject::tr("Close"), window);
    close->setObjectName("CloseWindow");
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
    return close;
}

}  // namespace trivert
