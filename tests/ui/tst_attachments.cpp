// "Añadir fichero", "Eliminar fichero" and "Descargar fichero" with scripted
// dialogs, against real files and the real server.
#include "WindowFixture.h"

#include "tests/support/SpecialFiles.h"
#include "tests/support/WithoutRootsFileCapabilities.h"

#include "common/AttachmentFile.h"
#include "common/DossavaError.h"
#include "store/StoreErrors.h"
#include "ui/DbNavigator.h"
#include "ui/EventGuard.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Exercises attaching, removing and downloading a record's file by clicking the window's real
// buttons, with scripted dialogs choosing the paths. A test queues its answers before the click,
// since the dialog is asked for during it, then compares the record's fields, the database, the
// files on disk and the dialogs shown. Attaching and removing change only the record being edited
// until it is posted, so what the window holds and what the server holds are checked separately.
// Writing over an existing file is tested apart from the window, in a child process.
class tst_Attachments : public QObject {
    Q_OBJECT

private slots:
    void attachOnEmptyTableStartsDatedRecord();
    void cancelledOpenDialogKeepsEditState();
    void zeroByteFileStoresPathOnly();
    void longPathIsCutAndOffered();
    void downloadBeforePosting();
    void emptyStoredPathOffersEmptyName();
    void downloadOverwritesExistingFile();
    void unwritableTargetKeepsExistingFile();
    void writeFailingPartWay_data();
    void writeFailingPartWay();
    void missingSourceChangesNothing();
    void onlyRegularFilesWithinTheLimitAreRead_data();
    void onlyRegularFilesWithinTheLimitAreRead();
    void removeThenCancelRestores();
    void removeOnRecordWithoutAttachmentStoresEmptyPath();
    void binaryContentSurvivesEveryStep();
    void closedTableRefusesCommands();
    void downloadReadsServerNow_data();
    void downloadReadsServerNow();
    void downloadReadsFileOnceTargetChosen_data();
    void downloadReadsFileOnceTargetChosen();
};

namespace {

// The kernel refuses, with EFBIG, to let a file grow past the limit: the
// write fails part-way, as on a full disk.
void limitFileSize(qint64 bytes)
{
    // The default action of SIGXFSZ ends the process. Ignoring it turns a write past the limit
    // into an ordinary error that the code under test can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes; the hard one keeps the value just read, which an unprivileged
    // process may do.
    limit.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(103);
}

// AttachmentFile::write in a child process, so that the limits it runs under
// never reach this one. Returns the error raised, empty when none.
QString writeInChildProcess(const QString& path, const QByteArray& bytes, bool asUnprivileged, qint64 sizeLimit)
{
    // The child works on a copy of this process's memory, so a string set there would never be
    // seen here. The error text travels back through this pipe.
    int channel[2];
    if (pipe(channel) != 0)
        qFatal("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        QByteArray report;
        // Left in place until the child exits.
        std::optional<WithoutRootsFileCapabilities> unprivileged;
        if (asUnprivileged)
            unprivileged.emplace();
        // Zero stands for no limit. The limit applies to regular files and not to pipes, so the
        // report still gets through afterwards.
        if (sizeLimit > 0)
            limitFileSize(sizeLimit);
        try {
            AttachmentFile::write(path, bytes);
        } catch (const DossavaError& error) {
            report = error.userMessage().toUtf8();
        }
        // With no error the report is empty, and writing 0 bytes returns 0, which also counts as
        // sent.
        const bool sent = ::write(channel[1], report.constData(), size_t(report.size())) == report.size();
        // _exit() skips the exit handlers and buffered output that the child inherited from the
        // test program, which would otherwise run or appear twice.
        _exit(sent ? 0 : 104);
    }
    // As long as this process held the writing end open, the read loop below would never see the
    // end of the data.
    close(channel[1]);
    QByteArray report;
    char chunk[512];
    // Reads until the child has closed its end, and only then waits for it. Waiting first could
    // block both sides if a report filled the pipe.
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that died by a signal or exited with its own code is returned as an error text, so
    // the comparison in the test shows it. The number is the raw wait status: exit code 103
    // appears as 26368, which is 103 times 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child process ended with status %1").arg(status);
    return QString::fromUtf8(report);
}

// TMPDIR pointed at an empty folder of its own while it lives: what a write
// puts aside there must be gone again afterwards, not hidden among /tmp's files.
class ScratchTemporaryFolder {
public:
    // Members are initialised before the body runs, so `folder_` is itself created under the old
    // TMPDIR, and the old value is saved before it is replaced.
    ScratchTemporaryFolder() : saved_(qgetenv("TMPDIR")), hadValue_(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder_.path()));
    }
    ~ScratchTemporaryFolder()
    {
        // qgetenv() gives an empty value both for a variable that is unset and for one set to
        // nothing; the flag tells which of the two to restore.
        if (hadValue_)
            qputenv("TMPDIR", saved_);
        else
            qunsetenv("TMPDIR");
    }
    ScratchTemporaryFolder(const ScratchTemporaryFolder&) = delete;
    ScratchTemporaryFolder& operator=(const ScratchTemporaryFolder&) = delete;

    QStringList leftBehind() const
    {
        // Hidden and System widen the listing to dot files and to special entries such as broken
        // links, so a leftover of those kinds is reported too.
        return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir folder_;
    QByteArray saved_;
    bool hadValue_;
};

