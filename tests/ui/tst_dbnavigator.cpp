// The navigator bar against a real table: which buttons are enabled where,
// what each press does to the table and the server, the delete question, the
// keyboard, errors raised by a press, the bar's looks and geometry, and what
// a screen reader is told about it.
#include "ScriptedDialogs.h"
#include "TableOperations.h"
#include "TestDatabase.h"

#include "store/DataSource.h"
#include "store/DocumentTable.h"
#include "ui/DbNavigator.h"
#include "ui/EventGuard.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMetaEnum>
#include <QToolButton>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

// Presses the navigator's buttons by click, key, mouse and accessibility action, and compares what
// follows with rows of expected values. Bar holds a navigator on an unopened table, for looks,
// geometry and focus; ServerBar adds a test database and steers the table into a named situation
// before the press. Questions and errors land in ScriptedDialogs, whose answers must be queued
// before the press that asks. Button names, spoken phrases and key lists are plain strings, so
// that a data row reads like a short script and a failure shows both sides.
class tst_DbNavigator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void enabling_data();
    void enabling();
    void pressRunsTableOperation_data();
    void pressRunsTableOperation();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void keyboard_data();
    void keyboard();
    void mousePressMovesTheMark();
    void failingPressShowsError_data();
    void failingPressShowsError();
    void buttonLooks_data();
    void buttonLooks();
    void picturesAreDistinctDarkAndSharp();
    void pictureShapes_data();
    void pictureShapes();
    void buttonsShareTheWidth_data();
    void buttonsShareTheWidth();
    void barIsOneTabStop();
    void focusMarkFollowsFocusAndKeys();
    void accessibleBar();
    void markReportedAsFocus_data();
    void markReportedAsFocus();
};

namespace {

using B = DbNavigator::Button;

// A navigator on a table that is never opened; enough for looks and geometry.
struct Bar {
    // The members are built in this order and destroyed in reverse, and each one refers to some
    // above it: the guard to the dialogs, the table to the connection, the source to the table.
    // Moving one up would hand out a reference to something not yet built.
    ScriptedDialogs dialogs;
    EventGuard guard{dialogs};
    DbConnection connection;
    DocumentTable table{connection};
    DataSource source{table};
    QWidget window;
    // The bar is a child of window and also a member. Declared last, it is destroyed first and
    // takes itself off its parent; the other way round, window would try to delete a member.
    DbNavigator navigator{source, guard, dialogs, &window};
};

// A navigator on the server's table with `rows` rows, brought into `situation`.
struct ServerBar : Bar {
    // The base is complete before this body runs, so the navigator is already watching when the
    // table opens and has to follow the change of state by itself. Rows go in before open(), so
    // the table reads them. A situation such as "last insert" runs its operations from left to
    // right.
    ServerBar(int rows, const QString& situation)
    {
        for (int i = 1; i <= rows; ++i)
            database.exec("INSERT INTO documentos (ficherodescripcion) VALUES ('fila " + QByteArray::number(i) + "')");
        connection.settings() = database.settings();
        // Besides "never opened", "open" and "row added elsewhere", a situation
        // names table operations, run on the table just opened.
        if (situation == QLatin1String("never opened"))
            return;
        // From here on, rows put in through database are unknown to the table until it is
        // refreshed, which is what "row added elsewhere" relies on.
        table.open();
        if (situation == QLatin1String("row added elsewhere"))
            database.exec("INSERT INTO documentos (ficherodescripcion) VALUES ('de otro')");
        else if (situation != QLatin1String("open"))
            TableOperations::run(table, situation);
    }

    // Built after the base, so its settings can reach the connection only in the constructor's
    // body. It counts rows on its own, even in tests that have closed the bar's connection.
    TestDatabase database;
};

// valueToKey() gives null for a number outside the enum, which turns into an empty name here.
QString buttonName(int which)
{
    return QString::fromLatin1(QMetaEnum::fromType<DbNavigator::Button>().valueToKey(which));
}

// Names come out in the enum's order, so expected strings must list them in that order too. With
// no button enabled the result is an empty string.
QString enabledButtons(const DbNavigator& navigator)
{
    QStringList names;
    for (int which = 0; which < DbNavigator::buttonCount; ++which)
        if (navigator.button(B(which))->isEnabled())
            names << buttonName(which);
    return names.join(QLatin1Char(' '));
}

// Keys sent to `receiver`, or to whichever widget has the focus at each key.
void pressKeys(QWidget* receiver, const QString& keys)
{
    const QHash<QString, Qt::Key> named{{QStringLiteral("Left"), Qt::Key_Left},
                                        {QStringLiteral("Right"), Qt::Key_Right},
                                        {QStringLiteral("Space"), Qt::Key_Space},
                                        {QStringLiteral("Tab"), Qt::Key_Tab},
                                        {QStringLiteral("Backtab"), Qt::Key_Backtab}};
    // Empty parts are skipped, so an empty key list presses nothing and a doubled blank does no
    // harm.
    for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A misspelt key in a data row stops the whole program, where ignoring it could let the
        // row pass untested.
        if (!named.contains(key))
            qFatal("unknown key %s", qPrintable(key));
        // With a null receiver the focus widget is looked up again for each key. After "Tab" the
        // next key thus goes to the widget the Tab has reached.
        QTest::keyClick(receiver ? receiver : QApplication::focusWidget(), named.value(key));
        // What a user's next key would wait for: the event loop's turn.
        QCoreApplication::processEvents();
    }
}

