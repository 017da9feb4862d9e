// "Abrir fichero" through the real window and server: the private copy it
// writes, what it refuses to hand to the desktop, and the start-up clean-up
// of old copies. The desktop is a recording stand-in here;
// tst_desktophandover goes through QDesktopServices to an xdg-open.
#include "WindowFixture.h"

#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbNavigator.h"

#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Each test builds its own window and server row, clicks or types as a user would, then looks at
// three things: the dialogs shown, what the recording desktop received, and the files under
// cache_.
class tst_OpenAttachment : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensPrivateCopyOfStoredBytes_data();
    void opensPrivateCopyOfStoredBytes();
    void refusesWhatCouldRun_data();
    void refusesWhatCouldRun();
    void nothingToOpen_data();
    void nothingToOpen();
    void opensAttachmentOfUnstoredEdit();
    void reopeningReplacesTheCopy();
    void plantedLinkIsNotFollowed();
    void foldersNotOursAreRefused_data();
    void foldersNotOursAreRefused();
    void noApplicationForTheType();
    void ctrlOOpens();
    void oldCopiesRemovedAtStartUp();

private:
    // One folder serves the whole run. Qt Test calls init() and cleanup() around each data row, so
    // every row starts without copies from the one before.
    QTemporaryDir cache_;
};

namespace {

// What the stand-in desktop was given, and the file's bytes at that moment.
struct RecordingDesktop {
    // The lambda keeps this, so the object must stay where it was built and must outlive any
    // opening made through the window. With answer false it plays a desktop that could not open
    // the file.
    explicit RecordingDesktop(TformMenuPrincipal& window, bool answer = true)
    {
        window.attachmentCommands().desktopOpener = [this, answer](const QUrl& url) {
            urls << url;
            QFile file(url.toLocalFile());
            // Read at once, because a later opening may replace or delete the copy. The marker
            // keeps a file that cannot be read apart from an empty one.
            contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
            return answer;
        };
    }
    QList<QUrl> urls;
    QByteArrayList contents;
};

// Returns type and permission bits together. lstat() does not follow links, so a link in place of
// a file or folder fails the comparison, as does a missing path, which gives 0.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode;
}

// Stores an attachment on the first row with the admin connection, as
// another user would, and re-reads the table.
// The fixture's one entry gets codigo 1, whatever key the server gave it (a
// Galera cluster steps them by its size), so its copies go to "registro-1".
void storeAttachment(WindowFixture& fixture, const QString& path, const QByteArray& content)
{
    // Backslashes are doubled before quotes are escaped. In the other order the backslash put
    // before a quote would be doubled as well, and the quote would end the SQL string early.
    fixture.database.exec("UPDATE documentos SET codigo = 1, ficherorutafisica = '" +
                          path.toUtf8().replace('\\', "\\\\").replace('\'', "\\'") + "', ficherocontenido = X'" +
                          content.toHex() + "'");
    fixture.window->tTabla().refresh();
}

// Sets both access and write time, on a link itself if the path is one. Call it after the file is
// closed, since a later write would bring the date back to now.
void setWrittenDaysAgo(const QString& path, int days)
{
    // Counted back in seconds: 8 days are 691200.
    const timespec when{::time(nullptr) - days * 24 * 3600, 0};
    const timespec times[2] = {when, when};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot date %s", qPrintable(path));
}

}

void tst_OpenAttachment::init()
{
    // Must be set before a WindowFixture is built, because the start-up clean-up already looks in
    // this folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
}

void tst_OpenAttachment::cleanup()
{
    // The copies are read-only; their folders are not, so the scratch folder goes whole.
    QDir(cache_.filePath(QStringLiteral("dossava"))).removeRecursively();
}

// The copy takes only what follows the last separator, of either kind: the climbing row mixes both
// and must still end as plain authorized_keys inside the entry's folder.
void tst_OpenAttachment::opensPrivateCopyOfStoredBytes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("copyName");
    QTest::newRow("windows path") << "C:\\Informes\\informe anual.pdf" << "informe anual.pdf";
    QTest::newRow("unix path") << "/home/ana/acta.odt" << "acta.odt";
    QTest::newRow("climbing with .. and separators") << "..\\..\\../.ssh/authorized_keys" << "authorized_keys";
    QTest::newRow("no extension") << "D:\\datos\\LEEME" << "LEEME";
}