// `struct` is required because stat names both the type and the function. If the path cannot be
// examined, the zeros set at the start come back, so a vanished file shows up as a changed inode
// and mode.
struct stat statusOf(const QString& path)
{
    struct stat status {};
    stat(QFile::encodeName(path).constData(), &status);
    return status;
}

}

void tst_Attachments::attachOnEmptyTableStartsDatedRecord()
{
    WindowFixture fixture;
    TformMenuPrincipal& window = *fixture.window;
    const QString path = writeFile(fixture.folder, QStringLiteral("informe.txt"), "contenido");
    fixture.dialogs.filesToOpen.push_back(path);
    window.attachButton()->click();

    // There is no row to edit in an empty table, so attaching has to begin a new record.
    QCOMPARE(window.tTabla().state(), RecordState::Insert);
    QVERIFY(window.tTabla().tTablafechaalta.asDateTime().secsTo(QDateTime::currentDateTime()) < 5);
    QCOMPARE(window.tTabla().tTablaficherocontenido.asBytes(), QByteArray("contenido"));
    QCOMPARE(window.tTabla().tTablaficherorutafisica.asString(), path);
    // The record is still only in the window; the row appears with the Post below.
    QCOMPARE(fixture.database.rowCount(), 0);
    window.navigator()->button(DbNavigator::Post)->click();
    // CONCAT gives NULL as soon as one part is NULL, so this single comparison proves that both
    // content and path were stored.
    QCOMPARE(fixture.database.scalar("SELECT CONCAT(ficherocontenido, '|', ficherorutafisica) FROM documentos"),
             "contenido|" + path.toUtf8());
}

void tst_Attachments::cancelledOpenDialogKeepsEditState()
{
    WindowFixture fixture(1);
    fixture.window->attachButton()->click();
    QCOMPARE(fixture.dialogs.openDialogs, 1);
    // With no path queued the open dialog is cancelled. The record is in edit all the same, and
    // cancelling does not take it out again; only its content must stay untouched.
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Edit);
    QVERIFY(fixture.window->tTabla().tTablaficherocontenido.isNull());
}

void tst_Attachments::zeroByteFileStoresPathOnly()
{
    WindowFixture fixture(1);
    TformMenuPrincipal& window = *fixture.window;
    const QString path = writeFile(fixture.folder, QStringLiteral("vacio.bin"), QByteArray());
    fixture.dialogs.filesToOpen.push_back(path);
    window.attachButton()->click();
    window.navigator()->button(DbNavigator::Post)->click();
    // An empty file is stored as NULL content, not as an empty blob, while its path is kept.
    QCOMPARE(fixture.database.scalar("SELECT CONCAT_WS('|', ficherocontenido IS NULL, ficherorutafisica) FROM documentos"),
             "1|" + path.toUtf8());
    window.downloadButton()->click();
    QCOMPARE(fixture.dialogs.texts(QStringLiteral("information")),
             QStringList{QStringLiteral("Este registro no tiene fichero asignado.")});
    // The stored path alone does not count as a file: the message appears and no save dialog is
    // opened.
    QVERIFY(fixture.dialogs.saveDialogInitialNames.isEmpty());
}

