// The "Lista de documentos" window: in step with the form both ways, read by
// key windows with its filter applied on the server, against the real server.
#include "WindowFixture.h"

#include "ui/BesideWindow.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"
#include "ui/DocumentListBox.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Drives the list window and the form together and checks that a move, a store or a filter in one
// shows correctly in the other. The tests build a ListFixture, which opens the list with Ctrl+L,
// and then act through real key and mouse events or through the form's table. What the list shows
// is read from its model, what the form shows from its table, and what was stored from the server
// itself. Rows put in through the fixture's database reach the window only after a refresh, so the
// tests insert first, refresh next and compare last. Slots ending in _data supply the rows for the
// test of the same name.
class tst_DocumentList : public QObject {
    Q_OBJECT

private slots:
    void ctrlLOpensListBesideWindow();
    void columnsShowNameDateAndFileName();
    void selectionFollowsTheForm();
    void choosingARowMovesTheForm_data();
    void choosingARowMovesTheForm();
    void changedRecordIsStoredWhenTheListMoves();
    void failedStoreKeepsBothWhereTheyWere_data();
    void failedStoreKeepsBothWhereTheyWere();
    void ctrlEndReadsOnlyTheLastWindow();
    void scrollingToTheMiddleReadsByKey();
    void filterMatchesTextAsTyped_data();
    void filterMatchesTextAsTyped();
    void otherUsersChangesShowOnRefresh();
    void escapeClosesAndTheListReopensWhereItWas();
    void listIsAnAccessibleTable();
    void columnsFitAndKeepTheirWidths();
};

namespace {

// Opens the list in its constructor, so a test starts with it visible and active. A QVERIFY here
// would only return from the constructor and let the test run on, hence qFatal, which ends the
// program.
struct ListFixture : WindowFixture {
    explicit ListFixture(int rows = 3) : WindowFixture(rows)
    {
        showAndActivate();
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        if (!box().isVisible())
            qFatal("list not shown");
        // As the window manager would: the list takes the keys, not the window.
        QApplication::setActiveWindow(&box());
        if (!QTest::qWaitForWindowActive(&box()))
            qFatal("list not active");
    }

    // The lookups by object name are dereferenced unchecked, so renaming either widget crashes the
    // tests instead of failing them. They are made on each call, and the constructor may call
    // box() only after Ctrl+L.
    DocumentListBox& box() { return *window->findChild<DocumentListBox*>(QStringLiteral("DocumentListBox")); }
    QTableView& view() { return *box().findChild<QTableView*>(QStringLiteral("documentList")); }
    QAbstractItemModel& model() { return *view().model(); }
    QString cell(int row, int column) { return model().index(row, column).data().toString(); }
    // A view can keep a current index that is not selected, so both are checked. The result is -1
    // when nothing is current or the current cell is not selected.
    int selectedRow() { return view().selectionModel()->isSelected(view().currentIndex()) ? view().currentIndex().row() : -1; }
    // Taken from the form's table, not from the list, so a test can compare the two sides
    // independently.
    QString currentName() { return window->tTabla().tTablaficherodescripcion.asString(); }

    // Every name the list shows, read by scrolling through it.
    QStringList names()
    {
        QStringList result;
        // The row count is asked again on each pass, since it may change while rows are being
        // read.
        for (int row = 0; row < model().rowCount(); ++row) {
            // Scrolling brings the row into view, which makes the list fetch the rows around it;
            // without this a far row could stay empty.
            view().scrollTo(model().index(row, 0));
            if (!QTest::qWaitFor([&] { return !cell(row, 0).isEmpty(); }, 2000))
                result << QStringLiteral("<not read>");
            // The cell is added even after a timeout, so an unread row yields two entries and the
            // comparison fails at that place. A record with an empty name would look the same, so
            // callers need rows with names.
            result << cell(row, 0);
        }
        return result;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The viewport's parent is the table view itself, so the key reaches the table whatever
        // widget has the focus.
        QTest::keyClick(view().viewport()->parentWidget(), key, modifiers);
    }

