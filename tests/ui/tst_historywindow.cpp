// The "Historial" and "Documentos borrados" windows against the real server:
// the versions of the form's current entry, restoring one through the
// normal store, the file of a version, putting a deleted entry back, and a
// catalogue that keeps no history.
#include "WindowFixture.h"

#include "store/DocumentHistory.h"
#include "ui/BesideWindow.h"
#include "ui/DbDateEdit.h"
#include "ui/DbNavigator.h"
#include "ui/DeletedDocumentsBox.h"
#include "ui/DeletedDocumentsCommand.h"
#include "ui/DocumentListBox.h"
#include "ui/DocumentListCommand.h"
#include "ui/HistoryBox.h"
#include "ui/HistoryCommand.h"
#include "ui/KeyWindowView.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Covers two windows, one with the versions of the current entry and one with the deleted entries,
// by changing rows both through the form and directly on the server. HistoryFixture opens the
// windows, reads their lists and stores files as another user would. Version lists run from newest
// to oldest, so row 0 is the entry as it stands on the server and the last row is its creation.
// Restoring a version fills the form's record and waits for a Post; recovering a deleted entry
// writes to the database at once.
class tst_HistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ctrlHShowsTheVersionsAndFollowsTheForm();
    void ctrlHOpensWhereverTheFocusIs_data();
    void ctrlHOpensWhereverTheFocusIs();
    void longHistoryIsReadByWindowsFromItsNewestVersion();
    void restoreGoesThroughTheNormalStore_data();
    void restoreGoesThroughTheNormalStore();
    void restoreBringsBackTheVersionsFile_data();
    void restoreBringsBackTheVersionsFile();
    void versionsFileIsDownloadedOrOpened_data();
    void versionsFileIsDownloadedOrOpened();
    void deletedEntryIsRecoveredAndMadeCurrent_data();
    void deletedEntryIsRecoveredAndMadeCurrent();
    void commandsNeedHistory_data();
    void commandsNeedHistory();
    void windowsReadAsTablesWithLabelledButtons();

private:
    // Takes the place of the user's cache folder for the whole run and is deleted together with
    // the test object.
    QTemporaryDir cache_;
};

namespace {

// The author expected for changes made through the window: the login of the effective user, "@"
// and the machine's name. Changes made with database.exec() carry consoleLogin() instead, so the
// tests can tell the two apart.
QString desktopAuthor()
{
    const passwd* account = getpwuid(geteuid());
    return QString::fromUtf8(account ? account->pw_name : "") + u'@' + QSysInfo::machineHostName();
}

struct HistoryFixture : WindowFixture {
    explicit HistoryFixture(int rows = 1, TestDatabase::History history = TestDatabase::History::Kept)
        : WindowFixture(rows, TestDatabase::standardTable, history)
    {
        showAndActivate();
    }

    HistoryBox& box() { return *window->history()->box(); }
    KeyWindowView& versions() { return *box().versionList; }
    QAbstractItemModel& model() { return *versions().model(); }
    DeletedDocumentsBox& deletedBox() { return *window->deletedDocuments()->box(); }
    KeyWindowView& deleted() { return *deletedBox().deletedList; }
    QString consoleLogin() { return QString::fromUtf8(database.scalar("SELECT USER()")); }
    QString currentName() { return window->tTabla().tTablaficherodescripcion.asString(); }

    void openHistory()
    {
        QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
        // qFatal() ends the run. A QVERIFY here would return from this helper alone, and the test
        // would carry on with a window that is not open.
        if (!box().isVisible())
            qFatal("history not shown");
    }

    // One column of every row the history shows, newest first.
    QStringList column(int column)
    {
        QStringList texts;
        for (int row = 0; row < model().rowCount(); ++row)
            texts << model().index(row, column).data().toString();
        return texts;
    }

    // Changes the view's current row, which is the version whose values the box displays and which
    // its buttons act on.
    void select(int row) { versions().setCurrentIndex(model().index(row, 0)); }