void tst_Attachments::longPathIsCutAndOffered()
{
    WindowFixture fixture(1);
    TformMenuPrincipal& window = *fixture.window;
    // A folder name long enough to push the path past 255 characters.
    const QString folder = QString(200, QLatin1Char('d'));
    // The folder, the slash and the file name come to 200 + 1 + 90 + 4 = 295 characters before the
    // scratch folder's own path is added. Each single name stays under the 255 bytes that Linux
    // file systems commonly allow.
    QVERIFY(QDir().mkpath(fixture.folder.filePath(folder)));
    const QString path = writeFile(fixture.folder, folder + QLatin1Char('/') + QString(90, QLatin1Char('f')) +
                                                       QStringLiteral(".pdf"), "pdf");

    fixture.dialogs.filesToOpen.push_back(path);
    window.attachButton()->click();
    window.navigator()->button(DbNavigator::Post)->click();
    const QString stored = path.left(255);
    QCOMPARE(QString::fromUtf8(fixture.database.scalar("SELECT ficherorutafisica FROM documentos")), stored);
    window.downloadButton()->click();
    // The name offered is taken from the cut path, so it is a shorter run of "f" that has lost its
    // ".pdf".
    QCOMPARE(fixture.dialogs.saveDialogInitialNames, QStringList{stored.mid(stored.lastIndexOf(QLatin1Char('/')) + 1)});
}

void tst_Attachments::downloadBeforePosting()
{
    WindowFixture fixture(1);
    TformMenuPrincipal& window = *fixture.window;
    fixture.dialogs.filesToOpen.push_back(writeFile(fixture.folder, QStringLiteral("nuevo.dat"), "recien leido"));
    window.attachButton()->click();
    const QString target = fixture.folder.filePath(QStringLiteral("copia.dat"));
    fixture.dialogs.filesToSave.push_back(target);
    window.downloadButton()->click();
    QCOMPARE(fixture.dialogs.saveDialogInitialNames, QStringList{QStringLiteral("nuevo.dat")});
    // Nothing has been posted, so these bytes can only have come from the record in edit; the row
    // on the server has no content yet.
    QCOMPARE(readFile(target), QByteArray("recien leido"));
    // Downloading must neither post nor discard the edit in progress.
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    QVERIFY(window.tTabla().isModified());
}

void tst_Attachments::emptyStoredPathOffersEmptyName()
{
    WindowFixture fixture(1);
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'datos', ficherorutafisica = ''");
    // The row was changed over the fixture's own connection, so the window has to load it again
    // before it knows of the file.
    fixture.window->tTabla().refresh();
    fixture.window->downloadButton()->click();
    // A list holding one empty string means that the dialog did open, once, with no name
    // suggested. An empty list would mean it never opened.
    QCOMPARE(fixture.dialogs.saveDialogInitialNames, QStringList{QString()});
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
}

void tst_Attachments::downloadOverwritesExistingFile()
{
    WindowFixture fixture(1);
    // Four backslashes in the source reach the server as two and are stored as one, giving
    // C:\docs\a.txt. The name offered below, "a.txt", shows that a backslash is taken as a folder
    // separator too.
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'nuevo', ficherorutafisica = 'C:\\\\docs\\\\a.txt'");
    fixture.window->tTabla().refresh();
    // Longer than the 5 bytes that replace it, so a file written over without being shortened
    // would show the tail of the old text.
    const QString target = writeFile(fixture.folder, QStringLiteral("a.txt"), "contenido anterior y mas largo");
    fixture.dialogs.filesToSave.push_back(target);
    fixture.window->downloadButton()->click();
    QCOMPARE(fixture.dialogs.saveDialogInitialNames, QStringList{QStringLiteral("a.txt")});
    QVERIFY(fixture.dialogs.errors().isEmpty());
    QCOMPARE(readFile(target), QByteArray("nuevo"));
}

