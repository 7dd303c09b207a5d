// The desktop conveniences of the main window: shortcuts, tips, the status bar, the list's
// context menu and switch keys, recent files, drag and drop, the window place and
// Copy Command Line.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>
#include <algorithm>

#include "scene/StoreQueries.h"
#include "ui/AppSettings.h"
#include "ui/ElidedLabel.h"
#include "ui/IncludeNameNotes.h"
#include "ui/MainWindow.h"
#include "ui/ObjectList.h"
#include "ui/ObjectTableView.h"
#include "ui/PreviewWindow.h"
#include "ui/RecentFileLabels.h"

namespace trivert {

namespace {

// Shortcut and status tip of each command. A standard key is taken from the platform; the
// fallback is used where the platform has none.
struct CommandExtras {
    // One row per command. AddShortcutsAndTips looks rows up by this id, so a command without a
    // row keeps the keys and tips its action was given elsewhere, as Undo and Redo do.
    int command;
    // Holds kNone where the platform is not to be asked and the fallback alone decides.
    QKeySequence::StandardKey standard;
    // May be null. Together with kNone that leaves the command without a shortcut, as for Save
    // Switches.
    const char* fallback;
    // Shown in the status bar. It is read as Latin-1, so the text must keep to those characters;
    // the tooltip is made from the menu text instead.
    const char* tip;
};

constexpr QKeySequence::StandardKey kNone = QKeySequence::UnknownKey;

const CommandExtras COMMAND_EXTRAS[] = {
    {IDM_OPEN, QKeySequence::Open, "Ctrl+O", "Open a 3D Studio (.3ds), Wavefront OBJ (.obj) or glTF 2.0 (.gltf, .glb) file and list its objects"},
    {IDM_SAVE_ZEB, QKeySequence::Save, "Ctrl+S", "Save the objects marked Add as a binary chunk file (.zeb)"},
    {IDM_SAVE_INCLUDE, QKeySequence::SaveAs, "Ctrl+Shift+S", "Save the objects marked Add as a C include file (.h)"},
    {IDM_GENERAL_INFO, kNone, "Ctrl+I", "Show the loaded file's path and its object, material, vertex and face counts"},
    {IDM_EXIT, QKeySequence::Quit, "Ctrl+Q", "Quit TRIVERT"},
    {IDM_SELECT_ALL, QKeySequence::SelectAll, "Ctrl+A", "Select every row of the object list"},
    {IDM_SELECT_NONE, QKeySequence::Deselect, "Ctrl+Shift+A", "Clear the selection of the object list"},
    {IDM_SELECT_INVERT, kNone, "Ctrl+Shift+I", "Select the rows that are not selected, and clear the others"},
    {IDM_RESET_WRAP, kNone, nullptr, "Set Wrap back to No for every object"},
    {IDM_RESET_UVMAP, kNone, nullptr, "Set UVMap back to what the file gave: Yes where it holds texture coordinates"},
    {IDM_RESET_ADD, kNone, nullptr, "Set Add back to Yes for every object"},
    {IDM_HELP, QKeySequence::HelpContents, "F1", "Open the help file, or else the user manual"},
    {IDM_ABOUT, kNone, nullptr, "Show the program's name and version"},
    {IDM_FLIP_WRAP, kNone, "W",
     "Flip Wrap of each selected row, as a click on the Wrap header does: split the faces that cross the "
     "texture seam"},
    {IDM_FLIP_UVMAP, kNone, "U", "Flip UVMap of each selected row: export the object with texture coordinates"},
    {IDM_FLIP_ADD, kNone, "A", "Flip Add of each selected row: export the object or leave it out"},
    {IDM_COPY_COMMAND_LINE, kNone, "Ctrl+Shift+C",
     "Copy the trivert-cli command line that repeats the switches and the saves made since the last load"},
    {IDM_RELOAD, kNone, "F5", "Load the open file again, keeping each object's switches and name"},
    {IDM_RENAME, kNone, "F2", "Rename the current row in the list; the saved files keep the scene's name"},
    {IDM_SAVE_SWITCHES, kNone, nullptr,
     "Save the switches and names beside the scene (ship.3ds: ship.trivert), for the next open and for trivert-cli"},
    {IDM_RESET_SWITCHES, kNone, nullptr, "Set every switch and name back to what the scene gives"},
};

// Searches the table from the top, so the order of its rows has no meaning. The pointer goes into
// static data and stays valid; null means the command has no row.
const CommandExtras* ExtrasFor(int command) {
    for (const CommandExtras& extras : COMMAND_EXTRAS) {
        if (extras.command == command) return &extras;
    }
    return nullptr;
}

// The platform's first binding wins and its other bindings are not used. Where the platform binds
// nothing to Quit, for example, the list is empty and the fallback Ctrl+Q is taken.
QKeySequence ShortcutFor(const CommandExtras& extras) {
    if (extras.standard != kNone) {
        const QList<QKeySequence> keys = QKeySequence::keyBindings(extras.standard);
        if (!keys.isEmpty()) return keys.first();
    }
    return extras.fallback ? QKeySequence(QString::fromLatin1(extras.fallback)) : QKeySequence();
}

// "Open 3DS File (Ctrl+O)": the menu text without its mnemonic, and the shortcut.
QString ToolTipText(const QString& menuText, const QKeySequence& key) {
    QString text = menuText;
    // Removes an ampersand that is not followed by another one. "&Wrap" becomes "Wrap", while of a
    // doubled ampersand the first is kept and the second removed, so "A && B" reads "A & B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (!key.isEmpty()) text += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    return text;
}

// Ties a switch column of the list to the command that flips it and to its menu text.
struct SwitchItem {
    int column;
    int command;
    const char* text;
};
// The position in this table is also the index into switchActions_. Reordering it reorders the
// Options menu and the context menu; adding a row means changing the array size and the loops that
// count to 3.
constexpr SwitchItem SWITCH_ITEMS[3] = {
    {COLUMN_WRAP, IDM_FLIP_WRAP, "&Wrap"}, {COLUMN_UVMAP, IDM_FLIP_UVMAP, "&UVMap"}, {COLUMN_ADD, IDM_FLIP_ADD, "&Add"}};

// For text shown to the user. Paths that are stored, compared or opened keep Qt's forward slashes.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Tied to US English so that the digits are grouped with commas whatever the system's locale:
// 1234567 gives "1,234,567".
QString Grouped(qint64 value) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(value); }

// "1 object", "3 objects".
QString CountText(long long count, const char* singular, const char* plural) {
    // Exactly 1 takes the singular, so an empty scene reads "0 objects".
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? singular : plural);
}

