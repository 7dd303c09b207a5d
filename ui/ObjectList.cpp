/*
 * Presents the rows of a scene store as a Qt table and turns edits of names and switches into
 * undoable steps. The editing methods build whole RowEdit values from the store and hand them to
 * PushEdits, which drops rows that would not change and pushes a RowsEditCommand. Pushing runs
 * redo, so the first write, undo and redo all go through PutRow, which writes the store and emits
 * dataChanged. The store pointer, the row count and the undo history belong together and are
 * replaced together in ShowStore.
 */
#include "ui/ObjectList.h"

#include <QFont>
#include <QLineEdit>
#include <QUndoStack>
#include <algorithm>

#include "export/IdentifierNames.h"
#include "scene/StoreQueries.h"
#include "scene/Switch.h"

namespace trivert {

namespace {

// The switch a switch column shows.
Switch ColumnSwitch(int column) {
    // Any column other than Wrap and UVMap falls to Add, so callers make sure of a switch column
    // first; in data() the earlier cases leave only columns 4 to 6.
    switch (column) {
        case COLUMN_WRAP: return Switch::Wrap;
        case COLUMN_UVMAP: return Switch::UVMap;
        default: return Switch::Add;
    }
}

int SwitchColumn(Switch which) {
    switch (which) {
        case Switch::Wrap: return COLUMN_WRAP;
        case Switch::UVMap: return COLUMN_UVMAP;
        case Switch::Add: break;
    }
    return COLUMN_ADD;
}

int& RowSwitch(ObjectRow& row, int column) {
    return SwitchField(row, ColumnSwitch(column));
}

int& EditSwitch(RowEdit& edit, int column) {
    return SwitchField(edit.Switches, ColumnSwitch(column));
}

}  // namespace

// One step of the undo history: rows and what they held before and after it.
class RowsEditCommand : public QUndoCommand {
public:
    RowsEditCommand(ObjectListModel* model, const QString& text, std::vector<int> rows, RowEdits before, RowEdits after)
        : QUndoCommand(text),
          model_(model),
          rows_(std::move(rows)),
          before_(std::move(before)),
          after_(std::move(after)) {}
    void undo() override { Put(before_); }
    void redo() override { Put(after_); }

private:
    void Put(const RowEdits& edits) {
        for (std::size_t k = 0; k < rows_.size(); ++k) model_->PutRow(rows_[k], edits[k]);
    }
    ObjectListModel* model_;
    std::vector<int> rows_;
    RowEdits before_, after_;
};

std::string StoredNameText(const QString& text) {
    // The limit is in bytes, not characters: ten é make 20 bytes, one more than the 19 that fit,
    // so nine remain. The array has to outlive the view passed on.
    const QByteArray bytes = text.toUtf8();
    return CutName(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString SwitchTitle(int column) {
    switch (column) {
        case COLUMN_WRAP: return QStringLiteral("Wrap");
        case COLUMN_UVMAP: return QStringLiteral("UV Map");
        default: return QStringLiteral("Add");
    }
}

ObjectListModel::ObjectListModel(SceneStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(&store), rows_(LiveObjectCount(store)), undo_(new QUndoStack(this)) {}

void ObjectListModel::ShowStore(SceneStore& store) {
    // Views read the model again once endResetModel() signals, so the store and the row count must
    // both be in place by then.
    beginResetModel();
    // The steps recorded so far name rows of the scene shown until now.
    undo_->clear();
    store_ = &store;
    // The count is held from here on, so rowCount() stays steady between resets even if the
    // store's live count changes.
    rows_ = LiveObjectCount(store);
    endResetModel();
}

int ObjectListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ObjectListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : OBJECT_LIST_COLUMN_COUNT;
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= OBJECT_LIST_COLUMN_COUNT) return {};
    ObjectRow& row = store_->Rows[index.row()];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == COLUMN_NAME ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    }
    if (index.column() == COLUMN_NAME && IsRenamed(index.row())) {
        if (role == Qt::FontRole) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        if (role == Qt::ToolTipRole) return RenamedNote(index.row());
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
    if (index.isValid() && index.column() == COLUMN_NAME && !readOnly_) f |= Qt::ItemIsEditable;
    return f;
}

bool ObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (readOnly_ || role != Qt::EditRole || !index.isValid() || index.row() >= rows_) return false;
    // A copy of the whole row: the fields not edited keep their present values, and a refusal
    // further down leaves the store untouched.
    RowEdit edit = TakeRowEdit(*store_, index.row());
    QString text;
    if (index.column() == COLUMN_NAME) {
        edit.Name = StoredNameText(value.toString());
        text = QStringLiteral("Rename %1").arg(QString::fromUtf8(TextView(store_->Objects[index.row()].Name)));
    } else if (IsSwitchColumn(index.column())) {
        bool number = false;
        // toInt() turns true into 1 and the text 5 into 5, both stored as 1; for the text Yes it
        // sets number to false and the edit is refused.
        EditSwitch(edit, index.column()) = value.toInt(&number) != 0 ? 1 : 0;
        if (!number) return false;
        text = QStringLiteral("Set %1").arg(SwitchTitle(index.column()));
    } else {
        return false;
    }
    PushEdits(text, {index.row()}, {edit});
    return true;
}

bool ObjectListModel::SwitchIsOn(int row, int column) const {
    if (row < 0 || row >= rows_ || !IsSwitchColumn(column)) return false;
    return RowSwitch(store_->Rows[row], column) != 0;
}

void ObjectListModel::FlipSwitch(int column, const QList<int>& rows) {
    if (!IsSwitchColumn(column)) return;
    std::vector<int> flipped;
    RowEdits after;
    for (int row : rows) {
        if (row < 0 || row >= rows_) continue;
        RowEdit edit = TakeRowEdit(*store_, row);
        // The new value is worked out before anything is written, so a row listed twice still
        // flips once, and a selection of on, off becomes off, on.
        EditSwitch(edit, column) = SwitchIsOn(row, column) ? 0 : 1;
        flipped.push_back(row);
        after.push_back(std::move(edit));
    }
    PushEdits(QStringLiteral("Flip %1").arg(SwitchTitle(column)), flipped, after);
}

void ObjectListModel::RestoreLoadedSwitch(int column) {
    if (!IsSwitchColumn(column)) return;
    const int objects = std::min(LiveObjectCount(*store_), rows_);
    std::vector<int> rows;
    RowEdits after;
    for (int row = 0; row < objects; ++row) {
        RowEdit edit = TakeRowEdit(*store_, row);
        RowEdit loaded = LoadedRowEdit(*store_, row);
        // Only this one field comes from the loaded state; the name and the other two switches
        // stay as they are now.
        EditSwitch(edit, column) = EditSwitch(loaded, column);
        rows.push_back(row);
        after.push_back(std::move(edit));
    }
    PushEdits(QStringLiteral("Reset %1").arg(SwitchTitle(column)), rows, after);
}

void ObjectListModel::ApplyEdits(const RowEdits& edits, const QString& text) {
    // With 10 edits for 8 rows n is 8 and the last two edits are ignored; with 3 edits only rows 0
    // to 2 can change.
    const int n = std::min(static_cast<int>(edits.size()), std::min(LiveObjectCount(*store_), rows_));
    std::vector<int> rows;
    for (int row = 0; row < n; ++row) rows.push_back(row);
    PushEdits(text, rows, RowEdits(edits.begin(), edits.begin() + n));
}

void ObjectListModel::PushEdits(const QString& text, const std::vector<int>& rows, const RowEdits& after) {
    // FlipSwitch(), RestoreLoadedSwitch() and ApplyEdits() do not look at the flag themselves, so
    // the refusal has to sit here.
    if (readOnly_) return;
    // Only the rows that change make the step; a change of nothing is no step.
    std::vector<int> changed;
    RowEdits before, wanted;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        RowEdit now = TakeRowEdit(*store_, rows[k]);
        RowEdit next = after[k];
        // Cut before comparing: a name too long for the row whose cut form equals the present one
        // then counts as no change.
        next.Name = CutName(next.Name);
        if (now == next) continue;
        changed.push_back(rows[k]);
        before.push_back(std::move(now));
        wanted.push_back(std::move(next));
    }
    if (changed.empty()) return;
    // push() takes ownership of the command and calls its redo() at once, which is what writes the
    // new values to the store.
    undo_->push(new RowsEditCommand(this, text, changed, before, wanted));
}