    void post() { window->navigator()->button(DbNavigator::Post)->click(); }

    // Attaches a file to the first entry as another user would, in pieces
    // that each fit in a packet, and re-reads the table.
    void storeFile(const QString& path, const QByteArray& bytes)
    {
        // Hex doubles the size, so a piece makes a statement of about 8 MiB. A file of 9 MiB + 3
        // bytes goes in three pieces, starting at 0, 4 and 8 MiB.
        constexpr qsizetype piece = 4 * 1024 * 1024;
        // Starts as an empty binary string, because CONCAT with NULL gives NULL. The variable
        // belongs to the connection, so all the pieces must go through the same one.
        database.exec("SET @fichero = X''");
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            database.exec("SET @fichero = CONCAT(@fichero, X'" + bytes.mid(at, piece).toHex() + "')");
        // One UPDATE sets path and content together, so however many pieces were sent, the entry
        // gains one version. Backslashes in the path are doubled here, which means callers pass it
        // as it should be stored.
        database.exec("UPDATE documentos SET ficherorutafisica = '" + path.toUtf8().replace('\\', "\\\\") +
                      "', ficherocontenido = @fichero ORDER BY codigo LIMIT 1");
        database.exec("SET @fichero = NULL");
        window->tTabla().refresh();
    }

    // The file of the entry with key `codigo`; without one, of the first entry.
    QByteArray storedFile(const QByteArray& codigo = {})
    {
        const std::vector<Record> rows = database.query(
            "SELECT ficherocontenido FROM documentos " +
            (codigo.isEmpty() ? "ORDER BY codigo LIMIT 1"_ba : "WHERE codigo = " + codigo));
        // The marker text keeps a missing row from looking like an entry with an empty file.
        return rows.empty() ? "<no entry>"_ba : rows.front().front().bytes;
    }
};

QByteArray fileOf(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 13 + i / 509);
    return bytes;
}

// Every access key of a box's buttons and labels, with the texts that use it.
QMultiMap<QString, QString> accessKeys(QWidget& box)
{
    // A text without "&" is filed under the empty key, so the caller can find controls that lack
    // an access key. Labels count only with a buddy, since the key of a label moves the focus to
    // it. A multimap keeps two texts that share a key.
    QMultiMap<QString, QString> keys;
    QStringList texts;
    for (const QPushButton* button : box.findChildren<QPushButton*>())
        texts << button->text();
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (label->buddy())
            texts << label->text();
    for (const QString& text : texts) {
        const qsizetype at = text.indexOf(u'&');
        keys.insert(at < 0 ? QString() : text.mid(at + 1, 1).toLower(), text);
    }
    return keys;
}

}

void tst_HistoryWindow::init()
{
    // Set before the test function builds its window, so the program finds this folder from the
    // start.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
}

void tst_HistoryWindow::cleanup()
{
    // Empties the program's part of the cache after each test, so files written there by one are
    // not found by the next.
    QDir(cache_.filePath(u"dossava"_s)).removeRecursively();
}

