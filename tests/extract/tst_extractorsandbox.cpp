// What a file crafted against a parser can do: nothing but cost its own
// text. The hostile extractor stands for dossava-texto taken over by such a
// file, inside the same sandbox; the real one must still do its work there.
// Both run as the indexer runs them: each file in a process forked by one
// service (ExtractorRun), whose own faults must cost one file at most.
#include "DocumentFixtures.h"

#include "common/TextExtraction.h"
#include "index/ExtractorRun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/landlock.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Writes each input to a file in a temporary folder, has ExtractorRun start an extractor program
// on it, and checks the outcome that comes back. Slots ending in _data fill the rows that the slot
// of the same name fetches one at a time. Most tests go through run(), which gives each input its
// own file and a stop flag that stays false; the stop test builds its own call because it has to
// raise that flag. An outcome without a value means the run was stopped, so the tests check for a
// value before they look inside. The metatype lets a Result be stored as a test column.
Q_DECLARE_METATYPE(ExtractorRun::Result)

class tst_ExtractorSandbox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void takenOverExtractorIsRefused_data();
    void takenOverExtractorIsRefused();
    void inheritedDescriptorsAreClosed();
    void runawayExtractorCostsItsFileOnly_data();
    void runawayExtractorCostsItsFileOnly();
    void stopEndsARunningExtractor();
    void realExtractorReadsInsideTheSandbox_data();
    void realExtractorReadsInsideTheSandbox();
    void filesInARowGetTheirOwnText_data();
    void filesInARowGetTheirOwnText();
    void deadServiceIsReplaced_data();
    void deadServiceIsReplaced();
    void aStartForOneFileStillReads();

private:
    QString input(const QByteArray& bytes);
    std::optional<ExtractorRun::Outcome> run(ExtractorRun& extractor, const QByteArray& bytes,
                                             const QString& fileName = {});
    // The hostile extractor's service that read the file before reads the next one.
    void checkServiceReadsTheNextFile(ExtractorRun& extractor);

    QTemporaryDir folder_;
};

namespace {

const QString hostile = QStringLiteral(DOSSAVA_HOSTILE_EXTRACTOR);
const QString real = QStringLiteral(DOSSAVA_TEXT_EXTRACTOR);

// The sanitizers' shadow memory leaves no room for an address-space limit,
// which the sandbox then leaves out.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressSpaceLimited = false;
#else
constexpr bool addressSpaceLimited = true;
#endif

// Asks for the Landlock version instead of creating a ruleset: with a null attribute, size 0 and
// this flag the call returns a positive number and opens no descriptor. A kernel without Landlock,
// or with it turned off, returns -1.
bool kernelHasLandlock()
{
    return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) > 0;
}

// The live children of this process that run `program`: the service, and
// (this process being their subreaper) any process of a dead service's
// that outlived it.
QList<pid_t> childrenRunning(const QString& program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QList<pid_t> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z" || fields[1].toInt() != getpid())
            continue;
        // A zombie, or a process gone meanwhile, has no executable to show.
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == wanted)
            found << pid;
    }
    return found;
}

std::optional<pid_t> serviceOf(const QString& program)
{
    const QList<pid_t> children = childrenRunning(program);
    if (children.size() != 1)
        return std::nullopt;
    return children.front();
}

QString said(const ExtractorRun::Outcome& outcome)
{
    return outcome.result == ExtractorRun::Result::Text ? QString::fromUtf8(outcome.text) : outcome.detail;
}

}