void tst_Attachments::unwritableTargetKeepsExistingFile()
{
    WindowFixture fixture(1);
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'nuevo', ficherorutafisica = 'a.txt'");
    fixture.window->tTabla().refresh();
    const QString missingFolderTarget = fixture.folder.filePath(QStringLiteral("no/existe/a.txt"));
    fixture.dialogs.filesToSave.push_back(missingFolderTarget);
    fixture.window->downloadButton()->click();
    QCOMPARE(fixture.dialogs.errors(), QStringList{QStringLiteral("Cannot create file %1.").arg(missingFolderTarget)});

    // A directory where the file should go: the write fails and the
    // directory, standing in for an existing target, is left alone.
    const QString directoryTarget = fixture.folder.filePath(QStringLiteral("carpeta"));
    // The folder inside serves as a marker: it is looked for at the end to show that the directory
    // was neither emptied nor replaced.
    QVERIFY(QDir().mkpath(directoryTarget + QStringLiteral("/dentro")));
    fixture.dialogs.filesToSave.push_back(directoryTarget);
    fixture.window->downloadButton()->click();
    // errors() gathers the boxes of the whole test, so the second failure is found at index 1.
    QCOMPARE(fixture.dialogs.errors().size(), 2);
    QVERIFY(fixture.dialogs.errors().at(1).startsWith(QLatin1String("Cannot create file")));
    QVERIFY(QFileInfo(directoryTarget + QStringLiteral("/dentro")).isDir());
}

void tst_Attachments::writeFailingPartWay_data()
{
    QTest::addColumn<bool>("lockedFolder");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("content");
    // Whether the target keeps its inode: true when it was left alone or written in place, false
    // when another file took its name.
    QTest::addColumn<bool>("sameFile");

    // The partial limit lies between the 3000 bytes of the old file and the 40000 or more of the
    // new one, so the write starts normally and breaks before its end.
    const qint64 none = 0, partWay = 10000;
    const QString failed = QStringLiteral("Stream write error");
    // Beside the target a new copy is written, then put in its place.
    QTest::newRow("replaced") << false << none << "" << "new" << false;
    QTest::newRow("failing part-way keeps the old file") << false << partWay << failed << "old" << true;
    // In a folder that takes no new file the target itself is written over,
    // once the whole copy has been written elsewhere.
    QTest::newRow("locked folder, written in place") << true << none << "" << "new" << true;
    QTest::newRow("locked folder, failing part-way keeps the old file")
        << true << partWay << failed << "old" << true;
}

void tst_Attachments::writeFailingPartWay()
{
    QFETCH(bool, lockedFolder);
    QFETCH(qint64, sizeLimit);
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("destino"));
    QVERIFY(QDir().mkdir(folder));
    const QByteArray old(3000, 'v');
    // A run of counting numbers, "0 1 2 3 ...", so that a copy that is cut, shifted or has a piece
    // missing cannot compare equal.
    QByteArray fresh;
    for (int i = 0; fresh.size() < 40000; ++i)
        fresh += QByteArray::number(i) + ' ';
    const QString target = writeFile(scratch, QStringLiteral("destino/a.bin"), old);
    // Mode 0640, set explicitly, so that the comparison of modes at the end shows whether a
    // replacement file took over the permissions of the one it replaced.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const struct stat before = statusOf(target);
    // Without write permission the folder accepts no new entries, yet the file in it can still be
    // opened and written. Root would not be held to this, which is why the child drops its
    // capabilities for these rows.
    if (lockedFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    QString error;
    QStringList leftInTemporaryFolder;
    {
        // The child inherits the environment at fork, so TMPDIR has to be changed before it
        // starts. The listing is taken inside this block because the folder is deleted at its end.
        const ScratchTemporaryFolder temporaryFolder;
        error = writeInChildProcess(target, fresh, lockedFolder, sizeLimit);
        leftInTemporaryFolder = temporaryFolder.leftBehind();
    }
    // Comes before the checks, any of which may return from the test: without write permission on
    // the folder, the scratch folder could not be cleared away.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(leftInTemporaryFolder, QStringList());

    QTEST(error, "error");
    QFETCH(QString, content);
    const QByteArray expected = content == QLatin1String("old") ? old
                                : content == QLatin1String("new") ? fresh
                                                                  : fresh.left(sizeLimit);
    // Reports the size instead of comparing the arrays directly, which keeps a failure readable.
    QVERIFY2(readFile(target) == expected, qPrintable(QStringLiteral("%1 bytes").arg(readFile(target).size())));
    const struct stat after = statusOf(target);
    QTEST(after.st_ino == before.st_ino, "sameFile");
    QCOMPARE(after.st_mode, before.st_mode);
    // Hidden entries are listed too, so a half-written copy left beside the target would be found.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("a.bin")});
}