// Joins without a trailing blank: "Right" three times is "Right Right Right", so callers add "
// Space" with its own blank.
QString repeated(const char* key, int times)
{
    return QStringList(times, QString::fromLatin1(key)).join(QLatin1Char(' '));
}

// The ratio is given explicitly, so the default picture is 16 by 16 pixels on whatever screen the
// test runs. One common format without premultiplied alpha lets images be compared and pixels be
// read as plain colours.
QImage glyphImage(const QToolButton* button, QIcon::Mode mode = QIcon::Normal, qreal pixelRatio = 1.0)
{
    return button->icon().pixmap(QSize(16, 16), pixelRatio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool isDarkInk(QRgb pixel)
{
    // Alpha has to be tested along with grey, as a fully transparent black pixel also has grey 0.
    // The alpha limit keeps the faint edge of a smoothed line from counting as ink.
    return qAlpha(pixel) > 160 && qGray(pixel) < 90;
}

// Focus can only be relied on once the window is active, hence the two waits in this order. A
// failing QVERIFY leaves just this helper, with the failure recorded; the calling test runs on.
void showAndFocus(Bar& bar)
{
    bar.window.resize(600, 80);
    bar.window.show();
    bar.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar.window));
    bar.navigator.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bar.navigator.hasFocus());
}

struct TabNeighbours {
    QLineEdit* before;
    QLineEdit* after;
};

// The bar between two named line edits, in place and in the tab order.
TabNeighbours placeBetweenLineEdits(Bar& bar)
{
    // The window owns both edits. Call this before the window is shown, since a child added to a
    // visible parent stays hidden until it is shown itself.
    const TabNeighbours neighbours{new QLineEdit(&bar.window), new QLineEdit(&bar.window)};
    neighbours.before->setAccessibleName(QStringLiteral("antes"));
    neighbours.after->setAccessibleName(QStringLiteral("después"));
    bar.navigator.move(0, 40);
    neighbours.after->move(0, 70);
    // The bar was created before both edits, so by default Tab would go from the first edit
    // straight to the second. The two calls chain before, bar and after, in that order.
    QWidget::setTabOrder(neighbours.before, &bar.navigator);
    QWidget::setTabOrder(&bar.navigator, neighbours.after);
    return neighbours;
}

// What a screen reader says for an accessible object: name, role, and whether
// it is unavailable.
QString spoken(QAccessibleInterface* object)
{
    // A null interface is a valid answer, not an error: it is what the bar's focusChild() gives
    // once the focus has left.
    if (!object)
        return QStringLiteral("<nothing>");
    QStringList words{object->text(QAccessible::Name)};
    switch (object->role()) {
    case QAccessible::ToolBar: words << QStringLiteral("barra de herramientas"); break;
    case QAccessible::Button: words << QStringLiteral("botón"); break;
    case QAccessible::EditableText: words << QStringLiteral("texto"); break;
    // An unexpected role is written out as its number, so a failed comparison shows what was
    // found.
    default: words << QStringLiteral("role %1").arg(object->role()); break;
    }
    // Comes last, as in "Guardar, botón, no disponible"; the expected strings depend on that
    // order.
    if (object->state().disabled)
        words << QStringLiteral("no disponible");
    return words.join(QStringLiteral(", "));
}

// Every focus change reported to assistive technology while it lives, in order.
// Qt hands the reports on only while a screen reader listens (on a desktop,
// AT-SPI tells it so); the offscreen platform has none, so this plays its part.
class FocusReports {
public:
    // Installing a handler returns the one before it, which is kept for the destructor. The list
    // is emptied before reporting is switched on, so nothing from an earlier instance is left in
    // it.
    FocusReports() : previous_(QAccessible::installUpdateHandler(record))
    {
        reports().clear();
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    }
    // Undoes the constructor's steps in reverse: reporting stops first, then the earlier handler
    // returns.
    ~FocusReports()
    {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    // A copy would restore the handler and switch reporting off a second time, so copying is ruled
    // out.
    FocusReports(const FocusReports&) = delete;
    FocusReports& operator=(const FocusReports&) = delete;

    // Static because an update handler is a plain function pointer and carries no object. All
    // instances therefore share one list, and only one of them should live at a time.
    static QStringList& reports()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void record(QAccessibleEvent* event)
    {
        // The words are put together at the moment of the report, so they hold the button's state
        // at that time. Anterior can be "no disponible" in one report and available in a later
        // one.
        if (event->type() == QAccessible::Focus)
            reports() << spoken(event->accessibleInterface());
    }

    QAccessible::UpdateHandler previous_;
};

}

