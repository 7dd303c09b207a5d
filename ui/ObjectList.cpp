#include "ui/ObjectList.h"

#include <QLineEdit>

namespace trivert {

int* RowSwitch(ObjectRow& row, int column) {
    switch (column) {
        case COLUMN_WRAP: return &row.Wrap;
        case COLUMN_UVMAP: return &row.UVMap;
        case COLUMN_ADD: return &row.Add;
        default: return nullptr;
    }
}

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

ObjectListModel::ObjectListModel(SceneStore& store, int rows, QObject* parent)
    : QAbstractTableModel(parent), store_(store), rows_(rows < 0 ? 0 : (rows > MAX_OBJECTS ? MAX_OBJECTS : rows)) {}

int ObjectListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ObjectListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : OBJECT_LIST_COLUMN_COUNT;
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= OBJECT_LIST_COLUMN_COUNT) return {};
    ObjectRow& row = store_.Rows[index.row()];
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
        default: return QString::fromLatin1(*RowSwitch(row, index.column()) != 0 ? "Yes" : "No");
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
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_ || index.column() != COLUMN_NAME) {
        return false;
    }
    CopyText(store_.Rows[index.row()].Name, StoredNameText(value.toString()));
    emit dataChanged(index, index);
    return true;
}

void ObjectListModel::RefreshRows(int first, int last) {
    if (first < 0) first = 0;
    if (last >= rows_) last = rows_ - 1;
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, OBJECT_LIST_COLUMN_COUNT - 1), {Qt::DisplayRole});
}

QWidget* NameEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(NAME_EDIT_LIMIT);
    return editor;
}

}  // namespace trivert
