// Window captions as a desktop shows them. On X11 the window manager reads
// _NET_WM_NAME, to which Qt may add text of its own; QWidget::windowTitle()
// and the offscreen platform never show that, so this test runs its own
// Xvfb and reads the property from the X server.
#include "support/ScriptedDialogs.h"
#include "support/WhenModalShows.h"

#include "ui/ApplicationIdentity.h"
#include "ui/QtModalDialogs.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An X server of the test's own on a display number it picks itself.
class XvfbDisplay {
public:
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    XvfbDisplay()
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that crashes leaves no X server behind.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(pipeFds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        display_ = readDisplayNumber(pipeFds[0]);
        ::close(pipeFds[0]);
    }
    ~XvfbDisplay()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when the server did not come up.
    QByteArray name() const { return display_.isEmpty() ? QByteArray() : ":" + display_; }

private:
    static QByteArray readDisplayNumber(int fd)
    {
        QByteArray number;
        pollfd waiting{fd, POLLIN, 0};
        char c;
        while (::poll(&waiting, 1, 30000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        return number;
    }

    pid_t pid_ = -1;
    QByteArray display_;
};

// The caption the window manager shows for a top-level widget, once Qt has
// set the property (it does so as the window maps).
QString netWmName(QWidget* window)
{
    QString caption;
    const auto readCaption = [&] {
        QProcess xprop;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        xprop.setProcessEnvironment(environment);
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
        if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) {
            caption = QStringLiteral("<xprop failed: %1>").arg(QString::fromLocal8Bit(xprop.readAllStandardError()));
            return true;
        }
        // _NET_WM_NAME(UTF8_STRING) = "caption"
        const QString output = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const qsizetype quote = output.indexOf(QLatin1String(" = \""));
        if (quote < 0 || !output.endsWith(QLatin1Char('"')))
            return false;
        caption = output.mid(quote + 4, output.size() - quote - 5);
        return true;
    };
    if (!QTest::qWaitFor(readCaption, 5000))
        return QStringLiteral("<no _NET_WM_NAME>");
    return caption;
}

}

class tst_DesktopCaptions : public QObject {
    Q_OBJECT

public:
    explicit tst_DesktopCaptions(bool onXvfb) : onXvfb_(onXvfb) {}

private slots:
    void initTestCase();
    void desktopEntryStaysNamed();
    void boxesAndDialogs_data();
    void boxesAndDialogs();
    void mainWindow();

private:
    bool onXvfb_;
};

void tst_DesktopCaptions::initTestCase()
{
    if (!XvfbDisplay::installed())
        QSKIP("Xvfb is not installed (scripts/install-deps installs it): captions cannot be read as a desktop shows them");
    QVERIFY2(onXvfb_, "Xvfb is installed but did not start");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void tst_DesktopCaptions::desktopEntryStaysNamed()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.velorin.Dossava"));
}

void tst_DesktopCaptions::boxesAndDialogs_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("caption");
    QTest::newRow("error box") << "error" << "Velorin Dossava";
    QTest::newRow("information box") << "information" << "Information";
    QTest::newRow("confirmation box") << "confirm" << "Confirm";
    // The file dialogs keep the toolkit's own caption, and only that.
    QTest::newRow("open dialog") << "open" << QString();
    QTest::newRow("save dialog") << "save" << QString();
}

void tst_DesktopCaptions::boxesAndDialogs()
{
    QFETCH(QString, which);
    QFETCH(QString, caption);
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Velorin Dossava"));
    owner.show();
    QtModalDialogs dialogs;
    dialogs.setParentWindow(&owner);
    QString shown, ownTitle;
    whenModalShows([&](QWidget* modal) {
        ownTitle = modal->windowTitle();
        shown = netWmName(modal);
        qobject_cast<QDialog*>(modal)->reject();
    });
    if (which == QLatin1String("error"))
        dialogs.showError(QStringLiteral("Algo ha fallado."));
    else if (which == QLatin1String("information"))
        dialogs.showInformation(QStringLiteral("Este registro no tiene fichero asignado."));
    else if (which == QLatin1String("confirm"))
        dialogs.confirm(QStringLiteral("Delete record?"));
    else if (which == QLatin1String("open"))
        dialogs.chooseFileToOpen();
    else
        dialogs.chooseFileToSave(QStringLiteral("informe.pdf"));

    QVERIFY(!ownTitle.isEmpty());
    QCOMPARE(shown, ownTitle);
    if (!caption.isEmpty())
        QCOMPARE(shown, caption);
}

void tst_DesktopCaptions::mainWindow()
{
    QTemporaryDir folder;
    QFile settings(folder.filePath(QStringLiteral("dossava.INI")));
    // No server is needed: the window opens closed after the settings error.
    QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("[BD]\nPuerto=no\n") > 0);
    settings.close();
    ScriptedDialogs dialogs;
    TformMenuPrincipal window(dialogs, settings.fileName());
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(netWmName(&window), QStringLiteral("Velorin Dossava"));
}

int main(int argc, char* argv[])
{
    // The display has to exist before the application connects to it.
    std::unique_ptr<XvfbDisplay> display;
    if (XvfbDisplay::installed())
        display = std::make_unique<XvfbDisplay>();
    const bool onXvfb = display && !display->name().isEmpty();
    if (onXvfb) {
        qputenv("DISPLAY", display->name());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result;
    {
        QApplication application(argc, argv);
        setApplicationIdentity();
        tst_DesktopCaptions test(onXvfb);
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_desktopcaptions.moc"