// Qt keeps the first interface it builds for a widget. The program's first
// bar, built while a screen reader listens, must already get the tool bar's;
// only the first test of the process can see that.
void tst_DbNavigator::initTestCase()
{
    // Declared before the bar, so listening begins before the bar is built and ends after it is
    // gone.
    FocusReports listening;
    Bar bar;
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(&bar.navigator);
    QCOMPARE(barInterface->role(), QAccessible::ToolBar);
    // The child must call itself focusable although the real button takes no focus; it stands for
    // a place the mark can reach.
    QVERIFY(barInterface->child(B::First)->state().focusable);
}

// ---- enabling ---------------------------------------------------------------

void tst_DbNavigator::enabling_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("enabled");

    // Only for rows where all four moves are enabled; the others spell out their part.
    const QString moves = QStringLiteral("First Prior Next Last");
    QTest::newRow("never opened") << 2 << "never opened" << "";
    QTest::newRow("closed after open") << 2 << "close" << "";
    // Edit is enabled without any record while Delete is not, as there is nothing to delete.
    QTest::newRow("empty table") << 0 << "open" << "Insert Edit Refresh";
    // Opening leaves the table on its first record with the begin mark set, so First and Prior are
    // off.
    QTest::newRow("rows, just opened") << 3 << "open" << "Next Last Insert Delete Edit Refresh";
    QTest::newRow("first after last") << 3 << "last first" << "Next Last Insert Delete Edit Refresh";
    QTest::newRow("middle row") << 3 << "next" << moves + " Insert Delete Edit Refresh";
    QTest::newRow("after last") << 3 << "last" << "First Prior Insert Delete Edit Refresh";
    // Next on the only record cannot move, but it sets the end mark and clears the begin mark:
    // First and Prior come on, Next and Last go off.
    QTest::newRow("next on one row") << 1 << "next" << "First Prior Insert Delete Edit Refresh";
    QTest::newRow("edit state") << 3 << "edit" << "Next Last Insert Delete Post Cancel Refresh";
    // A new record leaves the begin and end marks as they were.
    QTest::newRow("insert right after opening") << 3 << "insert" << "Next Last Insert Delete Post Cancel Refresh";
    QTest::newRow("insert on the last record") << 3 << "last insert" << "First Prior Insert Delete Post Cancel Refresh";
    QTest::newRow("insert on a middle record") << 3 << "next insert" << moves + " Insert Delete Post Cancel Refresh";
    QTest::newRow("insert on empty table") << 0 << "insert" << "Insert Post Cancel Refresh";
    // Edit on an empty table must end with the same buttons as Insert.
    QTest::newRow("typing on empty table") << 0 << "edit" << "Insert Post Cancel Refresh";
}

void tst_DbNavigator::enabling()
{
    QFETCH(int, rows);
    QFETCH(QString, situation);
    ServerBar bar(rows, situation);
    QTEST(enabledButtons(bar.navigator), "enabled");
}

// ---- presses ----------------------------------------------------------------

void tst_DbNavigator::pressRunsTableOperation_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<DbNavigator::Button>("pressed");
    QTest::addColumn<RecordState>("state");
    // Counts from zero, so the third of three rows is 2.
    QTest::addColumn<int>("current");
    // Kept apart from serverRows, so a row changed only in memory, or only on the server, shows
    // up.
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<int>("serverRows");
    QTest::addColumn<QString>("enabled");

    const auto Br = RecordState::Browse, E = RecordState::Edit, I = RecordState::Insert;
    const QString atStart = QStringLiteral("Next Last Insert Delete Edit Refresh");
    // Starts on the last record, so First has something to do: the row goes from 2 to 0 and the
    // begin mark returns.
    QTest::newRow("first") << 3 << "last" << B::First << Br << 0 << 3 << 3 << atStart;
    QTest::newRow("prior") << 3 << "last" << B::Prior << Br << 1 << 3 << 3
                           << "First Prior Next Last Insert Delete Edit Refresh";
    QTest::newRow("next") << 3 << "open" << B::Next << Br << 1 << 3 << 3
                          << "First Prior Next Last Insert Delete Edit Refresh";
    QTest::newRow("last") << 3 << "open" << B::Last << Br << 2 << 3 << 3 << "First Prior Insert Delete Edit Refresh";
    // The new record is not counted while it is being written: the state is Insert, yet both
    // counts stay at 3.
    QTest::newRow("insert") << 3 << "open" << B::Insert << I << 0 << 3 << 3
                            << "Next Last Insert Delete Post Cancel Refresh";
    QTest::newRow("edit") << 3 << "open" << B::Edit << E << 0 << 3 << 3
                          << "Next Last Insert Delete Post Cancel Refresh";
    // Posting raises both counts from 3 to 4. The current row is 0, but the marks have been
    // cleared, so First and Prior are enabled, unlike right after opening.
    QTest::newRow("post new record") << 3 << "insert" << B::Post << Br << 0 << 4 << 4
                                     << "First Prior Next Last Insert Delete Edit Refresh";
    // Cancelling clears the marks as well: back on row 0 of 3, with all four moves enabled.
    QTest::newRow("cancel new record") << 3 << "insert" << B::Cancel << Br << 0 << 3 << 3
                                       << "First Prior Next Last Insert Delete Edit Refresh";
    // The fourth row was added after the table was opened, so it can only be counted here if the
    // press reads the server again.
    QTest::newRow("refresh reads new rows") << 3 << "row added elsewhere" << B::Refresh << Br << 0 << 4 << 4
                                            << "First Prior Next Last Insert Delete Edit Refresh";
}