    void filter(const QString& text)
    {
        // Replaces the whole text at once, so a filter from an earlier call leaves nothing behind;
        // Return then submits it.
        box().filterBox->setText(text);
        QTest::keyClick(box().filterBox, Qt::Key_Return);
    }
};

}

void tst_DocumentList::ctrlLOpensListBesideWindow()
{
    ListFixture fixture;
    DocumentListBox& box = fixture.box();
    QCOMPARE(box.windowTitle(), QStringLiteral("Lista de documentos"));
    QVERIFY(!box.isModal());
    QVERIFY(fixture.window->isVisible());
    // Beside the window where the screen has room, top edges level (the
    // offscreen screen is too narrow for both, so the place is compared).
    QCOMPARE(box.geometry(), besideWindow(*fixture.window, box.size()));
    QCOMPARE(box.geometry().top(), fixture.window->geometry().top());
    QCOMPARE(fixture.model().rowCount(), 3);
    // The main window keeps its size.
    QCOMPARE(fixture.window->size(), QSize(511, 228));
}

void tst_DocumentList::columnsShowNameDateAndFileName()
{
    // Starts with no records, so the three inserted below are the only ones and their row numbers
    // are known.
    ListFixture fixture(0);
    // Backslashes are halved twice, by C++ and by SQL: four here are stored as one, giving C:\Mis
    // documentos\carta.doc. The file name column must therefore split at a backslash as well as at
    // a slash.
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion, fechaalta, ficherorutafisica) VALUES "
                          "('Informe', '2024-03-05 10:20:30', '/docs/informe.pdf'), "
                          "('Carta', '2024-04-01 00:00:00', 'C:\\\\Mis documentos\\\\carta.doc'), "
                          "('Nota', NULL, NULL)");
    fixture.window->tTabla().refresh();
    QAbstractItemModel& model = fixture.model();
    QCOMPARE(model.rowCount(), 3);
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Nombre", "Fecha", "Fichero"}));
    // The dates are formatted with the form's own function and the current locale, so the test
    // holds under any regional setting. The NULL date and path must come out as empty text.
    const QStringList expected[] = {
        {"Informe", DbDateEdit::toText(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)), QLocale()), "informe.pdf"},
        {"Carta", DbDateEdit::toText(QDateTime(QDate(2024, 4, 1), QTime(0, 0)), QLocale()), "carta.doc"},
        {"Nota", "", ""}};
    for (int row = 0; row < 3; ++row)
        QCOMPARE(QStringList({fixture.cell(row, 0), fixture.cell(row, 1), fixture.cell(row, 2)}), expected[row]);
    // As the date box shows it.
    QCOMPARE(fixture.cell(0, 1), fixture.window->findChild<DbEdit*>(QStringLiteral("DBEdit2"))->text());
}

void tst_DocumentList::selectionFollowsTheForm()
{
    ListFixture fixture(5);
    DocumentTable& table = fixture.window->tTabla();
    // The comparisons do not wait: the selection has to follow within the call that moves the
    // table.
    QCOMPARE(fixture.selectedRow(), 0);
    table.next();
    QCOMPARE(fixture.selectedRow(), 1);
    table.last();
    QCOMPARE(fixture.selectedRow(), 4);
    table.prior();
    QCOMPARE(fixture.selectedRow(), 3);
    table.first();
    QCOMPARE(fixture.selectedRow(), 0);
}

void tst_DocumentList::choosingARowMovesTheForm_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    // The fixture names its records from 1 while rows count from 0, so a click on row 3 expects
    // "documento 4". Enter is pressed on the row already current and must leave the form on it.
    QTest::newRow("arrow down") << "down" << "documento 2";
    QTest::newRow("ctrl+end") << "end" << "documento 5";
    QTest::newRow("click") << "click" << "documento 4";
    QTest::newRow("double-click") << "double-click" << "documento 3";
    QTest::newRow("enter") << "enter" << "documento 1";
}