// The include file's names that differ from the scene's: the first few in the status line,
// every one in its tooltip.
QString NameNotes(const std::vector<std::string>& notes, QString* all) {
    // With five notes the status line gets the first three and "and 2 more", while the tooltip
    // text gets all five. The caller must pass a valid `all`, which is written without a check.
    constexpr std::size_t kShown = 3;
    QStringList shown;
    QStringList every;
    for (const std::string& note : notes) {
        every << QString::fromStdString(note);
        if (shown.size() < static_cast<qsizetype>(kShown)) shown << every.back();
    }
    if (notes.size() > kShown) shown << QStringLiteral("and %1 more").arg(notes.size() - kShown);
    *all = QStringLiteral("To compile as C, the include file names: ") + every.join(QStringLiteral("; "));
    return QStringLiteral("To compile as C, the include file names: ") + shown.join(QStringLiteral("; "));
}

// The settings key of the list of absolute paths, newest first.
const char* const kRecentFilesKey = "recentFiles";

}  // namespace

// Finds a menu item by the command id in its data. It looks one level deep: what lies inside a
// submenu such as Open Recent is not found. BuildContextMenu adds the result without a check, so
// the items it asks for must be in the menus by then.
QAction* MainWindow::MenuAction(int id) const {
    for (QAction* popup : menuBar()->actions()) {
        if (popup->menu() == nullptr) continue;
        for (QAction* item : popup->menu()->actions()) {
            // An action without data reads as 0, so separators and submenu entries are passed over
            // before the ids are compared.
            if (!item->isSeparator() && item->menu() == nullptr && item->data().toInt() == id) return item;
        }
    }
    return nullptr;
}

// Null for a column that holds no switch. The index found in SWITCH_ITEMS is the one
// BuildDesktopMenuItems stored the action under.
QAction* MainWindow::SwitchAction(int column) const {
    for (int k = 0; k < 3; ++k) {
        if (SWITCH_ITEMS[k].column == column) return switchActions_[k];
    }
    return nullptr;
}