void tst_DbNavigator::pressRunsTableOperation()
{
    QFETCH(int, rows);
    QFETCH(QString, situation);
    QFETCH(DbNavigator::Button, pressed);
    ServerBar bar(rows, situation);

    // click() does nothing on a disabled button, so each data row needs a situation in which its
    // button is enabled.
    bar.navigator.button(pressed)->click();

    // Errors are compared first, so a failed statement is reported by its own message and not by
    // the wrong counts it leaves behind.
    QCOMPARE(bar.dialogs.errors(), QStringList());
    QCOMPARE(bar.dialogs.questions(), QStringList());
    QTEST(bar.table.state(), "state");
    QTEST(bar.table.currentRow(), "current");
    QTEST(bar.table.rowCount(), "tableRows");
    QTEST(bar.database.rowCount(), "serverRows");
    QTEST(enabledButtons(bar.navigator), "enabled");
}

void tst_DbNavigator::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<RecordState>("state");
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<int>("serverRows");

    // OK removes the row in both places: 3 becomes 2 in the table and on the server.
    QTest::newRow("stored row, OK") << "open" << true << RecordState::Browse << 2 << 2;
    QTest::newRow("stored row, Cancel") << "open" << false << RecordState::Browse << 3 << 3;
    // Dropping a new record leaves 3 and 3, since it was in neither count; only the state goes
    // back to Browse.
    QTest::newRow("new record, OK") << "insert" << true << RecordState::Browse << 3 << 3;
    QTest::newRow("new record, Cancel") << "insert" << false << RecordState::Insert << 3 << 3;
}

void tst_DbNavigator::deleteAsksFirst()
{
    QFETCH(QString, situation);
    QFETCH(bool, answer);
    ServerBar bar(3, situation);
    // Queued before the press, because the question is asked and answered inside click().
    bar.dialogs.confirmAnswers.push_back(answer);
    // A new record never reached the server: with the connection gone, any
    // statement sent while dropping it would show up as an error.
    if (bar.table.state() == RecordState::Insert)
        bar.connection.close();

    bar.navigator.button(B::Delete)->click();

    // Exactly one question, whatever the answer and whether or not the record was ever stored.
    QCOMPARE(bar.dialogs.questions(), QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(bar.dialogs.errors(), QStringList());
    QTEST(bar.table.state(), "state");
    QTEST(bar.table.rowCount(), "tableRows");
    QTEST(bar.database.rowCount(), "serverRows");
}

// ---- keyboard ---------------------------------------------------------------

void tst_DbNavigator::keyboard_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("keys");
    // The button the mark ends on, which need not have been pressed or even be enabled.
    QTest::addColumn<DbNavigator::Button>("mark");
    QTest::addColumn<RecordState>("state");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<int>("questions");

    const auto Br = RecordState::Browse;
    // The mark starts on First whatever the record: with the table on row 2, Space alone brings it
    // to 0.
    QTest::newRow("mark starts on first") << 3 << "last" << "Space" << B::First << Br << 0 << 3 << 0;
    // The mark also stops on disabled buttons. Anterior is off here, yet it takes one Right to
    // reach it and another to get to Next.
    QTest::newRow("right right space is next") << 3 << "open" << "Right Right Space" << B::Next << Br << 1 << 3 << 0;
    QTest::newRow("three rights is last") << 3 << "open" << "Right Right Right Space" << B::Last << Br << 2 << 3 << 0;
    QTest::newRow("left goes back") << 3 << "open" << "Right Right Right Left Space" << B::Next << Br << 1 << 3 << 0;
    // One Right and three Lefts would end two places before the first button if the mark did not
    // stop there; wrapping round would land it elsewhere.
    QTest::newRow("left stops at first") << 3 << "last" << "Right Left Left Left Space" << B::First << Br << 0 << 3
                                         << 0;
    // Nine Rights lead from First to Refresh, so 14 overshoot by five. The table going from 3 to 4
    // rows shows that Space really pressed Refresh.
    QTest::newRow("right stops at refresh")
        << 3 << "row added elsewhere" << repeated("Right", 14) + " Space" << B::Refresh << Br << 0 << 4 << 0;
    QTest::newRow("insert") << 3 << "open" << repeated("Right", 4) + " Space" << B::Insert << RecordState::Insert
                            << 0 << 3 << 0;
    // No answer is queued for this row: the question is counted, and the table is expected to keep
    // its three rows.
    QTest::newRow("delete asks") << 3 << "open" << repeated("Right", 5) + " Space" << B::Delete << Br << 0 << 3 << 1;
    // On an empty table the mark can stand on Delete, but Space there must not even ask. A current
    // row of -1 means no record.
    QTest::newRow("disabled delete is not pressed")
        << 0 << "open" << repeated("Right", 5) + " Space" << B::Delete << Br << -1 << 0 << 0;
    QTest::newRow("arrows alone press nothing") << 3 << "open" << "Right Right Left" << B::Prior << Br << 0 << 3 << 0;
}

