// The object list in the main window: the view set up over the session's model, its column
// widths, the selection commands, the switch items that follow the selected rows, the
// context menu, Enter for the preview and the header clicks that flip a switch.
#pragma once

#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QWidget;

namespace trivert {

class ObjectListModel;
class ObjectTableView;

enum class RowSelection { All, None, Invert };

class ObjectListPanel : public QObject {
    Q_OBJECT
public:
    // Sets up `view` over `model`; previews open as windows of `owner`.
    ObjectListPanel(ObjectTableView* view, ObjectListModel& model, QWidget* owner);

    // The items of the Wrap, UVMap and Add switches (in that order), Preview and the
    // context menu, made from the command table.
    void UseActions(QAction* const (&switches)[3], QAction* preview, QMenu* contextMenu);
    // A click on the header of `column`: columns 4, 5 and 6 flip their switch in every
    // selected row; the others do nothing.
    void HandleColumnClick(int column);
    // Exactly what a click on the column's header does (a rename about to open is dropped).
    void FlipSelected(int column) { HandleColumnClick(column); }
    void SelectRows(RowSelection mode);
    // Shows the current row's object (else the first selected) in the preview window.
    void ShowPreviewOfCurrentRow();
    // The list's context menu at `at` (viewport coordinates).
    void ShowContextMenu(const QPoint& at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After the model showed its store anew: column widths and scroll place as at the start.
    void ListShownAnew();
    // The name column takes the room the others leave.
    void StretchNameColumn();
    // Each switch item checked when every selected row has the switch on.
    void UpdateSwitchActions();

    ObjectTableView* view_;
    ObjectListModel& model_;
    QWidget* owner_;
    QAction* switchActions_[3] = {};
    QAction* previewAction_ = nullptr;
    QMenu* contextMenu_ = nullptr;
};

}  // namespace trivert
