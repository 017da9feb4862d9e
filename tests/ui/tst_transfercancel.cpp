// Large transfers run on a worker with a connection of their own, behind a
// relay that paces the bytes like a slow link: "Cancelar" (or Esc) at each
// moment of a download and of a store, the link or the server failing, the
// window closed meanwhile, and the memory a download leaves held.
#include "relay/PacingRelay.h"
#include "WindowFixture.h"

#include "store/WorkerTransfer.h"
#include "ui/DbNavigator.h"

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <optional>

class tst_TransferCancel : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void cancelledDownloadLeavesTarget_data();
    void cancelledDownloadLeavesTarget();
    void cancelledStoreKeepsNothing_data();
    void cancelledStoreKeepsNothing();
    void cancelAfterCommitReportsStored();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void figureFollowsTheLink_data();
    void figureFollowsTheLink();
    void closingTheWindowStopsTheDownload();
    void downloadGivesMemoryBack();
};

namespace {

constexpr qint64 mib = 1024 * 1024;
constexpr qint64 slowLink = 2 * 1000 * 1000;
const QByteArray originalTarget = "what the user had before";

// How the user stops it: the button, or Esc on the box.
enum class Press { Button, Escape };

// The window behind a pacing relay, unpaced until a test slows it down.
struct SlowLinkFixture {
    SlowLinkFixture()
        : relay(quint16(TestDatabase::serverSettings().port), 0)
    {
        ConnectionSettings settings = database.settings();
        settings.port = relay.port();
        window = std::make_unique<TformMenuPrincipal>(dialogs, sessionOn(settings));
        dialogs.watchedWindow = window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("window not active");
    }

    QString attach(const QByteArray& content)
    {
        const QString path = writeFile(folder, QStringLiteral("grande.bin"), content);
        dialogs.filesToOpen.push_back(path);
        window->attachButton()->click();
        return path;
    }

    void post() { window->navigator()->button(DbNavigator::Post)->click(); }

    // A stored record with an attachment kept on the server only.
    void storeAndRefresh(const QByteArray& content)
    {
        attach(content);
        post();
        window->navigator()->button(DbNavigator::Refresh)->click();
        if (!dialogs.shown.empty())
            qFatal("%s", qPrintable(dialogs.kindsAndTexts().join(u'\n')));
    }

    // The download target, holding what the user had there before.
    QString existingTarget()
    {
        const QString target = writeFile(folder, QStringLiteral("destino.bin"), originalTarget);
        dialogs.filesToSave.push_back(target);
        return target;
    }

    QProgressDialog* box(const QString& name) const { return window->findChild<QProgressDialog*>(name); }

    QTemporaryDir folder;
    TestDatabase database;
    PacingRelay relay;
    ScriptedDialogs dialogs;
    std::unique_ptr<TformMenuPrincipal> window;
};

void press(QProgressDialog* box, Press how)
{
    if (how == Press::Escape)
        QTest::keyClick(box, Qt::Key_Escape);
    else
        box->findChild<QPushButton*>()->click();
}

// Presses "Cancelar" once the box shows some bytes done, but not all.
void pressWhenUnderWay(SlowLinkFixture& fixture, const QString& boxName, Press how, bool& pressed)
{
    auto* timer = new QTimer(fixture.window.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&fixture, boxName, how, &pressed, timer] {
        QProgressDialog* box = fixture.box(boxName);
        if (!box || box->value() < 256 || box->value() >= box->maximum())
            return;
        timer->stop();
        pressed = true;
        press(box, how);
    });
    timer->start();
}

// Cancels from the worker itself as it reaches `step`.
void cancelAt(WorkerStep step)
{
    WorkerTransfer::setStepListener([step](WorkerStep reached, WorkerTransfer& transfer) {
        if (reached == step)
            transfer.cancel();
    });
}

// The files in the scratch folder.
QStringList filesIn(const QTemporaryDir& folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
}

// Whether a session other than the fixture's still holds a lock on a row of
// the table, as the transaction of a store not yet rolled back does.
bool rowsStillLocked(TestDatabase& database)
{
    database.exec("START TRANSACTION");
    bool locked = false;
    try {
        database.scalar("SELECT COUNT(*) FROM documentos FOR UPDATE NOWAIT");
    } catch (const std::runtime_error&) {
        locked = true;
    }
    database.exec("ROLLBACK");
    return locked;
}