void tst_DocumentList::choosingARowMovesTheForm()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);
    ListFixture fixture(5);
    QTableView& view = fixture.view();
    view.setFocus();
    // visualRect gives viewport coordinates, which is why the clicks below go to the viewport and
    // not to the view.
    const auto rowCentre = [&](int row) { return view.visualRect(fixture.model().index(row, 0)).center(); };
    if (how == "down")
        fixture.press(Qt::Key_Down);
    else if (how == "end")
        fixture.press(Qt::Key_End, Qt::ControlModifier);
    else if (how == "click")
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowCentre(3));
    else if (how == "double-click")
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowCentre(2));
    else
        fixture.press(Qt::Key_Return);
    QCOMPARE(fixture.currentName(), expected);
    QCOMPARE(fixture.cell(fixture.selectedRow(), 0), expected);
    // Leaving an unchanged record must raise no question and no error.
    QVERIFY(fixture.dialogs.shown.empty());
}

void tst_DocumentList::changedRecordIsStoredWhenTheListMoves()
{
    ListFixture fixture(3);
    DbEdit* name = fixture.window->findChild<DbEdit*>(QStringLiteral("DBEdit1"));
    name->setFocus();
    // With the old name selected, the first key replaces it, so the stored value is exactly the
    // typed word.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("cambiado"));
    // Not stored yet: the list shows the record as stored.
    QCOMPARE(fixture.cell(0, 0), QStringLiteral("documento 1"));
    fixture.view().setFocus();
    fixture.press(Qt::Key_Down);
    // Asks the server, not the window, to prove that the move really stored the record; the lowest
    // codigo is the first one.
    QCOMPARE(fixture.database.scalar("SELECT ficherodescripcion FROM documentos ORDER BY codigo LIMIT 1"),
             QByteArray("cambiado"));
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 2"));
    QCOMPARE(fixture.selectedRow(), 1);
    QCOMPARE(fixture.cell(0, 0), QStringLiteral("cambiado"));
}

void tst_DocumentList::failedStoreKeepsBothWhereTheyWere_data()
{
    QTest::addColumn<QByteArray>("otherUser");
    QTest::addColumn<QString>("shown");
    // Another user changed the same name: the overwrite question, answered no.
    QTest::newRow("overwrite refused") << QByteArray("UPDATE documentos SET ficherodescripcion = 'suyo' "
                                                     "WHERE ficherodescripcion = 'documento 1'")
                                       << "confirm";
    // The server refuses the value: an error box.
    QTest::newRow("server refuses")
        << QByteArray("ALTER TABLE documentos ADD CONSTRAINT corto CHECK (CHAR_LENGTH(ficherodescripcion) < 12)")
        << "error";
}

void tst_DocumentList::failedStoreKeepsBothWhereTheyWere()
{
    QFETCH(QByteArray, otherUser);
    QFETCH(QString, shown);
    ListFixture fixture(3);
    DocumentTable& table = fixture.window->tTabla();
    // Editing begins before the other user's statement runs, so the form still holds the old value
    // when the server's changes.
    table.edit();
    // This is 14 characters long, too long for the constraint that demands fewer than 12. The
    // existing "documento 1" has 11, so the constraint itself can be added.
    table.tTablaficherodescripcion.setAsString(QStringLiteral("mío, más largo"));
    fixture.database.exec(otherUser);
    fixture.view().setFocus();
    fixture.press(Qt::Key_Down);
    QCOMPARE(fixture.dialogs.shown.size(), size_t(1));
    QCOMPARE(fixture.dialogs.shown.front().kind, shown);
    // The typed text must survive the failure, with the record still open for editing, so the user
    // can correct it or cancel.
    QVERIFY(table.isEditing());
    QCOMPARE(fixture.currentName(), QStringLiteral("mío, más largo"));
    QCOMPARE(table.currentRow(), 0);
    // The key press may already have moved the list's selection, so this waits for it to come back
    // to the form's row.
    QTRY_COMPARE(fixture.selectedRow(), 0);
}

