/*
 * Builds the white client area and the yellow notice bar, and places the toolbar, the object list
 * and the notice bar by hand instead of with a Qt layout. Showing the bar, hiding it and resizing
 * the widget all end in Relayout, which works out the geometry afresh from the current size and
 * from whether the bar is hidden. Dismiss hides the bar here; a click on Reload is just passed on
 * as a signal.
 */
#include "ui/ClientArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>

#include "ui/Commands.h"
#include "ui/ObjectTableView.h"

namespace trivert {

FileChangedBar::FileChangedBar(QWidget* parent) : QFrame(parent) {
    setObjectName("FileChangedBar");
    setFrameShape(QFrame::StyledPanel);
    // A child widget does not fill itself with its Window colour unless autoFillBackground is on,
    // so the palette and that flag belong together.
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
    setPalette(yellow);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    text_ = new QLabel(this);
    // QLabel otherwise guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
    text_->setTextFormat(Qt::PlainText);
    reload_ = new QPushButton(QStringLiteral("Reload"), this);
    reload_->setObjectName("ReloadButton");
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
    dismiss->setObjectName("DismissButton");
    layout->addWidget(text_, 1);
    layout->addWidget(reload_);
    layout->addWidget(dismiss);
    connect(reload_, &QPushButton::clicked, this, &FileChangedBar::ReloadClicked);
    connect(dismiss, &QPushButton::clicked, this, &FileChangedBar::DismissClicked);
}

void FileChangedBar::SetText(const QString& text, bool reloadable) {
    text_->setText(text);
    reload_->setVisible(reloadable);
}

ClientAreaWidget::ClientAreaWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("ClientArea");
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("ToolBar");
    toolBar_->setProperty("controlId", IDC_TOOLBAR);
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    view_ = new ObjectTableView(this);
    changedBar_ = new FileChangedBar(this);
    changedBar_->hide();
    connect(changedBar_, &FileChangedBar::DismissClicked, this, &ClientAreaWidget::HideChangedBar);
}

void ClientAreaWidget::ShowChangedBar(const QString& text, bool reloadable) {
    // The text goes in before Relayout, because the bar's size hint depends on its contents.
    changedBar_->SetText(text, reloadable);
    changedBar_->show();
    Relayout();
}

void ClientAreaWidget::HideChangedBar() {
    changedBar_->hide();
    Relayout();
}

void ClientAreaWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void ClientAreaWidget::Relayout() {
    toolBar_->setGeometry(0, 0, width(), TOOLBAR_BAND_HEIGHT);
    // The bar that offers Reload takes the bottom of the client area while it shows.
    const int bar = changedBar_->isHidden() ? 0 : changedBar_->sizeHint().height();
    // With a height of 400 and a bar of 30 the list gets 400 - 28 - 30 = 342 and the bar starts at
    // 370; when there is too little height the list stops at 0.
    const int listHeight = std::max(0, height() - TOOLBAR_BAND_HEIGHT - bar);
    view_->setGeometry(0, TOOLBAR_BAND_HEIGHT, width(), listHeight);
    if (bar > 0) changedBar_->setGeometry(0, TOOLBAR_BAND_HEIGHT + listHeight, width(), bar);
}

}  // namespace trivert
