#include "ui/ObjectList.h"

#include <QLineEdit>
#include <algorithm>

#include "scene/StoreQueries.h"

namespace trivert {

namespace {

int& RowSwitch(ObjectRow& row, int column) {
    switch (column) {
        case COLUMN_WRAP: return row.Wrap;
        case COLUMN_UVMAP: return row.UVMap;
        default: return row.Add;
    }
}

// The value a load gives the switch of `column` (see Load3dsFile).
int LoadedSwitch(const SceneStore& store, int object, int column) {
    switch (column) {
        case COLUMN_WRAP: return 0;
        case COLUMN_UVMAP: return store.Objects[object].HasTexVerts;
        default: return 1;
    }
}

}  // namespace

std::string StoredNameText(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::size_t n = static_cast<std::size_t>(bytes.size());
    if (n > NAME_SIZE - 1) {
        n = NAME_SIZE - 1;
        // Step back over continuation bytes so that no character is cut in half.
        while (n > 0 && (static_cast<unsigned char>(bytes[static_cast<qsizetype>(n)]) & 0xC0) == 0x80) --n;
    }
    return std::string(bytes.constData(), n);
}

ObjectListModel::ObjectListModel(SceneStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(&store), rows_(LiveObjectCount(store)) {}

void ObjectListModel::ShowStore(SceneStore& store) {
    beginResetModel();
    store_ = &store;
    rows_ = LiveObjectCount(store);
    endResetModel();
}

int ObjectListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ObjectListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : OBJECT_LIST_COLUMN_COUNT;
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= OBJECT_LIST_COLUMN_COUNT) return {};
    ObjectRow& row = store_->Rows[index.row()];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == COLUMN_NAME ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
        case COLUMN_NAME: return QString::fromUtf8(TextView(row.Name));
        case COLUMN_MATERIAL: return QString::fromUtf8(TextView(row.Material));
        case COLUMN_VERTICES: return QString::number(row.Vertices);
        case COLUMN_FACES: return QString::number(row.Faces);
        default: {
            const bool on = RowSwitch(row, index.column()) != 0;
            if (role == Qt::EditRole) return on;
            return QString::fromLatin1(on ? "Yes" : "No");
        }
    }
}

QVariant ObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= OBJECT_LIST_COLUMN_COUNT) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) return QString::fromLatin1(OBJECT_LIST_COLUMNS[section].title);
    if (role == Qt::TextAlignmentRole) {
        // Every column is centred but the first, which a report list keeps left-aligned.
        return section == COLUMN_NAME ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    }
    return {};
}

Qt::ItemFlags ObjectListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == COLUMN_NAME) f |= Qt::ItemIsEditable;
    return f;
}

bool ObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_) return false;
    ObjectRow& row = store_->Rows[index.row()];
    if (index.column() == COLUMN_NAME) {
        CopyText(row.Name, StoredNameText(value.toString()));
    } else if (IsSwitchColumn(index.column())) {
        bool number = false;
        const int on = value.toInt(&number) != 0 ? 1 : 0;
        if (!number) return false;
        if (RowSwitch(row, index.column()) == on) return true;
        RowSwitch(row, index.column()) = on;
    } else {
        return false;
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool ObjectListModel::SwitchIsOn(int row, int column) const {
    if (row < 0 || row >= rows_ || !IsSwitchColumn(column)) return false;
    return RowSwitch(store_->Rows[row], column) != 0;
}

void ObjectListModel::FlipSwitch(int column, const QList<int>& rows) {
    if (!IsSwitchColumn(column)) return;
    for (int row : rows) setData(index(row, column), !SwitchIsOn(row, column));
}

void ObjectListModel::RestoreLoadedSwitch(int column) {
    if (!IsSwitchColumn(column)) return;
    const int objects = std::min(LiveObjectCount(*store_), rows_);
    for (int row = 0; row < objects; ++row) setData(index(row, column), LoadedSwitch(*store_, row, column));
}

QWidget* NameEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(NAME_EDIT_LIMIT);
    return editor;
}

}  // namespace trivert