void tst_Attachments::missingSourceChangesNothing()
{
    WindowFixture fixture(1);
    TformMenuPrincipal& window = *fixture.window;
    fixture.dialogs.filesToOpen.push_back(writeFile(fixture.folder, QStringLiteral("uno.txt"), "uno"));
    window.attachButton()->click();
    const QString missing = fixture.folder.filePath(QStringLiteral("no-existe.txt"));
    fixture.dialogs.filesToOpen.push_back(missing);
    window.attachButton()->click();
    QCOMPARE(fixture.dialogs.errors(), QStringList{QStringLiteral("Cannot open file %1.").arg(missing)});
    // A failed read must leave both fields of the earlier attachment as they were; changing just
    // one would pair the content of one file with the path of another.
    QCOMPARE(window.tTabla().tTablaficherocontenido.asBytes(), QByteArray("uno"));
    QVERIFY(window.tTabla().tTablaficherorutafisica.asString().endsWith(QLatin1String("uno.txt")));
}

void tst_Attachments::onlyRegularFilesWithinTheLimitAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("socket") << "socket";
    QTest::newRow("sparse file one byte over the limit") << "over the limit";
    QTest::newRow("sparse file of exactly the limit") << "the limit";
    // Read without the type check, these two never end: /dev/zero fills the
    // memory and opening a FIFO with no writer blocks the window.
    QTest::newRow("/dev/zero") << "/dev/zero";
    QTest::newRow("FIFO") << "fifo";
}

void tst_Attachments::onlyRegularFilesWithinTheLimitAreRead()
{
    QFETCH(QString, kind);
    WindowFixture fixture(1);
    TformMenuPrincipal& window = *fixture.window;
    const qint64 limit = window.dbConexion().maxAllowedPacket();
    // The fixture and the window must agree on the limit, or the sizes below would fall on the
    // wrong side of it.
    QCOMPARE(limit, qEnvironmentVariable("DOSSAVA_TEST_MAX_ALLOWED_PACKET").toLongLong());
    const QString earlier = writeFile(fixture.folder, QStringLiteral("anterior.txt"), "anterior");
    fixture.dialogs.filesToOpen.push_back(earlier);
    // Attached first so that a refusal can be seen to leave the earlier content and path in the
    // record.
    window.attachButton()->click();

    QString path = fixture.folder.filePath(kind);
    QString error = QStringLiteral("No se puede adjuntar '%1': no es un fichero normal.").arg(path);
    // Stays -1 for the kinds with no size to test; only the two sparse files set it.
    qint64 size = -1;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("socket")) {
        // On Linux the address of a Unix socket has room for a path of 108 bytes, so a one-letter
        // name leaves the most for the scratch folder's own path.
        path = fixture.folder.filePath(QStringLiteral("s"));
        error = QStringLiteral("No se puede adjuntar '%1': no es un fichero normal.").arg(path);
        QVERIFY(makeSocket(path));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("/dev/zero")) {
        path = kind;
        error = QStringLiteral("No se puede adjuntar '/dev/zero': no es un fichero normal.");
    } else {
        // A hole costs no disk and no time to make; reading it would.
        size = kind == QLatin1String("the limit") ? limit : limit + 1;
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(size));
        // An empty text means that the file is to be accepted. The boundary belongs to the
        // accepted side: exactly `limit` bytes go in, `limit` + 1 are refused.
        error = size > limit ? errorBoxText(StoreErrors::valueTooLarge(size, limit).userMessage()) : QString();
    }
    fixture.dialogs.filesToOpen.push_back(path);
    window.attachButton()->click();

    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    if (error.isEmpty()) {
        QVERIFY(fixture.dialogs.errors().isEmpty());
        QCOMPARE(window.tTabla().tTablaficherocontenido.asBytes().size(), size);
        QCOMPARE(window.tTabla().tTablaficherorutafisica.asString(), path);
        return;
    }
    QCOMPARE(fixture.dialogs.errors(), QStringList{error});
    QCOMPARE(window.tTabla().tTablaficherocontenido.asBytes(), QByteArray("anterior"));
    QCOMPARE(window.tTabla().tTablaficherorutafisica.asString(), earlier);
}

