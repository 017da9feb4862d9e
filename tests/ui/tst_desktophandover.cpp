// "Abrir fichero" handing its copy to the desktop through QDesktopServices,
// as the program does outside the tests. On X11 outside a known desktop Qt
// runs the first xdg-open on PATH; the offscreen platform opens nothing, so
// this test runs its own Xvfb and puts an xdg-open that records what it was
// given first on PATH.
#include "support/WindowFixture.h"
#include "support/XvfbDisplay.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

class tst_DesktopHandover : public QObject {
    Q_OBJECT

public:
    explicit tst_DesktopHandover(bool onXvfb) : onXvfb_(onXvfb) {}

private slots:
    void initTestCase();
    void copyReachesXdgOpen();

private:
    bool onXvfb_;
};

void tst_DesktopHandover::initTestCase()
{
    QVERIFY2(onXvfb_, "Xvfb did not start (scripts/install-deps installs it)");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void tst_DesktopHandover::copyReachesXdgOpen()
{
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QTemporaryDir bin;
    const QByteArray log = QFile::encodeName(bin.filePath(QStringLiteral("abierto")));
    // Writes the file's bytes and the address, then renames, so the test
    // never reads a half-written record.
    const QString script = writeFile(bin, QStringLiteral("xdg-open"),
                                     "#!/bin/sh\nf=${1#file://}\n{ cat \"$f\"; echo \"$1\"; } > '" + log +
                                         ".tmp'\nmv '" + log + ".tmp' '" + log + "'\n");
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    WindowFixture fixture(1);
    // Codigo 1 whatever key the server gave (a Galera cluster steps them by its size).
    fixture.database.exec("UPDATE documentos SET codigo = 1, ficherorutafisica = 'C:\\\\notas.txt', "
                          "ficherocontenido = 'texto guardado\\n'");
    fixture.window->tTabla().refresh();

    fixture.window->openAttachmentButton()->click();

    qputenv("PATH", path);
    QVERIFY2(fixture.dialogs.shown.empty(), qPrintable(fixture.dialogs.kindsAndTexts().join(u'\n')));
    QTRY_VERIFY(QFileInfo::exists(QFile::decodeName(log)));
    const QString copy = cache.filePath(QStringLiteral("dossava/abiertos/registro-1/notas.txt"));
    QFile recorded(QFile::decodeName(log));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(recorded.readAll(), "texto guardado\n" + QUrl::fromLocalFile(copy).toEncoded() + '\n');
}

int main(int argc, char* argv[])
{
    // The display has to exist before the application connects to it.
    std::unique_ptr<XvfbDisplay> display;
    if (XvfbDisplay::installed())
        display = std::make_unique<XvfbDisplay>();
    const bool onXvfb = display && !display->name().isEmpty();
    qputenv("QT_QPA_PLATFORM", onXvfb ? "xcb" : "offscreen");
    if (onXvfb)
        qputenv("DISPLAY", display->name());
    // A desktop named here would have Qt ask its own opener, not xdg-open.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    int result;
    {
        QApplication application(argc, argv);
        tst_DesktopHandover test(onXvfb);
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_desktophandover.moc"