// Needs the menu bar with its File and Options menus as the first two entries, and the model and
// the list view in place. It must run before AddShortcutsAndTips, which gives the new items their
// keys, and before BuildContextMenu, which shares the switch and rename actions made here.
void MainWindow::BuildDesktopMenuItems() {
    const QList<QAction*> popups = menuBar()->actions();
    QMenu* file = popups[0]->menu();
    QMenu* options = popups[1]->menu();
    // Inserts an item before `before`, or at the end of the menu when that is null. The id goes
    // into the action's data, which is how MenuAction and AddShortcutsAndTips find the item later.
    const auto addItem = [this](QMenu* menu, QAction* before, const char* text, int id) {
        auto* action = new QAction(QString::fromLatin1(text), menu);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        menu->insertAction(before, action);
        return action;
    };

    // After Open: the recent files and Reload.
    QAction* afterOpen = file->actions().value(1);
    recentMenu_ = new QMenu(QStringLiteral("Open &Recent"), file);
    recentMenu_->setObjectName("RecentFiles");
    recentMenu_->menuAction()->setStatusTip(QStringLiteral("Open one of the last files opened"));
    recentMenu_->setToolTipsVisible(true);  // each item's whole path
    // The submenu and then Reload are both inserted before the same action, the one that followed
    // Open, which gives the order Open, Open Recent, Reload.
    file->insertMenu(afterOpen, recentMenu_);
    UpdateRecentMenu();
    addItem(file, afterOpen, "&Reload", IDM_RELOAD);

    // After the resets: Reset Switches, Undo and Redo, the switches of the selected rows
    // (also on the list's context menu; their keys work while the list has the focus),
    // Rename, and the commands that write the switches out.
    addItem(options, nullptr, "Rese&t Switches", IDM_RESET_SWITCHES);
    options->addSeparator();
    // The undo stack keeps this action up to date: it is disabled while there is nothing to undo,
    // and its text gains the name of the change, such as Reset Switches.
    undoAction_ = model_->UndoStack()->createUndoAction(options, QStringLiteral("&Undo"));
    undoAction_->setData(IDM_UNDO);
    // The keys of Undo and Redo are set here because COMMAND_EXTRAS has no row for them, so
    // AddShortcutsAndTips leaves both actions as they are.
    undoAction_->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Z"))});
    undoAction_->setStatusTip(QStringLiteral("Take back the last switch change or rename"));
    redoAction_ = model_->UndoStack()->createRedoAction(options, QStringLiteral("&Redo"));
    redoAction_->setData(IDM_REDO);
    redoAction_->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    redoAction_->setStatusTip(QStringLiteral("Make the last change taken back again"));
    options->addActions({undoAction_, redoAction_});
    options->addSeparator();
    for (int k = 0; k < 3; ++k) {
        QAction* action = options->addAction(QString::fromLatin1(SWITCH_ITEMS[k].text));
        action->setCheckable(true);
        action->setData(SWITCH_ITEMS[k].command);
        // The default context would make the bare letters W, U and A shortcuts of the whole
        // window. This one limits them to the widgets the action belongs to and their children.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Makes the list one of those widgets. Without it the action would belong to the menu
        // alone and its key would do nothing while the list has the focus.
        objectView_->addAction(action);
        const int id = SWITCH_ITEMS[k].command;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // Kept under the same index as in SWITCH_ITEMS, which SwitchAction and UpdateSwitchActions
        // rely on.
        switchActions_[k] = action;
    }
    renameAction_ = addItem(options, nullptr, "Re&name", IDM_RENAME);
    // F2 is limited to the list in the same way as the switch keys. The key itself is set later,
    // from COMMAND_EXTRAS.
    renameAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    objectView_->addAction(renameAction_);
    options->addSeparator();
    addItem(options, nullptr, "Sa&ve Switches", IDM_SAVE_SWITCHES);
    addItem(options, nullptr, "Copy &Command Line", IDM_COPY_COMMAND_LINE);
}

// Run it once the menus are complete, since an item added later gets no key or tip here. The loop
// over the toolbar copies what the loop over the menus has set, so the two cannot change places.
void MainWindow::AddShortcutsAndTips() {
    for (QAction* popup : menuBar()->actions()) {
        for (QAction* item : popup->menu()->actions()) {
            const CommandExtras* extras = item->menu() ? nullptr : ExtrasFor(item->data().toInt());
            if (item->isSeparator() || extras == nullptr) continue;
            const QKeySequence key = ShortcutFor(*extras);
            item->setShortcut(key);
            item->setStatusTip(QString::fromLatin1(extras->tip));
            // Besides serving the menu item, this is the text the toolbar button of the same
            // command copies below.
            item->setToolTip(ToolTipText(item->text(), key));
        }
    }
    // The toolbar buttons run the same commands; the shortcuts stay with the menu items.
    for (QAction* entry : toolBar_->actions()) {
        if (entry->isSeparator()) continue;
        const QAction* item = MenuAction(entry->data().toInt());
        // A toolbar entry that matches no menu item keeps its own tips.
        if (item == nullptr) continue;
        entry->setToolTip(item->toolTip());
        entry->setStatusTip(item->statusTip());
    }
}

