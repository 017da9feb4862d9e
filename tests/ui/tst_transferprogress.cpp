// What the window shows while a large attachment is stored, downloaded or opened,
// sampled by a timer that runs whenever the window lets events through.
#include "WindowFixture.h"

#include "ui/DbNavigator.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Clicks through posting, refused posting, downloading and opening on a real window, then judges
// the progress box by what was recorded while the click ran. Each test builds a WindowFixture,
// starts a BoxSampler for one box name, makes the click and only then looks at the samples. The
// sampler has to be running before the click, because by the time the click returns the box is
// expected to be gone. The rows cover both sides of the size limit, and attachments held in the
// window or only on the server.
class tst_TransferProgress : public QObject {
    Q_OBJECT

private slots:
    void postShowsProgressAboveEightMiB_data();
    void postShowsProgressAboveEightMiB();
    void failedPostClosesTheBox();
    void largeDownloadShowsProgress_data();
    void largeDownloadShowsProgress();
};

namespace {

constexpr qint64 mib = 1024 * 1024;

// Plain copies of what the box showed at one moment. No pointer to the box is kept, since it no
// longer exists when the tests read the samples.
struct Sample {
    QString label;
    int value;
    int maximum;
    bool visible;
    bool windowModal;
    bool hasCancel;
};

// Records the progress box (found by its object name) each time events are processed.
struct BoxSampler {
    BoxSampler(QWidget* window, const QString& boxName)
    {
        // An interval of zero fires on every pass of the event loop, so even a box that lives for
        // a few passes is caught.
        timer.setInterval(0);
        // The lambda holds bare pointers to the sampler and the window. The tests declare the
        // sampler after the fixture, so it is destroyed first and its timer can't fire on a window
        // that is gone.
        QObject::connect(&timer, &QTimer::timeout, [this, window, boxName] {
            if (auto* box = window->findChild<QProgressDialog*>(boxName))
                samples.push_back({box->labelText(), box->value(), box->maximum(), box->isVisible(),
                                   box->windowModality() == Qt::WindowModal,
                                   box->findChild<QPushButton*>() != nullptr});
            else
                ++timesWithoutBox;
        });
        timer.start();
    }

    QTimer timer;
    std::vector<Sample> samples;
    int timesWithoutBox = 0;
};

// The path is queued before the click because the attach button takes it from the scripted chooser
// straight away. Callers check the database as soon as this returns, so the post has to run to its
// end within the click.
void attachAndPost(WindowFixture& fixture, const QByteArray& content)
{
    fixture.dialogs.filesToOpen.push_back(writeFile(fixture.folder, QStringLiteral("grande.bin"), content));
    fixture.window->attachButton()->click();
    fixture.window->navigator()->button(DbNavigator::Post)->click();
}

}

void tst_TransferProgress::postShowsProgressAboveEightMiB_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("shown");
    // The limit itself belongs to the quiet side: 8388608 bytes show no box, 8388609 do.
    QTest::newRow("8 MiB") << 8 * mib << false;
    QTest::newRow("8 MiB and a byte") << 8 * mib + 1 << true;
    QTest::newRow("12 MiB") << 12 * mib << true;
}

void tst_TransferProgress::postShowsProgressAboveEightMiB()
{
    QFETCH(qint64, size);
    QFETCH(bool, shown);
    WindowFixture fixture(1);
    fixture.showAndActivate();
    const QByteArray content(size, 'x');
    BoxSampler sampler(fixture.window.get(), QStringLiteral("PostProgressBox"));
    attachAndPost(fixture, content);
    QVERIFY(fixture.dialogs.shown.empty());
    // LENGTH counts bytes, so this shows that the whole file arrived, with or without a box.
    QCOMPARE(fixture.database.scalar("SELECT LENGTH(ficherocontenido) FROM documentos"), QByteArray::number(size));
    // A box that was merely hidden would still be a child of the window and would be found here.
    QCOMPARE(fixture.window->findChild<QProgressDialog*>(QStringLiteral("PostProgressBox")), nullptr);
    if (!shown) {
        QVERIFY(sampler.samples.empty());
        return;
    }
    // Shown from nothing sent until everything is, a chunk at a time.
    QVERIFY2(sampler.samples.size() >= 3, qPrintable(QString::number(sampler.samples.size())));
    // These references stay valid because the timer adds samples only while events are processed,
    // and nothing below does that.
    const Sample& first = sampler.samples.front();
    const Sample& last = sampler.samples.back();
    QVERIFY(first.label.startsWith(QStringLiteral("Guardando el fichero adjunto…\n")));
    QCOMPARE(first.value, 0);
    // Needs the box to let events through once more after it has reached its maximum, before it
    // closes.
    QCOMPARE(last.value, last.maximum);
    // The amount sent and the total must read the same at the end, as in "12.00 MiB de 12.00 MiB"
    // where the locale uses a decimal point. One byte over 8 MiB is rounded to "8.00 MiB" on both
    // sides.
    QVERIFY2(last.label.endsWith(QLocale().formattedDataSize(size) + QStringLiteral(" de ") +
                                 QLocale().formattedDataSize(size)),
             qPrintable(last.label));
    // Checks every sample, not just the ends: the box stays visible, modal and cancellable
    // throughout, and its value may pause but not go back.
    for (size_t i = 0; i < sampler.samples.size(); ++i) {
        const Sample& sample = sampler.samples[i];
        QVERIFY(sample.visible && sample.windowModal && sample.hasCancel);
        if (i > 0)
            QVERIFY(sample.value >= sampler.samples[i - 1].value);
    }
}

