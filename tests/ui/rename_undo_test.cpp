// Renames happen only on purpose, a renamed row says what the files will call its object,
// and every switch change and rename can be taken back and made again, one user action at a
// time.
#include <QAction>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "UiTestSupport.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// Hull, Hull (a name the include file must make distinct), Mast.
build3ds::Bytes TwoHullsAndAMast() {
    using namespace build3ds;
    const std::vector<V3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    return File({Mdata({Mesh("Hull", {PointArray(triangle), FaceArray({{0, 1, 2, 0}})}),
                        Mesh("Hull", {PointArray(triangle), FaceArray({{0, 1, 2, 0}})}),
                        Mesh("Mast", {PointArray(triangle), FaceArray({{0, 1, 2, 0}})})})});
}

QPoint NameCell(const Harness& h, int row) {
    return h.view()->visualRect(h.model()->index(row, COLUMN_NAME)).center();
}

QLineEdit* Editor(const Harness& h) {
    return h.view()->findChild<QLineEdit*>();
}

// Longer than the wait before a click's rename opens.
void WaitPastTheDoubleClickTime() {
    QTest::qWait(QApplication::doubleClickInterval() + 150);
}

bool Italic(const Harness& h, int row) {
    return h.model()->index(row, COLUMN_NAME).data(Qt::FontRole).value<QFont>().italic();
}

}  // namespace

class RenameUndoTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString three_, hulls_;

    std::unique_ptr<Harness> Shown(const QString& path) {
        auto h = std::make_unique<Harness>();
        h->window->show();
        h->window->activateWindow();
        if (!QTest::qWaitForWindowActive(h->window.get())) return nullptr;
        h->Open(path);
        h->view()->setFocus();
        return h;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        three_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(three_, ThreeMeshes()));
        hulls_ = dir_.filePath("hulls.3ds");
        QVERIFY(WriteBytes(hulls_, TwoHullsAndAMast()));
    }

    // A click on the name of a selected row opens the editor only while that row is the
    // only one selected, and only once the double-click time has passed.
    void aClickRenamesOnlyTheOneSelectedRow() {
        auto h = Shown(three_);
        QVERIFY(h);
        h->SelectRows({0, 1});
        QTest::mouseClick(h->view()->viewport(), Qt::LeftButton, Qt::NoModifier, NameCell(*h, 1));
        QVERIFY(!h->view()->RenamePending());
        WaitPastTheDoubleClickTime();
        QVERIFY(Editor(*h) == nullptr);
        QCOMPARE(h->SelectedRows(), std::vector<int>{1});  // the click selected that row alone

        QTest::mouseClick(h->view()->viewport(), Qt::LeftButton, Qt::NoModifier, NameCell(*h, 1));
        QVERIFY(h->view()->RenamePending());
        QVERIFY(Editor(*h) == nullptr);  // not yet: it might be a double-click
        QTRY_VERIFY(Editor(*h) != nullptr);
        QCOMPARE(h->view()->currentIndex(), h->model()->index(1, COLUMN_NAME));
        // The window goes with the editor still open: its text must not reach the store,
        // which goes first.
    }

    // W, U, A and Enter pressed while a click's rename waits drop it: the key does its own
    // work and nothing is typed into a name.
    void aKeyCancelsARenameAboutToOpen_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("after");
        QTest::newRow("W") << int(Qt::Key_W) << COLUMN_WRAP << "Yes";
        QTest::newRow("U") << int(Qt::Key_U) << COLUMN_UVMAP << "Yes";
        QTest::newRow("A") << int(Qt::Key_A) << COLUMN_ADD << "No";
        QTest::newRow("Down") << int(Qt::Key_Down) << COLUMN_WRAP << "No";
    }
    void aKeyCancelsARenameAboutToOpen() {
        QFETCH(int, key);
        QFETCH(int, column);
        QFETCH(QString, after);
        auto h = Shown(three_);
        QVERIFY(h);
        h->SelectRows({1});
        QTest::mouseClick(h->view()->viewport(), Qt::LeftButton, Qt::NoModifier, NameCell(*h, 1));
        QVERIFY(h->view()->RenamePending());
        QTest::keyClick(h->view(), Qt::Key(key));
        QVERIFY(!h->view()->RenamePending());
        QCOMPARE(h->Cell(1, column), after);
        WaitPastTheDoubleClickTime();
        QVERIFY(Editor(*h) == nullptr);
        QCOMPARE(h->Cell(1, COLUMN_NAME), QString("Beta"));
    }

    // F2 and the context menu's Rename edit the current row's name whatever column is
    // current; Escape cancels and leaves nothing to undo.
    void f2AndRenameEditTheNameFromAnyColumn() {
        auto h = Shown(three_);
        QVERIFY(h);
        h->view()->setCurrentIndex(h->model()->index(2, COLUMN_ADD));
        QTest::keyClick(h->view(), Qt::Key_F2);
        QLineEdit* editor = Editor(*h);
        QVERIFY(editor);
        QCOMPARE(h->view()->currentIndex(), h->model()->index(2, COLUMN_NAME));
        editor->selectAll();
        QTest::keyClicks(editor, "Wau");  // letters of the switch keys are typed, not obeyed
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(Editor(*h) == nullptr);
        QCOMPARE(h->Cell(2, COLUMN_NAME), QString("Gamma"));
        QCOMPARE(h->Column(COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
        QVERIFY(!h->window->Commands().MenuAction(IDM_UNDO)->isEnabled());

        QAction* rename = h->window->Commands().MenuAction(IDM_RENAME);
        QVERIFY(rename);
        QVERIFY(h->window->Commands().ContextMenu()->actions().contains(rename));
        QCOMPARE(rename->shortcut(), QKeySequence("F2"));
        h->view()->setCurrentIndex(h->model()->index(0, COLUMN_MATERIAL));
        rename->trigger();
        editor = Editor(*h);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "Front");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(Editor(*h) == nullptr);
        QCOMPARE(h->Cell(0, COLUMN_NAME), QString("Front"));
        QCOMPARE(QString(h->window->Session().Store().Objects[0].Name), QString("Alpha"));
    }

    // A renamed row shows in italics, with a tooltip naming what the include file calls the
    // object: here the second of two objects named Hull, made distinct. Other rows stay plain.
    void renamedRowsShowWhatTheFilesKeep() {
        auto h = Shown(hulls_);
        QVERIFY(h);
        QVERIFY(h->model()->setData(h->model()->index(1, COLUMN_NAME), "Aft hull"));
        QVERIFY(!Italic(*h, 0));
        QVERIFY(Italic(*h, 1));
        QVERIFY(!Italic(*h, 2));
        QVERIFY(h->model()->index(0, COLUMN_NAME).data(Qt::ToolTipRole).isNull());
        const QString tip = h->model()->index(1, COLUMN_NAME).data(Qt::ToolTipRole).toString();
        QCOMPARE(
            tip,
            QString("Renamed in this list only:\nthe saved files keep the scene's name \u201cHull\u201d.\nThe include "
                    "file defines it as HULL_1,\nwith Vertex_Hull_1, Faces_Hull_1 and the rest."));
        h->SelectRows({1});
        h->ClickHeader(COLUMN_ADD);
        QVERIFY(h->model()
                    ->index(1, COLUMN_NAME)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith("keep the scene's name \u201cHull\u201d;\nAdd is off, so they leave the object out."));
        // Given its own name back, the row is plain again.
        QVERIFY(h->model()->setData(h->model()->index(1, COLUMN_NAME), "Hull"));
        QVERIFY(!Italic(*h, 1));
    }

    // One header click over several rows is one step; Ctrl+Z takes it back whole, Ctrl+Shift+Z
    // and Ctrl+Y make it again. Renames and resets are steps of their own.
    void undoAndRedoTakeWholeUserActions() {
        auto h = Shown(TestData("assimp/test1.3ds"));
        QVERIFY(h);
        QAction* undo = h->window->Commands().MenuAction(IDM_UNDO);
        QAction* redo = h->window->Commands().MenuAction(IDM_REDO);
        QVERIFY(undo && redo);
        QCOMPARE(undo->text(), QString("&Undo"));
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));

        const QStringList loaded = h->Column(COLUMN_WRAP);
        h->SelectRows({0, 2, 4, 6, 8});
        h->ClickHeader(COLUMN_WRAP);
        const QStringList wrapped = h->Column(COLUMN_WRAP);
        QCOMPARE(wrapped.count("Yes"), 5);
        QVERIFY(h->model()->setData(h->model()->index(3, COLUMN_NAME), "Lid"));
        h->window->RunCommand(IDM_RESET_WRAP);
        QCOMPARE(h->window->Session().Model().UndoStack()->count(), 3);
        QCOMPARE(undo->text(), QString("&Undo Reset Wrap"));

        QTest::keySequence(h->window.get(), QKeySequence("Ctrl+Z"));
        QCOMPARE(h->Column(COLUMN_WRAP), wrapped);
        QTest::keySequence(h->window.get(), QKeySequence("Ctrl+Z"));
        QCOMPARE(h->Cell(3, COLUMN_NAME), QString("Box05"));
        QCOMPARE(undo->text(), QString("&Undo Flip Wrap"));
        QTest::keySequence(h->window.get(), QKeySequence("Ctrl+Z"));
        QCOMPARE(h->Column(COLUMN_WRAP), loaded);
        QVERIFY(!undo->isEnabled());

        QTest::keySequence(h->window.get(), QKeySequence("Ctrl+Shift+Z"));
        QCOMPARE(h->Column(COLUMN_WRAP), wrapped);
        QTest::keySequence(h->window.get(), QKeySequence("Ctrl+Y"));
        QCOMPARE(h->Cell(3, COLUMN_NAME), QString("Lid"));
        QCOMPARE(redo->text(), QString("&Redo Reset Wrap"));

        // A load starts a new history.
        h->Open(three_);
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        QCOMPARE(h->window->Session().Model().UndoStack()->count(), 0);
    }
};

QTEST_MAIN(RenameUndoTest)
#include "rename_undo_test.moc"