void tst_ExtractorSandbox::initTestCase()
{
    QVERIFY(folder_.isValid());
    // A process of the service's that outlived it would come here, to be seen.
    QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

QString tst_ExtractorSandbox::input(const QByteArray& bytes)
{
    static int files = 0;
    const QString path = folder_.filePath(QStringLiteral("entrada-%1").arg(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

std::optional<ExtractorRun::Outcome> tst_ExtractorSandbox::run(ExtractorRun& extractor, const QByteArray& bytes,
                                                               const QString& fileName)
{
    const std::atomic<bool> stop{false};
    return extractor.run(input(bytes), fileName, stop);
}

void tst_ExtractorSandbox::checkServiceReadsTheNextFile(ExtractorRun& extractor)
{
    const std::optional<pid_t> service = serviceOf(hostile);
    QVERIFY(service);
    const auto next = run(extractor, "dormir 0");
    QVERIFY(next);
    QCOMPARE(next->text, QByteArray("desperté\n"));
    QCOMPARE(serviceOf(hostile), service);
}

void tst_ExtractorSandbox::takenOverExtractorIsRefused_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("refused");
    // The command picks the branch in the hostile extractor's attempt(), and the names in the list
    // must match what that branch passes to tell(), letter for letter.
    QTest::newRow("writing files")
        << QByteArray("escribir")
        << QStringList{"open-write", "open-readonly-create", "mkdir", "truncate", "unlink"};
    QTest::newRow("the network") << QByteArray("red") << QStringList{"socket-inet", "socket-inet6", "socket-unix"};
    QTest::newRow("other programs") << QByteArray("ejecutar") << QStringList{"execve", "fork"};
    // Both attempts send signal 0, which checks permission without delivering anything, so the
    // test process would survive even if they succeeded.
    QTest::newRow("other processes") << QByteArray("señal") << QStringList{"kill-parent", "kill-group"};
    QTest::newRow("the user's files") << QByteArray("leer") << QStringList{"read-outside-usr"};
}

void tst_ExtractorSandbox::takenOverExtractorIsRefused()
{
    QFETCH(QByteArray, command);
    QFETCH(QStringList, refused);
    if (command == "leer" && !kernelHasLandlock())
        QSKIP("this kernel has no Landlock, which keeps reads under /usr");
    // A file of the user's the extractor must neither change nor read.
    const QString target = folder_.filePath(QStringLiteral("del-usuario.txt"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("secreto");
    file.close();

    ExtractorRun extractor({hostile, false, 30});
    const auto outcome = run(extractor, command + ' ' + target.toUtf8());
    QVERIFY(outcome);
    QCOMPARE(outcome->result, ExtractorRun::Result::Text);
    for (const QString& attempt : refused)
        QVERIFY2(outcome->text.contains((attempt + QStringLiteral(":refused")).toUtf8()), outcome->text.constData());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/dossava-hostil-nuevo")));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/dossava-hostil-carpeta")));
    QCOMPARE(QFileInfo(target).size(), qint64(7));
}

void tst_ExtractorSandbox::inheritedDescriptorsAreClosed()
{
    // As a connection's socket would be, left open across exec, before the
    // service starts: the service inherits it, the process reading a file
    // must not, nor the service's own socket.
    const int leaked = open(qPrintable(folder_.filePath(QStringLiteral("abierto"))), O_WRONLY | O_CREAT, 0600);
    QVERIFY(leaked >= 0);
    ExtractorRun extractor({hostile, false, 30});
    const auto outcome = run(extractor, "descriptores");
    close(leaked);
    QVERIFY(outcome);
    QVERIFY2(outcome->text.contains("open-descriptors:0"), outcome->text.constData());
    QVERIFY2(outcome->text.contains("sockets:0"), outcome->text.constData());
}

void tst_ExtractorSandbox::runawayExtractorCostsItsFileOnly_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("detail");
    QTest::newRow("loops") << QByteArray("colgarse") << QStringLiteral("pasó de 2 segundos");
    QTest::newRow("crashes") << QByteArray("romperse") << QStringLiteral("terminó de forma anormal");
    // Output without end is reported with the same words as a crash, not as a timeout.
    QTest::newRow("writes without end") << QByteArray("inundar") << QStringLiteral("terminó de forma anormal");
    if (addressSpaceLimited)
        QTest::newRow("takes too much memory") << QByteArray("memoria") << QStringLiteral("límite de memoria");
}

void tst_ExtractorSandbox::runawayExtractorCostsItsFileOnly()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, detail);
    ExtractorRun extractor({hostile, false, 2});
    const auto outcome = run(extractor, command);
    QVERIFY(outcome);
    QCOMPARE(outcome->result, ExtractorRun::Result::Failed);
    QVERIFY2(outcome->detail.contains(detail), qPrintable(outcome->detail));
    QVERIFY(outcome->text.isEmpty());
    // Killed or not, its process took the service with it in no case.
    checkServiceReadsTheNextFile(extractor);
}

void tst_ExtractorSandbox::stopEndsARunningExtractor()
{
    ExtractorRun extractor({hostile, false, 120});
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.store(true);
    });
    const auto outcome = extractor.run(input("dormir 60"), {}, stop);
    stopper.join();
    QVERIFY(!outcome);
    checkServiceReadsTheNextFile(extractor);
}

void tst_ExtractorSandbox::realExtractorReadsInsideTheSandbox_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("ocr");
    QTest::addColumn<ExtractorRun::Result>("result");
    QTest::addColumn<QString>("expected");
    const QString lease = QStringLiteral("Contrato de arrendamiento del garaje");
    QTest::newRow("PDF") << DocumentFixtures::pdf({lease}) << "contrato.pdf" << false << ExtractorRun::Result::Text
                         << lease;
    QTest::newRow("picture, OCR off") << DocumentFixtures::png(lease) << "foto.png" << false
                                      << ExtractorRun::Result::NeedsOcr << "imagen PNG";
    // Tesseract loads its languages from /usr, inside the sandbox.
    QTest::newRow("picture, OCR on") << DocumentFixtures::png(lease) << "foto.png" << true
                                     << ExtractorRun::Result::Text << "arrendamiento";
    // The literal is split because E and F are hexadecimal digits and would be read as part of the
    // \x7F escape.
    QTest::newRow("a type without text") << QByteArray("\x7F" "ELF") + QByteArray(100, '\0') << "programa"
                                         << false << ExtractorRun::Result::NoText << "fichero binario";
    QTest::newRow("damaged PDF") << QByteArray("%PDF-1.4\n garbage") << "roto.pdf" << false
                                 << ExtractorRun::Result::Failed << "PDF dañado";
}