void tst_DocumentList::ctrlEndReadsOnlyTheLastWindow()
{
    ListFixture fixture(0);
    // More rows than are counted on the server: the number shown is estimated.
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion) "
                          "SELECT CONCAT('documento ', seq) FROM seq_1_to_60000");
    // Renews the server's statistics, from which an estimated row count is taken.
    fixture.database.exec("ANALYZE TABLE documentos");
    fixture.window->tTabla().refresh();
    // Only a lower bound can be checked, since an estimate need not equal 60000.
    QVERIFY(fixture.model().rowCount() >= 200);
    // Emptied before logging starts, so that entries from earlier work are not counted as reads.
    fixture.database.exec("TRUNCATE TABLE mysql.general_log");
    fixture.database.exec("SET GLOBAL log_output = 'TABLE'");
    fixture.database.exec("SET GLOBAL general_log = 1");
    // The log is a server-wide setting and a failed check returns early, so the guard makes sure
    // it is switched off on that path too.
    const auto logOff = qScopeGuard([&] { fixture.database.exec("SET GLOBAL general_log = 0"); });
    // The log holds the statements of all connections; this number picks out those of the window.
    const unsigned long thread = mysql_thread_id(fixture.window->dbConexion().handle());

    fixture.view().setFocus();
    fixture.press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 60000"));
    // Asked after the jump, because reaching the end can correct the estimated number of rows.
    const int last = fixture.model().rowCount() - 1;
    QCOMPARE(fixture.selectedRow(), last);
    QCOMPARE(fixture.cell(last, 0), QStringLiteral("documento 60000"));
    fixture.database.exec("SET GLOBAL general_log = 0");

    // Every read starts from a key or from the end, and none reads more than a few windows.
    int reads = 0;
    // Prepared statements are logged as Execute when they run, with their values filled in, so the
    // limits can be read from the text.
    for (const Record& row : fixture.database.query("SELECT argument FROM mysql.general_log WHERE thread_id = " +
                                                    QByteArray::number(thread) + " AND command_type = 'Execute'")) {
        const QByteArray statement = row.front().bytes;
        if (!statement.startsWith("SELECT"))
            continue;
        ++reads;
        // COUNT and OFFSET would make the server walk over rows that are never shown, at a cost
        // that grows with the table.
        QVERIFY2(!statement.contains("COUNT(") && !statement.contains("OFFSET"), statement.constData());
        // The last LIMIT is the one that bounds the whole statement; adding 6 skips the word and
        // its space to reach the number.
        const qsizetype limit = statement.lastIndexOf("LIMIT ");
        QVERIFY2(limit > 0 && statement.mid(limit + 6).toInt() <= 200, statement.constData());
        QVERIFY2(statement.contains(" DESC LIMIT") || statement.contains("WHERE (`codigo`)"), statement.constData());
    }
    // The list's last window and the form's window around its new record.
    QVERIFY2(reads >= 1 && reads <= 4, QByteArray::number(reads).constData());
}

