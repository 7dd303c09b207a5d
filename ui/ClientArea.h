// The client area of the main window below the menu bar: white, with the toolbar band along
// its top, the object list filling the rest, and the bar that offers Reload when the open
// file changed on disk along its bottom while it shows.
#pragma once

#include <QFrame>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolBar;

namespace trivert {

class ObjectTableView;

// The bar that offers Reload: a line of text, Reload and Dismiss.
class FileChangedBar : public QFrame {
    Q_OBJECT
public:
    explicit FileChangedBar(QWidget* parent);
    // `reloadable`: Reload is offered (not for a file that is gone).
    void SetText(const QString& text, bool reloadable = true);

signals:
    void ReloadClicked();
    void DismissClicked();

private:
    QLabel* text_;
    QPushButton* reload_;
};

class ClientAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit ClientAreaWidget(QWidget* parent);

    QToolBar* ToolBar() const { return toolBar_; }
    ObjectTableView* View() const { return view_; }
    FileChangedBar* ChangedBar() const { return changedBar_; }
    // Shows the bar with `text`, or hides it.
    void ShowChangedBar(const QString& text, bool reloadable = true);
    void HideChangedBar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The toolbar band 28 pixels high at the top, the list below it down to the bar.
    void Relayout();

    QToolBar* toolBar_;
    ObjectTableView* view_;
    FileChangedBar* changedBar_;
};

}  // namespace trivert
