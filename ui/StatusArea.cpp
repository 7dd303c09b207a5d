#include "ui/StatusArea.h"

#include <QLabel>
#include <QStatusBar>

#include "ui/ElidedLabel.h"
#include "ui/StatusText.h"

namespace trivert {

StatusArea::StatusArea(QStatusBar* bar) {
    // A long message is cut off with an ellipsis rather than widening the window or running
    // under the totals; the tooltip shows it whole.
    QWidget* window = bar->window();
    line_ = new ElidedLabel(window);
    line_->setObjectName("StatusLine");
    totals_ = new QLabel(window);
    totals_->setObjectName("StatusTotals");
    unsavedMark_ = new QLabel(QStringLiteral("Unsaved switches"), window);
    unsavedMark_->setObjectName("UnsavedMark");
    unsavedMark_->setToolTip(
        QStringLiteral("Switches or names changed since the switches file was last saved, or since "
                       "the scene was opened. Options > Save Switches keeps them."));
    unsavedMark_->setStyleSheet(QStringLiteral("color: #a33a00; font-weight: bold;"));
    unsavedMark_->hide();
    bar->addWidget(line_, 1);
    bar->addPermanentWidget(unsavedMark_);
    bar->addPermanentWidget(totals_);
}

void StatusArea::Show(const StatusMessage& message) {
    warning_ = message.warning;
    line_->SetText(message.text, message.toolTip);
    QPalette colours;  // nothing set: the status bar's own
    if (message.warning) colours.setColor(QPalette::WindowText, QColor(0xa3, 0x3a, 0x00));
    line_->setPalette(colours);
}

void StatusArea::ShowTotals(const QString& totals) {
    totals_->setText(totals);
}

void StatusArea::ShowUnsaved(bool unsaved) {
    unsavedMark_->setVisible(unsaved);
}

void StatusArea::ShowBusy(bool busy) {
    totals_->setVisible(!busy);
}

QString StatusArea::Line() const {
    return line_->Text();
}

QString StatusArea::Totals() const {
    return totals_->text();
}

}  // namespace trivert
