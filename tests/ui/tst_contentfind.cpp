// "También en el contenido" in Buscar and in the list's Filtrar, the
// snippets the list shows, the file a user stores read at once, and the
// window going on while a crafted file takes its extractor down.
#include "DocumentFixtures.h"
#include "WindowFixture.h"

#include "ui/DocumentListBox.h"
#include "ui/DocumentListCommand.h"
#include "ui/DocumentListModel.h"
#include "ui/FindBox.h"
#include "ui/FindCommand.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// Checks the option to search inside attached files, in the find box and in the list's filter, and
// the background indexer that supplies the text. The search tests write the extracted text
// straight into documentos_texto, so no extractor runs there; the last two tests start the indexer
// with a real or a hostile extractor and wait for its signal. They share a fixture with three
// entries that starts on the first one and reaches both boxes by their keyboard shortcuts.
class tst_ContentFind : public QObject {
    Q_OBJECT

private slots:
    void checkBoxesAreLabelledAndReachable_data();
    void checkBoxesAreLabelledAndReachable();
    void withoutTheTableTheOptionIsOffAndSaysWhy();
    void buscarFindsByTheFilesText();
    void filtrarShowsWhyARowMatched();
    void aFileStoredHereIsReadAtOnce();
    void aCraftedFileCostsOnlyItsText();
};

namespace {

// Three entries; the text of the second one's file speaks of the garage.
struct ContentWindow : WindowFixture {
    // The base has already built the database and the window when this body runs. Passing false
    // leaves the text table out, for the test of the disabled option.
    explicit ContentWindow(bool withTextTable = true) : WindowFixture(3)
    {
        if (withTextTable) {
            database.addTextTable();
            // Plays the indexer's part for the second entry: both the state and the text are set,
            // and the entry's own fields say nothing of a garage.
            database.exec("UPDATE documentos_texto SET estado = 'indexado', texto = 'Se alquila la plaza de "
                          "garaje número 12 del sótano, con trastero.' WHERE codigo = " +
                          QByteArray::number(codigoOf(2)));
        }
        // Fixes the starting record, so that a search landing on "documento 2" has visibly moved
        // and one that finds nothing leaves "documento 1" current.
        window->tTabla().first();
        showAndActivate();
    }

    FindBox& findBox() { return *window->findCommand()->box(); }
    DocumentListBox& listBox() { return *window->documentList()->box(); }
    DocumentListModel& list() { return *window->documentList()->model(); }
    QString currentName() { return window->tTabla().tTablaficherodescripcion.asString(); }

    void openFind() { QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier); }
    void openList() { QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier); }

    // Setting the text is followed by Return, sent to the filter field itself, to apply it as a
    // user would.
    void filterWith(const QString& text)
    {
        listBox().filterBox->setText(text);
        QTest::keyClick(listBox().filterBox, Qt::Key_Return);
    }

    // Reads the names from the model in row order, so comparisons check the order of the list as
    // well as its content.
    QStringList listedNames()
    {
        QStringList names;
        for (int row = 0; row < list().rowCount(); ++row)
            names << list().index(row, DocumentListModel::Name).data().toString();
        return names;
    }

    // The key of "documento N": on a Galera cluster the keys step by its size.
    qint64 codigoOf(int document)
    {
        return database
            .scalar("SELECT codigo FROM documentos WHERE ficherodescripcion = 'documento " +
                    QByteArray::number(document) + "'")
            .toLongLong();
    }

    // State of one entry's text as stored in the table, to be compared with "indexado" or
    // "fallido".
    QByteArray textState(qint64 entry)
    {
        return database.scalar("SELECT estado FROM documentos_texto WHERE codigo = " + QByteArray::number(entry));
    }
};

// Opens the box as a side effect and leaves it open; later steps of the callers rely on that. Any
// name other than "Buscar" means the list.
QCheckBox* checkBoxOf(ContentWindow& fixture, const QString& where)
{
    if (where == QLatin1String("Buscar")) {
        fixture.openFind();
        return fixture.findBox().contentCheck;
    }
    fixture.openList();
    return fixture.listBox().contentCheck;
}

}

void tst_ContentFind::checkBoxesAreLabelledAndReachable_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("Buscar") << "Buscar";
    QTest::newRow("Filtrar") << "Filtrar";
}

