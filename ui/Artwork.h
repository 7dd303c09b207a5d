// The application's pictures, drawn in code: icons 101 and 104 and the toolbar strip 108.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace trivert {

// Icon 101 (the window icon) or 104 (the About box); a null pixmap for other numbers.
// Both are 32 x 32 pixels.
QPixmap IconPixmap(int id);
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
