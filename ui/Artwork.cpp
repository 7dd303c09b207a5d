#include "ui/Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>

#include "ui/Commands.h"

namespace trivert {

namespace {

// The application's emblem: a small triangle mesh (one triangle cut into four) in white and
// yellow on a blue tile, drawn into `box`. Used for icon 101, the application icons of every
// size and toolbar image 2. The shapes are laid out on a 32-unit grid scaled to the box; the
// lines and corner dots grow with it but never fall below what stays visible at 15 pixels.
void DrawMeshTile(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = box.width();
    const qreal k = s / 32.0;
    const qreal r = s * 0.14;
    QLinearGradient tile(box.topLeft(), box.bottomRight());
    tile.setColorAt(0.0, QColor(0x2a, 0x5d, 0xc8));
    tile.setColorAt(1.0, QColor(0x0b, 0x24, 0x70));
    const qreal edge = std::max(1.0 * k, 0.8);
    p.setPen(QPen(QColor(0x06, 0x14, 0x40), edge));
    p.setBrush(tile);
    const qreal half = std::max(edge / 2, 0.5);
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), r, r);

    const QPointF a(box.left() + s * 0.50, box.top() + s * 0.14);
    const QPointF b(box.left() + s * 0.12, box.top() + s * 0.84);
    const QPointF c(box.left() + s * 0.88, box.top() + s * 0.84);
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2, ca = (c + a) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd4, 0x2a));
    p.drawPolygon(QPolygonF({ab, bc, ca}));
    QPen wire(Qt::white, std::max(1.6 * k, 1.0));
    wire.setJoinStyle(Qt::RoundJoin);
    p.setPen(wire);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({a, b, c}));
    p.drawPolygon(QPolygonF({ab, bc, ca}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal dot = std::max(2.2 * k, 1.2);
    for (const QPointF& v : {a, b, c}) p.drawEllipse(v, dot, dot);
    p.restore();
}

// Icon 104: the same mesh on a round badge, for the About box.
void DrawAboutBadge(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QRadialGradient disc(box.center(), box.width() / 2);
    disc.setColorAt(0.0, QColor(0x3c, 0x7c, 0xe8));
    disc.setColorAt(1.0, QColor(0x0b, 0x24, 0x70));
    const qreal edge = std::max(box.width() / 32.0, 0.8);
    const qreal half = std::max(edge / 2, 0.5);
    p.setPen(QPen(QColor(0x06, 0x14, 0x40), edge));
    p.setBrush(disc);
    p.drawEllipse(box.adjusted(half, half, -half, -half));
    p.restore();
    const qreal inset = box.width() * 0.16;
    QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF a(inner.left() + inner.width() * 0.50, inner.top() + inner.height() * 0.08);
    const QPointF b(inner.left(), inner.bottom() - inner.height() * 0.08);
    const QPointF c(inner.right(), inner.bottom() - inner.height() * 0.08);
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2, ca = (c + a) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd4, 0x2a));
    p.drawPolygon(QPolygonF({ab, bc, ca}));
    p.setPen(QPen(Qt::white, std::max(1.5 * box.width() / 32.0, 1.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({a, b, c}));
    p.drawPolygon(QPolygonF({ab, bc, ca}));
    p.restore();
}

// Image 1: a purple star with eight sharp spikes.
void DrawSpikyStar(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre = box.center();
    const qreal outer = box.height() / 2.0;
    const qreal inner = outer * 0.38;
    QPolygonF star;
    const int spikes = 8;
    for (int k = 0; k < spikes * 2; ++k) {
        const qreal angle = -M_PI / 2 + k * M_PI / spikes;
        const qreal radius = (k % 2 == 0) ? outer : inner;
        star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    p.setPen(QPen(QColor(0x40, 0x00, 0x50), 0.9));
    p.setBrush(QColor(0xa0, 0x20, 0xd0));
    p.drawPolygon(star);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xb0, 0xff));
    p.drawEllipse(centre, 1.3, 1.3);
    p.restore();
}