void tst_DbNavigator::keyboard()
{
    QFETCH(int, rows);
    QFETCH(QString, situation);
    QFETCH(QString, keys);
    ServerBar bar(rows, situation);

    // Keys go straight to the bar, so the window needs neither showing nor focus.
    pressKeys(&bar.navigator, keys);

    QCOMPARE(bar.dialogs.errors(), QStringList());
    QTEST(bar.navigator.markedButton(), "mark");
    QTEST(bar.table.state(), "state");
    QTEST(bar.table.currentRow(), "current");
    QTEST(bar.table.rowCount(), "tableRows");
    // QTEST wants the very type of the data column, and a list's size is wider than int in Qt 6.
    QTEST(int(bar.dialogs.questions().size()), "questions");
}

void tst_DbNavigator::mousePressMovesTheMark()
{
    ServerBar bar(3, QStringLiteral("open"));
    bar.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
    QToolButton* last = bar.navigator.button(B::Last);
    // A mouse event at the button's centre takes the way a user's click takes, through the window
    // to the button, which click() would skip.
    QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
    QCOMPARE(bar.table.currentRow(), 2);
    QCOMPARE(bar.navigator.markedButton(), B::Last);
    // The keys carry on from the clicked button: two to the left is Prior.
    pressKeys(&bar.navigator, QStringLiteral("Left Left Space"));
    QCOMPARE(bar.table.currentRow(), 1);
}

void tst_DbNavigator::failingPressShowsError_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<DbNavigator::Button>("pressed");
    QTest::addColumn<RecordState>("state");
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<QString>("enabled");

    // A failed refresh must keep the rows already read: still 3, on the same record, with the same
    // buttons.
    QTest::newRow("refresh") << "open" << B::Refresh << RecordState::Browse << 3
                             << "Next Last Insert Delete Edit Refresh";
    QTest::newRow("delete") << "open" << B::Delete << RecordState::Browse << 3
                            << "Next Last Insert Delete Edit Refresh";
    // The record being written must outlive the failure. The state stays Insert and Post stays
    // enabled, so the user can try again.
    QTest::newRow("post new record") << "insert" << B::Post << RecordState::Insert << 3
                                     << "Next Last Insert Delete Post Cancel Refresh";
}

void tst_DbNavigator::failingPressShowsError()
{
    QFETCH(QString, situation);
    QFETCH(DbNavigator::Button, pressed);
    ServerBar bar(3, situation);
    // Only the delete row uses this answer; the others never ask.
    bar.dialogs.confirmAnswers.push_back(true);
    // Closed after the table has reached its situation, so the buttons are still enabled and the
    // failure happens inside the press.
    bar.connection.close();

    bar.navigator.button(pressed)->click();

    // One press, one message: an error must be neither swallowed nor shown twice.
    QCOMPARE(bar.dialogs.errors().size(), 1);
    QVERIFY(!bar.dialogs.errors().first().isEmpty());
    QTEST(bar.table.state(), "state");
    QTEST(bar.table.rowCount(), "tableRows");
    QCOMPARE(bar.database.rowCount(), 3);
    QTEST(enabledButtons(bar.navigator), "enabled");
}

// ---- looks ------------------------------------------------------------------

void tst_DbNavigator::buttonLooks_data()
{
    QTest::addColumn<DbNavigator::Button>("which");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("first") << B::First << "nbFirst" << "Primero";
    QTest::newRow("prior") << B::Prior << "nbPrior" << "Anterior";
    QTest::newRow("next") << B::Next << "nbNext" << "Siguiente";
    QTest::newRow("last") << B::Last << "nbLast" << QStringLiteral("Último");
    QTest::newRow("insert") << B::Insert << "nbInsert" << "Insertar";
    QTest::newRow("delete") << B::Delete << "nbDelete" << "Borrar";
    QTest::newRow("edit") << B::Edit << "nbEdit" << "Editar";
    QTest::newRow("post") << B::Post << "nbPost" << "Guardar";
    QTest::newRow("cancel") << B::Cancel << "nbCancel" << "Cancelar";
    QTest::newRow("refresh") << B::Refresh << "nbRefresh" << "Actualizar";
}

void tst_DbNavigator::buttonLooks()
{
    QFETCH(DbNavigator::Button, which);
    Bar bar;
    // isVisible() below is true only if the window is shown too.
    bar.window.show();
    QToolButton* button = bar.navigator.button(which);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), &bar.navigator);
    QTEST(button->objectName(), "objectName");
    QTEST(button->accessibleName(), "accessibleName");
    QCOMPARE(button->toolTip(), QString());
    // The buttons carry no text and no tool tip, so the accessible name is the only wording they
    // have.
    QCOMPARE(button->text(), QString());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(button->autoRaise());
    QVERIFY(!button->icon().isNull());
    // The buttons refuse the focus so that the bar can keep it and move its own mark among them.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->isVisible());
}