void tst_DocumentList::scrollingToTheMiddleReadsByKey()
{
    ListFixture fixture(0);
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion) "
                          "SELECT CONCAT('documento ', seq) FROM seq_1_to_5000");
    fixture.window->tTabla().refresh();
    // Unlike the larger table above, this one must give its exact size.
    QCOMPARE(fixture.model().rowCount(), 5000);
    // Counted, with keys without gaps: the row numbers of a window read in
    // the middle come out exact.
    fixture.view().scrollTo(fixture.model().index(2500, 0), QAbstractItemView::PositionAtTop);
    QTRY_COMPARE(fixture.cell(2500, 0), QStringLiteral("documento 2501"));
    // The form stays where it was.
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 1"));
    fixture.view().scrollToBottom();
    // Row numbers start at 0, so the last of 5000 rows is 4999 and holds "documento 5000". Each
    // jump is waited for, as the rows may arrive after the scroll.
    QTRY_COMPARE(fixture.cell(4999, 0), QStringLiteral("documento 5000"));
    fixture.view().scrollToTop();
    QTRY_COMPARE(fixture.cell(0, 0), QStringLiteral("documento 1"));
}

void tst_DocumentList::filterMatchesTextAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // As a wildcard this would match every record; as text it finds "cien %" and not "ciento".
    QTest::newRow("percent") << "%" << QStringList{"cien %"};
    // As a wildcard this would match any single character, and "ab" would show beside "a_b".
    QTest::newRow("underscore") << "_" << QStringList{"a_b"};
    // Found only in the path of "Ruta", so the filter must search the path as well as the name.
    QTest::newRow("backslash") << "\\" << QStringList{"Ruta"};
    // "Nota" matches through its observation, "ACCIÓN pendiente", and "Acción" through its name.
    QTest::newRow("accents and case") << "accion" << QStringList{"Acción", "Nota"};
    QTest::newRow("no match") << "nada de esto" << QStringList{};
    QTest::newRow("quote is text") << "' OR 1=1 -- " << QStringList{};
    QTest::newRow("empty shows all") << "" << QStringList{"cien %", "ciento", "a_b", "ab", "Ruta", "Acción", "Nota"};
}

void tst_DocumentList::filterMatchesTextAsTyped()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    ListFixture fixture(0);
    fixture.database.exec(
        "INSERT INTO documentos (ficherodescripcion, observacion, ficherorutafisica) VALUES "
        "('cien %', NULL, NULL), ('ciento', NULL, NULL), ('a_b', NULL, NULL), ('ab', NULL, NULL), "
        "('Ruta', NULL, 'C:\\\\docs\\\\r.txt'), ('Acción', NULL, NULL), ('Nota', 'ACCIÓN pendiente', NULL)");
    fixture.window->tTabla().refresh();
    fixture.filter(text);
    QCOMPARE(fixture.names(), expected);
    // The form still steps over every entry; the list selects it only when it shows it.
    DocumentTable& table = fixture.window->tTabla();
    table.first();
    // Six steps from the first of seven records reach the last, "Nota", whatever the filter hides.
    for (int step = 0; step < 6; ++step)
        table.next();
    QCOMPARE(fixture.currentName(), QStringLiteral("Nota"));
    // indexOf gives -1 for an absent name, the same value selectedRow() uses for no selection. So
    // "accion" expects row 1, the empty filter row 6 and "%" expects -1.
    QCOMPARE(fixture.selectedRow(), expected.indexOf(QStringLiteral("Nota")));
}

void tst_DocumentList::otherUsersChangesShowOnRefresh()
{
    ListFixture fixture(3);
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion) VALUES ('de otro')");
    fixture.database.exec("DELETE FROM documentos WHERE ficherodescripcion = 'documento 2'");
    // The button belongs to the form, yet the list must reread too: the deleted record goes and
    // the new one comes last.
    QTest::mouseClick(fixture.window->navigator()->button(DbNavigator::Refresh), Qt::LeftButton);
    QCOMPARE(fixture.names(), QStringList({"documento 1", "documento 3", "de otro"}));
    QCOMPARE(fixture.selectedRow(), 0);
}

