// "Añadir documentos…": files and folders become entries, each stored on
// its own on a worker's connection, with a summary of what was left out and
// why; a cancel or a server that goes leaves no entry half-stored.
#include "TestServer.h"
#include "WindowFixture.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/WithoutRootsFileCapabilities.h"

#include "store/StoreErrors.h"
#include "store/WorkerTransfer.h"
#include "ui/BatchCommands.h"
#include "ui/DocumentListBox.h"
#include "ui/DocumentListCommand.h"
#include "ui/DocumentListModel.h"

#include <QAction>
#include <QDir>
#include <QMimeData>
#include <QProgressDialog>
#include <QtTest>

#include <sys/stat.h>

// Drives the command that adds documents through the real window, with scripted dialogs standing
// in for the user, and compares the rows it leaves in the test database and what the dialogs were
// told. Paths and answers are queued in the fixture's dialogs before the command starts, because
// they are asked for while it runs. Tests that must act in the middle of a batch hook the
// transfer's step listener, which is static and outlives a single fixture. So cleanup() removes it
// after each test, and starts the server again if a test ended with it killed.
class tst_AddDocuments : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void folderOfEveryKind_data();
    void folderOfEveryKind();
    void droppedOnTheList_data();
    void droppedOnTheList();
    void cancelKeepsWhatWasStored();
    void serverStopsMidBatch();
    void commandsAreActionsWithShortcuts();

private:
    // True from the moment a test kills the server until it has started it again. A check that
    // fails in between returns early, and cleanup() then relies on this to bring the server back
    // for the tests that follow.
    bool serverDown_ = false;
};

namespace {

constexpr qint64 mib = 1024 * 1024;

// The stored entries, each as "name|path|content length|remarks", in key order.
QStringList storedEntries(TestDatabase& database)
{
    QStringList entries;
    // IFNULL keeps absent content apart from empty content: NULL gives the text "NULL", while an
    // empty blob would give "0". The last field is 1 when the entry has a date.
    for (const Record& row : database.query("SELECT ficherodescripcion, ficherorutafisica, "
                                            "IFNULL(LENGTH(ficherocontenido), 'NULL'), IFNULL(observacion, 'NULL'), "
                                            "fechaalta IS NOT NULL FROM documentos ORDER BY codigo"))
        entries << QStringList{QString::fromUtf8(row[0].bytes), QString::fromUtf8(row[1].bytes),
                               QString::fromUtf8(row[2].bytes), QString::fromUtf8(row[3].bytes),
                               QString::fromUtf8(row[4].bytes)}
                       .join(u'|');
    return entries;
}

// A folder with a file of each kind the batch meets, under `root`.
struct Documents {
    // Everything here is made in `root`, a subfolder of the scratch folder, so it goes when the
    // fixture's folder does. The names matter to the tests: they come back as descriptions, in the
    // stored paths and in the summary.
    explicit Documents(const QTemporaryDir& scratch) : root(scratch.filePath(QStringLiteral("escaneos")))
    {
        QDir().mkpath(root + QStringLiteral("/sub"));
        write(QStringLiteral("carta.pdf"), "carta");
        write(QStringLiteral("acción ñ \U0001D11E.txt"), "unicode");
        write(QStringLiteral("vacío.txt"), "");
        write(QStringLiteral("sub/dentro.odt"), "dentro");
        // Losing all its permission bits in the next step makes this file unreadable even to its
        // owner, though not to root.
        write(QStringLiteral("secreto.txt"), "secreto");
        ::chmod(QFile::encodeName(path(QStringLiteral("secreto.txt"))).constData(), 0);
        // mkfifo returns 0 on success and QFile::link returns true, hence the opposite tests.
        // "enlace.pdf" points to "carta.pdf", so it is expected as an entry with the same 5 bytes
        // under the link's own path.
        if (::mkfifo(QFile::encodeName(path(QStringLiteral("tubería"))).constData(), 0600) != 0 ||
            !QFile::link(path(QStringLiteral("carta.pdf")), path(QStringLiteral("enlace.pdf"))))
            qFatal("cannot make the special files");
        // A hole costs no disk and no time to make.
        QFile sparse(path(QStringLiteral("enorme.bin")));
        // One byte more than the server takes in a packet. The limit comes from the environment,
        // not from the connection; were the variable unset it would read as 0, and the file would
        // be a single byte that nothing refuses.
        if (!sparse.open(QIODevice::WriteOnly) ||
            !sparse.resize(qEnvironmentVariable("DOSSAVA_TEST_MAX_ALLOWED_PACKET").toLongLong() + 1))
            qFatal("cannot make the large file");
    }
    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }

    QString root;
};

// Delivers to `target` the enter and drop events of a drag, without a mouse. sendEvent() returns
// only after the event has been handled, so the mime data can live on this function's stack.
void drop(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

}

// QtTest runs this after each data row too, and also when a failed check made the test return
// early. The listener goes first: its lambda may hold a reference to a counter that was local to
// the finished test.
void tst_AddDocuments::cleanup()
{
    WorkerTransfer::setStepListener({});
    if (serverDown_)
        TestServer::start();
    serverDown_ = false;
}

void tst_AddDocuments::folderOfEveryKind_data()
{
    QTest::addColumn<bool>("foldersInside");
    QTest::newRow("the folder's own files") << false;
    QTest::newRow("and those of the folders inside") << true;
}

void tst_AddDocuments::folderOfEveryKind()
{
    QFETCH(bool, foldersInside);
    WindowFixture fixture;
    const Documents documents(fixture.folder);
    const qint64 limit = fixture.window->dbConexion().maxAllowedPacket();
    fixture.dialogs.documentsToAdd.push_back({{documents.root}, foldersInside});
    {
        // Root reads any file; the worker thread starts with this thread's rights.
        const WithoutRootsFileCapabilities unprivileged;
        // Has to stay inside this scope. With root's capabilities in force "secreto.txt" would
        // open and be stored, and the summary would name two refused files instead of three.
        fixture.window->batchCommands()->addDocumentsAction->trigger();
    }

    // Each entry named after its file, dated, with no remarks; an empty file
    // has no content, as "Añadir fichero" stores it; a link is its file.
    QStringList expected{
        "acción ñ \U0001D11E|" + documents.path("acción ñ \U0001D11E.txt") + "|7|NULL|1",
        "carta|" + documents.path("carta.pdf") + "|5|NULL|1",
        "enlace|" + documents.path("enlace.pdf") + "|5|NULL|1",
        "vacío|" + documents.path("vacío.txt") + "|NULL|NULL|1",
    };
    // Appended last because rows are compared in key order: the folder's own files are stored
    // before those of the folder inside it.
    if (foldersInside)
        expected << "dentro|" + documents.path("sub/dentro.odt") + "|6|NULL|1";
    // Compares the whole table, so a refused file that left a row behind fails here as well. The
    // lengths are bytes of content: "unicode" gives 7, "carta" 5.
    QCOMPARE(storedEntries(fixture.database), expected);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos WHERE fechaalta < NOW() - INTERVAL 1 MINUTE"),
             QByteArray("0"));

    // The words of "Añadir fichero" for what it refuses, in the summary.
    const QString summary = QStringLiteral("Se han añadido %1 documentos.\n\n"
                                           "No se han añadido estos 3 ficheros:\n"
                                           "%2: %3\n"
                                           "%4: Cannot open file %4\n"
                                           "%5: No se puede adjuntar '%5': no es un fichero normal.")
                                .arg(foldersInside ? 5 : 4)
                                .arg(documents.path("enorme.bin"),
                                     StoreErrors::valueTooLarge(limit + 1, limit).userMessage(),
                                     documents.path("secreto.txt"), documents.path("tubería"));
    // The summary has to be the only dialog recorded: a refused file must not raise an error box
    // of its own during the batch.
    QCOMPARE(fixture.dialogs.kindsAndTexts(), QStringList{"summary:" + summary});
    // The form shows the new entries.
    QCOMPARE(fixture.window->tTabla().tTablaficherodescripcion.asString(), QStringLiteral("acción ñ \U0001D11E"));
}