void tst_DbNavigator::picturesAreDistinctDarkAndSharp()
{
    Bar bar;
    QList<QImage> seen;
    for (int which = 0; which < DbNavigator::buttonCount; ++which) {
        const QToolButton* button = bar.navigator.button(B(which));
        const QImage normal = glyphImage(button);
        const QImage disabled = glyphImage(button, QIcon::Disabled);
        // QImage compares pixel by pixel, so two buttons with the same drawing are caught even if
        // their icons are separate objects.
        QVERIFY2(!seen.contains(normal), qPrintable(buttonName(which) + " repeats another picture"));
        seen << normal;

        int darkNormal = 0, darkDisabled = 0, inkedDisabled = 0;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x) {
                darkNormal += isDarkInk(normal.pixel(x, y));
                darkDisabled += isDarkInk(disabled.pixel(x, y));
                // Without this count, a disabled picture that came out blank would pass, having no
                // dark ink either.
                inkedDisabled += qAlpha(disabled.pixel(x, y)) > 160;
            }
        // Adding a bool counts one per pixel, so each picture needs at least ten solid dark pixels
        // to count as drawn.
        QVERIFY2(darkNormal >= 10, qPrintable(buttonName(which)));
        QVERIFY2(inkedDisabled >= 10, qPrintable(buttonName(which)));
        QVERIFY2(darkDisabled == 0, qPrintable(buttonName(which) + " is not greyed when disabled"));

        // QIcon never enlarges a picture, so a 32-pixel answer proves one was
        // drawn for double-density screens.
        const QPixmap sharp = button->icon().pixmap(QSize(16, 16), 2.0);
        QCOMPARE(sharp.size(), QSize(32, 32));
        // 32 pixels at a ratio of 2 make 16 units, so the sharper picture takes up the same room
        // on the button.
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(16, 16));
    }
}

void tst_DbNavigator::pictureShapes_data()
{
    QTest::addColumn<DbNavigator::Button>("which");
    QTest::addColumn<QList<QPoint>>("inked");
    QTest::addColumn<QList<QPoint>>("blank");

    // Points on a 16 × 16 picture that tell each shape, and its direction, apart.
    QTest::newRow("first: bar, then triangle pointing left")
        << B::First << QList<QPoint>{{4, 8}, {4, 3}, {11, 4}, {8, 8}} << QList<QPoint>{{8, 4}, {14, 8}};
    // At x 9 the shape covers row 4, at x 6 only the middle row 8: it narrows to the left. A
    // triangle pointing right would ink (6, 4) and fail.
    QTest::newRow("prior: triangle pointing left")
        << B::Prior << QList<QPoint>{{6, 8}, {9, 4}} << QList<QPoint>{{6, 4}, {3, 8}, {12, 8}};
    QTest::newRow("next: triangle pointing right")
        << B::Next << QList<QPoint>{{9, 8}, {6, 4}} << QList<QPoint>{{9, 4}, {3, 8}, {12, 8}};
    // The bar is told from the triangle by (11, 3) and (11, 8), and the direction by row 4, which
    // is inked at x 4 but blank at x 7.
    QTest::newRow("last: triangle pointing right, then bar")
        << B::Last << QList<QPoint>{{11, 8}, {11, 3}, {4, 4}, {7, 8}} << QList<QPoint>{{7, 4}, {1, 8}};
    QTest::newRow("insert: plus") << B::Insert << QList<QPoint>{{7, 4}, {7, 11}, {4, 7}, {11, 8}}
                                  << QList<QPoint>{{4, 4}, {11, 11}};
    // The blank points are the ends of the plus's upright, so a plus drawn here by mistake would
    // fail.
    QTest::newRow("delete: minus") << B::Delete << QList<QPoint>{{4, 7}, {11, 8}} << QList<QPoint>{{7, 4}, {7, 11}};
    QTest::newRow("edit: upward triangle") << B::Edit << QList<QPoint>{{7, 6}, {4, 11}, {11, 11}}
                                           << QList<QPoint>{{4, 5}, {11, 5}, {7, 13}};
    QTest::newRow("post: check mark") << B::Post << QList<QPoint>{{6, 11}, {11, 5}, {4, 8}}
                                      << QList<QPoint>{{4, 4}, {11, 11}};
    // Inked in the corners and blank at (7, 4) and (4, 7), where a plus has its arms.
    QTest::newRow("cancel: cross") << B::Cancel << QList<QPoint>{{7, 7}, {4, 4}, {11, 4}, {4, 11}, {11, 11}}
                                   << QList<QPoint>{{7, 4}, {4, 7}};
    // The blank middle tells a ring from a filled disc.
    QTest::newRow("refresh: circular arrow") << B::Refresh << QList<QPoint>{{7, 3}, {3, 7}, {7, 12}, {12, 5}}
                                             << QList<QPoint>{{7, 7}, {1, 1}};
}

