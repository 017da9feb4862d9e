// "Descargar ficheros…" and "Exportar lista…": the entries selected in the
// list (by key, read only when the command runs) written into a folder,
// name clashes and files already there, and the list as a CSV file read
// back by a CSV parser.
#include "WindowFixture.h"

#include "store/WorkerTransfer.h"
#include "ui/BatchCommands.h"
#include "ui/DbDateEdit.h"
#include "ui/DocumentListBox.h"
#include "ui/DocumentListCommand.h"
#include "ui/DocumentListModel.h"
#include "ui/KeySelectionModel.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

// Runs two batch commands in the real window and compares what they leave behind: files on disk,
// the texts given to the dialogs and, in one test, the server's own statement log. A test inserts
// rows by SQL, refreshes the window, selects with simulated clicks and keys, queues the dialogs'
// answers and then triggers the action. That order matters, because the window has to re-read rows
// inserted behind its back and an answer must be waiting when the command asks for it. Results are
// read straight after trigger(), so the tests rely on the command having finished when it returns.
class tst_DownloadFiles : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void gesturesChooseTheEntries_data();
    void gesturesChooseTheEntries();
    void existingFilesAreAskedAboutOnce_data();
    void existingFilesAreAskedAboutOnce();
    void cancelKeepsTheFilesWritten();
    void selectAllReadsByKeyWindows();
    void exportedListReadsBack();
};

namespace {

// Starts from an empty table with the list already open, so the rows a test inserts are the ones
// the list shows. Row numbers in the tests therefore count from 0 in the order shown.
struct ListFixture : WindowFixture {
    ListFixture() : WindowFixture(0)
    {
        showAndActivate();
        window->documentList()->openList();
    }

    // Pastes its arguments between single quotes without escaping them, so callers pass text
    // already written for an SQL literal. A backslash is doubled for SQL and again for C++: four
    // in the source become one in the stored path. A null QByteArray stores NULL, while an empty
    // one that is not null stores an empty string.
    void addEntry(const QByteArray& name, const QByteArray& path, const QByteArray& content)
    {
        database.exec("INSERT INTO documentos (ficherodescripcion, ficherorutafisica, ficherocontenido) VALUES ('" +
                      name + "', '" + path + "', " + (content.isNull() ? QByteArray("NULL") : "'" + content + "'") +
                      ")");
    }
    // addEntry() does not call this itself; a test adds its rows first and then refreshes once,
    // before it selects anything.
    void refresh() { window->tTabla().refresh(); }
    QTableView& view() { return *window->documentList()->box()->table; }
    // The position is in viewport coordinates, which is why click() sends its events to the
    // viewport and not to the view. The row must be scrolled into sight, or the point lies outside
    // the visible area.
    QPoint rowCentre(int row) { return view().visualRect(view().model()->index(row, 0)).center(); }
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view().viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }

    // Downloads the selected entries into a new folder; its file names and contents.
    QStringList download()
    {
        // mkpath() also succeeds for a folder that exists, so a test can put files into "destino"
        // beforehand and they are still there when the command runs.
        const QString target = folder.filePath(QStringLiteral("destino"));
        QDir().mkpath(target);
        dialogs.folders.push_back(target);
        window->batchCommands()->downloadFilesAction->trigger();
        return contents(target);
    }
    // Gives one "name=content" string per file, sorted by name, so a whole folder compares in one
    // step. Hidden files are listed too: a partly written file left under a dotted name would make
    // the comparison fail.
    static QStringList contents(const QString& folder)
    {
        QStringList files;
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            files << name + '=' + QString::fromUtf8(readFile(dir.filePath(name)));
        return files;
    }
};

}

void tst_DownloadFiles::cleanup()
{
    // The listener is set on the class, not on an object, so it would outlive the test that set
    // it. cancelKeepsTheFilesWritten() captures a local variable by reference; clearing the
    // listener here, which also happens after a failed comparison, keeps later transfers from
    // touching that dead variable.
    WorkerTransfer::setStepListener({});
}

