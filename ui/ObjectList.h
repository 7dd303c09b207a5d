// The object list: a table model that formats every cell on demand from the store's
// ObjectRows, and the delegate that limits the in-place name edit.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "scene/SceneStore.h"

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
    {" 3D Object", 169}, {"Material", 169}, {"Vertices", 80}, {"Faces", 80},
    {"Wrap", 80},        {"UVMap", 80},     {"Add", 80},
};

// The in-place name editor takes at most this many characters.
inline constexpr int NAME_EDIT_LIMIT = 20;

// The switch a header click on `column` flips, or null for columns without one.
int* RowSwitch(ObjectRow& row, int column);

// Row i shows store.Rows[i]. The number of rows is fixed when the model is built (after a
// load, the store's ObjectCount); a failed load that leaves the list standing thus keeps
// showing, and editing, the previous rows. Column 0 is editable; nothing is stored here.
class ObjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ObjectListModel(SceneStore& store, int rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0: the edited name, cut to fit the row's 20-byte Name (19 bytes and the end).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Has the view redraw rows first .. last (clipped to the rows shown).
    void RefreshRows(int first, int last);

private:
    SceneStore& store_;
    int rows_;
};

// Editor for the name column: a line edit that takes at most NAME_EDIT_LIMIT characters.
class NameEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// The text stored for an edited name: UTF-8, cut to at most 19 bytes without splitting a
// character.
std::string StoredNameText(const QString& text);

}  // namespace trivert