// Creates the labels that ShowStatus, ShowTotals and UpdateUnsavedMark write to, so it has to come
// before the first message. The store must exist too, since ShowTotals reads it at the end.
void MainWindow::BuildStatusBar() {
    // A long message is cut off with an ellipsis rather than widening the window or running
    // under the totals; the tooltip shows it whole.
    statusLine_ = new ElidedLabel(this);
    statusLine_->setObjectName("StatusLine");
    totalsLabel_ = new QLabel(this);
    totalsLabel_->setObjectName("StatusTotals");
    unsavedMark_ = new QLabel(QStringLiteral("Unsaved switches"), this);
    unsavedMark_->setObjectName("UnsavedMark");
    unsavedMark_->setToolTip(QStringLiteral("Switches or names changed since the switches file was last saved, or since "
                                            "the scene was opened. Options > Save Switches keeps them."));
    unsavedMark_->setStyleSheet(QStringLiteral("color: #a33a00; font-weight: bold;"));
    // Hidden until UpdateUnsavedMark finds a change.
    unsavedMark_->hide();
    // The stretch factor gives this label all the width the other two leave over.
    statusBar()->addWidget(statusLine_, 1);
    // A status tip covers the ordinary widgets of the bar for as long as it shows. Permanent
    // widgets stay visible beside it, so the mark and the totals do not flicker as the pointer
    // moves over a menu.
    statusBar()->addPermanentWidget(unsavedMark_);
    statusBar()->addPermanentWidget(totalsLabel_);
    ShowStatus(QStringLiteral("Open a .3ds, .obj, .gltf or .glb file (%1), drop one on the window, or pick a recent one.")
                   .arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
    ShowTotals();
}

QString MainWindow::StatusLine() const { return statusLine_->Text(); }

QString MainWindow::TotalsLine() const { return totalsLabel_->text(); }

void MainWindow::ShowStatus(const QString& text, bool warning, const QString& toolTip) {
    statusWarning_ = warning;
    statusLine_->SetText(text, toolTip);
    // Starting from an unset palette each time also takes back the colour of an earlier warning
    // once an ordinary message follows.
    QPalette colours;  // nothing set: the status bar's own
    if (warning) colours.setColor(QPalette::WindowText, QColor(0xa3, 0x3a, 0x00));
    statusLine_->setPalette(colours);
}

void MainWindow::ShowTotals() {
    // The counts are shown only while a file is loaded; a cube with one material then reads as 1
    // object, 1 material, 8 vertices and 12 faces.
    if (store_->FileLoaded == 0) {
        totalsLabel_->setText(QStringLiteral("No file loaded"));
        return;
    }
    totalsLabel_->setText(QStringList({CountText(store_->ObjectCount, "object", "objects"),
                                       CountText(store_->MaterialCount, "material", "materials"),
                                       CountText(store_->TotalVertices, "vertex", "vertices"),
                                       CountText(store_->TotalFaces, "face", "faces")})
                              .join(QStringLiteral("  \u00b7  ")));
}

// Expects the new scene to be in the store already, since the totals are read from there. A
// switches file that was applied is mentioned but is no warning; left-out data, a refused switches
// file or a file cut short turns the line to the warning colour.
void MainWindow::ReportLoad(const QString& path, const IoResult& result, const QString& switchesNote,
                            bool switchesRefused) {
    ShowTotals();
    AddRecentFile(path);
    RememberFolder("openFolder", path);
    // What the load left out, the switches file, and a file cut short follow the path.
    const QString detail = QString::fromStdString(result.Detail());
    QString text = QStringLiteral("Opened %1").arg(Native(path));
    // The parts are joined with + rather than put in with arg(), so a percent sign in the path or
    // in the detail is not taken for a place marker.
    if (!detail.isEmpty()) text += QStringLiteral("; ") + detail;
    if (!switchesNote.isEmpty()) text += QStringLiteral("; ") + switchesNote;
    if (result.CutShortFile()) text += QStringLiteral(", but ") + QString::fromStdString(CutShortText(*result.CutShortFile()));
    ShowStatus(text, !detail.isEmpty() || switchesRefused || result.CutShortFile().has_value());
}

// `verb` is put after both "did not" and "Could not", so it has to be a bare verb such as
// "reload".
void MainWindow::ReportFailedLoad(const QString& verb, const QString& path, const IoResult& result) {
    if (result.Status() == IoStatus::Cancelled) {
        // Passing both texts to one arg() call fills the places in a single pass, so a path that
        // itself contains %1 or %2 comes out unchanged.
        ShowStatus(QStringLiteral("Cancelled: did not %1 %2; the scene on screen stays as it was.").arg(verb, Native(path)),
                   true);
        return;
    }
    // The system's reason and the one a library gave, else what the system says now of a file
    // that cannot be opened.
    QString text = QStringLiteral("Could not %1 %2: %3").arg(verb, Native(path), LastFailure());
    // The file is tried again only when no reason was recorded and opening was what failed. After
    // any other error the file may well open, and the system would have nothing to add.
    if (lastReason_.isEmpty() && result.Error() == IoError::CantOpen) {
        const QString reason = OpenFailureReason(path);
        // Empty when the file opens by now; the message then goes without the brackets.
        if (!reason.isEmpty()) text += QStringLiteral(" (%1)").arg(reason);
    }
    if (result.CutShortFile()) text += QStringLiteral("; ") + QString::fromStdString(CutShortText(*result.CutShortFile()));
    ShowStatus(text, true);
}

// The cases are tested in order: no objects, cancelled, failed, saved. The first comes before any
// look at `result`, so an empty scene is reported as such whatever the writer returned.
void MainWindow::ReportSave(OutputKind kind, const QString& path, double milliseconds, const IoResult& result) {
    if (LiveObjectCount(*store_) == 0) {
        ShowStatus(QStringLiteral("Nothing saved: no objects are loaded, so %1 was not written.").arg(Native(path)),
                   true);
        return;
    }
    if (result.Status() == IoStatus::Cancelled) {
        // Whether a file lies at the path at this moment decides if the message speaks of an
        // earlier file being kept.
        ShowStatus(QFileInfo(path).isFile()
                       ? QStringLiteral("Save cancelled: %1 was not written; the earlier file is kept.").arg(Native(path))
                       : QStringLiteral("Save cancelled: %1 was not written.").arg(Native(path)),
                   true);
        return;
    }
    if (!result.Ok()) {
        ShowStatus(QStringLiteral("Could not save %1: %2").arg(Native(path), LastFailure()), true);
        return;
    }
    // Below 10 ms one decimal is kept, above that none: 3.14 becomes "3.1" and 42.7 becomes "43".
    const QString time = milliseconds < 10 ? QString::number(milliseconds, 'f', 1) : QString::number(qRound64(milliseconds));
    // The size is read back from the disk, so it is what the finished file really holds.
    QString text = QStringLiteral("Saved %1: %2 bytes in %3 ms").arg(Native(path), Grouped(QFileInfo(path).size()), time);
    bool warning = false;
    const int objects = LiveObjectCount(*store_);
    // Looks at the live rows alone, the first `objects` entries of Rows. A save with every Add
    // switched off still succeeds, hence a warning and not a failure.
    if (std::none_of(store_->Rows, store_->Rows + objects, [](const ObjectRow& row) { return row.Add != 0; })) {
        text += QStringLiteral(". No object is marked Add, so the file holds no mesh");
        warning = true;
    }
    // Up to here the tooltip and the line say the same. The include names then go into the line
    // shortened and into the tooltip in full.
    QString toolTip = text;
    if (kind == OutputKind::Include) {
        const std::vector<std::string> notes = IncludeNameNotes(*store_);
        if (!notes.empty()) {
            QString all;
            // NameNotes fills `all` as it returns the short form, so this line has to come before
            // the one that uses `all`.
            text += QStringLiteral(". ") + NameNotes(notes, &all);
            toolTip += QStringLiteral(". ") + all;
        }
    }
    ShowStatus(text, warning, toolTip);
}

// The tab in the text makes the menu show "Enter" in its shortcut column without binding the key.
// Call it before BuildContextMenu, which adds the action.
void MainWindow::BuildPreviewAction() {
    // Enter in the list triggers it (eventFilter). It is no shortcut: a shortcut goes by the
    // focus widget of the active window, which can still be the list while a dialog it
    // opened has not yet been activated, and would take the Enter typed into that dialog.
    previewAction_ = new QAction(QStringLiteral("&Preview\tEnter"), this);
    previewAction_->setStatusTip(QStringLiteral("Show the object in the preview window"));
    connect(previewAction_, &QAction::triggered, this, [this] { ShowPreviewOfCurrentRow(); });
}

// Fills the menu with the very actions of the menu bar, not copies, so check marks, enabled state
// and keys agree in both places. BuildDesktopMenuItems and BuildPreviewAction must have run.
void MainWindow::BuildContextMenu() {
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName("ObjectContextMenu");
    for (QAction* action : switchActions_) contextMenu_->addAction(action);
    contextMenu_->addSeparator();
    contextMenu_->addAction(renameAction_);
    contextMenu_->addAction(previewAction_);
    contextMenu_->addSeparator();
    for (int id : {IDM_SELECT_ALL, IDM_SELECT_NONE, IDM_SELECT_INVERT}) contextMenu_->addAction(MenuAction(id));
    contextMenu_->addSeparator();
    contextMenu_->addAction(MenuAction(IDM_COPY_COMMAND_LINE));
    // With this policy the view emits customContextMenuRequested instead of handling the event
    // itself, and the connection below answers it.
    objectView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(objectView_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowObjectContextMenu);
}

// `at` is in the coordinates of the list's viewport, as the signal gives it, not of the view with
// its headers. The check marks are brought up to date first so that they match the rows selected
// now.
void MainWindow::ShowObjectContextMenu(const QPoint& at) {
    UpdateSwitchActions();
    contextMenu_->popup(objectView_->viewport()->mapToGlobal(at));
}

void MainWindow::ShowObjectContextMenuFromKeyboard() {
    // Where the Menu key puts it: on the current row, or at the top of the list.
    const QRect cell = objectView_->visualRect(objectView_->currentIndex());
    // Without a current row the cell's rectangle is empty, and a row scrolled out of sight lies
    // outside the viewport. Neither intersects it, so the menu opens 8 pixels in from the top left
    // corner.
    const QRect shown = objectView_->viewport()->rect();
    ShowObjectContextMenu(shown.intersects(cell) ? cell.center() : shown.topLeft() + QPoint(8, 8));
}

void MainWindow::FlipSelectedSwitch(int column) {
    // Exactly what a click on the column's header does (a rename about to open is dropped).
    HandleColumnClick(column);
}

void MainWindow::UpdateSwitchActions() {
    // Lets this be called while the window is still being built, before the actions exist or the
    // list has its selection model.
    if (switchActions_[0] == nullptr || objectView_->selectionModel() == nullptr) return;
    const QModelIndexList rows = objectView_->selectionModel()->selectedRows();
    for (int k = 0; k < 3; ++k) {
        // Checked when every selected row has the switch on.
        bool allOn = !rows.isEmpty();
        // With two rows selected and Wrap on in just one, Wrap is shown unchecked. With no
        // selection it is unchecked as well, and disabled below.
        for (const QModelIndex& index : rows) allOn = allOn && model_->SwitchIsOn(index.row(), SWITCH_ITEMS[k].column);
        switchActions_[k]->setEnabled(!rows.isEmpty());
        // Setting the mark from code does not emit triggered, so no command runs and no switch is
        // flipped.
        switchActions_[k]->setChecked(allOn);
    }
}

// Prefers the current row and falls back on the first selected one; with neither it does nothing.
void MainWindow::ShowPreviewOfCurrentRow() {
    QModelIndex index = objectView_->currentIndex();
    if (!index.isValid()) {
        const QModelIndexList rows = objectView_->selectionModel()->selectedRows();
        if (!rows.isEmpty()) index = rows.first();
    }
    if (index.isValid()) ShowObjectPreview(this, *model_, index.row());
}

void MainWindow::StretchNameColumn() {
    QHeaderView* header = objectView_->horizontalHeader();
    int others = 0;
    for (int c = 0; c < OBJECT_LIST_COLUMN_COUNT; ++c) {
        if (c != COLUMN_NAME) others += header->sectionSize(c);
    }
    // Name takes what the other columns leave, but not less than its width in OBJECT_LIST_COLUMNS.
    // In a viewport 790 wide, with the others adding up to 500, it gets 290 unless that minimum is
    // larger.
    const int width = std::max(OBJECT_LIST_COLUMNS[COLUMN_NAME].width, objectView_->viewport()->width() - others);
    if (header->sectionSize(COLUMN_NAME) != width) objectView_->setColumnWidth(COLUMN_NAME, width);
}

void MainWindow::RestoreWindowPlace() {
    auto settings = AppSettings();
    const QByteArray geometry = settings->value(QStringLiteral("window/geometry")).toByteArray();
    // restoreGeometry returns false for data it cannot read, and the window then gets the place of
    // a first start.
    if (!geometry.isEmpty() && restoreGeometry(geometry)) return;
    // First start: three fifths of the screen, never less than the room all seven columns
    // need, centred.
    QSize size(790, 440);
    // With no primary screen the size stays at 790 by 440 and the position is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an area of 1920 by 1040 this gives 1152 by 624; on 1024 by 700 the results 614 and
        // 420 are raised to 790 and 440. The inner std::min matters on a smaller screen: 640 wide
        // gives the bounds 640 and 640, where a lower bound of 790 would exceed the upper one,
        // which std::clamp does not allow.
        size = QSize(std::clamp(area.width() * 3 / 5, std::min(790, area.width()), area.width()),
                     std::clamp(area.height() * 3 / 5, std::min(440, area.height()), area.height()));
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    resize(size);
}

void MainWindow::SaveWindowPlace() { AppSettings()->setValue(QStringLiteral("window/geometry"), saveGeometry()); }

QStringList MainWindow::RecentFiles() const { return AppSettings()->value(kRecentFilesKey).toStringList(); }

// The path is made absolute first, so a file opened by a relative path does not get a second
// entry. Removing it before putting it in front moves a known file to the top: opening c with a,
// b, c listed gives c, a, b.
void MainWindow::AddRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    const QString full = QFileInfo(path).absoluteFilePath();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > RECENT_FILES_MAX) files.removeLast();
    // Stored before the menu is rebuilt, since UpdateRecentMenu reads the list back from the
    // settings.
    AppSettings()->setValue(kRecentFilesKey, files);
    UpdateRecentMenu();
}

