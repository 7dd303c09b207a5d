/*
 * Turns mouse and key input on a table into name edits. A press notes whether it landed on the
 * name cell of the only selected row, the matching release starts a one-shot timer, and the
 * timer's end opens the editor if that row is still the only one selected and the view has focus.
 * Key presses, further mouse presses and double-clicks stop the timer before the base class sees
 * them. The timed edit and F2 both end in StartRename.
 */
#include "ui/ObjectTableView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/ObjectList.h"

namespace trivert {

ObjectTableView::ObjectTableView(QWidget* parent) : QTableView(parent) {
    // Edits start here only (StartRename); a program may still call edit().
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &ObjectTableView::OpenPendingRename);
}

bool ObjectTableView::StartRename(int row) {
    CancelPendingRename();
    if (model() == nullptr || row < 0 || row >= model()->rowCount() || state() == EditingState) return false;
    const QModelIndex name = model()->index(row, COLUMN_NAME);
    // NoUpdate moves the current cell without touching the selection.
    selectionModel()->setCurrentIndex(name, QItemSelectionModel::NoUpdate);
    scrollTo(name);
    edit(name);
    return state() == EditingState;
}

int ObjectTableView::RenameRow() const {
    if (currentIndex().isValid()) return currentIndex().row();
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ObjectTableView::CancelPendingRename() {
    pending_.stop();
    pendingIndex_ = QPersistentModelIndex();
}

void ObjectTableView::FinishRename(bool keep) {
    CancelPendingRename();
    if (state() != EditingState || model() == nullptr) return;
    // The editor is looked for in the current row, because StartRename made that row current
    // before it opened the editor.
    QWidget* editor = indexWidget(model()->index(currentIndex().row(), COLUMN_NAME));
    if (editor == nullptr) return;
    // Has to come before closeEditor, which gives up the editor whose text is written to the model
    // here.
    if (keep) commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int ObjectTableView::SoleSelectedNameRow(const QModelIndex& index) const {
    if (!index.isValid() || index.column() != COLUMN_NAME || selectionModel() == nullptr) return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.size() == 1 && rows.first().row() == index.row() ? index.row() : -1;
}

void ObjectTableView::mousePressEvent(QMouseEvent* event) {
    CancelPendingRename();
    const bool plain = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    // Asked before the base class handles the press, because that may change the selection: the
    // click that first selects a row gives -1 here and so starts no edit.
    pressedRow_ = plain ? SoleSelectedNameRow(indexAt(event->position().toPoint())) : -1;
    QTableView::mousePressEvent(event);
}

void ObjectTableView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    const int row = SoleSelectedNameRow(at);
    if (pressedRow_ >= 0 && row == pressedRow_ && event->button() == Qt::LeftButton) {
        pendingIndex_ = at;
        pending_.start(QApplication::doubleClickInterval());
    }
    pressedRow_ = -1;
}

void ObjectTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    CancelPendingRename();
    pressedRow_ = -1;
    QTableView::mouseDoubleClickEvent(event);
}

void ObjectTableView::keyPressEvent(QKeyEvent* event) {
    CancelPendingRename();
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        StartRename(RenameRow());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ObjectTableView::OpenPendingRename() {
    // A persistent index follows its row when rows move and turns invalid when the row is removed,
    // which SoleSelectedNameRow answers with -1.
    const QModelIndex index = pendingIndex_;
    pendingIndex_ = QPersistentModelIndex();
    // The selection may have changed meanwhile: the row must still be the only one selected.
    const int row = SoleSelectedNameRow(index);
    if (row >= 0 && hasFocus()) StartRename(row);
}

}  // namespace trivert
