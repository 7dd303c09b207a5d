// The object list: its columns, the table model that shows and edits the store's
// ObjectRows, and the delegate that limits the in-place name edit.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "scene/RowEdits.h"
#include "scene/SceneStore.h"

class QUndoStack;

namespace trivert {

struct ObjectListColumn {
    const char* title;
    int width;  // pixels
};

inline constexpr int OBJECT_LIST_COLUMN_COUNT = 7;
inline constexpr int COLUMN_NAME = 0;
inline constexpr int COLUMN_MATERIAL = 1;
inline constexpr int COLUMN_VERTICES = 2;
inline constexpr int COLUMN_FACES = 3;
inline constexpr int COLUMN_WRAP = 4;
inline constexpr int COLUMN_UVMAP = 5;
inline constexpr int COLUMN_ADD = 6;

inline constexpr ObjectListColumn OBJECT_LIST_COLUMNS[OBJECT_LIST_COLUMN_COUNT] = {
    {" 3D Object", 169}, {"Material", 169}, {"Vertices", 80}, {"Faces", 80}, {"Wrap", 80}, {"UVMap", 80}, {"Add", 80},
};

// The in-place name editor takes at most this many characters.
inline constexpr int NAME_EDIT_LIMIT = 20;

// Whether `column` holds one of the three switches (Wrap, UVMap, Add).
inline bool IsSwitchColumn(int column) {
    return column >= COLUMN_WRAP && column <= COLUMN_ADD;
}

// Row i shows store.Rows[i], the row of object i; every cell is formatted from it when a view
// asks. The model wraps one store at a time and keeps the number of rows it had when the
// store was last shown: ShowStore() with the store of a load that succeeded starts every view
// afresh; a load that fails never touches the store shown, which stays on view and editable.
//
// Every change of a row goes through the model and is reported with dataChanged: the name
// (column 0, as text) and the three switches (columns 4 to 6, EditRole: on or off, as a bool
// or a number; the cells show "Yes" or "No"). Each change the user makes is one step of the
// model's undo stack, however many rows it changes; showing a store starts a new history.
//
// A row whose name differs from the object's name in the file is shown in italics, with a
// tooltip saying that the saved files keep the scene's name and which C identifiers the
// include file gives the object.
class ObjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ObjectListModel(SceneStore& store, QObject* parent = nullptr);

    // Shows the objects `store` holds now, in place of the rows shown so far (a reset:
    // views drop their selection, and the undo history starts afresh). The store may be the
    // one shown before.
    void ShowStore(SceneStore& store);
    SceneStore& Store() const { return *store_; }
    QUndoStack* UndoStack() const { return undo_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0: the edited name, cut to fit the row's 20-byte Name (19 bytes and the end).
    // Columns 4 to 6: the switch, on for any non-zero number. Other columns refuse.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Whether the switch of `column` is on in `row`; false outside the rows and switches.
    bool SwitchIsOn(int row, int column) const;
    // Flips the switch of `column` in each of `rows`, each row on its own.
    void FlipSwitch(int column, const QList<int>& rows);
    // Gives the switch of `column` back the value the load gave it, for every loaded object
    // (the object count of the store, not the rows on view): Wrap off, UVMap on where the
    // file held texture coordinates, Add on.
    void RestoreLoadedSwitch(int column);
    // Gives rows 0 .. edits.size() - 1 (within the rows shown) the names and switches of
    // `edits`, as one step named `text` in the undo history; nothing when nothing changes.
    void ApplyEdits(const RowEdits& edits, const QString& text);

    // Whether the row's name differs from the name the file gives its object.
    bool IsRenamed(int row) const;

    // While a load or a save runs the rows can be looked at and selected, not changed: no
    // cell is editable and every edit is refused.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

private:
    friend class RowsEditCommand;
    // Records the change of `rows` to `after` as one undoable step, and makes it.
    void PushEdits(const QString& text, const std::vector<int>& rows, const RowEdits& after);
    // Writes `edit` into `row` and reports the cells that changed.
    void PutRow(int row, const RowEdit& edit);
    QString RenamedNote(int row) const;

    SceneStore* store_;
    int rows_ = 0;
    QUndoStack* undo_;
    bool readOnly_ = false;
};

// Editor for the name column: a line edit that takes at most NAME_EDIT_LIMIT characters.
class NameEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The text stored for an edited name: UTF-8, cut to at most 19 bytes without splitting a
// character.
std::string StoredNameText(const QString& text);

// The title of a switch column as the Options menu's items name it: "Wrap", "UV Map", "Add".
QString SwitchTitle(int column);

}  // namespace trivert