void tst_OpenAttachment::opensPrivateCopyOfStoredBytes()
{
    QFETCH(QString, stored);
    QFETCH(QString, copyName);
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window);
    storeAttachment(fixture, stored, everyByteValue());

    fixture.window->openAttachmentButton()->click();

    // No dialog of any kind may appear; the failure message lists those that did.
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    const QString dossava = cache_.filePath(QStringLiteral("dossava"));
    const QString entry = dossava + QStringLiteral("/abiertos/registro-1");
    // Comparing the whole list also proves that the desktop was called exactly once.
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(entry + u'/' + copyName)});
    QVERIFY(desktop.contents.first() == everyByteValue());
    // Each level is checked, not just the last, and the modes must match exactly: a folder that
    // group or others could enter fails here.
    for (const QString& folder : {dossava, dossava + QStringLiteral("/abiertos"), entry})
        QCOMPARE(modeOf(folder), mode_t(S_IFDIR | 0700));
    // Private, read-only, and never executable.
    QCOMPARE(modeOf(entry + u'/' + copyName), mode_t(S_IFREG | 0400));
    // Opening only reads: it must not put the record into editing.
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
}

void tst_OpenAttachment::refusesWhatCouldRun_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");

    const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Informe\nExec=sh -c 'rm -rf ~'\n";
    // A real program from the system gives genuine ELF content; the test needs this file to be
    // present and readable.
    QFile trueProgram(QStringLiteral("/bin/true"));
    QVERIFY(trueProgram.open(QIODevice::ReadOnly));
    const QByteArray elf = trueProgram.readAll();
    // The start of a Windows program: the DOS stub's "MZ", and the offset of a PE header.
    QByteArray pe = "MZ" + QByteArray(58, '\0') + QByteArray::fromHex("80000000") + QByteArray(64, '\0') + "PE\0\0";
    // The offsets add up: MZ and 58 zeros fill 60 bytes, the offset field takes 4 and 64 zeros
    // follow, so PE starts at byte 128, which is the 0x80 stored in the field. This padding is
    // what comes after it.
    pe += QByteArray(200, '\0');

    QTest::newRow("launcher") << "C:\\informe.desktop" << launcher << "application/x-desktop";
    // Same bytes as the row above under a harmless name: the type has to come from the content.
    // The .pdf and .jpg rows below check the same for a script and a PE program.
    QTest::newRow("launcher named as text") << "/tmp/leeme.txt" << launcher << "application/x-desktop";
    QTest::newRow("ELF binary") << "/usr/bin/informe" << elf << "application/x-executable";
    QTest::newRow("shell script named .pdf") << "C:\\informe.pdf" << QByteArray("#!/bin/sh\nrm -rf ~\n")
                                             << "application/x-shellscript";
    QTest::newRow("PE program") << "C:\\setup.exe" << pe << "application/x-ms-dos-executable";
    QTest::newRow("PE program named .jpg") << "C:\\foto.jpg" << pe << "application/x-ms-dos-executable";
    // Inherits from application/x-executable.
    QTest::newRow("python script") << "/tmp/calculo.py" << QByteArray("print('hola')\n") << "text/x-python";
}

void tst_OpenAttachment::refusesWhatCouldRun()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window);
    storeAttachment(fixture, stored, content);

    fixture.window->openAttachmentButton()->click();

    // Cuts after the last slash or backslash: in C:\setup.exe that is index 2, so the name starts
    // at 3. Without a separator lastIndexOf() gives -1 and the whole string is kept.
    const QString name = stored.mid(stored.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]"))) + 1);
    QCOMPARE(fixture.dialogs.errors(),
             QStringList{QStringLiteral("Por seguridad no se abre '%1' (%2); use Descargar fichero para guardarlo.")
                             .arg(name, type)});
    QVERIFY(desktop.urls.isEmpty());
    // Refusing to call the desktop is not enough; the refused content must not be left on disk
    // under its name either.
    QVERIFY(!QFileInfo::exists(cache_.filePath(QStringLiteral("dossava/abiertos/registro-1/") + name)));
}