// Image 3: ".h", the dot in red and the letter in black, drawn pixel by pixel so that it
// looks the same whatever fonts are installed.
void DrawDotH(QPainter& p, int x0) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(0xd0, 0x00, 0x00);
    p.fillRect(x0 + 2, 10, 3, 3, red);
    const QColor black(0x00, 0x00, 0x00);
    p.fillRect(x0 + 7, 1, 2, 12, black);  // stem
    p.fillRect(x0 + 9, 5, 3, 2, black);   // shoulder
    p.fillRect(x0 + 11, 6, 2, 7, black);  // right leg
    p.fillRect(x0 + 12, 6, 1, 1, black);
    p.fillRect(x0 + 6, 1, 1, 1, black);  // serif
    p.restore();
}

// Image 7: a yellow question mark with a dark outline.
void DrawQuestionMark(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal x = box.left();
    QPainterPath hook;
    hook.moveTo(x + 4.5, 5.0);
    hook.cubicTo(x + 4.5, 1.2, x + 11.5, 1.2, x + 11.5, 4.8);
    hook.cubicTo(x + 11.5, 7.0, x + 8.0, 7.2, x + 8.0, 9.6);
    p.setBrush(Qt::NoBrush);
    QPen outline(QColor(0x60, 0x40, 0x00), 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(outline);
    p.drawPath(hook);
    p.drawPoint(QPointF(x + 8.0, 12.6));
    QPen fill(QColor(0xff, 0xe0, 0x10), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(fill);
    p.drawPath(hook);
    p.drawPoint(QPointF(x + 8.0, 12.6));
    p.restore();
}

}  // namespace

QPixmap IconPixmap(int id) {
    return IconPixmap(id, 32);
}

QPixmap IconPixmap(int id, int size) {
    if ((id != IDI_MAIN && id != IDI_ABOUT) || size <= 0) return QPixmap();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawIcon(p, id, QRectF(0, 0, size, size));
    return pixmap;
}

void DrawIcon(QPainter& p, int id, const QRectF& box) {
    if (id == IDI_MAIN) {
        DrawMeshTile(p, box);
    } else if (id == IDI_ABOUT) {
        DrawAboutBadge(p, box);
    }
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : APP_ICON_SIZES) icon.addPixmap(IconPixmap(IDI_MAIN, size));
    return icon;
}

QPixmap ToolbarStrip(qreal scale) {
    if (scale < 1.0) scale = 1.0;
    QPixmap strip(qCeil(TOOLBAR_STRIP_WIDTH * scale), qCeil(TOOLBAR_STRIP_HEIGHT * scale));
    strip.setDevicePixelRatio(scale);
    strip.fill(Qt::transparent);
    QPainter p(&strip);  // draws in strip pixels; the device pixel ratio scales it
    auto cell = [](int n) { return QRectF(n * TOOLBAR_IMAGE_WIDTH, 0, TOOLBAR_IMAGE_WIDTH, TOOLBAR_STRIP_HEIGHT); };
    DrawSpikyStar(p, cell(1));
    DrawMeshTile(p, QRectF(2 * TOOLBAR_IMAGE_WIDTH + 0.5, 0, 15, 15));
    DrawDotH(p, 3 * TOOLBAR_IMAGE_WIDTH);
    DrawQuestionMark(p, cell(7));
    return strip;
}

QPixmap ToolbarImage(const QPixmap& strip, int n) {
    const qreal scale = strip.devicePixelRatio();
    QPixmap image(qCeil(TOOLBAR_IMAGE_WIDTH * scale), qCeil(TOOLBAR_STRIP_HEIGHT * scale));
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    if (n >= 0 && n < TOOLBAR_IMAGE_COUNT) {
        QPainter p(&image);
        const QRectF source(n * TOOLBAR_IMAGE_WIDTH * scale, 0, TOOLBAR_IMAGE_WIDTH * scale, image.height());
        p.drawPixmap(QRectF(0, 0, TOOLBAR_IMAGE_WIDTH, image.height() / scale), strip, source);
    }
    return image;
}

QIcon ToolbarIcon(int n) {
    QIcon icon;
    for (qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0}) icon.addPixmap(ToolbarImage(ToolbarStrip(scale), n));
    return icon;
}

}  // namespace trivert