void tst_HistoryWindow::ctrlHShowsTheVersionsAndFollowsTheForm()
{
    HistoryFixture fixture(2);
    TformMenuPrincipal& window = *fixture.window;
    window.tTabla().edit();
    window.tTabla().tTablaficherodescripcion.setAsString(u"primero"_s);
    fixture.post();
    // Runs behind the window's back, and the table is not refreshed. The remark must appear in the
    // history all the same, which shows that the versions come from the server and not from the
    // form.
    fixture.database.exec("UPDATE documentos SET observacion = 'nota de la consola' WHERE ficherodescripcion = 'primero'");

    fixture.openHistory();

    HistoryBox& box = fixture.box();
    QVERIFY(!box.isModal());
    QVERIFY(window.isVisible());
    QCOMPARE(box.geometry(), besideWindow(window, box.size()));
    QCOMPARE(box.windowTitle(), u"Historial de «primero»"_s);
    QCOMPARE(fixture.column(2), QStringList({u"Observación"_s, u"Nombre"_s, u"Alta"_s}));
    const QString console = fixture.consoleLogin();
    // From newest to oldest: the console's UPDATE, the Post from the window, and the row's
    // creation by the fixture's own connection.
    QCOMPARE(fixture.column(1), QStringList({console, desktopAuthor(), console}));
    QVERIFY(!fixture.column(0).contains(QString()));
    // The newest version is shown first: the entry as the server holds it.
    QCOMPARE(box.nameBox->text(), u"primero"_s);
    QCOMPARE(box.remarksBox->toPlainText(), u"nota de la consola"_s);
    // Row 2 is the creation, so the box must go back to the first name, empty remarks and the
    // original date, although both later changes are known.
    fixture.select(2);
    QCOMPARE(box.nameBox->text(), u"documento 1"_s);
    QCOMPARE(box.remarksBox->toPlainText(), QString());
    QCOMPARE(box.dateBox->text(),
             DbDateEdit::toText(QDateTime(QDate(2024, 1, 10), QTime(9, 15)), QLocale()));

    // The form moves on: the window shows the next entry's versions.
    window.navigator()->button(DbNavigator::Next)->click();
    // The history follows the form through the event loop, so the new list is waited for. Once it
    // has arrived, title and values must fit it.
    QTRY_COMPARE(fixture.column(2), QStringList({u"Alta"_s}));
    QCOMPARE(box.windowTitle(), u"Historial de «documento 2»"_s);
    QCOMPARE(box.nameBox->text(), u"documento 2"_s);
    // A new entry has no versions yet.
    window.navigator()->button(DbNavigator::Insert)->click();
    QTRY_COMPARE(fixture.model().rowCount(), 0);
    QVERIFY(!box.restoreButton->isEnabled());
    QVERIFY(fixture.dialogs.shown.empty());
}

