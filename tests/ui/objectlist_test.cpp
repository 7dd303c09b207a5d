// The object list: cells formatted from the rows, header clicks that flip switches, the
// selection and reset commands, and in-place editing of names.
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <set>
#include <utility>

#include "UiTestSupport.h"
#include "import3ds/Load3ds.h"
#include "ui/PreviewWindow.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

using Cells = std::set<std::pair<int, int>>;  // (row, column)

// The cells that the dataChanged signals recorded by `spy` reported, and forgets them.
Cells TakeChangedCells(QSignalSpy& spy) {
    // Being a set, the result ignores the order of the signals and how often a cell was reported,
    // so tests compare only which cells changed.
    Cells cells;
    for (const QList<QVariant>& signal : spy) {
        // The first two arguments of dataChanged are the top-left and bottom-right cells, both
        // inclusive. A signal from (0, 5) to (1, 5) yields the cells {0, 5} and {1, 5}.
        const QModelIndex first = signal[0].value<QModelIndex>(), last = signal[1].value<QModelIndex>();
        for (int r = first.row(); r <= last.row(); ++r) {
            for (int c = first.column(); c <= last.column(); ++c) cells.insert({r, c});
        }
    }
    // Without this the next call would count the same signals again.
    spy.clear();
    return cells;
}

// Loads the bytes into a store with no window or file involved. The caller owns the store and can
// destroy it at a chosen moment, as the store-swapping test does. The load's result is dropped, so
// a failure shows up only in the caller's later checks.
std::unique_ptr<SceneStore> StoreFrom(const build3ds::Bytes& bytes) {
    auto store = std::make_unique<SceneStore>();
    (void)Load3dsFromMemory(*store, bytes);
    return store;
}

// A single triangle whose name, "Solo", does not occur among the three-mesh fixture's Alpha, Beta
// and Gamma. A test can therefore tell which file is shown, and a preview of Alpha finds no
// counterpart here.
build3ds::Bytes OneMesh() {
    using namespace build3ds;
    return File({Mdata({Mesh("Solo", {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}), FaceArray({{0, 1, 2, 0}})})})});
}

}  // namespace

// Qt Test runs the private slots as tests. Each one builds its own window or model, so edits to
// rows and selections do not carry over from one test to the next. What they share is the
// temporary directory and the fixture path in it.
class ObjectListTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set once by initTestCase and only read afterwards.
    QString threeMeshes_;

    // A shown window with the three-mesh fixture loaded.
    std::unique_ptr<Harness> Loaded() {
        // The window is shown and exposed before the file is opened, so the load meets a view that
        // is already laid out. Failure is passed on as null because QVERIFY returns without a
        // value and so cannot be used here; callers must check the pointer before using it.
        auto h = std::make_unique<Harness>();
        h->window->show();
        if (!QTest::qWaitForWindowExposed(h->window.get())) return nullptr;
        h->Open(threeMeshes_);
        return h;
    }
    // Reads the column through the cells' displayed text, so a comparison covers all rows at once
    // and also catches a change to a row that should have stayed as it was.
    static QStringList Column(const Harness& h, int column) {
        QStringList cells;
        for (int r = 0; r < h.model()->rowCount(); ++r) cells << h.Cell(r, column);
        return cells;
    }