// The connections to the test database but the window's own and the fixture's.
#define OTHER_SESSIONS(fixture)                                                                                     \
    fixture.database.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" +                    \
                            fixture.database.name() + "' AND ID NOT IN (CONNECTION_ID(), " +                       \
                            QByteArray::number(mysql_thread_id(fixture.window->dbConexion().handle())) + ")")

// Waits until a worker's connection is gone, and with it the transaction of
// a store that was not committed. The rows' locks come first: a node of a
// Galera cluster may leave a connection the client has closed out of its
// process list for a moment before it lists it again, rolling back.
#define WAIT_FOR_WORKER_GONE(fixture)                                                                              \
    QTRY_VERIFY_WITH_TIMEOUT(!rowsStillLocked(fixture.database) && OTHER_SESSIONS(fixture) == "0", 10000)

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

}

void tst_TransferCancel::cleanup()
{
    WorkerTransfer::setStepListener({});
}

void tst_TransferCancel::cancelledDownloadLeavesTarget_data()
{
    QTest::addColumn<std::optional<WorkerStep>>("step");
    QTest::addColumn<Press>("how");
    QTest::newRow("before the value arrives") << std::optional(WorkerStep::Executing) << Press::Button;
    QTest::newRow("while it arrives, Cancelar") << std::optional<WorkerStep>() << Press::Button;
    QTest::newRow("while it arrives, Esc") << std::optional<WorkerStep>() << Press::Escape;
    QTest::newRow("once it is all on disk") << std::optional(WorkerStep::Done) << Press::Button;
}

void tst_TransferCancel::cancelledDownloadLeavesTarget()
{
    QFETCH(std::optional<WorkerStep>, step);
    QFETCH(Press, how);
    SlowLinkFixture fixture;
    fixture.storeAndRefresh(QByteArray(12 * mib, 'd'));
    const QString target = fixture.existingTarget();
    bool pressed = false;
    if (step) {
        cancelAt(*step);
    } else {
        fixture.relay.setRate(slowLink);
        pressWhenUnderWay(fixture, QStringLiteral("DownloadProgressBox"), how, pressed);
    }
    fixture.window->downloadButton()->click();
    QVERIFY(step || pressed);
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QCOMPARE(readFile(target), originalTarget);
    QCOMPARE(filesIn(fixture.folder), QStringList({QStringLiteral("destino.bin"), QStringLiteral("grande.bin")}));
    QCOMPARE(fixture.box(QStringLiteral("DownloadProgressBox")), nullptr);
    // The window carries on: the next download is whole.
    fixture.relay.setRate(0);
    WorkerTransfer::setStepListener({});
    fixture.dialogs.filesToSave.push_back(target);
    fixture.window->downloadButton()->click();
    QCOMPARE(readFile(target), QByteArray(12 * mib, 'd'));
}

void tst_TransferCancel::cancelledStoreKeepsNothing_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<std::optional<WorkerStep>>("step");
    // Holding the table locked keeps the statement executing on the server.
    QTest::addColumn<bool>("lockTable");
    const std::pair<const char*, bool> records[] = {{"new record", true}, {"edited record", false}};
    for (const auto& [record, isNew] : records) {
        const QByteArray name(record);
        QTest::newRow(name + ", connected") << isNew << std::optional(WorkerStep::Connected) << false;
        QTest::newRow(name + ", during the long data") << isNew << std::optional<WorkerStep>() << false;
        QTest::newRow(name + ", during execution") << isNew << std::optional<WorkerStep>() << true;
        QTest::newRow(name + ", executed, not committed") << isNew << std::optional(WorkerStep::Done) << false;
    }
}

