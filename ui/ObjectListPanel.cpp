#include "ui/ObjectListPanel.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>

#include "scene/StoreQueries.h"
#include "ui/Commands.h"
#include "ui/ObjectList.h"
#include "ui/ObjectTableView.h"
#include "ui/PreviewWindow.h"

namespace trivert {

namespace {

constexpr int SWITCH_COLUMNS[3] = {COLUMN_WRAP, COLUMN_UVMAP, COLUMN_ADD};

void SetUpView(ObjectTableView* view) {
    view->setObjectName("ObjectList");
    view->setProperty("controlId", IDC_OBJECT_LIST);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSortingEnabled(false);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setAlternatingRowColors(false);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A click on the name of the one selected row, F2 or Rename edits the name in place
    // (ObjectTableView); a double click opens the preview.
    view->setItemDelegateForColumn(COLUMN_NAME, new NameEditDelegate(view));
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 5);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
}

}  // namespace

ObjectListPanel::ObjectListPanel(ObjectTableView* view, ObjectListModel& model, QWidget* owner)
    : QObject(owner), view_(view), model_(model), owner_(owner) {
    SetUpView(view_);
    QHeaderView* header = view_->horizontalHeader();
    connect(header, &QHeaderView::sectionClicked, this, &ObjectListPanel::HandleColumnClick);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != COLUMN_NAME) StretchNameColumn();
    });
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // The view connects itself to the model first, so it has taken up a reset before
    // ListShownAnew runs.
    view_->setModel(&model_);
    connect(&model_, &QAbstractItemModel::modelReset, this, &ObjectListPanel::ListShownAnew);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &ObjectListPanel::UpdateSwitchActions);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ObjectListPanel::UpdateSwitchActions);
    // A double-click on a row opens the preview of its object.
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowObjectPreview(owner_, model_, index.row()); });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &ObjectListPanel::ShowContextMenu);
    ListShownAnew();
}

void ObjectListPanel::UseActions(QAction* const (&switches)[3], QAction* preview, QMenu* contextMenu) {
    std::copy(std::begin(switches), std::end(switches), switchActions_);
    previewAction_ = preview;
    contextMenu_ = contextMenu;
    UpdateSwitchActions();
}

void ObjectListPanel::ListShownAnew() {
    // The rows start afresh, scrolled to the top; the header has forgotten the widths.
    for (int c = 0; c < OBJECT_LIST_COLUMN_COUNT; ++c) view_->setColumnWidth(c, OBJECT_LIST_COLUMNS[c].width);
    view_->scrollToTop();
    view_->horizontalScrollBar()->setValue(0);
    StretchNameColumn();
    UpdateSwitchActions();
}

bool ObjectListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Resize) StretchNameColumn();
    if (watched != view_ || event->type() != QEvent::KeyPress || !view_->hasFocus()) return false;
    // Enter on a row opens its preview, as a double-click does. The Enter that confirms a
    // name edit also comes here, passed on by the editor, which still has the focus.
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (previewAction_ != nullptr) previewAction_->trigger();
        return true;
    }
    // Shift+F10 opens the context menu where the Menu key puts it: on the current row, or at
    // the top of the list.
    if (key == Qt::Key_F10 && keyEvent->modifiers() == Qt::ShiftModifier) {
        const QRect cell = view_->visualRect(view_->currentIndex());
        const QRect shown = view_->viewport()->rect();
        ShowContextMenu(shown.intersects(cell) ? cell.center() : shown.topLeft() + QPoint(8, 8));
        return true;
    }
    return false;
}

void ObjectListPanel::ShowContextMenu(const QPoint& at) {
    UpdateSwitchActions();
    if (contextMenu_ != nullptr) contextMenu_->popup(view_->viewport()->mapToGlobal(at));
}

void ObjectListPanel::SelectRows(RowSelection mode) {
    view_->setFocus(Qt::OtherFocusReason);
    QItemSelectionModel* selection = view_->selectionModel();
    // The commands go by the loaded object count; rows the list does not hold are passed by.
    const int rows = std::min(LiveObjectCount(model_.Store()), model_.rowCount());
    for (int i = 0; i < rows; ++i) {
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
        if (mode == RowSelection::All) {
            flags |= QItemSelectionModel::Select;
        } else if (mode == RowSelection::None) {
            flags |= QItemSelectionModel::Deselect;
        } else {
            flags |= selection->isRowSelected(i, QModelIndex()) ? QItemSelectionModel::Deselect
                                                                : QItemSelectionModel::Select;
        }
        selection->select(model_.index(i, 0), flags);
    }
}

void ObjectListPanel::HandleColumnClick(int column) {
    if (!IsSwitchColumn(column)) return;
    view_->CancelPendingRename();
    QList<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    model_.FlipSwitch(column, rows);
}

void ObjectListPanel::UpdateSwitchActions() {
    if (switchActions_[0] == nullptr || view_->selectionModel() == nullptr) return;
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    for (int k = 0; k < 3; ++k) {
        bool allOn = !rows.isEmpty();
        for (const QModelIndex& index : rows) allOn = allOn && model_.SwitchIsOn(index.row(), SWITCH_COLUMNS[k]);
        switchActions_[k]->setEnabled(!rows.isEmpty());
        switchActions_[k]->setChecked(allOn);
    }
}

void ObjectListPanel::ShowPreviewOfCurrentRow() {
    QModelIndex index = view_->currentIndex();
    if (!index.isValid()) {
        const QModelIndexList rows = view_->selectionModel()->selectedRows();
        if (!rows.isEmpty()) index = rows.first();
    }
    if (index.isValid()) ShowObjectPreview(owner_, model_, index.row());
}

void ObjectListPanel::StretchNameColumn() {
    QHeaderView* header = view_->horizontalHeader();
    int others = 0;
    for (int c = 0; c < OBJECT_LIST_COLUMN_COUNT; ++c) {
        if (c != COLUMN_NAME) others += header->sectionSize(c);
    }
    const int width = std::max(OBJECT_LIST_COLUMNS[COLUMN_NAME].width, view_->viewport()->width() - others);
    if (header->sectionSize(COLUMN_NAME) != width) view_->setColumnWidth(COLUMN_NAME, width);
}

}  // namespace trivert