void tst_DownloadFiles::gesturesChooseTheEntries_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("the form's entry") << "none" << QStringList{"a.txt=A"};
    // Row 0 is the form's entry and already selected, and Ctrl adds to the selection: rows 0, 2
    // and 4 give a, c and e. The plain click in the next case drops row 0 instead, and Shift
    // extends from row 1 to row 3.
    QTest::newRow("ctrl-click") << "ctrl-click 2, 4" << QStringList{"a.txt=A", "c.txt=C", "e.txt=E"};
    QTest::newRow("shift-click") << "click 1, shift-click 3" << QStringList{"b.txt=B", "c.txt=C", "d.txt=D"};
    QTest::newRow("ctrl+a, then one left out") << "ctrl+a, ctrl-click 2"
                                                << QStringList{"a.txt=A", "b.txt=B", "d.txt=D", "e.txt=E"};
}

void tst_DownloadFiles::gesturesChooseTheEntries()
{
    QFETCH(QString, gesture);
    QFETCH(QStringList, files);
    ListFixture fixture;
    for (const char* letter : {"a", "b", "c", "d", "e"})
        fixture.addEntry(QByteArray(letter).toUpper(), QByteArray("C:\\\\docs\\\\") + letter + ".txt",
                         QByteArray(letter).toUpper());
    fixture.refresh();
    fixture.view().setFocus();
    // The gesture text is compared literally. "none" matches no branch and leaves the selection as
    // the window made it, and so would any new gesture that is added to the data without a branch
    // here.
    if (gesture == "ctrl-click 2, 4") {
        fixture.click(2, Qt::ControlModifier);
        fixture.click(4, Qt::ControlModifier);
    } else if (gesture == "click 1, shift-click 3") {
        fixture.click(1);
        fixture.click(3, Qt::ShiftModifier);
    } else if (gesture == "ctrl+a, ctrl-click 2") {
        QTest::keyClick(&fixture.view(), Qt::Key_A, Qt::ControlModifier);
        fixture.click(2, Qt::ControlModifier);
    }
    QCOMPARE(fixture.download(), files);
    const QString written = files.size() == 1 ? QStringLiteral("Se ha descargado 1 fichero")
                                              : QStringLiteral("Se han descargado %1 ficheros").arg(files.size());
    // Comparing with a list of one text also checks that the summary was shown exactly once.
    QCOMPARE(fixture.dialogs.texts(QStringLiteral("summary")),
             QStringList{written + QStringLiteral(" en «%1».").arg(fixture.folder.filePath(QStringLiteral("destino")))});
}

void tst_DownloadFiles::existingFilesAreAskedAboutOnce_data()
{
    // In the summaries, %1 stands for the target folder and {Nota}, {Vacío} and {Carta} for the
    // entries' keys; the test fills in both, since neither is known before it runs.
    QTest::addColumn<ExistingFiles>("answer");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("summary");
    // The entries: informe.pdf twice, nota.txt and carta.doc (both already in
    // the folder) and, between them, one without a file.
    QTest::newRow("Sustituir") << ExistingFiles::Replace
                               << QStringList{"carta.doc=carta", "informe (2).pdf=segundo", "informe.pdf=primero",
                                              "nota.txt=nueva"}
                               << "Se han descargado 4 ficheros en «%1».\n\n"
                                  "No se ha descargado el fichero de este documento:\n"
                                  "«Vacío» (código {Vacío}): Este registro no tiene fichero asignado.";
    // The one answer covers both clashes. Of five entries the two "informe.pdf" are written, and
    // Nota, Vacío and Carta are listed in list order, which makes 2 files and 3 documents. The old
    // contents of nota.txt and carta.doc stay.
    QTest::newRow("Omitir") << ExistingFiles::Skip
                            << QStringList{"carta.doc=carta vieja", "informe (2).pdf=segundo", "informe.pdf=primero",
                                           "nota.txt=de antes"}
                            << "Se han descargado 2 ficheros en «%1».\n\n"
                               "No se han descargado los ficheros de estos 3 documentos:\n"
                               "«Nota» (código {Nota}): ya había un fichero «nota.txt» en la carpeta y se ha dejado como "
                               "estaba\n"
                               "«Vacío» (código {Vacío}): Este registro no tiene fichero asignado.\n"
                               "«Carta» (código {Carta}): ya había un fichero «carta.doc» en la carpeta y se ha dejado como "
                               "estaba";
    // The question comes at Nota, the third entry, when both "informe.pdf" files are already
    // written. They stay, and the summary says nothing of the entries that were not reached.
    QTest::newRow("Cancelar") << ExistingFiles::Cancel
                              << QStringList{"carta.doc=carta vieja", "informe (2).pdf=segundo", "informe.pdf=primero",
                                             "nota.txt=de antes"}
                              << "Se han descargado 2 ficheros en «%1».\n\nSe ha cancelado antes de terminar.";
}