void tst_DocumentList::escapeClosesAndTheListReopensWhereItWas()
{
    ListFixture fixture(3);
    DocumentListBox& box = fixture.box();
    // Moved away from its first place, so that a list reopened at the default position cannot pass
    // the check below.
    box.move(box.pos() + QPoint(30, 40));
    const QPoint moved = box.pos();
    box.filterBox->setText(QStringLiteral("documento 2"));
    QTest::keyClick(box.filterBox, Qt::Key_Return);
    fixture.view().setFocus();
    fixture.press(Qt::Key_Escape);
    QVERIFY(!box.isVisible());
    QVERIFY(fixture.window->isVisible());
    // Puts the form on "documento 3", which the filter "documento 2" hides.
    fixture.window->tTabla().last();
    QTest::keyClick(fixture.window.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(box.isVisible());
    QCOMPARE(box.pos(), moved);
    QCOMPARE(box.filterBox->text(), QStringLiteral("documento 2"));
    QCOMPARE(fixture.names(), QStringList{"documento 2"});
    // The form moved while the list was closed: not shown, nothing selected.
    QCOMPARE(fixture.selectedRow(), -1);
}

void tst_DocumentList::listIsAnAccessibleTable()
{
    ListFixture fixture(2);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&fixture.view());
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Lista de documentos"));
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->columnCount(), 3);
    QCOMPARE(cells->rowCount(), 2);
    QStringList headers;
    for (int column = 0; column < 3; ++column)
        headers << cells->columnDescription(column);
    QCOMPARE(headers, QStringList({"Nombre", "Fecha", "Fichero"}));
    // The second row is read through the accessible interface, as a screen reader would, and must
    // give the cell's text and not just its position.
    QCOMPARE(cells->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("documento 2"));
    QAccessibleInterface* filter = QAccessible::queryAccessibleInterface(fixture.box().filterBox);
    QCOMPARE(filter->text(QAccessible::Name), QStringLiteral("Filtrar"));
    // The label's buddy is the widget its shortcut key focuses, so it has to be the filter box.
    QCOMPARE(fixture.box().findChild<QLabel*>(QStringLiteral("filterLabel"))->buddy(), fixture.box().filterBox);
}

void tst_DocumentList::columnsFitAndKeepTheirWidths()
{
    ListFixture fixture(0);
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion, fechaalta) VALUES "
                          "('uno', '2026-12-16 02:01:33'), ('dos', '2024-05-28 23:58:58')");
    fixture.window->tTabla().refresh();
    DocumentListBox& box = fixture.box();
    // As narrow as a desktop beside the window may leave it.
    box.resize(374, box.height());
    // Lets the resize and the column layout that follows it finish before any width is read.
    QTest::qWait(50);
    QTableView& view = fixture.view();
    QHeaderView& header = *view.horizontalHeader();
    // Every date whole in its column; the name the widest.
    for (int row = 0; row < 2; ++row)
        QVERIFY2(view.sizeHintForIndex(fixture.model().index(row, 1)).width() <= header.sectionSize(1),
                 qPrintable(fixture.cell(row, 1)));
    QVERIFY(header.sectionSize(0) > header.sectionSize(2));
    // The three columns fill the viewport exactly, leaving neither a gap nor anything to scroll
    // sideways.
    QCOMPARE(header.sectionSize(0) + header.sectionSize(1) + header.sectionSize(2), view.viewport()->width());
    // Widths the user sets stay through a filter and a reopening.
    header.resizeSection(1, header.sectionSize(1) + 20);
    header.resizeSection(2, 60);
    // Read back from the header, because it may not grant exactly the width asked for.
    const int date = header.sectionSize(1);
    fixture.filter(QStringLiteral("uno"));
    QCOMPARE(header.sectionSize(1), date);
    QCOMPARE(header.sectionSize(2), 60);
    // The references to the header and view are used again after this, so closing must hide the
    // list and not destroy it.
    fixture.press(Qt::Key_Escape);
    QTest::keyClick(fixture.window.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(header.sectionSize(1), date);
    QCOMPARE(header.sectionSize(2), 60);
}

QTEST_MAIN(tst_DocumentList)
#include "tst_documentlist.moc"