void MainWindow::UpdateRecentMenu() {
    // The menu may be rebuilt from one of its own items, so the old ones go later.
    for (QAction* old : recentMenu_->actions()) {
        recentMenu_->removeAction(old);
        // OpenRecentFile works with a reference to the path held by the lambda connected to one of
        // these actions. Deleting the action at once would take that path away while the handler
        // still runs.
        old->deleteLater();
    }
    const QStringList files = RecentFiles();
    // Must give one label for each file in the same order, because both lists are read with the
    // same index below.
    const QStringList labels = RecentFileLabels(files);
    for (int k = 0; k < files.size(); ++k) {
        QString label = labels[k];
        // A single ampersand in a file name would be taken as a mnemonic and vanish from the text;
        // doubled, it is shown.
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The number is the item's mnemonic key. The label is put in last, so a percent sign in a
        // file name is not replaced.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(k + 1).arg(label), recentMenu_);
        action->setStatusTip(Native(files[k]));
        action->setToolTip(Native(files[k]));
        action->setData(files[k]);
        const QString path = files[k];
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
        recentMenu_->addAction(action);
    }
    if (files.isEmpty()) {
        auto* none = new QAction(QStringLiteral("No recent files"), recentMenu_);
        none->setEnabled(false);
        recentMenu_->addAction(none);
    }
    recentMenu_->addSeparator();
    auto* clear = new QAction(QStringLiteral("&Clear Recent Files"), recentMenu_);
    clear->setData(IDM_CLEAR_RECENT);
    clear->setStatusTip(QStringLiteral("Empty the list of recent files"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { RunCommand(IDM_CLEAR_RECENT); });
    recentMenu_->addAction(clear);
}

// A missing file is noticed when it is picked, not when the menu is built. The path comes straight
// from the stored list, so removeAll finds its entry without any conversion.
void MainWindow::OpenRecentFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        QStringList files = RecentFiles();
        files.removeAll(path);
        AppSettings()->setValue(kRecentFilesKey, files);
        UpdateRecentMenu();
        const QString text =
            QStringLiteral("%1\n\nThis file no longer exists; it has been taken off the recent files.").arg(Native(path));
        ShowStatus(QStringLiteral("%1 no longer exists; taken off the recent files.").arg(Native(path)), true);
        dialogs_->ShowWarning(this, QStringLiteral("Open Recent"), text);
        return;
    }
    OpenPath(path);
}