void tst_DownloadFiles::existingFilesAreAskedAboutOnce()
{
    QFETCH(ExistingFiles, answer);
    QFETCH(QStringList, files);
    QFETCH(QString, summary);
    ListFixture fixture;
    // Two different folders, one path in Windows style and one in Unix style, lead to the same
    // file name. The second becomes "informe (2).pdf" without a question, because the clash is
    // between two downloaded files and not with one that was there before.
    fixture.addEntry("Informe", "C:\\\\a\\\\informe.pdf", "primero");
    fixture.addEntry("Informe", "/b/informe.pdf", "segundo");
    fixture.addEntry("Nota", "nota.txt", "nueva");
    // The path is set but the content is NULL, and the entry still counts as having no file: the
    // content decides, not the path.
    fixture.addEntry("Vacío", "vacio.txt", QByteArray());
    fixture.addEntry("Carta", "carta.doc", "carta");
    fixture.refresh();
    const QString target = fixture.folder.filePath(QStringLiteral("destino"));
    QDir().mkpath(target);
    writeFile(fixture.folder, QStringLiteral("destino/nota.txt"), "de antes");
    fixture.view().setFocus();
    QTest::keyClick(&fixture.view(), Qt::Key_A, Qt::ControlModifier);
    fixture.dialogs.existingFilesAnswers.push_back(answer);
    // A second clash would need a second answer: the queue has none.
    writeFile(fixture.folder, QStringLiteral("destino/carta.doc"), "carta vieja");
    QCOMPARE(fixture.download(), files);
    QCOMPARE(fixture.dialogs.texts(QStringLiteral("existing files")).size(), 1);
    // The question names the first clash met in list order: Nota comes before Carta.
    QVERIFY(fixture.dialogs.texts(QStringLiteral("existing files"))[0].contains(QStringLiteral("«nota.txt»")));
    // The summary names entries by their keys, read back: on a Galera
    // cluster the keys step by its size.
    QString expected = summary.arg(target);
    // Each of these names belongs to a single entry, so the query finds one key. "Informe" is
    // stored twice and could not be looked up this way. Where a summary lacks a placeholder, as
    // for "Cancelar", the replacement changes nothing.
    for (const char* name : {"Nota", "Vacío", "Carta"})
        expected.replace(QStringLiteral("{%1}").arg(QString::fromUtf8(name)),
                         QString::fromUtf8(fixture.database.scalar(
                             QByteArray("SELECT codigo FROM documentos WHERE ficherodescripcion = '") + name + "'")));
    QCOMPARE(fixture.dialogs.texts(QStringLiteral("summary")), QStringList{expected});
}