void tst_AddDocuments::droppedOnTheList_data()
{
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Sí: the folders inside too") << std::optional(true)
                                                << QStringList{"suelto", "carta", "dentro"};
    QTest::newRow("No: the folder's own files") << std::optional(false) << QStringList{"suelto", "carta"};
    QTest::newRow("Cancelar: nothing") << std::optional<bool>() << QStringList{};
}

void tst_AddDocuments::droppedOnTheList()
{
    QFETCH(std::optional<bool>, answer);
    QFETCH(QStringList, names);
    WindowFixture fixture;
    fixture.showAndActivate();
    const QString folder = fixture.folder.filePath(QStringLiteral("carpeta"));
    // The folder inside "carpeta" is what brings up the question checked below.
    QDir().mkpath(folder + QStringLiteral("/sub"));
    const QString loose = writeFile(fixture.folder, QStringLiteral("suelto.txt"), "suelto");
    writeFile(fixture.folder, QStringLiteral("carpeta/carta.pdf"), "carta");
    writeFile(fixture.folder, QStringLiteral("carpeta/sub/dentro.odt"), "dentro");
    fixture.window->documentList()->openList();
    fixture.dialogs.yesNoCancelAnswers.push_back(answer);
    // The loose file is listed first and stored first. With Cancelar it is not stored either, so
    // that answer calls off the whole drop and not just the folder.
    drop(fixture.window->documentList()->box(), {loose, folder});

    QCOMPARE(fixture.dialogs.texts(QStringLiteral("yes/no/cancel")),
             QStringList{QStringLiteral("«%1» contiene otras carpetas. ¿Añadir también los ficheros que hay dentro "
                                        "de ellas?")
                             .arg(folder)});
    QStringList stored;
    for (const Record& row : fixture.database.query("SELECT ficherodescripcion FROM documentos ORDER BY codigo"))
        stored << QString::fromUtf8(row.front().bytes);
    QCOMPARE(stored, names);
    // Nothing here refreshes the list; the open list has to show the new rows on its own.
    QCOMPARE(fixture.window->documentList()->model()->rowCount(), names.size());
}

void tst_AddDocuments::cancelKeepsWhatWasStored()
{
    WindowFixture fixture;
    QStringList files;
    for (int i = 1; i <= 5; ++i)
        files << writeFile(fixture.folder, QStringLiteral("f%1.bin").arg(i), QByteArray(2 * mib, char('0' + i)));
    // Cancelled as the third file's statement is sent, its data all there.
    int executed = 0;
    // Executing is counted once for each file sent, so the third count belongs to f3, and the
    // equality makes the cancel happen only once.
    WorkerTransfer::setStepListener([&executed](WorkerStep step, WorkerTransfer& transfer) {
        if (step == WorkerStep::Executing && ++executed == 3)
            transfer.cancel();
    });
    fixture.dialogs.documentsToAdd.push_back({files, false});
    fixture.window->batchCommands()->addDocumentsAction->trigger();

    QCOMPARE(storedEntries(fixture.database),
             QStringList({"f1|" + files[0] + "|2097152|NULL|1", "f2|" + files[1] + "|2097152|NULL|1"}));
    // Each file is filled with the digit that ends its name, so the server can rebuild the content
    // expected: for f2 it is "2" repeated 2097152 times. Length alone would not show one file's
    // data stored under another's name.
    QCOMPARE(fixture.database.scalar("SELECT GROUP_CONCAT(ficherocontenido = REPEAT(RIGHT(ficherodescripcion, 1), "
                                     "2097152) ORDER BY codigo) FROM documentos"),
             QByteArray("1,1"));
    // The summary separates f3, which was under way when the cancel came, from f4 and f5, which
    // were never begun. Passing the three paths in one arg() call fills the markers in a single
    // pass, so a "%" in a path is not taken for one.
    const QString summary = QStringLiteral("Se han añadido 2 documentos.\n\n"
                                           "Se ha cancelado antes de terminar.\n\n"
                                           "No se han añadido estos 3 ficheros:\n"
                                           "%1: se ha cancelado antes de guardarlo\n"
                                           "%2: no se ha intentado\n%3: no se ha intentado")
                                .arg(files[2], files[3], files[4]);
    QCOMPARE(fixture.dialogs.kindsAndTexts(), QStringList{"summary:" + summary});
    // The progress box must be destroyed, not merely hidden, or findChild() would still return it.
    QCOMPARE(fixture.window->findChild<QProgressDialog*>(QStringLiteral("AddDocumentsBox")), nullptr);
}