void ObjectListModel::PutRow(int row, const RowEdit& edit) {
    if (row < 0 || row >= rows_) return;
    const RowEdit before = TakeRowEdit(*store_, row);
    PutRowEdit(*store_, row, edit);
    // Read back rather than taken from edit, so the signals follow what the store holds after the
    // write.
    const RowEdit after = TakeRowEdit(*store_, row);
    if (before.Name != after.Name) {
        // The italics and the tooltip depend on the name as well, so their roles are reported
        // along with the text.
        emit dataChanged(index(row, COLUMN_NAME), index(row, COLUMN_NAME),
                         {Qt::DisplayRole, Qt::EditRole, Qt::FontRole, Qt::ToolTipRole});
    }
    for (const Switch which : ALL_SWITCHES) {
        if (SwitchField(before.Switches, which) == SwitchField(after.Switches, which)) continue;
        const int column = SwitchColumn(which);
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
    }
}

bool ObjectListModel::IsRenamed(int row) const {
    if (row < 0 || row >= rows_ || row >= LiveObjectCount(*store_)) return false;
    return TextView(store_->Rows[row].Name) != TextView(store_->Objects[row].Name);
}

QString ObjectListModel::RenamedNote(int row) const {
    // There is no range check here: data() calls this only after IsRenamed() has accepted the row.
    const QString stored = QString::fromUtf8(TextView(store_->Objects[row].Name));
    const QString head =
        QStringLiteral("Renamed in this list only:\nthe saved files keep the scene's name \u201c%1\u201d").arg(stored);
    if (store_->Rows[row].Add == 0) return head + QStringLiteral(";\nAdd is off, so they leave the object out.");
    const IncludeNames names = PickIncludeNames(*store_);
    const std::string& name = names.objectNames[static_cast<std::size_t>(row)];
    // arg() binds to this literal before the addition, so a %1 inside the scene's name in head is
    // left alone.
    return head + QStringLiteral(".\nThe include file defines it as %1,\nwith Vertex_%2, Faces_%2 and the rest.")
                      .arg(QString::fromStdString(UpperCase(name)), QString::fromStdString(name));
}

QWidget* NameEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The limit counts characters, so 20 accented letters can still be typed; StoredNameText()
    // makes the cut to bytes when the edit is stored.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(NAME_EDIT_LIMIT);
    return editor;
}

}  // namespace trivert