void tst_DownloadFiles::cancelKeepsTheFilesWritten()
{
    ListFixture fixture;
    for (int i = 1; i <= 4; ++i)
        fixture.addEntry("E" + QByteArray::number(i), "e" + QByteArray::number(i) + ".bin", QByteArray(1000, 'x'));
    fixture.refresh();
    fixture.view().setFocus();
    QTest::keyClick(&fixture.view(), Qt::Key_A, Qt::ControlModifier);
    // Cancelled when the third file is all on disk, short of its name.
    int done = 0;
    // The && counts Done steps alone, since ++done is not evaluated for other steps. The third
    // Done belongs to e3.bin, and cancelling inside the listener stops the command at that very
    // step.
    WorkerTransfer::setStepListener([&done](WorkerStep step, WorkerTransfer& transfer) {
        if (step == WorkerStep::Done && ++done == 3)
            transfer.cancel();
    });
    const QStringList files = fixture.download();
    // e3.bin must be missing under its own name and under any temporary one, as contents() lists
    // hidden files too. e1 and e2 are compared with their full 1,000 bytes, so a shortened file
    // would show.
    QCOMPARE(files, QStringList({"e1.bin=" + QString(1000, u'x'), "e2.bin=" + QString(1000, u'x')}));
    QCOMPARE(fixture.dialogs.texts(QStringLiteral("summary")),
             QStringList{QStringLiteral("Se han descargado 2 ficheros en «%1».\n\nSe ha cancelado antes de terminar.")
                             .arg(fixture.folder.filePath(QStringLiteral("destino")))});
}

void tst_DownloadFiles::selectAllReadsByKeyWindows()
{
    ListFixture fixture;
    // 1,000 entries, every tenth with a file.
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion, ficherorutafisica, ficherocontenido) "
                          "SELECT CONCAT('d', seq), CONCAT('f', seq, '.txt'), IF(seq % 10 = 0, CONCAT('c', seq), NULL) "
                          "FROM seq_1_to_1000");
    fixture.refresh();
    // Emptied before logging starts, so the table holds statements from this test on. The log must
    // go to a table and not to a file, because statements() reads it back with a query.
    fixture.database.exec("TRUNCATE TABLE mysql.general_log");
    fixture.database.exec("SET GLOBAL log_output = 'TABLE'");
    fixture.database.exec("SET GLOBAL general_log = 1");
    // The log is a server-wide setting, and a failing QCOMPARE returns from the function early.
    // The guard switches it off on that way out as well.
    const auto logOff = qScopeGuard([&] { fixture.database.exec("SET GLOBAL general_log = 0"); });
    // The Execute type picks executions of prepared statements and leaves out plain queries; the
    // name filter drops statements on other tables. What comes back is the statement text as the
    // server logged it.
    const auto statements = [&fixture] {
        QByteArrayList found;
        for (const Record& row : fixture.database.query("SELECT argument FROM mysql.general_log WHERE command_type = "
                                                        "'Execute' AND argument LIKE '%documentos%'"))
            found << row.front().bytes;
        return found;
    };
    fixture.view().setFocus();
    QTest::keyClick(&fixture.view(), Qt::Key_A, Qt::ControlModifier);
    // Selecting them all reads nothing.
    QCOMPARE(statements(), QByteArrayList());
    QVERIFY(fixture.window->batchCommands()->downloadFilesAction->isEnabled());

    const QStringList files = fixture.download();
    fixture.database.exec("SET GLOBAL general_log = 0");
    // Rows 10, 20, ... 1000 have content: 1000 / 10 = 100 files.
    QCOMPARE(files.size(), 100);
    int counts = 0;
    int windows = 0;
    int fileReads = 0;
    // Every logged statement must fit one of three shapes, so an extra kind of read fails the test
    // with its own text. OFFSET is ruled out first: with it the server would step over all earlier
    // rows for each window, while a condition on the key starts where the last window ended.
    for (const QByteArray& statement : statements()) {
        QVERIFY2(!statement.contains("OFFSET"), statement.constData());
        if (statement.startsWith("SELECT COUNT(*)"))
            ++counts;
        else if (statement.contains("ORDER BY") && statement.contains(" LIMIT 100"))
            ++windows;
        else if (statement.startsWith("SELECT SUBSTRING(CAST(`ficherocontenido`") && statement.contains("WHERE (`codigo`) = ("))
            ++fileReads;
        else
            QFAIL(statement.constData());
    }
    // One count for the box, eleven windows of 100 (the last one empty), and each entry's file by its key.
    QCOMPARE(counts, 1);
    // 1000 / 100 makes ten full windows. A full window does not tell whether more rows follow, so
    // it takes an empty eleventh to find the end.
    QCOMPARE(windows, 11);
    // One read per entry, including the 900 whose content is NULL: the selection does not know in
    // advance which entries have a file. The longest content, "c1000", fits in one piece, so no
    // entry needs a second read.
    QCOMPARE(fileReads, 1000);
}