void tst_HistoryWindow::ctrlHOpensWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    for (const char* control : {"DBEdit1", "DBEdit2", "DBMemo1", "DBNavigator1", "bAbrirFichero"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

void tst_HistoryWindow::ctrlHOpensWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    HistoryFixture fixture(1);
    QWidget* control = fixture.window->findChild<QWidget*>(focus);
    QVERIFY(control);
    control->setFocus();
    // Sent to whichever widget really holds the focus, as a control may pass it on to one of its
    // children. A shortcut that worked just from the main window would fail here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(fixture.box().isVisible());
    // Nothing typed into the control.
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
    QCOMPARE(fixture.currentName(), u"documento 1"_s);
}

void tst_HistoryWindow::longHistoryIsReadByWindowsFromItsNewestVersion()
{
    // More versions than a window of rows: the oldest are not read when the window opens.
    HistoryFixture fixture(1);
    for (int i = 1; i <= 250; ++i)
        fixture.database.exec("UPDATE documentos SET ficherodescripcion = 'nombre " + QByteArray::number(i) + "'");
    fixture.window->tTabla().refresh();
    fixture.openHistory();
    // 250 updates and the creation make 251 versions. Row r holds "nombre 250 - r": row 0 is
    // "nombre 250", row 125 is "nombre 125" and row 250 is the creation, "documento 1". The count
    // is known at once, while the texts of rows not read yet come later, hence the QTRY checks.
    QCOMPARE(fixture.model().rowCount(), 251);
    QCOMPARE(fixture.box().nameBox->text(), u"nombre 250"_s);
    QTRY_COMPARE(fixture.model().index(0, 2).data().toString(), u"Nombre"_s);

    // The oldest, read when it is reached; its values as soon as it is.
    QTest::keyClick(&fixture.versions(), Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(fixture.model().index(250, 2).data().toString(), u"Alta"_s);
    QTRY_COMPARE(fixture.box().nameBox->text(), u"documento 1"_s);
    fixture.select(125);
    QTRY_COMPARE(fixture.box().nameBox->text(), u"nombre 125"_s);
}

void tst_HistoryWindow::restoreGoesThroughTheNormalStore_data()
{
    // otherUser is SQL run while the history is open, answers holds the replies to the questions a
    // Post raises, and stored is the name the server should end up with.
    QTest::addColumn<QByteArray>("otherUser");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("nobody else changed it") << QByteArray() << QList<bool>() << "documento 1"_ba;
    const QByteArray other = "UPDATE documentos SET ficherodescripcion = 'de otro'";
    QTest::newRow("another user changed it since, kept") << other << QList<bool>{false} << "de otro"_ba;
    QTest::newRow("another user changed it since, stored over") << other << QList<bool>{true} << "documento 1"_ba;
}

void tst_HistoryWindow::restoreGoesThroughTheNormalStore()
{
    QFETCH(QByteArray, otherUser);
    QFETCH(QList<bool>, answers);
    QFETCH(QByteArray, stored);
    HistoryFixture fixture(1);
    TformMenuPrincipal& window = *fixture.window;
    window.tTabla().edit();
    window.tTabla().tTablaficherodescripcion.setAsString(u"segundo"_s);
    window.tTabla().tTablaobservacion.setAsString(u"nota nueva"_s);
    fixture.post();
    fixture.openHistory();
    // The form is not refreshed after this, so it still holds the old values and the conflict
    // comes to light at the Post.
    if (!otherUser.isEmpty())
        fixture.database.exec(otherUser);
    // Counted after the other user's change, which adds a version of its own; the checks below
    // measure what the restore adds.
    const int versionsBefore = fixture.database.scalar("SELECT COUNT(*) FROM documentos_historial").toInt();

    // Row 0 is the edit posted above and row 1 the creation, with "documento 1" and no remarks.
    fixture.select(1);
    fixture.box().restoreButton->click();

    // An edit of the current entry, not stored yet.
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    QCOMPARE(fixture.currentName(), u"documento 1"_s);
    QCOMPARE(window.tTabla().tTablaobservacion.asString(), QString());
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos_historial").toInt(), versionsBefore);

    for (bool answer : answers)
        fixture.dialogs.confirmAnswers.push_back(answer);
    fixture.post();

    // One question for each prepared answer: none when nobody else touched the entry, one when
    // somebody did.
    QCOMPARE(fixture.dialogs.questions().size(), answers.size());
    QCOMPARE(fixture.database.scalar("SELECT ficherodescripcion FROM documentos"), stored);
    const bool storedOver = stored == "documento 1";
    // After a "no" the record stays in Edit with the restored values, so nothing the user had in
    // the form is lost, and the test ends there.
    QCOMPARE(window.tTabla().state(), storedOver ? RecordState::Browse : RecordState::Edit);
    if (!storedOver)
        return;
    // A new version; what it replaced is kept with it.
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos_historial").toInt(), versionsBefore + 1);
    QTRY_COMPARE(fixture.column(2).first(), u"Nombre, Observación"_s);
    // A history row keeps the values from before the change. The newest one therefore holds what
    // the restore replaced: "segundo", or "de otro" if the other user came in between, and in both
    // cases "nota nueva".
    QCOMPARE(fixture.database.scalar("SELECT CONCAT_WS('|', ficherodescripcion, observacion) FROM "
                                     "documentos_historial ORDER BY id DESC LIMIT 1"),
             (otherUser.isEmpty() ? "segundo"_ba : "de otro"_ba) + "|nota nueva");

    // Restoring the version the entry already is stores nothing.
    fixture.select(0);
    fixture.box().restoreButton->click();
    fixture.post();
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos_historial").toInt(), versionsBefore + 1);
}

void tst_HistoryWindow::restoreBringsBackTheVersionsFile_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("small file") << 5000;
    // The extra 3 bytes leave a last piece that is not a round size.
    QTest::newRow("file over 8 MiB, read on a worker") << 9 * 1024 * 1024 + 3;
}

void tst_HistoryWindow::restoreBringsBackTheVersionsFile()
{
    QFETCH(int, size);
    HistoryFixture fixture(1);
    const QByteArray first = fileOf(size, 1);
    // Half the size and another seed, so the two files differ in length as well as in content.
    const QByteArray second = fileOf(size / 2, 2);
    fixture.storeFile(u"/docs/primero.bin"_s, first);
    fixture.storeFile(u"/docs/segundo.bin"_s, second);
    fixture.openHistory();
    // The two calls of storeFile() make two versions above the creation: row 0 has the second
    // file, row 1 the first and row 2 none.
    QCOMPARE(fixture.column(2), QStringList({u"fichero sustituido"_s, u"fichero añadido"_s, u"Alta"_s}));

    fixture.select(1);
    QCOMPARE(fixture.box().fileBox->text(), u"primero.bin"_s);
    fixture.box().restoreButton->click();
    QCOMPARE(fixture.window->tTabla().tTablaficherorutafisica.asString(), u"/docs/primero.bin"_s);
    fixture.post();

    QVERIFY(fixture.dialogs.shown.empty());
    // Compared with QVERIFY, not QCOMPARE, so a failure does not try to print megabytes of
    // content.
    QVERIFY(fixture.storedFile() == first);
    // The file it replaced is kept, once.
    const std::vector<Record> kept = fixture.database.query(
        "SELECT fichero, ficherocontenido FROM documentos_historial ORDER BY id DESC LIMIT 1");
    QCOMPARE(kept.front()[0].bytes, "sustituido"_ba);
    QVERIFY(kept.front()[1].bytes == second);

    // The version before any file: restoring it removes the file.
    fixture.select(fixture.model().rowCount() - 1);
    fixture.box().restoreButton->click();
    fixture.post();
    QCOMPARE(fixture.database.scalar("SELECT CONCAT(ficherocontenido IS NULL, '|', IFNULL(ficherorutafisica, "
                                     "'NULL')) FROM documentos"),
             "1|NULL"_ba);
}

void tst_HistoryWindow::versionsFileIsDownloadedOrOpened_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refused");

    QTest::newRow("Descargar fichero") << u"download"_s << everyByteValue() << QString();
    QTest::newRow("Descargar fichero over 8 MiB")
        << u"download"_s << fileOf(8 * 1024 * 1024 + 100, 5) << QString();
    QTest::newRow("Abrir fichero") << u"open"_s << everyByteValue() << QString();
    // The stored name is the same as in the case above, which does open. Only the content differs,
    // so the refusal has to come from the bytes and not from the name.
    QTest::newRow("Abrir fichero of a script")
        << u"open"_s << "#!/bin/sh\nrm -rf \"$HOME\"\n"_ba << u"Por seguridad no se abre 'antes.bin'"_s;
}