// Stores the folder that holds `file`, not the file itself, under the given key.
void MainWindow::RememberFolder(const char* key, const QString& file) {
    AppSettings()->setValue(QString::fromLatin1(key), QFileInfo(file).absolutePath());
}

QString MainWindow::RememberedFolder(const char* key) const {
    const QString folder = AppSettings()->value(QString::fromLatin1(key)).toString();
    // An empty result stands for a folder that was never stored or is no longer there.
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString MainWindow::DefaultSaveFolder() const {
    // The folder of the last save, as long as the loaded file lies where that save's did.
    const QString loadedFolder = QFileInfo(QFile::decodeName(store_->LoadedFileName)).absolutePath();
    // After a save for a scene in C:/a, another scene from C:/a is offered the same save folder,
    // while one from C:/b gets an empty answer.
    if (AppSettings()->value(QStringLiteral("saveSourceFolder")).toString() != loadedFolder) return QString();
    return RememberedFolder("saveFolder");
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts anything that comes as URLs, whatever its type. The type is judged on the drop,
    // where a refusal can be explained.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Stays empty unless exactly one item was dropped and it is a local file. An empty path then
    // fails the isFile test below, so several files, web addresses and folders all end in the
    // refusal.
    const QString path = urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
    const QFileInfo info(path);
    // The drag source waits for the drop to end, so the load (or the refusal) comes after it.
    const bool known = std::any_of(std::begin(OPEN_EXTENSIONS), std::end(OPEN_EXTENSIONS), [&info](const char* extension) {
        // suffix() is the part after the last dot, without the dot, so the entries of
        // OPEN_EXTENSIONS must be written without it too. SHIP.3DS is accepted because case is
        // ignored.
        return info.suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
    });
    if (info.isFile() && known) {
        // A timer of zero runs once control is back in the event loop. The path is captured by
        // value because this function's locals are gone by then, and with `this` as context the
        // call is dropped if the window goes first.
        QTimer::singleShot(0, this, [this, path] { OpenPath(path); });
        return;
    }
    QString text;
    if (urls.size() > 1) {
        text = QStringLiteral("Drop one file at a time; %1 items were dropped.").arg(urls.size());
    } else {
        // Names what was dropped: the local path if there is one, else the whole URL.
        const QString name = path.isEmpty() ? (urls.isEmpty() ? QString() : urls.first().toString()) : Native(path);
        text = QStringLiteral("%1 is not a .3ds file. Drop a 3D Studio (.3ds), Wavefront OBJ (.obj) or glTF 2.0 "
                              "(.gltf, .glb) file to open it.")
                   .arg(name);
    }
    ShowStatus(text, true);
    QTimer::singleShot(0, this, [this, text] { dialogs_->ShowWarning(this, QStringLiteral("Open 3DS File"), text); });
}

// The command line is built from the store, the saves made and the switches file in play. It is
// copied in every case with a file loaded; the explanation only decides what the user is told
// about it.
void MainWindow::CopyCommandLine() {
    const QString title = QStringLiteral("Copy Command Line");
    if (store_->FileLoaded == 0) {
        ShowStatus(QStringLiteral("Nothing to copy: open a .3ds file first."), true);
        return;
    }
    const QByteArray switchesPath = QFile::encodeName(switchesFile_);
    // An empty path tells BuildCliCommand that no switches file was applied or saved for this
    // scene.
    const SwitchesInPlay inPlay{switchesFile_.isEmpty() ? std::string() : switchesPath.toStdString(),
                                switchesFileSwitches_};
    const CliCommand command = BuildCliCommand(*store_, saves_, inPlay);
    QGuiApplication::clipboard()->setText(command.command);
    if (command.explanation.isEmpty()) {
        ShowStatus(QStringLiteral("Copied: ") + command.command);
        return;
    }
    // Two kinds of partial result: earlier saves made with other switches that the line cannot
    // repeat, which are listed, or switch changes newer than the saves, which the line leaves out.
    if (!command.reproducible) {
        ShowStatus(QStringLiteral("Copied the command line of the current switches; it does not repeat %1, made with "
                                  "other switches.")
                       .arg(command.notRepeated.join(QStringLiteral(", "))),
                   true);
    } else {
        ShowStatus(QStringLiteral("Copied the command line of the saves; the switch changes made after them are not in it."),
                   true);
    }
    dialogs_->ShowWarning(this, title, QStringLiteral("Copied:\n\n%1\n\n%2").arg(command.command, command.explanation));
}

}  // namespace trivert