void tst_DownloadFiles::exportedListReadsBack()
{
    ListFixture fixture;
    // The first row holds what a CSV writer has to quote: a comma, double quotes and a line break
    // inside a cell. The next two have cells starting with =, +, @ and -, which a spreadsheet
    // would take for formulas. The fourth must not be exported.
    fixture.database.exec(
        "INSERT INTO documentos (ficherodescripcion, fechaalta, observacion, ficherorutafisica) VALUES "
        "('Informe, \"final\"', '2024-03-05 10:20:30', 'línea 1\\r\\nlínea 2; más', 'C:\\\\docs\\\\informe.pdf'), "
        "('=HYPERLINK(\"http://x\")', NULL, '+1+1', '@SUM(A1)'), "
        "('-31', '2024-04-01 00:00:00', NULL, NULL), "
        "('oculto por el filtro', NULL, NULL, NULL)");
    fixture.refresh();
    DocumentListBox& box = *fixture.window->documentList()->box();
    // "1" occurs in "línea 1", "+1+1" and "-31" but in no text of the fourth row. Return applies
    // the filter, and the export then covers the three rows left, as the summary's count confirms.
    box.filterBox->setText(QStringLiteral("1"));
    QTest::keyClick(box.filterBox, Qt::Key_Return);
    const QString target = fixture.folder.filePath(QStringLiteral("lista.csv"));
    fixture.dialogs.spreadsheetsToSave.push_back(target);
    fixture.window->batchCommands()->exportListAction->trigger();
    QCOMPARE(fixture.dialogs.spreadsheetInitialNames, QStringList{"documentos.csv"});
    QCOMPARE(fixture.dialogs.texts(QStringLiteral("summary")),
             QStringList{QStringLiteral("Se ha exportado la lista, 3 documentos, a «%1».").arg(target)});

    const QByteArray bytes = readFile(target);
    // The UTF-8 byte order mark tells a spreadsheet program how to read the accents. The Python
    // side opens the file as utf-8-sig, which strips it; otherwise it would stick to the first
    // heading, "Nombre".
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Python's csv module, as a spreadsheet program reads it.
    QProcess python;
    // newline='' hands the line break inside the quoted cell to the parser unchanged, so \r\n can
    // be compared exactly. The rows come back as JSON, which keeps cell borders clear whatever the
    // cells contain.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import csv, json, sys\n"
                                                       "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                                       "    print(json.dumps(list(csv.reader(f))))"),
                  target});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    QStringList rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells.join(u'|');
    }
    // The expected dates go through the same formatting as the date box, with the default locale,
    // so the test passes whatever language the machine is set to.
    const auto shown = [](const QDateTime& value) { return DbDateEdit::toText(value, QLocale()); };
    // A cell beginning with =, +, - or @ comes back with an apostrophe before it, which marks it
    // as text; other cells are unchanged. NULL becomes an empty cell, so "-31", with no remarks
    // and no file, ends in two bare separators.
    QCOMPARE(rows, QStringList({
                       "Nombre|Fecha|Observación|Fichero",
                       "Informe, \"final\"|" + shown(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))) +
                           "|línea 1\r\nlínea 2; más|C:\\docs\\informe.pdf",
                       "'=HYPERLINK(\"http://x\")||'+1+1|'@SUM(A1)",
                       "'-31|" + shown(QDateTime(QDate(2024, 4, 1), QTime(0, 0))) + "||",
                   }));
}

QTEST_MAIN(tst_DownloadFiles)
#include "tst_downloadfiles.moc"