void tst_HistoryWindow::versionsFileIsDownloadedOrOpened()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, file);
    QFETCH(QString, refused);
    HistoryFixture fixture(1);
    QByteArrayList opened;
    // Stands in for the desktop, so no program is started. It reads the file at the moment of
    // opening and reports success.
    fixture.window->attachmentCommands().desktopOpener = [&opened](const QUrl& url) {
        opened << readFile(url.toLocalFile());
        return true;
    };
    fixture.storeFile(u"C:\\datos\\antes.bin"_s, file);
    fixture.storeFile(u"/docs/ahora.bin"_s, "ahora");
    fixture.openHistory();
    // Row 0 is the version with "ahora", row 1 the one with the file under test and row 2 the
    // creation. Picking row 1 makes sure the command uses the version's file and not the entry's
    // present one.
    fixture.select(1);
    const QString target = fixture.folder.filePath(u"descargado.bin"_s);
    fixture.dialogs.filesToSave.push_back(target);

    (command == u"download"_s ? fixture.box().downloadButton : fixture.box().openButton)->click();

    if (!refused.isEmpty()) {
        QCOMPARE(fixture.dialogs.errors().size(), 1);
        QVERIFY2(fixture.dialogs.errors().first().startsWith(refused), qPrintable(fixture.dialogs.errors().first()));
        QVERIFY(opened.isEmpty());
        return;
    }
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    if (command == u"download"_s) {
        // The suggested name is the last part of the stored Windows path, "C:\datos\antes.bin".
        QCOMPARE(fixture.dialogs.saveDialogInitialNames, QStringList{u"antes.bin"_s});
        QVERIFY(readFile(target) == file);
    } else {
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.front() == file);
    }
    // The entry's own file is untouched.
    QCOMPARE(fixture.storedFile(), "ahora"_ba);
}

