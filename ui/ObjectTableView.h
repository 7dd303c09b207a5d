// The table view of the object list. Names are renamed only on purpose:
// - a click on the name of a selected row starts an edit only while that row is the only
//   one selected, and only after the double-click time, so that a double-click opens the
//   preview instead; a key, a double-click, a switch change or another click before then
//   cancels it;
// - F2 renames the current row whatever its current column;
// - Escape in the editor cancels the edit.
#pragma once

#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>

namespace trivert {

class ObjectTableView : public QTableView {
    Q_OBJECT
public:
    explicit ObjectTableView(QWidget* parent = nullptr);

    // Opens the name editor of `row` and makes its name cell current; false when the row
    // cannot be edited (no such row, or an editor is open already).
    bool StartRename(int row);
    // The row F2 and the Rename command act on: the current row, else the first selected.
    int RenameRow() const;
    // Drops a click's edit that has not opened yet.
    void CancelPendingRename();
    bool RenamePending() const { return pending_.isActive(); }
    // Closes an open name editor: with `keep` its text becomes the name, else it is dropped.
    void FinishRename(bool keep);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The row whose name cell is at `index`, when it is the one row selected; else -1.
    int SoleSelectedNameRow(const QModelIndex& index) const;
    void OpenPendingRename();

    QTimer pending_;
    QPersistentModelIndex pendingIndex_;
    int pressedRow_ = -1;  // the press landed on the name of the one selected row
};

}  // namespace trivert