private slots:
    // Qt Test calls this before the first test and skips the tests if it fails, so they can rely
    // on the fixture file being there.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        threeMeshes_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(threeMeshes_, ThreeMeshes()));
    }

    void rowsShowTheLoadedObjects() {
        auto h = Loaded();
        QVERIFY(h);
        QCOMPARE(h->model()->rowCount(), 3);
        // The last three texts in each row are the Wrap, UV Map and Add switches as loaded: Wrap
        // is off everywhere, UV Map is on for Alpha only, Add is on everywhere. Many later
        // expectations start from these values.
        const QStringList expected[3] = {
            {"Alpha", "Steel", "4", "2", "No", "Yes", "Yes"},
            {"Beta", "NULL", "4", "2", "No", "No", "Yes"},
            {"Gamma", "Steel", "3", "1", "No", "No", "Yes"},
        };
        for (int r = 0; r < 3; ++r) {
            QStringList row;
            for (int c = 0; c < 7; ++c) row << h->Cell(r, c);
            QCOMPARE(row, expected[r]);
        }
        // The name cell is left-aligned, the others centred.
        QCOMPARE(h->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignLeft));
        // The role combines horizontal and vertical flags; the mask keeps the horizontal part, so
        // the vertical alignment does not affect the result.
        QCOMPARE(h->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignHCenter));
    }

    // Each selected row flips on its own; unselected rows and other columns stay.
    void headerClickFlipsTheSwitchOfEachSelectedRow() {
        auto h = Loaded();
        QVERIFY(h);
        // Gives the selected rows mixed values. Wrap goes from No, No, Yes to Yes, Yes, No, which
        // a click that set one common value for the whole selection could not produce.
        h->window->Session().Store().Rows[2].Wrap = 1;
        h->SelectRows({0, 1, 2});
        h->ClickHeader(COLUMN_WRAP);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"Yes", "Yes", "No"}));

        // Row 1 is left out this time. UV Map goes from Yes, No, No to No, No, Yes, so rows 0 and
        // 2 flip and row 1 keeps its No.
        h->SelectRows({0, 2});
        h->ClickHeader(COLUMN_UVMAP);
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"No", "No", "Yes"}));
        h->ClickHeader(COLUMN_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "Yes", "No"}));
        // The cell text alone would not show that the click reached the store, so the field is
        // checked too.
        QCOMPARE(h->window->Session().Store().Rows[0].Add, 0);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"Yes", "Yes", "No"}));
        // The selection itself is untouched by header clicks.
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 2}));
    }

    void headerClickWithoutSelectionChangesNothing() {
        auto h = Loaded();
        QVERIFY(h);
        // Nothing has been selected since the load, so the click has no rows to act on.
        h->ClickHeader(COLUMN_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
    }

    void clicksOnTheFirstFourHeadersNeitherChangeNorSort() {
        auto h = Loaded();
        QVERIFY(h);
        // Makes the Wrap column uneven, so that rows changing places would show there as well as
        // in the names.
        h->window->Session().Store().Rows[0].Wrap = 1;
        h->SelectRows({0, 1, 2});
        for (int column = 0; column < 4; ++column) {
            // A second click on the same Qt header reverses a sort, so both directions are asked
            // for in each column. The rows are compared after the loop and must still be in the
            // file's order.
            h->ClickHeader(column);
            h->ClickHeader(column);
        }
        QCOMPARE(Column(*h, COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));
        QCOMPARE(Column(*h, COLUMN_VERTICES), QStringList({"4", "4", "3"}));
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
    }

    void selectAllNoneAndInvert() {
        auto h = Loaded();
        QVERIFY(h);
        h->window->Session().Store().Rows[1].Wrap = 1;
        // Takes the focus away from the list first; otherwise the later focus check would pass
        // even if Select All left the focus alone. The client area is its parent and deletes it.
        auto* elsewhere = new QLineEdit(h->window->ClientArea());
        elsewhere->show();
        elsewhere->setFocus();
        // A window's focusWidget names the child that last took the focus, even while the window
        // is inactive, so this check does not depend on the desktop activating the window.
        QCOMPARE(h->window->focusWidget(), static_cast<QWidget*>(elsewhere));
        h->window->RunCommand(IDM_SELECT_ALL);
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 1, 2}));
        QCOMPARE(h->window->focusWidget(), static_cast<QWidget*>(h->view()));
        h->window->RunCommand(IDM_SELECT_NONE);
        QCOMPARE(h->SelectedRows(), std::vector<int>());
        h->SelectRows({1});
        // Inverting {1} among three rows gives {0, 2}, and inverting again must lead back to {1}.
        h->window->RunCommand(IDM_SELECT_INVERT);
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 2}));
        h->window->RunCommand(IDM_SELECT_INVERT);
        QCOMPARE(h->SelectedRows(), std::vector<int>({1}));
        // Row 1 was switched on at the start to show that the selection commands leave the
        // switches alone.
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"No", "Yes", "No"}));
    }

    // The resets give each switch the value the load gave it.
    void resetsRestoreTheLoadedSwitches() {
        auto h = Loaded();
        QVERIFY(h);
        h->window->RunCommand(IDM_SELECT_ALL);
        // Flips every switch away from its loaded value, so that each reset below has something to
        // restore in all three rows.
        for (int column : {COLUMN_WRAP, COLUMN_UVMAP, COLUMN_ADD}) h->ClickHeader(column);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"Yes", "Yes", "Yes"}));
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"No", "Yes", "Yes"}));
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "No", "No"}));

        h->window->RunCommand(IDM_RESET_WRAP);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"No", "No", "No"}));
        // UV Map still shows the flipped values, which proves that the Wrap reset keeps to its own
        // column.
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"No", "Yes", "Yes"}));
        h->window->RunCommand(IDM_RESET_UVMAP);
        // The loaded values differ between rows, so a reset that wrote one fixed value to the
        // whole column would fail here.
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "No", "No"}));
        h->window->RunCommand(IDM_RESET_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 1, 2}));
    }

    // After a failed load the previous scene stays whole: the commands that go by the object
    // count still reach every row, and so do header clicks.
    void failedLoadLeavesTheRowsToTheCommands() {
        auto h = Loaded();
        QVERIFY(h);
        h->SelectRows({0});
        // No test writes this file, so opening it fails; the harness's dialogs record the message
        // for the next check.
        h->Open(dir_.filePath("missing.3ds"));
        QCOMPARE(h->dialogs->errors, std::vector<QString>({"Can't open this File"}));
        QCOMPARE(h->window->Session().Store().ObjectCount, 3);
        QCOMPARE(h->model()->rowCount(), 3);
        QCOMPARE(Column(*h, COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));

        // Only row 0 is selected, yet the switch changed here is in row 1. The Wrap reset must
        // reach it, since resets apply to all rows and not just to the selected ones.
        h->window->Session().Store().Rows[1].Wrap = 1;
        h->window->Session().Store().Rows[0].UVMap = 0;
        h->window->RunCommand(IDM_RESET_WRAP);
        h->window->RunCommand(IDM_RESET_UVMAP);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"No", "No", "No"}));
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(h->SelectedRows(), std::vector<int>({0}));
        h->window->RunCommand(IDM_SELECT_ALL);
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 1, 2}));

        h->ClickHeader(COLUMN_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "No", "No"}));
    }

    // A new load rebuilds the list: the selection starts afresh and edited names are gone.
    void reloadStartsAfresh() {
        auto h = Loaded();
        QVERIFY(h);
        // The same file is opened again below, so any difference in the selection or the name
        // comes from the reload and not from other contents.
        h->SelectRows({1, 2});
        QVERIFY(h->model()->setData(h->model()->index(0, 0), "Renamed"));
        h->Open(threeMeshes_);
        QCOMPARE(h->SelectedRows(), std::vector<int>());
        QCOMPARE(h->Cell(0, 0), QString("Alpha"));
        // The columns keep their widths; the name column also takes any room left over.
        const int others = 169 + 5 * 80;
        // The material column takes 169 and the five columns after it 80 each, 569 in all. A
        // viewport 900 wide leaves 331 for the name; one 700 wide would leave 131, so the name
        // column stays at 169.
        QCOMPARE(h->view()->columnWidth(0), std::max(169, h->view()->viewport()->width() - others));
        QCOMPARE(h->view()->columnWidth(1), 169);
        QCOMPARE(h->view()->columnWidth(6), 80);
    }

    void reloadScrollsBackToTheTop() {
        Harness h;
        // Kept small so that the 41 rows do not fit and the list has to scroll.
        h.window->resize(600, 250);
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(TestData("celestia/apollo.3ds"));
        QCOMPARE(h.model()->rowCount(), 41);
        h.view()->scrollToBottom();
        // Lets pending layout work finish, so that the scroll bar's range and value are current
        // when read.
        QCoreApplication::processEvents();
        // Guards the final check: if the list had not scrolled down, a value of 0 after the reload
        // would prove nothing.
        QVERIFY(h.view()->verticalScrollBar()->value() > 0);
        h.Open(TestData("celestia/apollo.3ds"));
        QCoreApplication::processEvents();
        QCOMPARE(h.view()->verticalScrollBar()->value(), 0);
    }

    // The in-place editor, as the user drives it: F2 on the current row, type, then Enter
    // (confirm) or Escape (cancel).
    void nameEditsConfirmedCancelledEmptiedAndLimited_data() {
        // Qt Test pairs this slot with the test of the same name without "_data" and runs that
        // test once per row. QFETCH looks columns up by these strings, so they must match its
        // variable names.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("shown");
        QTest::newRow("confirmed") << "Hull" << true << "Hull";
        QTest::newRow("cancelled") << "Hull" << false << "Beta";
        // An empty name is a valid edit and is stored as such; the loaded name does not come back.
        QTest::newRow("emptied") << "" << true << "";
        // The editor takes 20 characters; 19 of them are kept.
        QTest::newRow("25 typed") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << true << "ABCDEFGHIJKLMNOPQRS";
        // All 20 letters fit the editor, but the final "t" is lost on storing. The next row, with
        // 19, is the longest that survives whole.
        QTest::newRow("20 typed") << "abcdefghijklmnopqrst" << true << "abcdefghijklmnopqrs";
        QTest::newRow("19 typed") << "abcdefghijklmnopqrs" << true << "abcdefghijklmnopqrs";
    }
    void nameEditsConfirmedCancelledEmptiedAndLimited() {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QString, shown);
        auto h = Loaded();
        QVERIFY(h);
        h->window->activateWindow();
        h->view()->setFocus();
        // F2 edits the current cell, so the name cell of row 1 has to be made current; selecting
        // the row would not be enough.
        h->view()->setCurrentIndex(h->model()->index(1, 0));
        QTest::keyClick(h->view(), Qt::Key_F2);
        // The view creates the editor as one of its descendants, which is how it can be found here
        // and how its closing is detected below.
        auto* editor = h->view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 20);
        // Clears the old name first, so the editor's length limit applies to the typed text alone
        // and the "emptied" case ends up with no text.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, typed);
        // Of the 25 letters A to Y the editor accepts A to T; the cut from 20 to 19 comes only
        // when the name is stored.
        QCOMPARE(editor->text(), typed.left(20));
        QTest::keyClick(editor, confirm ? Qt::Key_Return : Qt::Key_Escape);
        // Qt removes an editor through the event loop, so the check is retried while events are
        // processed.
        QTRY_VERIFY(h->view()->findChild<QLineEdit*>() == nullptr);  // the editor closes
        QCOMPARE(h->Cell(1, 0), shown);
        QCOMPARE(QString(h->window->Session().Store().Rows[1].Name), shown);
        // The file's own name stays with the object.
        QCOMPARE(QString(h->window->Session().Store().Objects[1].Name), QString("Beta"));
    }

    // A stored name never splits a multi-byte character.
    void storedNamesAreCutOnCharacterBoundaries() {
        // Plain letters take one byte each, so 19 of them exactly fill the limit and none is
        // dropped.
        QCOMPARE(StoredNameText(QString(19, QChar('x'))).size(), std::size_t(19));
        // The accented letter would bring the text to 20 bytes, one over the limit. It is dropped
        // whole, leaving 18 bytes, instead of being halved to fill the 19th.
        const QString accented = QString(18, QChar('a')) + QChar(0x00E9);  // 18 + 2 bytes
        QCOMPARE(StoredNameText(accented), std::string(18, 'a'));
    }

    // setData is the one way to change a row: the store's field changes, the cell shows it
    // and just that cell is reported; a value the cell cannot take is refused.
    void setDataEditsTheSwitchesAndTheName_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        // "accepted" is what setData returns and "reported" is whether dataChanged follows. They
        // are separate because a value equal to the current one is accepted without a signal.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("reported");
        QTest::newRow("Wrap on") << 1 << COLUMN_WRAP << QVariant(true) << true << "Yes" << true;
        QTest::newRow("UVMap off") << 0 << COLUMN_UVMAP << QVariant(false) << true << "No" << true;
        QTest::newRow("Add off by number") << 2 << COLUMN_ADD << QVariant(0) << true << "No" << true;
        // Any nonzero number counts as on. The row is on already, so 7 succeeds, changes nothing
        // and is not reported.
        QTest::newRow("Add already on") << 2 << COLUMN_ADD << QVariant(7) << true << "Yes" << false;
        // The text a switch cell displays is not a value it takes back; the edit is refused and
        // the cell stays at No.
        QTest::newRow("Wrap as text") << 1 << COLUMN_WRAP << QVariant("Yes") << false << "No" << false;
        QTest::newRow("name") << 1 << COLUMN_NAME << QVariant("Hull") << true << "Hull" << true;
        QTest::newRow("material") << 0 << COLUMN_MATERIAL << QVariant("Iron") << false << "Steel" << false;
        QTest::newRow("vertices") << 0 << COLUMN_VERTICES << QVariant(9) << false << "4" << false;
    }
    void setDataEditsTheSwitchesAndTheName() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        QFETCH(bool, reported);
        // The model is tested on a bare store, without window or view, so the recorded signals
        // come from setData alone.
        auto store = StoreFrom(ThreeMeshes());
        ObjectListModel model(*store);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex cell = model.index(row, column);
        QCOMPARE(model.setData(cell, value), accepted);
        QCOMPARE(cell.data().toString(), shown);
        // A refused or unchanged edit must leave the set empty; an accepted change must report
        // exactly one cell.
        const Cells expected = reported ? Cells{{row, column}} : Cells{};
        QVERIFY(TakeChangedCells(changed) == expected);
        const ObjectRow& stored = store->Rows[row];
        const int switches[] = {stored.Wrap, stored.UVMap, stored.Add};
        if (IsSwitchColumn(column)) {
            // Relies on Wrap, UV Map and Add being neighbouring columns in that order, so that
            // subtracting the first gives the position 0, 1 or 2. The field must hold exactly 1 or
            // 0, whatever number was passed in.
            QCOMPARE(switches[column - COLUMN_WRAP], shown == "Yes" ? 1 : 0);
            // For editing, a switch cell yields a bool, while for display it yields Yes or No.
            QCOMPARE(cell.data(Qt::EditRole), QVariant(shown == "Yes"));
        }
        if (column == COLUMN_NAME) QCOMPARE(QString(stored.Name), shown);
        // Rows the list does not show take nothing.
        QVERIFY(!model.setData(model.index(3, column), value));
        QCOMPARE(store->Rows[3].Wrap + store->Rows[3].UVMap + store->Rows[3].Add, 0);
    }

    // Header clicks, the switch keys, the Options menu's switch items and the resets all
    // change the rows through the model, which reports each cell that changed and no other.
    void everyFlipAndResetReportsTheCellsItChanged() {
        auto h = Loaded();
        QVERIFY(h);
        ObjectListModel* model = &h->window->Session().Model();
        QCOMPARE(h->model(), model);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        h->window->activateWindow();
        // The U key and the menu item are meant for the active window, so the steps wait for
        // activation before the list takes the focus.
        QVERIFY(QTest::qWaitForWindowActive(h->window.get()));
        h->view()->setFocus();
        // One user action: the rows selected beforehand, the cells it must report, and the full
        // column expected afterwards. The text names the step when its reported cells are wrong.
        struct Step {
            const char* what;
            std::vector<int> selected;
            std::function<void()> act;
            Cells cells;
            int column;
            QStringList after;
        };
        // The steps build on each other, so their order matters. UV Map is loaded as Yes, No, No;
        // the U key flips rows 0 and 1 to No, Yes, No; the reset then reports just those two rows,
        // although only row 0 is selected, and skips row 2, which already has its loaded value.
        // Wrap and Add are flipped and later reset in the same way.
        const Step steps[] = {
            {"Wrap header",
             {0, 2},
             [&] { h->ClickHeader(COLUMN_WRAP); },
             {{0, 4}, {2, 4}},
             COLUMN_WRAP,
             {"Yes", "No", "Yes"}},
            {"U key",
             {0, 1},
             [&] { QTest::keyClick(h->view(), Qt::Key_U); },
             {{0, 5}, {1, 5}},
             COLUMN_UVMAP,
             {"No", "Yes", "No"}},
            {"Add item",
             {1, 2},
             [&] { h->window->Commands().SwitchAction(COLUMN_ADD)->trigger(); },
             {{1, 6}, {2, 6}},
             COLUMN_ADD,
             {"Yes", "No", "No"}},
            {"Reset UV Map",
             {0},
             [&] { h->window->RunCommand(IDM_RESET_UVMAP); },
             {{0, 5}, {1, 5}},
             COLUMN_UVMAP,
             {"Yes", "No", "No"}},
            {"Reset Wrap",
             {},
             [&] { h->window->RunCommand(IDM_RESET_WRAP); },
             {{0, 4}, {2, 4}},
             COLUMN_WRAP,
             {"No", "No", "No"}},
            {"Reset Add",
             {},
             [&] { h->window->RunCommand(IDM_RESET_ADD); },
             {{1, 6}, {2, 6}},
             COLUMN_ADD,
             {"Yes", "Yes", "Yes"}},
        };
        for (const Step& step : steps) {
            // The Select flag adds to the existing selection, so the rows of the previous step
            // have to be removed first.
            h->view()->selectionModel()->clearSelection();
            for (int r : step.selected) {
                h->view()->selectionModel()->select(model->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            // Discards anything reported while the step was being set up, so only the action
            // itself is measured.
            changed.clear();
            step.act();
            QVERIFY2(TakeChangedCells(changed) == step.cells, step.what);
            QCOMPARE(Column(*h, step.column), step.after);
        }
    }

    // A load resets the one model the window keeps: the view keeps it and starts afresh,
    // the switch items follow the empty selection, an open preview whose object the new
    // file lacks closes. A failed load resets nothing.
    void aLoadResetsTheModelWhileTheViewAndPreviewObserveIt() {
        const QString one = dir_.filePath("one.3ds");
        QVERIFY(WriteBytes(one, OneMesh()));
        auto h = Loaded();
        QVERIFY(h);
        // A QPointer turns null when its object is deleted, so the later check can tell that the
        // model survived the load without touching a dangling pointer.
        QPointer<ObjectListModel> model = &h->window->Session().Model();
        PreviewWindow* preview = ShowObjectPreview(h->window.get(), *model, 0);
        QVERIFY(preview != nullptr);
        QCOMPARE(preview->windowTitle(), QString("Alpha"));
        // Prepares state that the load must undo: a selection, which enables the Add item, and Add
        // switched off in row 0, where the new file's object must show Yes.
        h->SelectRows({0, 1});
        h->ClickHeader(COLUMN_ADD);
        QVERIFY(h->window->Commands().SwitchAction(COLUMN_ADD)->isEnabled());
        // Created after the first load, so the count starts at zero: the successful load brings it
        // to 1, and the failed one must leave it there.
        QSignalSpy resets(model.data(), &QAbstractItemModel::modelReset);

        h->Open(one);
        QCOMPARE(resets.count(), 1);
        QVERIFY(model);
        QCOMPARE(&h->window->Session().Model(), model.data());
        QCOMPARE(h->view()->model(), model.data());
        QCOMPARE(Column(*h, COLUMN_NAME), QStringList({"Solo"}));
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"Yes"}));
        QCOMPARE(h->SelectedRows(), std::vector<int>());
        QVERIFY(!h->window->Commands().SwitchAction(COLUMN_ADD)->isEnabled());
        QVERIFY(!preview->isVisible());

        h->Open(dir_.filePath("missing.3ds"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(Column(*h, COLUMN_NAME), QStringList({"Solo"}));
    }

    // The model can be given another store (one loaded beside the shown one): the view and
    // the preview take up that store (the preview its object of the same name), and the
    // first may then go.
    void anotherStoreShownInPlaceOfTheFirst() {
        using namespace build3ds;
        auto first = StoreFrom(ThreeMeshes());
        // Alpha is present in both stores but at different places, 0 in the first and 1 in the
        // second. A preview that followed the index instead of the name would end up on Solo.
        auto second = StoreFrom(
            File({Mdata({Mesh("Solo", {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}), FaceArray({{0, 1, 2, 0}})}),
                         Mesh("Alpha", {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})})})}));
        // The first store has Wrap off in its row 0, so a Yes there can only come from the second.
        second->Rows[0].Wrap = 1;
        // Locals are destroyed in reverse order, so the owner widget and the view go before the
        // model they observe, and the model goes before the second store.
        ObjectListModel model(*first);
        QTableView view;
        view.setModel(&model);
        QWidget owner;
        PreviewWindow* preview = ShowObjectPreview(&owner, model, 0);
        QVERIFY(preview != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QCOMPARE(ShowObjectPreview(&owner, model, 3), nullptr);  // no object 3
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        // The swap has to come before the first store is destroyed, because the model refers to a
        // store it does not own. The checks that follow would then expose any observer still
        // reading the old one.
        model.ShowStore(*second);
        first.reset();
        QCOMPARE(&model.Store(), second.get());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(view.model()->index(0, COLUMN_NAME).data().toString(), QString("Solo"));
        QCOMPARE(view.model()->index(0, COLUMN_WRAP).data().toString(), QString("Yes"));
        QVERIFY(!view.selectionModel()->hasSelection());
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->ObjectIndex(), 1);
        QCOMPARE(preview->windowTitle(), QString("Alpha"));
        // The second store's Alpha has three points and no face list, unlike the first store's
        // with 4 vertices, so these counts show that the preview reads the new object.
        QCOMPARE(preview->CountsText(), QString("Vertices: 3   Faces: 0   Seam faces: 0   UV: generated"));
        preview->Canvas()->grab();  // draws from the second store
        // Edits must follow the swap too: the change has to arrive in the second store.
        QVERIFY(model.setData(model.index(0, COLUMN_ADD), false));
        QCOMPARE(second->Rows[0].Add, 0);
    }

    // An edited name lives only in the list: both writers use the file's name.
    void editedNameIsNotWritten() {
        auto h = Loaded();
        QVERIFY(h);
        QVERIFY(h->model()->setData(h->model()->index(0, 0), "Renamed"));
        QCOMPARE(h->Cell(0, 0), QString("Renamed"));
        QTemporaryDir out;
        // The answers stand in the order of the two save commands below: the include file first,
        // then the zeb file.
        h->dialogs->fileAnswers = {out.filePath("a.h"), out.filePath("a.zeb")};
        RunAndWait(*h->window, IDM_SAVE_INCLUDE);
        RunAndWait(*h->window, IDM_SAVE_ZEB);
        QVERIFY(h->dialogs->errors.empty());
        for (const char* name : {"a.h", "a.zeb"}) {
            const QByteArray written = ReadAll(out.filePath(name));
            // Finding the loaded name proves that the file was written with content; without this,
            // an empty file would pass the check that the edited name is absent.
            QVERIFY2(written.contains("Alpha"), name);
            QVERIFY2(!written.contains("Renamed"), name);
        }
    }
};

// Generates a main function that creates the application object and runs the tests. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(ObjectListTest)
#include "objectlist_test.moc"