void tst_HistoryWindow::deletedEntryIsRecoveredAndMadeCurrent_data()
{
    QTest::addColumn<bool>("keyTaken");
    QTest::newRow("its key free") << false;
    QTest::newRow("its key taken") << true;
}

void tst_HistoryWindow::deletedEntryIsRecoveredAndMadeCurrent()
{
    QFETCH(bool, keyTaken);
    HistoryFixture fixture(3);
    TformMenuPrincipal& window = *fixture.window;
    const QByteArray file = everyByteValue().repeated(40);
    fixture.database.exec("UPDATE documentos SET ficherorutafisica = 'C:\\\\firmados\\\\contrato.pdf', "
                          "ficherocontenido = X'" + file.toHex() + "' WHERE ficherodescripcion = 'documento 2'");
    window.tTabla().refresh();
    window.navigator()->button(DbNavigator::Next)->click();
    // Noted before the delete, as the form has moved to another entry by the time the key is
    // needed.
    const QString oldKey = window.tTabla().tTablacodigo.asString();
    fixture.dialogs.confirmAnswers.push_back(true);
    window.navigator()->button(DbNavigator::Delete)->click();
    QCOMPARE(fixture.dialogs.questions(), QStringList{u"Delete record?"_s});
    // Another entry is given the freed key explicitly, so the recovered one cannot have it back.
    if (keyTaken)
        fixture.database.exec("INSERT INTO documentos (codigo, ficherodescripcion) VALUES (" + oldKey.toUtf8() +
                              ", 'otro')");

    window.deletedDocuments()->action()->trigger();

    DeletedDocumentsBox& box = fixture.deletedBox();
    QVERIFY(box.isVisible() && !box.isModal());
    QAbstractItemModel& model = *fixture.deleted().model();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), u"documento 2"_s);
    QVERIFY(!model.index(0, 1).data().toString().isEmpty());
    // The delete went through the window, so it is recorded under the desktop user and not under
    // the console's login.
    QCOMPARE(model.index(0, 2).data().toString(), desktopAuthor());
    QCOMPARE(model.index(0, 3).data().toString(), u"contrato.pdf"_s);

    box.recoverButton->click();

    const QString key = window.tTabla().tTablacodigo.asString();
    // The key must change exactly when it was taken: a new key without need fails as much as an
    // unchanged one in the other case.
    QCOMPARE(keyTaken, key != oldKey);
    QCOMPARE(fixture.dialogs.texts(u"information"_s),
             QStringList{keyTaken ? u"Se ha recuperado «documento 2» con el código %1: su código de antes, %2, lo "
                                    u"tiene ahora otro documento."_s.arg(key, oldKey)
                                  : u"Se ha recuperado «documento 2», con su código %1."_s.arg(key)});
    QCOMPARE(fixture.currentName(), u"documento 2"_s);
    // Looked up by the entry's present key, which shows that the file returned with it. The list
    // of deleted entries must be empty afterwards, so the same entry cannot be recovered twice.
    QVERIFY(fixture.storedFile(key.toUtf8()) == file);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(fixture.dialogs.errors().isEmpty());
}

void tst_HistoryWindow::commandsNeedHistory_data()
{
    QTest::addColumn<bool>("kept");
    QTest::newRow("history kept") << true;
    QTest::newRow("no history") << false;
}