void tst_ContentFind::checkBoxesAreLabelledAndReachable()
{
    QFETCH(QString, where);
    ContentWindow fixture;
    QCheckBox* check = checkBoxOf(fixture, where);
    QVERIFY(check->isVisible());
    QVERIFY(check->isEnabled());
    QVERIFY(!check->isChecked());
    // The ampersand marks the mnemonic and belongs to the label; the accessible name below must
    // come without it, or a screen reader would be given the stray sign.
    QCOMPARE(check->text(), QStringLiteral("También en el &contenido"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(check);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("También en el contenido"));
    QVERIFY(accessible->text(QAccessible::Description).contains(QStringLiteral("ficheros adjuntos")));
    // Alt+C in the box, as its label says.
    QWidget* box = check->window();
    // Mnemonics work in the active window, and activation arrives through the event loop, so the
    // key has to wait for it.
    QTRY_COMPARE(QApplication::activeWindow(), box);
    QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
    // A mnemonic clicks the box as a press shown on screen, a moment later.
    QTRY_VERIFY(check->isChecked());
}

void tst_ContentFind::withoutTheTableTheOptionIsOffAndSaysWhy()
{
    ContentWindow fixture(false);
    for (const QString& where : {QStringLiteral("Buscar"), QStringLiteral("Filtrar")}) {
        QCheckBox* check = checkBoxOf(fixture, where);
        // The message carries the box's name, since both passes of the loop share this line.
        QVERIFY2(!check->isEnabled(), qPrintable(where));
        QVERIFY(check->toolTip().contains(QStringLiteral("scripts/texto.sql")));
        QVERIFY(check->accessibleDescription().contains(QStringLiteral("scripts/texto.sql")));
    }
    // Everything else as before: the fields are searched, the list has its three columns.
    fixture.filterWith(QStringLiteral("documento 3"));
    QCOMPARE(fixture.listedNames(), QStringList{"documento 3"});
    // The fourth column belongs to the content search, so it must not appear when that cannot be
    // switched on.
    QCOMPARE(fixture.list().columnCount(), 3);
    fixture.openFind();
    fixture.findBox().textBox->setText(QStringLiteral("documento 2"));
    fixture.findBox().nextButton->click();
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 2"));
    QVERIFY(fixture.dialogs.shown.empty());
}

void tst_ContentFind::buscarFindsByTheFilesText()
{
    ContentWindow fixture;
    fixture.openFind();
    FindBox& box = fixture.findBox();
    // Differs from the stored "garaje ... sótano" in case and accent, and the two words are not
    // adjacent there, so a plain substring match would not find it.
    box.textBox->setText(QStringLiteral("GARAJE sotano"));
    box.nextButton->click();
    QCOMPARE(box.resultLine->text(), QStringLiteral("No se ha encontrado «GARAJE sotano»."));
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 1"));
    box.contentCheck->setChecked(true);
    // Ticking the option clears the old "not found" message, which spoke of a search without
    // content.
    QCOMPARE(box.resultLine->text(), QString());
    box.nextButton->click();
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 2"));
    QCOMPARE(box.resultLine->text(), QString());
    QVERIFY(fixture.dialogs.shown.empty());
}

void tst_ContentFind::filtrarShowsWhyARowMatched()
{
    ContentWindow fixture;
    fixture.openList();
    fixture.filterWith(QStringLiteral("garaje"));
    QCOMPARE(fixture.listedNames(), QStringList{});
    fixture.listBox().contentCheck->setChecked(true);
    // No Return is sent after ticking: the change of the option alone must run the filter again
    // with the text already entered.
    QCOMPARE(fixture.listedNames(), QStringList{"documento 2"});
    QAbstractItemModel& model = fixture.list();
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(DocumentListModel::Content, Qt::Horizontal).toString(), QStringLiteral("Contenido"));
    // The stored text is short enough to be shown whole, so the snippet equals it, accents
    // included, with nothing cut.
    const QString snippet = QStringLiteral("Se alquila la plaza de garaje número 12 del sótano, con trastero.");
    QCOMPARE(model.index(0, DocumentListModel::Content).data().toString(), snippet);
    // The name cell carries the snippet as its tooltip too.
    QCOMPARE(model.index(0, DocumentListModel::Name).data(Qt::ToolTipRole).toString(), snippet);
    // A screen reader reads it as the cell under "Contenido".
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(fixture.listBox().table);
    QAccessibleTableInterface* cells = table->tableInterface();
    QCOMPARE(cells->columnDescription(DocumentListModel::Content), QStringLiteral("Contenido"));
    QCOMPARE(cells->cellAt(0, DocumentListModel::Content)->text(QAccessible::Name), snippet);
    // The fields still count, and their rows show no text of their own.
    fixture.filterWith(QStringLiteral("documento 3"));
    // This row matched by its name, not by its file, hence the empty snippet while the column
    // itself stays.
    QCOMPARE(fixture.listedNames(), QStringList{"documento 3"});
    QCOMPARE(model.index(0, DocumentListModel::Content).data().toString(), QString());
    // Unchecked, the list is as it always was.
    fixture.listBox().contentCheck->setChecked(false);
    QCOMPARE(model.columnCount(), 3);
}