void tst_TransferCancel::cancelledStoreKeepsNothing()
{
    QFETCH(bool, newRecord);
    QFETCH(std::optional<WorkerStep>, step);
    QFETCH(bool, lockTable);
    SlowLinkFixture fixture;
    const QByteArray before(9 * mib, 'b');
    if (!newRecord)
        fixture.storeAndRefresh(before);
    const QString path = fixture.attach(QByteArray(12 * mib, 'n'));
    bool pressed = false;
    // The worker only publishes the transfer, and withdraws it as it ends;
    // the window's thread, which handles events meanwhile, sees it and times
    // the press. The transfer lives on that thread's stack until the worker
    // has ended, so one still published there is still alive.
    std::atomic<WorkerTransfer*> executing{nullptr};
    QTimer watch;
    if (step) {
        cancelAt(*step);
    } else if (lockTable) {
        fixture.database.exec("LOCK TABLES documentos WRITE");
        WorkerTransfer::setStepListener([&executing](WorkerStep reached, WorkerTransfer& transfer) {
            if (reached == WorkerStep::Executing)
                executing.store(&transfer);
            else if (reached == WorkerStep::Ended)
                executing.store(nullptr);
        });
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&watch, &executing, &pressed] {
            if (!executing.load())
                return;
            watch.stop();
            // Long enough for the statement to reach the server and wait there.
            QTimer::singleShot(500, qApp, [&pressed, &executing] {
                if (WorkerTransfer* transfer = executing.load()) {
                    pressed = true;
                    transfer->cancel();
                }
            });
        });
        watch.start();
    } else {
        fixture.relay.setRate(slowLink);
        pressWhenUnderWay(fixture, QStringLiteral("PostProgressBox"), Press::Button, pressed);
    }
    fixture.post();
    if (lockTable)
        fixture.database.exec("UNLOCK TABLES");
    QVERIFY(step || pressed);
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QCOMPARE(fixture.box(QStringLiteral("PostProgressBox")), nullptr);
    WAIT_FOR_WORKER_GONE(fixture);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos"), newRecord ? "0" : "1");
    if (!newRecord)
        QCOMPARE(fixture.database.scalar("SELECT MD5(ficherocontenido) = MD5(REPEAT('b', 9 * 1048576)) FROM documentos"),
                 "1");
    // As after a failed post: still being edited, with the user's values.
    QCOMPARE(fixture.window->tTabla().state(), newRecord ? RecordState::Insert : RecordState::Edit);
    QCOMPARE(fixture.window->tTabla().tTablaficherorutafisica.asString(), path);
    QCOMPARE(fixture.window->tTabla().tTablaficherocontenido.dataSize(), 12 * mib);
    // Posting again stores it.
    fixture.relay.setRate(0);
    WorkerTransfer::setStepListener({});
    fixture.post();
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
    QCOMPARE(fixture.database.scalar("SELECT LENGTH(ficherocontenido) FROM documentos"), QByteArray::number(12 * mib));
}

void tst_TransferCancel::cancelAfterCommitReportsStored()
{
    SlowLinkFixture fixture;
    cancelAt(WorkerStep::Committing);
    fixture.attach(QByteArray(12 * mib, 'c'));
    fixture.post();
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
    QCOMPARE(fixture.database.scalar("SELECT LENGTH(ficherocontenido) FROM documentos"), QByteArray::number(12 * mib));
    QVERIFY(!fixture.window->tTabla().tTablacodigo.asString().isEmpty());
}

void tst_TransferCancel::failuresChangeNothing_data()
{
    QTest::addColumn<bool>("download");
    // Cut: the link fails mid-transfer; refused: no second connection can be made.
    QTest::addColumn<bool>("cut");
    QTest::newRow("download, link cut") << true << true;
    QTest::newRow("download, second connection refused") << true << false;
    QTest::newRow("store, link cut") << false << true;
    QTest::newRow("store, second connection refused") << false << false;
}