void tst_TransferProgress::failedPostClosesTheBox()
{
    // A BLOB column holds 64 KiB: the server refuses the row once it has it all.
    WindowFixture fixture(1, QByteArray(TestDatabase::standardTable).replace("LONGBLOB", "BLOB"));
    fixture.showAndActivate();
    BoxSampler sampler(fixture.window.get(), QStringLiteral("PostProgressBox"));
    attachAndPost(fixture, QByteArray(9 * mib, 'x'));
    QVERIFY(!sampler.samples.empty());
    QCOMPARE(fixture.dialogs.errors().size(), 1);
    QVERIFY2(fixture.dialogs.errors()[0].startsWith(QStringLiteral("SQL Error: ")), qPrintable(fixture.dialogs.errors()[0]));
    QCOMPARE(fixture.window->findChild<QProgressDialog*>(QStringLiteral("PostProgressBox")), nullptr);
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Edit);
}

void tst_TransferProgress::largeDownloadShowsProgress_data()
{
    // After Actualizar the file is on the server only, and reading it is the
    // long part; stored in this session, it is held here and written at once.
    QTest::addColumn<bool>("refreshFirst");
    // "Abrir fichero" reads the file the same way, for its private copy.
    QTest::addColumn<bool>("open");
    QTest::newRow("stored in this session") << false << false;
    QTest::newRow("kept on the server") << true << false;
    QTest::newRow("opened, kept on the server") << true << true;
}

void tst_TransferProgress::largeDownloadShowsProgress()
{
    QFETCH(bool, refreshFirst);
    QFETCH(bool, open);
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    WindowFixture fixture(1);
    fixture.showAndActivate();
    const qint64 size = 9 * mib;
    attachAndPost(fixture, QByteArray(size, 'y'));
    if (refreshFirst)
        fixture.window->navigator()->button(DbNavigator::Refresh)->click();
    QString target = fixture.folder.filePath(QStringLiteral("copia.bin"));
    fixture.dialogs.filesToSave.push_back(target);
    fixture.window->attachmentCommands().desktopOpener = [&target](const QUrl& url) {
        target = url.toLocalFile();
        return true;
    };
    BoxSampler sampler(fixture.window.get(), QStringLiteral("DownloadProgressBox"));
    (open ? fixture.window->openAttachmentButton() : fixture.window->downloadButton())->click();
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QCOMPARE(readFile(target), QByteArray(size, 'y'));
    QCOMPARE(fixture.window->findChild<QProgressDialog*>(QStringLiteral("DownloadProgressBox")), nullptr);
    if (!refreshFirst) {
        QVERIFY(sampler.samples.empty());
        return;
    }
    QVERIFY(!sampler.samples.empty());
    for (const Sample& sample : sampler.samples) {
        QVERIFY(sample.visible && sample.windowModal && sample.hasCancel);
        QVERIFY2(sample.label.startsWith(QStringLiteral("Descargando el fichero adjunto…\n")), qPrintable(sample.label));
    }
    QCOMPARE(sampler.samples.back().value, sampler.samples.back().maximum);
}

QTEST_MAIN(tst_TransferProgress)
#include "tst_transferprogress.moc"