void tst_ExtractorSandbox::realExtractorReadsInsideTheSandbox()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(bool, ocr);
    QFETCH(QString, expected);
    ExtractorRun extractor({real, ocr, 120});
    const auto outcome = run(extractor, bytes, fileName);
    QVERIFY(outcome);
    QTEST(outcome->result, "result");
    QVERIFY2(said(*outcome).contains(expected), qPrintable(said(*outcome)));
}

void tst_ExtractorSandbox::filesInARowGetTheirOwnText_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("firstSaid");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("secondSaid");
    const QString lease = QStringLiteral("Contrato de arrendamiento del garaje");
    const QString bill = QStringLiteral("Factura de la luz de marzo");
    QTest::newRow("two PDFs") << DocumentFixtures::pdf({lease}) << "contrato.pdf" << lease
                              << DocumentFixtures::pdf({bill}) << "factura.pdf" << bill;
    QTest::newRow("a PDF after a damaged one") << QByteArray("%PDF-1.4\n garbage") << "roto.pdf" << "PDF dañado"
                                               << DocumentFixtures::pdf({lease}) << "contrato.pdf" << lease;
    // The name that tells HTML from plain text comes with each file.
    const QByteArray page("<p>Hola <b>mundo</b></p>");
    QTest::newRow("the same bytes under another name") << page << "hola.html" << "Hola mundo" << page
                                                       << "hola.txt" << "<b>mundo</b>";
}

void tst_ExtractorSandbox::filesInARowGetTheirOwnText()
{
    QFETCH(QByteArray, first);
    QFETCH(QString, firstName);
    QFETCH(QString, firstSaid);
    QFETCH(QByteArray, second);
    QFETCH(QString, secondName);
    QFETCH(QString, secondSaid);
    ExtractorRun extractor({real, false, 120});
    const auto one = run(extractor, first, firstName);
    const auto two = run(extractor, second, secondName);
    QVERIFY(one && two);
    QVERIFY2(said(*one).contains(firstSaid), qPrintable(said(*one)));
    QVERIFY2(said(*two).contains(secondSaid), qPrintable(said(*two)));
    QVERIFY2(!said(*two).contains(firstSaid), qPrintable(said(*two)));
}

void tst_ExtractorSandbox::deadServiceIsReplaced_data()
{
    QTest::addColumn<bool>("whileReading");
    QTest::newRow("between files") << false;
    QTest::newRow("while a file is read") << true;
}

void tst_ExtractorSandbox::deadServiceIsReplaced()
{
    QFETCH(bool, whileReading);
    ExtractorRun extractor({hostile, false, 30});
    QVERIFY(run(extractor, "dormir 0"));
    const std::optional<pid_t> service = serviceOf(hostile);
    QVERIFY(service);
    // The service is this process's child, not yet reaped: its pid is its own.
    if (whileReading) {
        std::thread killer([&service] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(*service, SIGKILL);
        });
        const auto outcome = run(extractor, "dormir 60");
        killer.join();
        QVERIFY(outcome);
        QCOMPARE(outcome->result, ExtractorRun::Result::Failed);
        QVERIFY2(outcome->detail.contains(QStringLiteral("terminó de forma anormal")), qPrintable(outcome->detail));
    } else {
        QCOMPARE(kill(*service, SIGKILL), 0);
    }
    // Nothing of the service's lives on, the process that was reading included.
    QTRY_VERIFY(childrenRunning(hostile).isEmpty());
    const auto next = run(extractor, "dormir 0");
    QVERIFY(next);
    QCOMPARE(next->text, QByteArray("desperté\n"));
    const std::optional<pid_t> replacement = serviceOf(hostile);
    QVERIFY(replacement);
    QVERIFY(*replacement != *service);
}

void tst_ExtractorSandbox::aStartForOneFileStillReads()
{
    // dossava-texto started for one file, as by hand.
    const QString lease = QStringLiteral("Contrato de arrendamiento del garaje");
    QProcess process;
    process.setStandardInputFile(input(DocumentFixtures::pdf({lease})));
    process.start(real, {QString::fromLatin1(TextExtraction::nameOption), QStringLiteral("contrato.pdf")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), int(TextExtraction::Text));
    QVERIFY2(process.readAllStandardOutput().contains(lease.toUtf8()), "no text");
}

QTEST_MAIN(tst_ExtractorSandbox)
#include "tst_extractorsandbox.moc"