void tst_DbNavigator::pictureShapes()
{
    QFETCH(DbNavigator::Button, which);
    QFETCH(QList<QPoint>, inked);
    QFETCH(QList<QPoint>, blank);
    Bar bar;
    const QImage picture = glyphImage(bar.navigator.button(which));
    for (const QPoint& point : inked)
        QVERIFY2(isDarkInk(picture.pixel(point)), qPrintable(QStringLiteral("no ink at %1,%2").arg(point.x()).arg(point.y())));
    // Ink needs alpha above 160 and blank needs it below 60. A half-covered edge pixel is neither,
    // so the chosen points must lie clear of the edges.
    for (const QPoint& point : blank)
        QVERIFY2(qAlpha(picture.pixel(point)) < 60, qPrintable(QStringLiteral("ink at %1,%2").arg(point.x()).arg(point.y())));
}

// ---- geometry and focus -------------------------------------------------------

void tst_DbNavigator::buttonsShareTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // 511 is ten times 51 and one over, so one button has to be 52 wide.
    QTest::newRow("as in the window") << 511 << 25;
    QTest::newRow("wider window") << 700 << 25;
    // Three pixels are left over from ten times 33: three buttons get 34 and seven get 33.
    QTest::newRow("width not a multiple of ten") << 333 << 25;
    QTest::newRow("narrow") << 97 << 25;
    QTest::newRow("taller") << 640 << 32;
}

void tst_DbNavigator::buttonsShareTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    Bar bar;
    // Qt holds back resize events for a hidden widget, so the bar must be visible before resize()
    // can lay out its buttons.
    bar.window.show();
    bar.navigator.resize(width, height);

    int nextLeft = 0;
    int narrowest = width, widest = 0;
    for (int which = 0; which < DbNavigator::buttonCount; ++which) {
        const QRect geometry = bar.navigator.button(B(which))->geometry();
        // Each button must begin where the one before it ended, which rules out gaps and overlaps
        // alike.
        QCOMPARE(geometry.left(), nextLeft);
        QCOMPARE(geometry.top(), 0);
        QCOMPARE(geometry.height(), height);
        narrowest = std::min(narrowest, geometry.width());
        widest = std::max(widest, geometry.width());
        // QRect::right() is the last column inside the rectangle, hence the 1.
        nextLeft = geometry.right() + 1;
    }
    // The last button must end exactly at the bar's edge, with no leftover strip.
    QCOMPARE(nextLeft, width);
    QVERIFY2(widest - narrowest <= 1, qPrintable(QStringLiteral("%1 to %2").arg(narrowest).arg(widest)));
}

void tst_DbNavigator::barIsOneTabStop()
{
    Bar bar;
    // Has to come before showAndFocus(), so that the edits are shown along with the window.
    const auto [before, after] = placeBetweenLineEdits(bar);
    showAndFocus(bar);
    before->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(before->hasFocus());

    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(bar.navigator.hasFocus());
    // One Tab leaves the whole bar: its ten buttons add no stops of their own, forwards or
    // backwards.
    QTest::keyClick(&bar.navigator, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(bar.navigator.hasFocus());
    QTest::keyClick(&bar.navigator, Qt::Key_Backtab);
    QVERIFY(before->hasFocus());
}

void tst_DbNavigator::focusMarkFollowsFocusAndKeys()
{
    Bar bar;
    auto* elsewhere = new QLineEdit(&bar.window);
    elsewhere->move(0, 40);
    showAndFocus(bar);
    // Showing the window already gave the bar the focus, as the first stop.
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    QToolButton* first = bar.navigator.button(B::First);
    QToolButton* prior = bar.navigator.button(B::Prior);
    // Taken while the focus is elsewhere, these are the looks without the mark that later pictures
    // are compared with.
    const QImage plainFirst = first->grab().toImage();
    const QImage plainPrior = prior->grab().toImage();

    bar.navigator.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bar.navigator.hasFocus());
    QVERIFY(first->grab().toImage() != plainFirst);
    // Only the marked button may change; its neighbour has to stay the same to the pixel.
    QCOMPARE(prior->grab().toImage(), plainPrior);

    QTest::keyClick(&bar.navigator, Qt::Key_Right);
    QCOMPARE(bar.navigator.markedButton(), B::Prior);
    // The old button must be repainted as well, or two marks would be visible at once.
    QCOMPARE(first->grab().toImage(), plainFirst);
    QVERIFY(prior->grab().toImage() != plainPrior);

    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    // Without the focus the mark is not drawn at all.
    QCOMPARE(prior->grab().toImage(), plainPrior);
}

// ---- assistive technology ---------------------------------------------------