void tst_AddDocuments::serverStopsMidBatch()
{
    WindowFixture fixture;
    QStringList files;
    for (int i = 1; i <= 4; ++i)
        files << writeFile(fixture.folder, QStringLiteral("g%1.txt").arg(i), QByteArray("documento ") + char('0' + i));
    // The server stops while the third file is sent.
    int executed = 0;
    WorkerTransfer::setStepListener([this, &executed](WorkerStep step, WorkerTransfer&) {
        if (step == WorkerStep::Executing && ++executed == 3) {
            TestServer::kill();
            serverDown_ = true;
        }
    });
    fixture.dialogs.documentsToAdd.push_back({files, false});
    fixture.window->batchCommands()->addDocumentsAction->trigger();
    WorkerTransfer::setStepListener({});
    // The server must be up before the fixture can reconnect, since its old connection died with
    // the killed server. Clearing the flag in between keeps cleanup() from starting it a second
    // time.
    TestServer::start();
    serverDown_ = false;
    fixture.database.reconnect();

    // g1 and g2 were stored before the server was killed and must have survived it. g3 was being
    // sent and must have left no row.
    QCOMPARE(fixture.database.scalar("SELECT GROUP_CONCAT(ficherodescripcion ORDER BY codigo) FROM documentos"),
             QByteArray("g1,g2"));
    const QStringList summaries = fixture.dialogs.texts(QStringLiteral("summary"));
    QCOMPARE(summaries.size(), 1);
    // Only the beginning and the end of the summary are compared. The wording of the SQL error is
    // left open, and so is the line about the third file.
    QVERIFY2(summaries[0].startsWith(QStringLiteral("Se han añadido 2 documentos.\n\nSe ha detenido por un error: "
                                                    "SQL Error: ")),
             qPrintable(summaries[0]));
    QVERIFY2(summaries[0].endsWith(QStringLiteral("%1: no se ha intentado").arg(files[3])), qPrintable(summaries[0]));
}

void tst_AddDocuments::commandsAreActionsWithShortcuts()
{
    WindowFixture fixture;
    fixture.showAndActivate();
    BatchCommands& commands = *fixture.window->batchCommands();
    DocumentListBox& box = *fixture.window->documentList()->box();
    // In the main window's context menu beside "Lista de documentos", and in the list's.
    QVERIFY(fixture.window->actions().contains(commands.addDocumentsAction));
    for (QAction* action : {commands.addDocumentsAction, commands.downloadFilesAction, commands.exportListAction}) {
        QVERIFY(box.actions().contains(action));
        QVERIFY(box.commandBar->actions().contains(action));
        QVERIFY(action->text().contains(u'&'));
        QVERIFY(!action->shortcut().isEmpty());
        QVERIFY(!action->toolTip().isEmpty());
    }
    // With this policy Qt builds the context menu from the widget's own actions, so the checks on
    // box.actions() above cover the menu as well.
    QCOMPARE(box.contextMenuPolicy(), Qt::ActionsContextMenu);
    // The shortcut works from the main window: the dialog is asked for.
    QTest::keyClick(fixture.window.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one: the action belongs to the window, the list and its command bar at once, and one
    // key press must still ask only once.
    QCOMPARE(fixture.dialogs.documentsDialogs, 1);
}

QTEST_MAIN(tst_AddDocuments)
#include "tst_adddocuments.moc"
