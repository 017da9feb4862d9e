// Find: the "Buscar" box, F3 and Shift+F3, against the rows read from the
// real server; moves go through the table as any other move does.
#include "WindowFixture.h"

#include "ui/DbEdit.h"
#include "ui/FindBox.h"
#include "ui/FindCommand.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Searches a table of four entries from the find box and from the window's keys, and checks which
// entry becomes current in the table and in the form. FindFixture puts the table on its first row,
// and openBoxWith() opens the box and sets its text; a test may then move the table, and the
// search starts from the row that is current when the command is given. A move made by a search
// stores a pending edit or a new record first, as the two tests on stored records show.
class tst_Find : public QObject {
    Q_OBJECT

private slots:
    void ctrlFOpensBoxBesideWindow();
    void searchMovesToMatch_data();
    void searchMovesToMatch();
    void notFoundIsALineInTheBox();
    void editedRecordIsStoredByTheMove();
    void newRecordIsStoredAndTheFoundEntryStillReached();
    void escapeClosesOnlyTheBoxWhichKeepsItsText();
    void repeatWithoutTextOpensTheBox();
};

namespace {

// Four entries; "accion" is in the remarks of the third and the path of the
// fourth, and in the name of the first, in different letter case and accents.
struct FindFixture : WindowFixture {
    FindFixture()
    {
        // The rows number 0 to 3: "Acción de gracias", "Informe", "Acta", "Carta". "accion" is
        // found in 0, 2 and 3 but not in 1, so a step from 0 must skip a row and a step beyond
        // either end must wrap round.
        database.exec("INSERT INTO documentos (ficherodescripcion, observacion, ficherorutafisica) VALUES "
                      "('Acción de gracias', NULL, NULL), ('Informe', 'sin nada', '/docs/informe.pdf'), "
                      "('Acta', 'ACCION pendiente', NULL), ('Carta', NULL, '/docs/accion.pdf')");
        window->tTabla().refresh();
        window->tTabla().first();
        showAndActivate();
    }

    FindBox& box() { return *window->findCommand()->box(); }
    QString currentName() { return window->tTabla().tTablaficherodescripcion.asString(); }

    void openBoxWith(const QString& text)
    {
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(box().isVisible());
        // Setting the text replaces what the box held and clears its result line, so a search
        // starts without a message from the one before.
        box().textBox->setText(text);
    }
};

}

void tst_Find::ctrlFOpensBoxBesideWindow()
{
    FindFixture fixture;
    QTest::keyClick(fixture.window.get(), Qt::Key_F, Qt::ControlModifier);
    FindBox& box = fixture.box();
    QVERIFY(box.isVisible());
    QCOMPARE(box.windowTitle(), QStringLiteral("Buscar"));
    QVERIFY(!box.isModal());
    QCOMPARE(box.previousButton->text(), QStringLiteral("Anterior"));
    QCOMPARE(box.nextButton->text(), QStringLiteral("Siguiente"));
    QCOMPARE(box.textBox->accessibleName(), QStringLiteral("Texto a buscar"));
    QCOMPARE(box.previousButton->accessibleName(), QStringLiteral("Buscar anterior"));
    QCOMPARE(box.nextButton->accessibleName(), QStringLiteral("Buscar siguiente"));
    // isActiveWindow() is true already through the window, so ask the application.
    QTRY_COMPARE(QApplication::activeWindow(), &box);
    QCOMPARE(QApplication::focusWidget(), box.textBox);
    QVERIFY2(!box.frameGeometry().intersects(fixture.window->frameGeometry()), "the box hides the window");
    // The window's layout is untouched, and it still takes input.
    QVERIFY(fixture.window->isEnabled());
}

// The current row is not a candidate at first: from row 0, which matches itself, Siguiente passes
// row 1 and stops at row 2, "Acta". From row 3 it wraps to row 0, and Anterior from row 0 wraps to
// row 3, "Carta".
void tst_Find::searchMovesToMatch_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Siguiente: remarks") << 0 << "Siguiente" << "Acta";
    QTest::newRow("Enter in the text") << 0 << "Enter" << "Acta";
    QTest::newRow("Siguiente: stored path") << 2 << "Siguiente" << "Carta";
    QTest::newRow("Siguiente: round the end to the name") << 3 << "Siguiente" << "Acción de gracias";
    QTest::newRow("Anterior: round the start") << 0 << "Anterior" << "Carta";
    QTest::newRow("Anterior") << 3 << "Anterior" << "Acta";
    QTest::newRow("F3 from the window") << 0 << "F3" << "Acta";
    QTest::newRow("Shift+F3 from the window") << 0 << "Shift+F3" << "Carta";
}

