/*
 * Draws one line of text cut to the frame's current width, while the full string is kept for the
 * tooltip and the size hint. SetText stores the string and asks for a new layout and a repaint;
 * each paint works out the cut anew through ShownText, so a resize needs no state of its own.
 */
#include "ui/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace trivert {

ElidedLabel::ElidedLabel(QWidget* parent) : QFrame(parent) {
    // As wide as the layout makes it, whatever the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetText(const QString& text, const QString& toolTip) {
    text_ = text;
    setToolTip(toolTip.isEmpty() ? text : toolTip);
    updateGeometry();
    update();
}

QString ElidedLabel::ShownText() const {
    // One line: line breaks in a message show as blanks.
    QString line = text_;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A frame narrower than its margins gives a negative width, which is raised to 0.
    return fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, contentsRect().width()));
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    return QSize(metrics.horizontalAdvance(text_) + margins.left() + margins.right(),
                 metrics.height() + margins.top() + margins.bottom());
}

QSize ElidedLabel::minimumSizeHint() const {
    // A width of 1 lets a layout shrink the label below its text.
    return QSize(1, sizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

}  // namespace trivert