void tst_Attachments::removeThenCancelRestores()
{
    WindowFixture fixture(1);
    fixture.database.exec("UPDATE documentos SET ficherocontenido = 'datos', ficherorutafisica = '/x/datos.txt'");
    TformMenuPrincipal& window = *fixture.window;
    window.tTabla().refresh();
    window.removeAttachmentButton()->click();
    QVERIFY(window.tTabla().tTablaficherocontenido.isNull());
    QCOMPARE(window.tTabla().tTablaficherorutafisica.asString(), QString());
    window.navigator()->button(DbNavigator::Cancel)->click();
    QCOMPARE(window.tTabla().tTablaficherocontenido.asBytes(), QByteArray("datos"));
    QCOMPARE(window.tTabla().tTablaficherorutafisica.asString(), QStringLiteral("/x/datos.txt"));
    // Neither the removal nor the cancel may ask for confirmation or report anything.
    QVERIFY(fixture.dialogs.shown.empty());
}

void tst_Attachments::removeOnRecordWithoutAttachmentStoresEmptyPath()
{
    WindowFixture fixture(2);
    TformMenuPrincipal& window = *fixture.window;
    window.removeAttachmentButton()->click();
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    // Removing counts as a change even when there was nothing to remove; that is what makes the
    // move to the next record store it.
    QVERIFY(window.tTabla().isModified());
    // The key as the server gave it: a Galera cluster steps by its size.
    const QByteArray codigo = window.tTabla().tTablacodigo.asString().toUtf8();
    window.navigator()->button(DbNavigator::Next)->click();
    // The path becomes an empty string and the content NULL, giving "|1". A NULL path would make
    // the whole CONCAT NULL.
    QCOMPARE(fixture.database.scalar("SELECT CONCAT(ficherorutafisica, '|', ficherocontenido IS NULL) FROM documentos "
                                     "WHERE codigo = " + codigo),
             QByteArray("|1"));
}

