// Window captions as a desktop shows them. On X11 the window manager reads
// _NET_WM_NAME, to which Qt may add text of its own; QWidget::windowTitle()
// and the offscreen platform never show that, so this test runs its own
// Xvfb and reads the property from the X server.
#include "support/ScriptedDialogs.h"
#include "support/WhenModalShows.h"
#include "support/XvfbDisplay.h"

#include "ui/ApplicationIdentity.h"
#include "ui/QtModalDialogs.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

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
    // A skip would count as a pass: without the X server nothing here is checked.
    QVERIFY2(onXvfb_, "Xvfb did not start (scripts/install-deps installs it): captions cannot be read as a "
                      "desktop shows them");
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
    TformMenuPrincipal window(dialogs, std::make_unique<DocumentSession>(SettingsSource::fromFile(settings.fileName())));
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