void tst_HistoryWindow::commandsNeedHistory()
{
    QFETCH(bool, kept);
    HistoryFixture fixture(2, kept ? TestDatabase::History::Kept : TestDatabase::History::None);
    TformMenuPrincipal& window = *fixture.window;
    QAction* history = window.findChild<QAction*>(u"historyAction"_s);
    QAction* deleted = window.findChild<QAction*>(u"deletedDocumentsAction"_s);
    QVERIFY(history && deleted);
    // In the window's context menu, "Documentos borrados" in the list's too.
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(window.actions().contains(history) && window.actions().contains(deleted));
    QVERIFY(window.documentList()->box()->actions().contains(deleted));
    QCOMPARE(window.documentList()->box()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(history->text(), u"&Historial"_s);
    QCOMPARE(history->shortcut(), QKeySequence(u"Ctrl+H"_s));
    QCOMPARE(deleted->text(), u"Documentos &borrados"_s);
    QCOMPARE(history->isEnabled(), kept);
    QCOMPARE(deleted->isEnabled(), kept);
    // The tooltip names the script when history is missing and leaves it out when history is kept;
    // the negation checks both cases with one line.
    for (const QAction* action : {history, deleted})
        QCOMPARE(action->toolTip().contains(u"scripts/historial.sql"_s), !kept);

    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(fixture.box().isVisible(), kept);
    // Triggering a disabled action does nothing, so without history the window must stay closed.
    deleted->trigger();
    QCOMPARE(fixture.deletedBox().isVisible(), kept);
    // The form works as before, with nothing said about history.
    window.tTabla().edit();
    window.tTabla().tTablaficherodescripcion.setAsString(u"cambiado"_s);
    fixture.post();
    fixture.dialogs.confirmAnswers.push_back(true);
    window.navigator()->button(DbNavigator::Delete)->click();
    // The whole list of dialogs is compared: the question about the delete is the only one, so
    // missing history causes no message while editing, storing or deleting.
    QCOMPARE(fixture.dialogs.kindsAndTexts(), QStringList{u"confirm:Delete record?"_s});
    QCOMPARE(fixture.database.scalar("SELECT GROUP_CONCAT(ficherodescripcion) FROM documentos"), "documento 2"_ba);
}

void tst_HistoryWindow::windowsReadAsTablesWithLabelledButtons()
{
    HistoryFixture fixture(1);
    fixture.openHistory();
    fixture.window->deletedDocuments()->action()->trigger();
    // Both windows go through the same checks, each with its own table name and headings. The
    // headings are read through the accessibility interface, as a screen reader gets them, and not
    // from the model.
    const struct {
        QWidget* box;
        KeyWindowView* view;
        QString name;
        QStringList headers;
    } windows[] = {
        {&fixture.box(), &fixture.versions(), u"Versiones"_s, {u"Fecha del cambio"_s, u"Usuario"_s, u"Cambios"_s}},
        {&fixture.deletedBox(), &fixture.deleted(), u"Documentos borrados"_s,
         {u"Nombre"_s, u"Borrado"_s, u"Por"_s, u"Fichero"_s}},
    };
    for (const auto& shown : windows) {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(shown.view);
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), shown.name);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QStringList headers;
        for (int column = 0; column < cells->columnCount(); ++column)
            headers << cells->columnDescription(column);
        QCOMPARE(headers, shown.headers);
        // Every button and labelled box has an access key of its own.
        const QMultiMap<QString, QString> keys = accessKeys(*shown.box);
        // The empty key collects texts without "&", and the message lists them. The next check
        // compares distinct keys with all entries: if two controls shared a letter, there would be
        // fewer distinct keys than entries.
        QVERIFY2(!keys.contains(QString()), qPrintable(keys.values(QString()).join(u", "_s)));
        QCOMPARE(keys.uniqueKeys().size(), keys.size());
    }
    // This fixture has one entry that was never changed, so row 0 is its creation, and its
    // accessible text must say so.
    QCOMPARE(fixture.versions().model()->index(0, 2).data(Qt::AccessibleTextRole).toString(), u"Alta"_s);
}

QTEST_MAIN(tst_HistoryWindow)
#include "tst_historywindow.moc"
