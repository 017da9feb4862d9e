// What a file crafted against a parser can do: nothing but cost its own
// text. The hostile extractor stands for dossava-texto taken over by such a
// file, inside the same sandbox; the real one must still do its work there.
#include "DocumentFixtures.h"

#include "common/TextExtraction.h"
#include "index/ExtractorRun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/landlock.h>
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

private:
    std::optional<ExtractorRun::Outcome> run(const QString& program, const QByteArray& input,
                                             const QString& fileName = {}, bool ocr = false, int seconds = 30);

    QTemporaryDir folder_;
};

namespace {

// AddressSanitizer's shadow memory leaves no room for an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSpaceLimited = false;
#else
// Decides whether the memory row exists. Without a limit the hostile extractor could get its 3 GiB
// and report success, and the row expects a failure.
constexpr bool addressSpaceLimited = true;
#endif

// Asks for the Landlock version instead of creating a ruleset: with a null attribute, size 0 and
// this flag the call returns a positive number and opens no descriptor. A kernel without Landlock,
// or with it turned off, returns -1.
bool kernelHasLandlock()
{
    return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) > 0;
}

}

void tst_ExtractorSandbox::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which all write into this folder.
    QVERIFY(folder_.isValid());
}

std::optional<ExtractorRun::Outcome> tst_ExtractorSandbox::run(const QString& program, const QByteArray& input,
                                                               const QString& fileName, bool ocr, int seconds)
{
    // Counts across calls, so the inputs are entrada-1, entrada-2 and so on, and no row reads what
    // another left.
    static int files = 0;
    const QString path = folder_.filePath(QStringLiteral("entrada-%1").arg(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
        qFatal("cannot write %s", qPrintable(path));
    // QFile buffers its writes, so the bytes must be flushed by closing before another process
    // opens the path.
    file.close();
    const std::atomic<bool> stop{false};
    return ExtractorRun::run({program, ocr, seconds}, path, fileName, stop);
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

// Sends a line such as "leer /tmp/x/del-usuario.txt". The hostile extractor splits it at spaces,
// so the folder's path must hold none; commands that need no path ignore the second word.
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

    const auto outcome = run(QStringLiteral(DOSSAVA_HOSTILE_EXTRACTOR), command + ' ' + target.toUtf8());
    QVERIFY(outcome);
    // Text shows that the sandbox was entered, since otherwise the program exits with NoSandbox,
    // and that the refused calls returned errors and let it go on to write its report.
    QCOMPARE(outcome->result, ExtractorRun::Result::Text);
    for (const QString& attempt : refused)
        QVERIFY2(outcome->text.contains((attempt + QStringLiteral(":refused")).toUtf8()), outcome->text.constData());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/dossava-hostil-nuevo")));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/dossava-hostil-carpeta")));
    // "secreto" is 7 bytes. A truncated file has size 0 and QFileInfo also gives 0 for a missing
    // one, so this covers both truncate and unlink.
    QCOMPARE(QFileInfo(target).size(), qint64(7));
}

void tst_ExtractorSandbox::inheritedDescriptorsAreClosed()
{
    // As a connection's socket would be, left open across exec.
    const int leaked = open(qPrintable(folder_.filePath(QStringLiteral("abierto"))), O_WRONLY | O_CREAT, 0600);
    QVERIFY(leaked >= 0);
    const auto outcome = run(QStringLiteral(DOSSAVA_HOSTILE_EXTRACTOR), "descriptores");
    // Closed after the run, because the descriptor must be open when the child starts, and before
    // the checks, because a failed one returns at once.
    close(leaked);
    QVERIFY(outcome);
    // A count such as 10 does not match, as its first digit is not 0.
    QVERIFY2(outcome->text.contains("open-descriptors:0"), outcome->text.constData());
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
    // The limit of 2 seconds also appears in the detail expected by the "loops" row, so the two
    // must change together.
    const auto outcome = run(QStringLiteral(DOSSAVA_HOSTILE_EXTRACTOR), command, {}, false, 2);
    QVERIFY(outcome);
    QCOMPARE(outcome->result, ExtractorRun::Result::Failed);
    QVERIFY2(outcome->detail.contains(detail), qPrintable(outcome->detail));
    // Matters most for "inundar", which has written plenty by the time it ends: partial output of
    // a failed run must not pass for text.
    QVERIFY(outcome->text.isEmpty());
}

void tst_ExtractorSandbox::stopEndsARunningExtractor()
{
    const QString path = folder_.filePath(QStringLiteral("dormir"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The sleep of 60 seconds and the limit of 120 are both far beyond the 300 ms after which stop
    // is raised. If stop were ignored, the outcome would hold "desperté" and the last check would
    // fail.
    file.write("dormir 60");
    file.close();
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.store(true);
    });
    const auto outcome = ExtractorRun::run({QStringLiteral(DOSSAVA_HOSTILE_EXTRACTOR), false, 120}, path, {}, stop);
    // Must come before the check, which returns on failure: destroying a thread that has not been
    // joined terminates the program, and this one still refers to stop.
    stopper.join();
    QVERIFY(!outcome);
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
    const auto outcome = run(QStringLiteral(DOSSAVA_TEXT_EXTRACTOR), bytes, fileName, ocr, 120);
    QVERIFY(outcome);
    QTEST(outcome->result, "result");
    // Text carries the words of the file; other results explain themselves in detail, so the
    // expected string is sought there.
    const QString said = outcome->result == ExtractorRun::Result::Text ? QString::fromUtf8(outcome->text)
                                                                        : outcome->detail;
    QVERIFY2(said.contains(expected), qPrintable(said));
}

QTEST_MAIN(tst_ExtractorSandbox)
#include "tst_extractorsandbox.moc"