void tst_Attachments::binaryContentSurvivesEveryStep()
{
    WindowFixture fixture(1);
    TformMenuPrincipal& window = *fixture.window;
    QByteArray content = everyByteValue();
    // A fixed seed gives the same sequence in every run, so a failure can be repeated.
    QRandomGenerator random(20241215);
    QByteArray noise(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    // The total is 256 + 3145735 + 256 = 3146247 bytes, with every byte value present at both
    // ends, where a trimmed or converted piece would show.
    content += noise + everyByteValue();

    fixture.dialogs.filesToOpen.push_back(writeFile(fixture.folder, QStringLiteral("binario.bin"), content));
    window.attachButton()->click();
    window.navigator()->button(DbNavigator::Post)->click();
    window.navigator()->button(DbNavigator::Refresh)->click();
    QVERIFY(fixture.dialogs.errors().isEmpty());
    // LENGTH counts bytes, so a character set conversion on the way to the server would show here
    // as a different number.
    QCOMPARE(fixture.database.scalar("SELECT LENGTH(ficherocontenido) FROM documentos"),
             QByteArray::number(content.size()));

    const QString target = fixture.folder.filePath(QStringLiteral("vuelta.bin"));
    fixture.dialogs.filesToSave.push_back(target);
    window.downloadButton()->click();
    QVERIFY(readFile(target) == content);
}

void tst_Attachments::closedTableRefusesCommands()
{
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    // The settings point at port 1, where no server is expected to answer, so the window comes up
    // with its table closed.
    TformMenuPrincipal window(dialogs, sessionFromFile(writeSettingsFile(folder, "[BD]\nPuerto=1\n")));
    // Drops whatever was shown while the window was starting, leaving only the answers to the
    // three clicks.
    dialogs.shown.clear();
    for (QPushButton* button : {window.attachButton(), window.removeAttachmentButton(), window.downloadButton()})
        button->click();
    const QString closed = QStringLiteral("Cannot perform this operation on a closed dataset.");
    QCOMPARE(dialogs.errors(), (QStringList{closed, closed, closed}));
    // The refusal has to come before the question: no file is asked for when the table cannot take
    // it.
    QCOMPARE(dialogs.openDialogs, 0);
}

void tst_Attachments::downloadReadsFileOnceTargetChosen_data()
{
    QTest::addColumn<QByteArray>("whileChoosing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("targetAfter");

    QTest::newRow("deleted") << QByteArray("DELETE FROM documentos")
                             << "error:No se ha podido descargar el fichero: el registro no se encuentra en el "
                                "servidor (otro usuario puede haberlo borrado o cambiado)."
                             << QByteArray("anterior");
    // The record was loaded with "guardado", so finding "nuevo" in the target proves that the
    // content was fetched after the dialog was answered.
    QTest::newRow("replaced") << QByteArray("UPDATE documentos SET ficherocontenido = 'nuevo'") << ""
                              << QByteArray("nuevo");
    QTest::newRow("removed") << QByteArray("UPDATE documentos SET ficherocontenido = NULL")
                             << "information:Este registro no tiene fichero asignado." << QByteArray("anterior");
}

void tst_Attachments::downloadReadsFileOnceTargetChosen()
{
    // The file is read after the save dialog answers, not before it opens:
    // what someone else does meanwhile is what the download sees.
    QFETCH(QByteArray, whileChoosing);
    QFETCH(QString, shown);
    QFETCH(QByteArray, targetAfter);
    WindowFixture fixture;
    fixture.database.exec("INSERT INTO documentos (ficherodescripcion, ficherocontenido) VALUES ('uno', 'guardado')");
    // The window opened on an empty table, before this row was inserted, and has no current record
    // until it reads again.
    fixture.window->tTabla().refresh();
    const QString target = writeFile(fixture.folder, QStringLiteral("descarga.bin"), "anterior");
    fixture.dialogs.filesToSave.push_back(target);
    // Runs while the save dialog is up, over the fixture's separate connection, so to the window
    // it is another user's change. The captured references stay valid because the click below
    // happens within this function.
    fixture.dialogs.whileSaveDialogOpen = [&] { fixture.database.exec(whileChoosing); };

    fixture.window->downloadButton()->click();

    QCOMPARE(fixture.dialogs.kindsAndTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    // When the row or its content has gone, the existing target must keep its old bytes: it may
    // not be emptied or created anew before the read has succeeded.
    QCOMPARE(readFile(target), targetAfter);
}

void tst_Attachments::downloadReadsServerNow_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArrayList>("rows");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("inEdit");
    QTest::addColumn<QByteArray>("elsewhere");
    QTest::addColumn<QString>("shown");
    // Any of these is a right file; none: no save dialog, and the box `shown`.
    QTest::addColumn<QByteArrayList>("written");

    // Without a primary key a record can be found again only by comparing the values of its
    // columns, which the rows using this table put to the test.
    const QByteArray noKey = "CREATE TABLE documentos (codigo BIGINT, ficherodescripcion VARCHAR(255), "
                             "ficherorutafisica VARCHAR(255), ficherocontenido LONGBLOB, fechaalta DATETIME, "
                             "observacion TEXT) CHARACTER SET utf8mb4";
    const QByteArrayList stored{"INSERT INTO documentos (codigo, ficherodescripcion, ficherocontenido) "
                                "VALUES (1, 'uno', 'guardado')"};
    // Both rows agree in everything but their content, so no other column tells which one is the
    // current record.
    const QByteArrayList twins{"INSERT INTO documentos (codigo, ficherodescripcion, ficherocontenido) VALUES "
                               "(1, 'igual', 'primero'), (1, 'igual', 'segundo')"};
    // Here the other columns differ, so the second record has exactly one right content.
    const QByteArrayList apart{"INSERT INTO documentos (codigo, ficherodescripcion, ficherocontenido) VALUES "
                               "(1, 'uno', 'primero'), (2, 'dos', 'segundo')"};
    const QString none = QStringLiteral("information:Este registro no tiene fichero asignado.");
    const QString gone = QStringLiteral("error:No se ha podido descargar el fichero: el registro no se encuentra en "
                                        "el servidor (otro usuario puede haberlo borrado o cambiado).");
    const QByteArray standard = TestDatabase::standardTable;

    QTest::newRow("by key") << standard << stored << 1 << "" << QByteArray() << "" << QByteArrayList{"guardado"};
    QTest::newRow("no key, rows apart") << noKey << apart << 2 << "" << QByteArray() << "" << QByteArrayList{"segundo"};
    // As for update and delete, identical rows cannot be told apart: either content is right.
    QTest::newRow("no key, twins") << noKey << twins << 2 << "" << QByteArray() << ""
                                   << QByteArrayList{"primero", "segundo"};
    QTest::newRow("deleted elsewhere") << standard << stored << 1 << "" << QByteArray("DELETE FROM documentos") << gone
                                       << QByteArrayList();
    // The description held by the window no longer matches any row, and without a key that cannot
    // be told from a deletion, hence the same message.
    QTest::newRow("no key, changed elsewhere")
        << noKey << stored << 1 << "" << QByteArray("UPDATE documentos SET ficherodescripcion = 'otro'") << gone
        << QByteArrayList();
    QTest::newRow("replaced elsewhere") << standard << stored << 1 << ""
                                        << QByteArray("UPDATE documentos SET ficherocontenido = 'nuevo'") << ""
                                        << QByteArrayList{"nuevo"};
    QTest::newRow("removed elsewhere") << standard << stored << 1 << ""
                                       << QByteArray("UPDATE documentos SET ficherocontenido = NULL") << none
                                       << QByteArrayList();
    QTest::newRow("emptied elsewhere") << standard << stored << 1 << ""
                                       << QByteArray("UPDATE documentos SET ficherocontenido = ''") << none
                                       << QByteArrayList();
    QTest::newRow("remove, cancel") << standard << stored << 1 << "remove, cancel" << QByteArray() << ""
                                    << QByteArrayList{"guardado"};
    // An edit of another field does not make the window's copy of the file count: the content
    // still comes from the server.
    QTest::newRow("edited, replaced elsewhere") << standard << stored << 1 << "rename"
                                                << QByteArray("UPDATE documentos SET ficherocontenido = 'nuevo'")
                                                << "" << QByteArrayList{"nuevo"};
    // A change of the content in the edit decides without the server.
    QTest::newRow("attached, deleted elsewhere") << standard << stored << 1 << "attach"
                                                 << QByteArray("DELETE FROM documentos") << ""
                                                 << QByteArrayList{"adjuntado"};
    // The removal in the edit settles the answer, so the message says there is no file and not
    // that the record is gone.
    QTest::newRow("removed, deleted elsewhere") << standard << stored << 1 << "remove"
                                                << QByteArray("DELETE FROM documentos") << none << QByteArrayList();
}

void tst_Attachments::downloadReadsServerNow()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArrayList, rows);
    QFETCH(int, record);
    QFETCH(QString, inEdit);
    QFETCH(QByteArray, elsewhere);
    QFETCH(QString, shown);
    QFETCH(QByteArrayList, written);
    WindowFixture fixture(0, table);
    TformMenuPrincipal& window = *fixture.window;
    for (const QByteArray& sql : rows)
        fixture.database.exec(sql);
    window.tTabla().refresh();
    // Next reaches the second record, the only other position the data rows ask for.
    if (record == 2)
        window.navigator()->button(DbNavigator::Next)->click();
    if (inEdit == QLatin1String("attach")) {
        fixture.dialogs.filesToOpen.push_back(writeFile(fixture.folder, QStringLiteral("a.txt"), "adjuntado"));
        window.attachButton()->click();
    } else if (inEdit.startsWith(QLatin1String("remove"))) {
        // Matched by its beginning, so "remove, cancel" comes here as well and is then undone by
        // the test on the ending below.
        window.removeAttachmentButton()->click();
    } else if (inEdit == QLatin1String("rename")) {
        window.tTabla().edit();
        window.tTabla().tTablaficherodescripcion.setAsString(QStringLiteral("renombrado"));
    }
    if (inEdit.endsWith(QLatin1String("cancel")))
        window.navigator()->button(DbNavigator::Cancel)->click();
    // Run after the local edit and before the download, so the window has no occasion to notice
    // the change until it reads for the download.
    if (!elsewhere.isEmpty())
        fixture.database.exec(elsewhere);

    const QString target = fixture.folder.filePath(QStringLiteral("descarga.bin"));
    fixture.dialogs.filesToSave.push_back(target);
    window.downloadButton()->click();

    QCOMPARE(fixture.dialogs.kindsAndTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    // The save dialog may open only when there is something to write; in the other cases the
    // message comes instead of it.
    QCOMPARE(fixture.dialogs.saveDialogInitialNames.size(), written.isEmpty() ? 0 : 1);
    // The target did not exist beforehand, so a refused download must not have created it, not
    // even empty.
    if (written.isEmpty())
        QVERIFY(!QFileInfo::exists(target));
    else
        QVERIFY2(written.contains(readFile(target)), readFile(target).constData());
}

QTEST_MAIN(tst_Attachments)
#include "tst_attachments.moc"