void tst_TransferCancel::failuresChangeNothing()
{
    QFETCH(bool, download);
    QFETCH(bool, cut);
    SlowLinkFixture fixture;
    if (download)
        fixture.storeAndRefresh(QByteArray(12 * mib, 'f'));
    const QString target = fixture.existingTarget();
    if (!download)
        fixture.attach(QByteArray(12 * mib, 'g'));
    const QString boxName = download ? QStringLiteral("DownloadProgressBox") : QStringLiteral("PostProgressBox");
    if (cut) {
        fixture.relay.setRate(slowLink);
        QTimer::singleShot(1000, fixture.window.get(), [&fixture] { fixture.relay.cutAll(); });
    } else {
        fixture.relay.refuseNew();
    }
    if (download)
        fixture.window->downloadButton()->click();
    else
        fixture.post();
    QCOMPARE(fixture.dialogs.errors().size(), 1);
    QVERIFY2(fixture.dialogs.errors()[0].startsWith(QStringLiteral("SQL Error: ")), qPrintable(fixture.dialogs.errors()[0]));
    QCOMPARE(fixture.box(boxName), nullptr);
    QCOMPARE(readFile(target), originalTarget);
    QCOMPARE(filesIn(fixture.folder), QStringList({QStringLiteral("destino.bin"), QStringLiteral("grande.bin")}));
    QCOMPARE(fixture.window->tTabla().state(), download ? RecordState::Browse : RecordState::Insert);
    WAIT_FOR_WORKER_GONE(fixture);
    QCOMPARE(fixture.database.scalar("SELECT COUNT(*) FROM documentos"), download ? "1" : "0");
}

void tst_TransferCancel::figureFollowsTheLink_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("store") << false;
}

// The box's figure counts what has crossed the link, not what waits in the
// kernel's buffers to cross it: on a slow link those hold megabytes, and a
// figure that counted them would move in jumps and stand at the total long
// before the transfer ends.
void tst_TransferCancel::figureFollowsTheLink()
{
    QFETCH(bool, download);
    SlowLinkFixture fixture;
    if (download) {
        fixture.storeAndRefresh(QByteArray(12 * mib, 'l'));
        fixture.existingTarget();
    } else {
        fixture.attach(QByteArray(12 * mib, 'l'));
    }
    const QString boxName = download ? QStringLiteral("DownloadProgressBox") : QStringLiteral("PostProgressBox");
    fixture.relay.setRate(slowLink);
    qint64 largestLead = 0;
    int samples = 0;
    QTimer sampler;
    sampler.setInterval(10);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const QProgressDialog* box = fixture.box(boxName);
        if (!box)
            return;
        const qint64 crossed = download ? fixture.relay.bytesToClient() : fixture.relay.bytesToServer();
        largestLead = std::max(largestLead, qint64(box->value()) * 1024 - crossed);
        ++samples;
    });
    sampler.start();
    if (download)
        fixture.window->downloadButton()->click();
    else
        fixture.post();
    sampler.stop();
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QVERIFY(samples > 10);
    QVERIFY2(largestLead <= mib / 2, qPrintable(QStringLiteral("the figure led the link by %1 bytes").arg(largestLead)));
}

void tst_TransferCancel::closingTheWindowStopsTheDownload()
{
    SlowLinkFixture fixture;
    fixture.storeAndRefresh(QByteArray(12 * mib, 'w'));
    const QString target = fixture.existingTarget();
    fixture.relay.setRate(slowLink);
    QTimer::singleShot(1000, fixture.window.get(), [&fixture] { fixture.window->close(); });
    fixture.window->downloadButton()->click();
    QVERIFY(!fixture.window->isVisible());
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QCOMPARE(readFile(target), originalTarget);
    QCOMPARE(filesIn(fixture.folder), QStringList({QStringLiteral("destino.bin"), QStringLiteral("grande.bin")}));
    WAIT_FOR_WORKER_GONE(fixture);
}

void tst_TransferCancel::downloadGivesMemoryBack()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator keeps freed blocks in quarantine and does
    // not follow malloc's settings, so resident memory says nothing of ours.
    QSKIP("resident memory is AddressSanitizer's here; the normal build checks it");
#endif
    SlowLinkFixture fixture;
    const QByteArray content(15 * mib, 'm');
    fixture.storeAndRefresh(content);
    const QString target = fixture.existingTarget();
    // A first download settles what every download allocates once.
    fixture.window->downloadButton()->click();
    QFile::remove(target);
    fixture.dialogs.filesToSave.push_back(target);
    const qint64 before = residentBytes();
    fixture.window->downloadButton()->click();
    const qint64 after = residentBytes();

    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QCOMPARE(QFileInfo(target).size(), content.size());
    QVERIFY2(after - before <= 4 * mib, qPrintable(QStringLiteral("%1 bytes more").arg(after - before)));
}

QTEST_MAIN(tst_TransferCancel)
#include "tst_transfercancel.moc"
