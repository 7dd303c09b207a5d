// A one-line text that takes the room it is given and no more: what does not fit is cut at
// its end with an ellipsis, and the tooltip holds the whole text. The status bar's message
// line is one, so that no message widens the window or runs under the totals beside it.
#pragma once

#include <QFrame>
#include <QString>

namespace trivert {

class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Shows `text`; the tooltip is `toolTip`, or the whole text when that is empty.
    void SetText(const QString& text, const QString& toolTip = QString());
    // The whole text, and the part of it on view (with the ellipsis when cut).
    const QString& Text() const { return text_; }
    QString ShownText() const;
    bool IsElided() const { return ShownText() != text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace trivert