void tst_DbNavigator::accessibleBar()
{
    ServerBar bar(3, QStringLiteral("open"));
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(&bar.navigator);
    QVERIFY(barInterface);
    QCOMPARE(spoken(barInterface), QStringLiteral("Barra de navegación, barra de herramientas"));
    QCOMPARE(barInterface->childCount(), DbNavigator::buttonCount);

    QStringList children;
    for (int which = 0; which < barInterface->childCount(); ++which) {
        QAccessibleInterface* child = barInterface->child(which);
        // Children come in the enum's order, so a Button value serves as a child index here and in
        // the other tests.
        QCOMPARE(child->object(), bar.navigator.button(B(which)));
        // Compares pointers: going down to a child and up again must end at the same interface
        // object.
        QCOMPARE(child->parent(), barInterface);
        QCOMPARE(barInterface->indexOfChild(child), which);
        children << spoken(child);
    }
    // The table has just been opened on its first record, so the two backward moves are
    // unavailable, and so are Guardar and Cancelar, with nothing being edited.
    const QString unavailable = QStringLiteral(", botón, no disponible"), available = QStringLiteral(", botón");
    QCOMPARE(children, (QStringList{"Primero" + unavailable, "Anterior" + unavailable, "Siguiente" + available,
                                    QStringLiteral("Último") + available, "Insertar" + available,
                                    "Borrar" + available, "Editar" + available, "Guardar" + unavailable,
                                    "Cancelar" + unavailable, "Actualizar" + available}));

    // A screen reader presses a button through its action, as a click would.
    QAccessibleInterface* next = barInterface->child(B::Next);
    QCOMPARE(next->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Looked at straight after doAction(), without a wait, so the press must have taken effect by
    // the time it returns.
    QCOMPARE(bar.table.currentRow(), 1);
    // Moving from row 0 to row 1 enables Primero, and the interface must give the current state,
    // not the one it was created with.
    QVERIFY(!barInterface->child(B::First)->state().disabled);
}

void tst_DbNavigator::markReportedAsFocus_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("focusedChild");

    const QString toolBar = QStringLiteral("Barra de navegación, barra de herramientas");
    const QString first = QStringLiteral("Primero, botón, no disponible");
    const QString prior = QStringLiteral("Anterior, botón, no disponible");
    const QString next = QStringLiteral("Siguiente, botón");
    // Arriving gives two reports: the bar itself, then the button under the mark.
    QTest::newRow("tab onto the bar") << "open" << "Tab" << QStringList{toolBar, first} << first;
    QTest::newRow("right reports each button") << "open" << "Tab Right Right" << QStringList{toolBar, first, prior, next}
                                               << next;
    // The mark cannot move, so the button must not be announced a second time.
    QTest::newRow("left at the first button stays quiet") << "open" << "Tab Left" << QStringList{toolBar, first}
                                                           << first;
    QTest::newRow("left goes back") << "open" << "Tab Right Left" << QStringList{toolBar, first, prior, first} << first;
    // Siguiente moves on a row, which makes Primero and Anterior available.
    QTest::newRow("space reports no move")
        << "open" << "Tab Right Right Space Left"
        << QStringList{toolBar, first, prior, next, QStringLiteral("Anterior, botón")} << "Anterior, botón";
    // The mark outlasts the loss of focus: coming back reports Anterior, not Primero.
    QTest::newRow("tab away and back keeps the mark")
        << "open" << "Tab Right Tab Backtab"
        << QStringList{toolBar, first, prior, QStringLiteral("después, texto"), toolBar, prior} << prior;
    // Seven Rights lead from Primero to Guardar. Editing swaps the usual states, so Editar is
    // unavailable on the way and Guardar is available.
    QTest::newRow("guardar while editing")
        << "edit" << "Tab Right Right Right Right Right Right Right"
        << QStringList{toolBar, first, prior, next, QStringLiteral("Último, botón"), "Insertar, botón",
                       "Borrar, botón", "Editar, botón, no disponible", "Guardar, botón"}
        << "Guardar, botón";
    // The mark is still kept inside, but the bar must name no focused child while the focus is
    // elsewhere.
    QTest::newRow("focus left the bar") << "open" << "Tab Right Tab"
                                        << QStringList{toolBar, first, prior, QStringLiteral("después, texto")}
                                        << "<nothing>";
}

// Through the keyboard as a user moves; the reports are what a screen reader
// announces, the focused child what it finds when it asks the bar.
void tst_DbNavigator::markReportedAsFocus()
{
    QFETCH(QString, situation);
    QFETCH(QString, keys);
    ServerBar bar(3, situation);
    const auto [before, after] = placeBetweenLineEdits(bar);
    showAndFocus(bar);
    before->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(before->hasFocus());
    // Lets what is left of showing the window and moving the focus be delivered before listening
    // starts, so the list holds only what the keys cause.
    QCoreApplication::processEvents();

    FocusReports focus;
    // The null receiver makes the first Tab go to the edit before the bar, and later keys to
    // wherever the focus has moved.
    pressKeys(nullptr, keys);

    QTEST(FocusReports::reports(), "reports");
    QAccessibleInterface* focusedChild = QAccessible::queryAccessibleInterface(&bar.navigator)->focusChild();
    QTEST(spoken(focusedChild), "focusedChild");
    for (int which = 0; which < DbNavigator::buttonCount; ++which) {
        QAccessibleInterface* child = QAccessible::queryAccessibleInterface(bar.navigator.button(B(which)));
        // At most one button may call itself focused, the one that focusChild() names. When that
        // is null no child equals it, so all of them must say no.
        QCOMPARE(child->state().focused, child == focusedChild);
    }
}

QTEST_MAIN(tst_DbNavigator)
#include "tst_dbnavigator.moc"
