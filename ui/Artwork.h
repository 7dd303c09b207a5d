// The application's pictures, drawn in code: icons 101 and 104 and the toolbar strip 108.
#pragma once

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace trivert {

// Icon 101 (the window icon) or 104 (the About box); a null pixmap for other numbers.
// Both are 32 x 32 pixels unless a size is given; the artwork is drawn at that size.
QPixmap IconPixmap(int id);
QPixmap IconPixmap(int id, int size);

// Draws icon 101 or 104 into `box` of any painter (a pixmap, an SVG document).
void DrawIcon(QPainter& p, int id, const QRectF& box);

// The sizes the application icon is drawn at, for the window and the installed icon theme.
inline constexpr int APP_ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};

// The window icon: icon 101 at every size of APP_ICON_SIZES.
QIcon AppIcon();

// Bitmap 108: the toolbar strip, 144 x 15 pixels, image n at x = 16n. Images 1 (a purple
// spiky star), 2 (a small application icon), 3 (".h" in red and black) and 7 (a yellow
// question mark) are drawn; the rest of the strip is left clear. With a `scale` above 1 the
// strip is drawn anew with that many device pixels per pixel (device pixel ratio `scale`),
// so that it stays sharp on a high-density screen.
QPixmap ToolbarStrip(qreal scale = 1.0);

// Image n of the strip (16 x 15, at the strip's device pixel ratio); images lying beyond
// the strip come out clear.
QPixmap ToolbarImage(const QPixmap& strip, int n);

// Image n as an icon drawn for the screen scales 1, 1.25, 1.5, 2 and 3.
QIcon ToolbarIcon(int n);

}  // namespace trivert