// The first column is SQL run behind the window's back. It is wrapped in QByteArray because Qt
// Test stores a bare literal as a QString, which would not match the column's type.
void tst_OpenAttachment::nothingToOpen_data()
{
    QTest::addColumn<QByteArray>("elsewhere");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no file") << QByteArray("UPDATE documentos SET ficherocontenido = NULL")
                             << "information:Este registro no tiene fichero asignado.";
    QTest::newRow("row deleted elsewhere")
        << QByteArray("DELETE FROM documentos")
        << "error:No se ha podido descargar el fichero: el registro no se encuentra en el servidor (otro usuario "
           "puede haberlo borrado o cambiado).";
}

void tst_OpenAttachment::nothingToOpen()
{
    QFETCH(QByteArray, elsewhere);
    QFETCH(QString, shown);
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window);
    storeAttachment(fixture, QStringLiteral("a.txt"), "texto");
    // Runs after the refresh inside storeAttachment(), and no other refresh follows, so the window
    // still shows a row with an attachment when the button is clicked.
    fixture.database.exec(elsewhere);

    fixture.window->openAttachmentButton()->click();

    // The kind is part of the text compared: a record without a file is only information, a
    // vanished row is an error.
    QCOMPARE(fixture.dialogs.kindsAndTexts(), QStringList{shown});
    QVERIFY(desktop.urls.isEmpty());
}

void tst_OpenAttachment::opensAttachmentOfUnstoredEdit()
{
    WindowFixture fixture;
    RecordingDesktop desktop(*fixture.window);
    // The answer for the file dialog has to be queued before the click that asks for it.
    fixture.dialogs.filesToOpen.push_back(writeFile(fixture.folder, QStringLiteral("nuevo.txt"), "recien leido"));
    fixture.window->attachButton()->click();

    fixture.window->openAttachmentButton()->click();

    QVERIFY(fixture.dialogs.shown.empty());
    // A record not yet stored has no codigo, so its copy goes to registro-nuevo instead of a
    // numbered folder.
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(
                               cache_.filePath(QStringLiteral("dossava/abiertos/registro-nuevo/nuevo.txt")))});
    QCOMPARE(desktop.contents, QByteArrayList{"recien leido"});
    // The new record is still being inserted and the table is still empty: opening must neither
    // store nor cancel the edit.
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Insert);
    QCOMPARE(fixture.database.rowCount(), 0);
}

void tst_OpenAttachment::reopeningReplacesTheCopy()
{
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window);
    storeAttachment(fixture, QStringLiteral("C:\\uno.txt"), "primero");
    fixture.window->openAttachmentButton()->click();
    storeAttachment(fixture, QStringLiteral("C:\\dos.txt"), "segundo");
    fixture.window->openAttachmentButton()->click();
    // The third opening finds a read-only copy of the same name, which an ordinary user cannot
    // open for writing, so it has to be replaced and not overwritten in place.
    fixture.window->openAttachmentButton()->click();

    QVERIFY(fixture.dialogs.shown.empty());
    QCOMPARE(desktop.contents, (QByteArrayList{"primero", "segundo", "segundo"}));
    const QDir entry(cache_.filePath(QStringLiteral("dossava/abiertos/registro-1")));
    // Hidden and system entries are listed too, so a leftover temporary file would fail the test
    // as surely as uno.txt would.
    QCOMPARE(entry.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("dos.txt")});
}

void tst_OpenAttachment::plantedLinkIsNotFollowed()
{
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window);
    storeAttachment(fixture, QStringLiteral("C:\\carta.txt"), "contenido");
    fixture.window->openAttachmentButton()->click();
    // A link where the next copy will be written, pointing at a file of the user's.
    const QString victim = writeFile(fixture.folder, QStringLiteral("importante.txt"), "no tocar");
    // The path comes from the first opening, so the link stands exactly where the second one will
    // write.
    const QString copy = desktop.urls.first().toLocalFile();
    QVERIFY(QFile::remove(copy));
    QVERIFY(QFile::link(victim, copy));

    fixture.window->openAttachmentButton()->click();

    QVERIFY(fixture.dialogs.shown.empty());
    QCOMPARE(readFile(victim), QByteArray("no tocar"));
    // A regular file here means the link itself was replaced; had the copy been written through
    // it, the mode would still be that of a link.
    QCOMPARE(modeOf(copy), mode_t(S_IFREG | 0400));
    QCOMPARE(desktop.contents.last(), QByteArray("contenido"));
}