void tst_ContentFind::aFileStoredHereIsReadAtOnce()
{
    ContentWindow fixture;
    // The indexer would not look for an hour on its own.
    fixture.window->startIndexer({QStringLiteral(DOSSAVA_TEXT_EXTRACTOR), false, 120},
                                 {std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)});
    // Attached before the record is posted, so the signal for this file cannot slip by unseen.
    QSignalSpy indexed(fixture.window->indexer(), &BackgroundIndexer::indexed);
    // A PDF made here with known text, so the word searched for later can only come from reading
    // the file.
    const QString pdf = writeFile(fixture.folder, QStringLiteral("arrendamiento.pdf"),
                                  DocumentFixtures::pdf({QStringLiteral("Contrato de arrendamiento de la caldera")}));
    fixture.window->tTabla().last();
    fixture.dialogs.filesToOpen.push_back(pdf);
    // Attaching changes the record and post() stores it; it is the storing that must wake the
    // indexer.
    fixture.window->attachButton()->click();
    fixture.window->tTabla().post();
    // One minute at most, against the hour set above: a signal within that time comes from the
    // stored file and not from the indexer's own timetable.
    QVERIFY(indexed.wait(60000));
    // The first argument of the first signal is the key of the entry that was read.
    QCOMPARE(indexed.front().front().toLongLong(), fixture.codigoOf(3));
    QCOMPARE(fixture.textState(fixture.codigoOf(3)), QByteArray("indexado"));

    fixture.openFind();
    fixture.findBox().contentCheck->setChecked(true);
    fixture.findBox().textBox->setText(QStringLiteral("caldera"));
    // The last record is the very one to be found, so the search starts from the first; otherwise
    // the final check would pass without any move.
    fixture.window->tTabla().first();
    fixture.findBox().nextButton->click();
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 3"));
}

void tst_ContentFind::aCraftedFileCostsOnlyItsText()
{
    ContentWindow fixture;
    // The file of the first entry crashes its extractor, the second's hangs it.
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'romperse' WHERE ficherodescripcion = 'documento 1'");
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'colgarse' WHERE ficherodescripcion = 'documento 2'");
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'nada raro' WHERE ficherodescripcion = 'documento 3'");
    // The window's own clock: it must keep ticking while the extractors fail.
    int ticks = 0;
    // Runs on the test's own event loop, so it stops ticking if the indexer blocks that thread.
    // Declared after the counter, it is destroyed before the variable its slot refers to.
    QTimer clock;
    connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(50);
    // Started after the three contents are in place, because with a zero first interval the
    // indexer may begin at once.
    fixture.window->startIndexer({QStringLiteral(DOSSAVA_HOSTILE_EXTRACTOR), false, 2},
                                 {std::chrono::milliseconds(0), std::chrono::hours(1), std::chrono::hours(1)});
    QSignalSpy indexed(fixture.window->indexer(), &BackgroundIndexer::indexed);
    // Failed entries are signalled as well: three signals stand for one crash, one hang and one
    // file read. Waiting here runs the event loop that the clock needs.
    QTRY_COMPARE_WITH_TIMEOUT(indexed.size(), 3, 60000);
    QCOMPARE(fixture.textState(fixture.codigoOf(1)), QByteArray("fallido"));
    QCOMPARE(fixture.textState(fixture.codigoOf(2)), QByteArray("fallido"));
    // The harmless file is still read, so neither of the two failures may stop the indexer from
    // going through the rest.
    QCOMPARE(fixture.textState(fixture.codigoOf(3)), QByteArray("indexado"));
    // More than 20 ticks of 50 ms means the event loop was served for over a second in all; the
    // count is printed on failure.
    QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));
    // And it still works as ever.
    fixture.window->tTabla().last();
    QCOMPARE(fixture.currentName(), QStringLiteral("documento 3"));
    // The failed extractions must not have raised a dialog in front of the user.
    QVERIFY(fixture.dialogs.shown.empty());
}

QTEST_MAIN(tst_ContentFind)
#include "tst_contentfind.moc"
