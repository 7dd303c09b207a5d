// The object list: cells formatted from the rows, header clicks that flip switches, the
// selection and reset commands, and in-place editing of names.
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"

using namespace trivert;
using namespace trivert::uitest;

class ObjectListTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString threeMeshes_;

    // A shown window with the three-mesh fixture loaded.
    std::unique_ptr<Harness> Loaded() {
        auto h = std::make_unique<Harness>();
        h->window->show();
        if (!QTest::qWaitForWindowExposed(h->window.get())) return nullptr;
        h->Open(threeMeshes_);
        return h;
    }
    static QStringList Column(const Harness& h, int column) {
        QStringList cells;
        for (int r = 0; r < h.model()->rowCount(); ++r) cells << h.Cell(r, column);
        return cells;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        threeMeshes_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(threeMeshes_, ThreeMeshes()));
    }

    void rowsShowTheLoadedObjects() {
        auto h = Loaded();
        QVERIFY(h);
        QCOMPARE(h->model()->rowCount(), 3);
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
        QCOMPARE(h->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
        QCOMPARE(h->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    }

    // Each selected row flips on its own; unselected rows and other columns stay.
    void headerClickFlipsTheSwitchOfEachSelectedRow() {
        auto h = Loaded();
        QVERIFY(h);
        h->window->Store().Rows[2].Wrap = 1;
        h->SelectRows({0, 1, 2});
        h->ClickHeader(COLUMN_WRAP);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"Yes", "Yes", "No"}));

        h->SelectRows({0, 2});
        h->ClickHeader(COLUMN_UVMAP);
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"No", "No", "Yes"}));
        h->ClickHeader(COLUMN_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "Yes", "No"}));
        QCOMPARE(h->window->Store().Rows[0].Add, 0);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"Yes", "Yes", "No"}));
        // The selection itself is untouched by header clicks.
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 2}));
    }

    void headerClickWithoutSelectionChangesNothing() {
        auto h = Loaded();
        QVERIFY(h);
        h->ClickHeader(COLUMN_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
    }

    void clicksOnTheFirstFourHeadersNeitherChangeNorSort() {
        auto h = Loaded();
        QVERIFY(h);
        h->window->Store().Rows[0].Wrap = 1;
        h->SelectRows({0, 1, 2});
        for (int column = 0; column < 4; ++column) {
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
        h->window->Store().Rows[1].Wrap = 1;
        auto* elsewhere = new QLineEdit(h->window->ClientArea());
        elsewhere->show();
        elsewhere->setFocus();
        QCOMPARE(h->window->focusWidget(), static_cast<QWidget*>(elsewhere));
        h->window->RunCommand(IDM_SELECT_ALL);
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 1, 2}));
        QCOMPARE(h->window->focusWidget(), static_cast<QWidget*>(h->view()));
        h->window->RunCommand(IDM_SELECT_NONE);
        QCOMPARE(h->SelectedRows(), std::vector<int>());
        h->SelectRows({1});
        h->window->RunCommand(IDM_SELECT_INVERT);
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 2}));
        h->window->RunCommand(IDM_SELECT_INVERT);
        QCOMPARE(h->SelectedRows(), std::vector<int>({1}));
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"No", "Yes", "No"}));
    }

    // The resets give each switch the value the load gave it.
    void resetsRestoreTheLoadedSwitches() {
        auto h = Loaded();
        QVERIFY(h);
        h->window->RunCommand(IDM_SELECT_ALL);
        for (int column : {COLUMN_WRAP, COLUMN_UVMAP, COLUMN_ADD}) h->ClickHeader(column);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"Yes", "Yes", "Yes"}));
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"No", "Yes", "Yes"}));
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "No", "No"}));

        h->window->RunCommand(IDM_RESET_WRAP);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"No", "No", "No"}));
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"No", "Yes", "Yes"}));
        h->window->RunCommand(IDM_RESET_UVMAP);
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "No", "No"}));
        h->window->RunCommand(IDM_RESET_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
        QCOMPARE(h->SelectedRows(), std::vector<int>({0, 1, 2}));
    }

    // After a failed load the previous rows stay on view: the commands that go by the
    // object count (now 0) leave them alone, while header clicks still reach them.
    void failedLoadKeepsRowsButCommandsGoByObjectCount() {
        auto h = Loaded();
        QVERIFY(h);
        h->SelectRows({0});
        h->Open(dir_.filePath("missing.3ds"));
        QCOMPARE(h->dialogs->errors, std::vector<QString>({"Can't open this File"}));
        QCOMPARE(h->window->Store().ObjectCount, 0);
        QCOMPARE(h->model()->rowCount(), 3);
        QCOMPARE(Column(*h, COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));

        h->window->Store().Rows[1].Wrap = 1;
        h->window->RunCommand(IDM_RESET_WRAP);
        h->window->RunCommand(IDM_RESET_UVMAP);
        h->window->RunCommand(IDM_SELECT_NONE);
        QCOMPARE(Column(*h, COLUMN_WRAP), QStringList({"No", "Yes", "No"}));
        QCOMPARE(Column(*h, COLUMN_UVMAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(h->SelectedRows(), std::vector<int>({0}));
        h->window->RunCommand(IDM_SELECT_ALL);
        QCOMPARE(h->SelectedRows(), std::vector<int>({0}));

        h->ClickHeader(COLUMN_ADD);
        QCOMPARE(Column(*h, COLUMN_ADD), QStringList({"No", "Yes", "Yes"}));
    }

    // A new load rebuilds the list: the selection starts afresh and edited names are gone.
    void reloadStartsAfresh() {
        auto h = Loaded();
        QVERIFY(h);
        h->SelectRows({1, 2});
        QVERIFY(h->model()->setData(h->model()->index(0, 0), "Renamed"));
        h->Open(threeMeshes_);
        QCOMPARE(h->SelectedRows(), std::vector<int>());
        QCOMPARE(h->Cell(0, 0), QString("Alpha"));
        // The columns keep their widths; the name column also takes any room left over.
        const int others = 169 + 5 * 80;
        QCOMPARE(h->view()->columnWidth(0), std::max(169, h->view()->viewport()->width() - others));
        QCOMPARE(h->view()->columnWidth(1), 169);
        QCOMPARE(h->view()->columnWidth(6), 80);
    }

    void reloadScrollsBackToTheTop() {
        Harness h;
        h.window->resize(600, 250);
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(TestData("celestia/apollo.3ds"));
        QCOMPARE(h.model()->rowCount(), 41);
        h.view()->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(h.view()->verticalScrollBar()->value() > 0);
        h.Open(TestData("celestia/apollo.3ds"));
        QCoreApplication::processEvents();
        QCOMPARE(h.view()->verticalScrollBar()->value(), 0);
    }

    // The in-place editor, as the user drives it: F2 on the current row, type, then Enter
    // (confirm) or Escape (cancel).
    void nameEditsConfirmedCancelledEmptiedAndLimited_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("shown");
        QTest::newRow("confirmed") << "Hull" << true << "Hull";
        QTest::newRow("cancelled") << "Hull" << false << "Beta";
        QTest::newRow("emptied") << "" << true << "";
        // The editor takes 20 characters; 19 of them are kept.
        QTest::newRow("25 typed") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << true << "ABCDEFGHIJKLMNOPQRS";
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
        h->view()->setCurrentIndex(h->model()->index(1, 0));
        QTest::keyClick(h->view(), Qt::Key_F2);
        auto* editor = h->view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 20);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), typed.left(20));
        QTest::keyClick(editor, confirm ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(h->view()->findChild<QLineEdit*>() == nullptr);  // the editor closes
        QCOMPARE(h->Cell(1, 0), shown);
        QCOMPARE(QString(h->window->Store().Rows[1].Name), shown);
        // The file's own name stays with the object.
        QCOMPARE(QString(h->window->Store().Objects[1].Name), QString("Beta"));
    }

    // A stored name never splits a multi-byte character.
    void storedNamesAreCutOnCharacterBoundaries() {
        QCOMPARE(StoredNameText(QString(19, QChar('x'))).size(), std::size_t(19));
        const QString accented = QString(18, QChar('a')) + QChar(0x00E9);  // 18 + 2 bytes
        QCOMPARE(StoredNameText(accented), std::string(18, 'a'));
    }

    // An edited name lives only in the list: both writers use the file's name.
    void editedNameIsNotWritten() {
        auto h = Loaded();
        QVERIFY(h);
        QVERIFY(h->model()->setData(h->model()->index(0, 0), "Renamed"));
        QCOMPARE(h->Cell(0, 0), QString("Renamed"));
        QTemporaryDir out;
        h->dialogs->fileAnswers = {out.filePath("a.h"), out.filePath("a.zeb")};
        h->window->RunCommand(IDM_SAVE_INCLUDE);
        h->window->RunCommand(IDM_SAVE_ZEB);
        QVERIFY(h->dialogs->errors.empty());
        for (const char* name : {"a.h", "a.zeb"}) {
            const QByteArray written = ReadAll(out.filePath(name));
            QVERIFY2(written.contains("Alpha"), name);
            QVERIFY2(!written.contains("Renamed"), name);
        }
    }
};

QTEST_MAIN(ObjectListTest)
#include "objectlist_test.moc"