void tst_OpenAttachment::foldersNotOursAreRefused_data()
{
    QTest::addColumn<QString>("linked");
    QTest::newRow("copies folder is a link") << "dossava/abiertos";
    QTest::newRow("entry folder is a link") << "dossava/abiertos/registro-1";
}

void tst_OpenAttachment::foldersNotOursAreRefused()
{
    QFETCH(QString, linked);
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window);
    storeAttachment(fixture, QStringLiteral("C:\\carta.txt"), "contenido");
    const QString elsewhere = fixture.folder.filePath(QStringLiteral("ajena"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString link = cache_.filePath(linked);
    // Creates only the parents, leaving the last part of the path free for the link. In the
    // registro-1 row these are dossava and abiertos, and the expected message names the link, so
    // the parents must not be what is refused.
    QVERIFY(QDir().mkpath(QFileInfo(link).path()));
    QVERIFY(QFile::link(elsewhere, link));

    fixture.window->openAttachmentButton()->click();

    QCOMPARE(fixture.dialogs.errors(),
             QStringList{QStringLiteral("La carpeta '%1' no es una carpeta privada de este usuario: no se deja "
                                        "ninguna copia en ella.")
                             .arg(link)});
    QVERIFY(desktop.urls.isEmpty());
    // The folder behind the link belongs to the same user and could be written to, so only the
    // refusal keeps it empty.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_OpenAttachment::noApplicationForTheType()
{
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window, false);
    storeAttachment(fixture, QStringLiteral("C:\\plano.dwg"), "AC1032");

    fixture.window->openAttachmentButton()->click();

    // The desktop is still asked once; the error comes from its answer, not from a check made
    // beforehand.
    QCOMPARE(desktop.urls.size(), 1);
    QCOMPARE(fixture.dialogs.errors(),
             QStringList{QStringLiteral(
                 "No se ha podido abrir 'plano.dwg': no hay ninguna aplicación para este tipo de fichero.")});
}

void tst_OpenAttachment::ctrlOOpens()
{
    WindowFixture fixture(1);
    RecordingDesktop desktop(*fixture.window);
    storeAttachment(fixture, QStringLiteral("C:\\carta.txt"), "contenido");
    fixture.showAndActivate();
    // From the name box and from the memo, which keeps other keys for itself.
    const QList<QWidget*> focused{fixture.window->nameEdit(), fixture.window->remarksMemo()};
    for (QWidget* focus : focused) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
        // The count must go from 0 to 1 for the name box and to 2 for the memo, so a key swallowed
        // by either shows up at its own step. The macro keeps processing events until then.
        QTRY_COMPARE(desktop.urls.size(), focused.indexOf(focus) + 1);
    }
    QCOMPARE(desktop.contents.last(), QByteArray("contenido"));
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
}

void tst_OpenAttachment::oldCopiesRemovedAtStartUp()
{
    const QString copies = cache_.filePath(QStringLiteral("dossava/abiertos"));
    struct Copy {
        QString path;
        int daysAgo;
        bool kept;
    };
    // Ages 8 and 6 lie on either side of the limit. The two files in registro-7 show that each
    // copy is judged by its own date: the old one goes while the folder stays for the other.
    const std::vector<Copy> planted{
        {QStringLiteral("registro-5/viejo.pdf"), 8, false},
        {QStringLiteral("registro-6/reciente.pdf"), 6, true},
        {QStringLiteral("registro-7/viejo.txt"), 30, false},
        {QStringLiteral("registro-7/de hoy.txt"), 0, true},
    };
    for (const Copy& copy : planted) {
        const QString path = copies + u'/' + copy.path;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Dated last, after creating and closing the file, so nothing resets the time.
        setWrittenDaysAgo(path, copy.daysAgo);
    }

    // Building the window is the step under test. Everything must be planted by now, and the
    // checks below need no click.
    WindowFixture fixture;

    for (const Copy& copy : planted)
        QVERIFY2(QFileInfo::exists(copies + u'/' + copy.path) == copy.kept, qPrintable(copy.path));
    // An entry folder left empty goes with its last copy.
    QCOMPARE(QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("registro-6"), QStringLiteral("registro-7")}));
}

QTEST_MAIN(tst_OpenAttachment)
#include "tst_openattachment.moc"