void tst_Find::searchMovesToMatch()
{
    QFETCH(int, from);
    QFETCH(QString, how);
    FindFixture fixture;
    fixture.openBoxWith(QStringLiteral("accion"));
    // Moved after the box is open, so the search must ask the table for its current row at that
    // moment instead of remembering the one from when it opened.
    fixture.window->tTabla().moveTo(from);
    if (how == QLatin1String("Siguiente"))
        fixture.box().nextButton->click();
    else if (how == QLatin1String("Anterior"))
        fixture.box().previousButton->click();
    else if (how == QLatin1String("Enter"))
        QTest::keyClick(fixture.box().textBox, Qt::Key_Return);
    else
        QTest::keyClick(fixture.window->nameEdit(), Qt::Key_F3,
                        how == QLatin1String("F3") ? Qt::NoModifier : Qt::ShiftModifier);
    // QTEST compares with the data column of that name. Table and name box are checked separately,
    // because a move has to reach the form too. The result line stays empty even when the search
    // has wrapped round.
    QTEST(fixture.currentName(), "expected");
    QTEST(fixture.window->nameEdit()->text(), "expected");
    QCOMPARE(fixture.box().resultLine->text(), QString());
    QVERIFY(fixture.dialogs.shown.empty());
}

void tst_Find::notFoundIsALineInTheBox()
{
    FindFixture fixture;
    fixture.openBoxWith(QStringLiteral("presupuesto"));
    // Starts away from row 0, so the check below can tell a search that stayed in place from one
    // that went back to the beginning.
    fixture.window->tTabla().moveTo(1);
    fixture.box().nextButton->click();
    QCOMPARE(fixture.box().resultLine->text(), QStringLiteral("No se ha encontrado «presupuesto»."));
    QCOMPARE(fixture.currentName(), QStringLiteral("Informe"));
    QVERIFY(fixture.dialogs.shown.empty());
    // Typing again clears the line.
    fixture.box().textBox->setText(QStringLiteral("carta"));
    QCOMPARE(fixture.box().resultLine->text(), QString());
}

void tst_Find::editedRecordIsStoredByTheMove()
{
    FindFixture fixture;
    QTest::keyClicks(fixture.window->nameEdit(), " bis");
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Edit);
    fixture.openBoxWith(QStringLiteral("carta"));
    // The move leaves a record in Edit, so the change is posted on the way, without a question.
    // The query then finds the name with " bis" in the database and not just in the form.
    fixture.box().nextButton->click();
    QCOMPARE(fixture.currentName(), QStringLiteral("Carta"));
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE ficherodescripcion = 'Acción de gracias bis'"),
             "1");
}

void tst_Find::newRecordIsStoredAndTheFoundEntryStillReached()
{
    FindFixture fixture;
    // A new (dated) record before "Informe": storing it puts it among the
    // rows the search went through.
    fixture.window->tTabla().moveTo(1);
    fixture.window->tTabla().insert();
    fixture.openBoxWith(QStringLiteral("acta"));
    // Storing the new record adds a row and can shift those after it, so a row number noted before
    // the store may point to another entry. The test expects "Acta" itself, with five rows in the
    // table and on the server.
    fixture.box().nextButton->click();
    QCOMPARE(fixture.currentName(), QStringLiteral("Acta"));
    QCOMPARE(fixture.window->tTabla().rowCount(), 5);
    QCOMPARE(fixture.database.rowCount(), 5);
}

void tst_Find::escapeClosesOnlyTheBoxWhichKeepsItsText()
{
    FindFixture fixture;
    fixture.openBoxWith(QStringLiteral("informe"));
    // Window activation arrives through the event loop, so it is waited for and not compared at
    // once.
    QTRY_COMPARE(QApplication::activeWindow(), &fixture.box());
    QTest::keyClick(fixture.box().textBox, Qt::Key_Escape);
    QVERIFY(!fixture.box().isVisible());
    QVERIFY(fixture.window->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), fixture.window.get());

    QTest::keyClick(fixture.window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fixture.box().textBox->text(), QStringLiteral("informe"));
    // The kept text comes back fully selected, so typing replaces it while Enter repeats the
    // search.
    QCOMPARE(fixture.box().textBox->selectedText(), QStringLiteral("informe"));
    // F3 from the window repeats it with the box closed, too.
    fixture.box().close();
    QTest::keyClick(fixture.window->nameEdit(), Qt::Key_F3);
    QCOMPARE(fixture.currentName(), QStringLiteral("Informe"));
}

void tst_Find::repeatWithoutTextOpensTheBox()
{
    FindFixture fixture;
    QTest::keyClick(fixture.window->nameEdit(), Qt::Key_F3);
    QVERIFY(fixture.box().isVisible());
    QCOMPARE(fixture.currentName(), QStringLiteral("Acción de gracias"));
    // Without text there is nothing to look for: F3 opens the box, the current entry stays and the
    // button is disabled.
    QVERIFY(!fixture.box().nextButton->isEnabled());
}

QTEST_MAIN(tst_Find)
#include "tst_find.moc"
