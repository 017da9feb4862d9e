// The main window: start-up and its error box, layout, keyboard, and the
// controls bound to the current record.
#include "WindowFixture.h"

#include "common/DossavaError.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbNavigator.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// After an error in FormCreate: the one box came first, then the window
// opened on a closed table.
void verifyOpenedClosed(const TformMenuPrincipal& window, const ScriptedDialogs& dialogs)
{
    // A failed check returns from this helper alone, so the callers ask QTest::currentTestFailed()
    // before they go on. The size is checked first because the next line indexes shown[0].
    QCOMPARE(dialogs.shown.size(), size_t(1));
    QVERIFY2(!dialogs.shown[0].windowVisible, "the error box comes before the window");
    QVERIFY(window.isVisible());
    QVERIFY(!window.tTabla().isOpen());
    QCOMPARE(window.nameEdit()->text(), QString());
    QVERIFY(window.nameEdit()->isReadOnly());
    // Walks the buttons by enum value, so First to Refresh must stay consecutive in
    // DbNavigator::Button.
    for (int b = DbNavigator::First; b <= DbNavigator::Refresh; ++b)
        QVERIFY(!window.navigator()->button(DbNavigator::Button(b))->isEnabled());
}

}

// Qt Test finds the private slots by name: initTestCase runs once before the tests, and a slot
// ending in _data fills the table whose rows the slot of the same name then runs through, one call
// per row. The tests keep no members here; what they share is the default locale. Windows,
// databases and folders are locals, built anew for the row that runs.
class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startUpErrors_data();
    void startUpErrors();
    void startUpRefusesSettingsThatAreNotAFile_data();
    void startUpRefusesSettingsThatAreNotAFile();
    void verifiedConnectionFromSettings();
    void badProgramSettingShownOnceCatalogueIsOpen();
    void startUpShowsFirstRecord();
    void layout_data();
    void layout();
    void arrangement();
    void onlyNavigatorFollowsResize();
    void tabOrderAndInitialFocus();
    void typingStartsEditAndReachesServer();
    void typingOnEmptyTableStartsNewRecord();
    void keysThatChangeNothingStillEdit_data();
    void keysThatChangeNothingStillEdit();
    void escapeInNameBoxCloses();
    void altCCloses();
    void escapeInMemoRevertsAndStays();
    void nameBoxRefusesPast255Characters();
    void dateRoundTrip_data();
    void dateRoundTrip();
    void invalidDateIsRejected();
    void dateTextsRefused_data();
    void dateTextsRefused();
    void closingDropsUnpostedRecord();
};

namespace {

// A loopback port that counts the connections made to it and drops each at
// once, so a client that reaches it fails fast instead of waiting for a server.
class CountingListener {
public:
    // Binds to port 0, left zero by the braces on address, so the kernel picks a free port and
    // getsockname reads it back. The thread starts last, once the socket it polls is listening.
    CountingListener()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The chain stops at the first call that fails, and qFatal ends the whole program, because
        // without a port the expected counts would mean nothing.
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 8) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("cannot listen on a loopback port");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { acceptUntilStopped(); });
    }
    // The order matters: the flag lets the loop end, join waits for it (about 20 ms at most when
    // idle), and only then is the socket closed. Closing it earlier would leave the thread polling
    // a descriptor that may already belong to something else.
    ~CountingListener()
    {
        stopping_ = true;
        thread_.join();
        ::close(socket_);
    }
    // The thread holds this object's address and the destructor closes the socket, so a copy would
    // close it twice. Deleting the copy operations also keeps the compiler from supplying moves.
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

    quint16 port() const { return port_; }
    // Called from the test's thread while the listener's thread is still counting, hence the
    // atomic.
    int connections() const { return connections_; }

private:
    void acceptUntilStopped()
    {
        while (!stopping_) {
            // The 20 ms limit lets the loop look at stopping_ again when nobody connects. A
            // timeout gives 0 and an interrupted call gives -1; both go back to the loop's
            // condition.
            pollfd waiting{socket_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // Counted before the close. A client that waits for the server's greeting sees the
                // connection drop only afterwards, so by the time its error is reported the count
                // already includes it.
                ++connections_;
                ::close(client);
            }
        }
    }

    int socket_ = -1;
    quint16 port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
// The test server under the only host name its certificate holds.
ConnectionSettings serverByName()
{
    ConnectionSettings settings = TestDatabase::serverSettings();
    settings.hostName = QStringLiteral("localhost");
    return settings;
}

}

// Sets the default that a plain QLocale() picks up afterwards, as the one in dateTextsRefused
// does, so it has to run before any window or date text is made.
void tst_MainWindow::initTestCase()
{
    // Date texts below are Spanish; the machine's own locale never counts.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
}

void tst_MainWindow::startUpErrors_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<bool>("connectionOpened");
    // How often CountingListener must have been reached: 0 proves that the port was refused before
    // any connection was tried, at least in the rows that aim at the listener.
    QTest::addColumn<int>("listenerConnections");
    QTest::newRow("port not a number") << QByteArray("[BD]\nPuerto=abc\n") << "'abc' is not a valid integer value."
                                       << false << 0;
    QTest::newRow("empty port") << QByteArray("[BD]\nPuerto=\n") << "'' is not a valid integer value." << false << 0;
    QTest::newRow("TLS not one of the three") << QByteArray("[BD]\nPuerto=1\nTLS=sí\n")
                                              << "'sí' no es un valor válido para TLS (preferido, requerido o verificado)"
                                              << false << 0;
    // TLS and CA are appended to what settingsFor returns, so that text must end with a line break
    // and still be inside the connection's section. Only the start of the message is given, since
    // the rest is worded by the TLS library.
    QTest::newRow("verificado against another authority")
        << settingsFor(serverByName()) + "TLS=verificado\nCA=" + qgetenv("DOSSAVA_TEST_TLS_OTHER_CA") + "\n"
        << "SQL Error: TLS/SSL error: " << false << 0;
    QTest::newRow("nothing listening") << QByteArray("[BD]\nServidor=127.0.0.1\nPuerto=1\n") << "SQL Error: "
                                       << false << 0;

    // The client library keeps only the low 16 bits of a port: a number past
    // 65535 would send the password to whatever listens on the wrapped port.
    // {port} stands for the listener's port, {wrapped} for it plus 65536.
    const auto outOfRange = [](const char* text) {
        // The number goes into the message as text, not as a parsed value, so the hexadecimal rows
        // expect their dollar sign back.
        return QStringLiteral("'%1' no es un número de puerto válido (de 0 a 65535)").arg(QLatin1String(text));
    };
    const QByteArray onLoopback = "[BD]\nServidor=127.0.0.1\nPuerto=";
    // The counterpart of the rows below: it shows that the listener does count a client that gets
    // through, so their 0 is a real result. The error here comes from the dropped connection.
    QTest::newRow("the listener's own port is reached") << onLoopback + "{port}\n" << "SQL Error: " << false << 1;
    // An expected text with a brace is just the number to be quoted; startUpErrors fills it in and
    // builds the whole message around it.
    QTest::newRow("listener's port + 65536") << onLoopback + "{wrapped}\n" << "{wrapped}" << false << 0;
    QTest::newRow("listener's port + 65536, hexadecimal") << onLoopback + "${wrappedHex}\n" << "${wrappedHex}"
                                                          << false << 0;
    // 68842 - 65536 = 3306, so keeping the low 16 bits would give 3306. In hexadecimal the same
    // number is 10CEA, and its low four digits CEA are 3306 again.
    QTest::newRow("3306 + 65536") << onLoopback + "68842\n" << outOfRange("68842") << false << 0;
    QTest::newRow("3306 + 65536, hexadecimal") << onLoopback + "$10CEA\n" << outOfRange("$10CEA") << false << 0;
    // The blanks before the number are gone from the message but the leading zero stays: the text
    // is quoted as the settings reader returns it, not as the number 65536.
    QTest::newRow("quoted as read") << onLoopback + "  065536\n" << outOfRange("065536") << false << 0;
    QTest::newRow("one past the largest") << onLoopback + "65536\n" << outOfRange("65536") << false << 0;
    QTest::newRow("negative") << onLoopback + "-1\n" << outOfRange("-1") << false << 0;
    // The two ends of the range, 65535 here and 0 below, must pass the range check. The error
    // expected is therefore the one from connecting, not the one about the port number.
    QTest::newRow("largest is a port") << onLoopback + "65535\n" << "SQL Error: " << false << 0;
    QTest::newRow("zero is a port") << onLoopback + "0\n" << "SQL Error: " << false << 0;
}

// Writes the row's settings to a file, opens a window on them and checks the box, the closed table
// and the number of connections that reached the listener.
void tst_MainWindow::startUpErrors()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, expectedError);
    CountingListener listener;
    // Needs 32 bits: with the listener on port 40000 this is 105536, or 19C40 in hexadecimal,
    // which a quint16 would cut back to 40000.
    const quint32 wrapped = listener.port() + 65536u;
    // Takes its text by value, so the row's own string is left alone. The closing brace is part of
    // each pattern, which keeps {wrapped} from matching inside {wrappedHex}.
    const auto fillIn = [&](QString text) {
        return text.replace(QLatin1String("{port}"), QString::number(listener.port()))
            .replace(QLatin1String("{wrappedHex}"), QString::number(wrapped, 16).toUpper())
            .replace(QLatin1String("{wrapped}"), QString::number(wrapped));
    };
    // The data function runs before this listener exists and cannot know its port, so the message
    // for those rows is completed here.
    if (expectedError.contains(QLatin1Char('{')))
        expectedError = QStringLiteral("'%1' no es un número de puerto válido (de 0 a 65535)").arg(fillIn(expectedError));
    // The folder and the dialogs are declared before the window because locals are destroyed in
    // reverse order: the window goes first, while what it was given is still there.
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TformMenuPrincipal window(dialogs, sessionFromFile(writeSettingsFile(folder, fillIn(QString::fromUtf8(settings)).toUtf8())));
    dialogs.watchedWindow = &window;
    window.showCentred();

    verifyOpenedClosed(window, dialogs);
    if (QTest::currentTestFailed())
        return;
    // Compares the start only, as some rows give just the prefix of a message that the client
    // library finishes.
    QVERIFY2(dialogs.shown[0].text.startsWith(expectedError), qPrintable(dialogs.shown[0].text));
    QTEST(window.dbConexion().isOpen(), "connectionOpened");
    QTEST(listener.connections(), "listenerConnections");
}

void tst_MainWindow::startUpRefusesSettingsThatAreNotAFile_data()
{
    // What dossava.INI is a link to; "FIFO" is one made beside it.
    QTest::addColumn<QString>("target");
    // Reading /dev/zero never reaches an end, and opening a FIFO to read blocks until somebody
    // writes. Code that simply opened and read the settings would hang on either row instead of
    // failing.
    QTest::newRow("link to /dev/zero") << "/dev/zero";
    QTest::newRow("link to a FIFO") << "FIFO";
}

void tst_MainWindow::startUpRefusesSettingsThatAreNotAFile()
{
    QFETCH(QString, target);
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    // Made for both rows, though only the second links to it. The name goes through encodeName
    // because mkfifo takes the file system's bytes, not a QString.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString settings = folder.filePath(QStringLiteral("dossava.INI"));
    // QFile::link takes the target first and the new link's name second.
    QVERIFY(QFile::link(target == QLatin1String("FIFO") ? fifo : target, settings));

    // Every setting opens the file anew, yet the box is shown once.
    ScriptedDialogs dialogs;
    TformMenuPrincipal window(dialogs, sessionFromFile(settings));
    dialogs.watchedWindow = &window;
    window.showCentred();

    verifyOpenedClosed(window, dialogs);
    if (QTest::currentTestFailed())
        return;
    // The message names the link that was given as the settings file, not what it points to.
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("El fichero de configuración '%1' no es un fichero normal o es "
                                                   "demasiado grande.").arg(settings));
    QVERIFY(!window.dbConexion().isOpen());
}

void tst_MainWindow::verifiedConnectionFromSettings()
{
    TestDatabase database;
    ConnectionSettings byName = serverByName();
    // serverByName says which server but not which database, so the name of the one just created
    // is put in here.
    byName.database = QString::fromUtf8(database.name());
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TformMenuPrincipal window(dialogs, sessionFromFile(writeSettingsFile(folder, settingsFor(byName) + "TLS=verificado\nCA=" +
                                                                                   qgetenv("DOSSAVA_TEST_TLS_CA"))));
    // The window is never shown in this test: the table must already be open when the constructor
    // returns.
    QCOMPARE(dialogs.shown.size(), size_t(0));
    QVERIFY(window.tTabla().isOpen());
    // The library returns null here when the connection is not encrypted, so a silent fall-back to
    // plain text fails the test.
    QVERIFY(mysql_get_ssl_cipher(window.dbConexion().handle()));
}

void tst_MainWindow::badProgramSettingShownOnceCatalogueIsOpen()
{
    // The settings besides the connection's come after the table: a bad one
    // is told, and the catalogue is open and shown all the same.
    TestDatabase database;
    database.exec("INSERT INTO documentos (ficherodescripcion) VALUES ('documento 1')");
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    // The extra section starts right after the connection's settings, so OCR is read from
    // [Contenido]. The value is wrong on purpose: it takes sí or no, not 1.
    TformMenuPrincipal window(
        dialogs, sessionFromFile(writeSettingsFile(folder, settingsFor(database.settings()) + "[Contenido]\nOCR=1\n")));
    QCOMPARE(dialogs.shown.size(), size_t(1));
    QVERIFY(dialogs.shown[0].text.startsWith(QStringLiteral("'1' no es un valor válido para OCR (sí o no)")));
    QVERIFY(window.tTabla().isOpen());
    QCOMPARE(window.nameEdit()->text(), QStringLiteral("documento 1"));
}

void tst_MainWindow::startUpShowsFirstRecord()
{
    WindowFixture fixture(2);
    TformMenuPrincipal& window = *fixture.window;
    QVERIFY(fixture.dialogs.shown.empty());
    QCOMPARE(window.windowTitle(), QStringLiteral("Velorin Dossava"));
    QCOMPARE(window.nameEdit()->text(), QStringLiteral("documento 1"));
    // The row holds 2024-01-10 09:15:00; the Spanish short form puts the day first and drops the
    // leading zeros of month and hour.
    QCOMPARE(window.dateEdit()->text(), QStringLiteral("10/1/2024 9:15:00"));
}

void tst_MainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // These four have no caption to check. layout() reads the text column only for push buttons
    // and labels, so the empty text is never compared.
    for (const char* name : {"DBNavigator1", "DBEdit1", "DBEdit2", "DBMemo1"})
        QTest::newRow(name) << name << "";
    QTest::newRow("Label1") << "Label1" << "Nombre";
    QTest::newRow("Label3") << "Label3" << "Fecha";
    QTest::newRow("Label4") << "Label4" << "Observación";
    QTest::newRow("bInsertarFichero") << "bInsertarFichero" << "Añadir fichero";
    QTest::newRow("bEliminarFichero") << "bEliminarFichero" << "Eliminar fichero";
    QTest::newRow("bDescargarFichero") << "bDescargarFichero" << "Descargar fichero";
    QTest::newRow("bAbrirFichero") << "bAbrirFichero" << "Abrir fichero";
    // The ampersand makes C the button's shortcut letter, which altCCloses relies on. layout()
    // compares it as part of the text but leaves it out when measuring the width.
    QTest::newRow("Button3") << "Button3" << "&Cerrar";
}

void tst_MainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    WindowFixture fixture;
    TformMenuPrincipal& window = *fixture.window;
    QCOMPARE(window.size(), QSize(511, 228));
    auto* control = window.findChild<QWidget*>(name);
    // Must stop the test on a wrong name, as the lines below use the pointer.
    QVERIFY(control);
    // Nothing is cut off by the window's edge.
    QVERIFY2(window.rect().contains(control->geometry()), qPrintable(name));
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault() && !button->autoDefault());
        // The text is shown whole.
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) < button->width() - 4);
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->width() >= label->sizeHint().width());
    }
}

void tst_MainWindow::arrangement()
{
    WindowFixture fixture;
    TformMenuPrincipal& window = *fixture.window;
    // Does not test for null: a name missing from the window would crash here, while layout()
    // reports it properly. The rectangles are relative to each control's parent, so comparing them
    // needs a common parent.
    const auto at = [&window](const char* name) { return window.findChild<QWidget*>(name)->geometry(); };

    // The navigator spans the top edge.
    const QRect navigator = at("DBNavigator1");
    QCOMPARE(navigator.topLeft(), QPoint(0, 0));
    QCOMPARE(navigator.width(), window.width());

    // Name, date and remarks one under the other below it, left-aligned, each
    // with its label on its left, on its row.
    const std::pair<const char*, const char*> rows[] = {
        {"DBEdit1", "Label1"}, {"DBEdit2", "Label3"}, {"DBMemo1", "Label4"}};
    // QRect::bottom() is the last row inside the rectangle: a navigator 25 high at the top ends at
    // 24, so a box starting at 25 passes the "greater than" check below.
    int above = navigator.bottom();
    for (const auto& [box, labelName] : rows) {
        const QRect control = at(box);
        QVERIFY2(control.top() > above, box);
        QCOMPARE(control.left(), at("DBEdit1").left());
        const QRect label = at(labelName);
        QVERIFY2(label.right() < control.left(), labelName);
        // Asks only that the label's middle falls within the box's height, which suits the
        // one-line boxes and the taller remarks box alike.
        QVERIFY2(label.center().y() >= control.top() && label.center().y() <= control.bottom(), labelName);
        QCOMPARE(window.findChild<QLabel*>(labelName)->buddy(), window.findChild<QWidget*>(box));
        above = control.bottom();
    }

    // The buttons in one row under the remarks, from the boxes' left edge, left to right.
    const char* buttons[] = {"bInsertarFichero", "bEliminarFichero", "bDescargarFichero", "bAbrirFichero", "Button3"};
    QCOMPARE(at(buttons[0]).left(), at("DBMemo1").left());
    // Holds the right edge of the button before. Starting at -1 lets the first button sit at 0.
    int left = -1;
    for (const char* name : buttons) {
        const QRect button = at(name);
        QVERIFY2(button.top() > at("DBMemo1").bottom(), name);
        QCOMPARE(button.top(), at(buttons[0]).top());
        QCOMPARE(button.height(), at(buttons[0]).height());
        QVERIFY2(button.left() > left, name);
        left = button.right();
    }

    // No control covers another.
    const char* all[] = {"DBNavigator1", "Label1", "DBEdit1", "Label3", "DBEdit2", "Label4", "DBMemo1",
                         "bInsertarFichero", "bEliminarFichero", "bDescargarFichero", "bAbrirFichero", "Button3"};
    // Starting b after a takes each pair once and never a control with itself: 12 controls give 66
    // pairs.
    for (size_t a = 0; a < std::size(all); ++a)
        for (size_t b = a + 1; b < std::size(all); ++b)
            QVERIFY2(!at(all[a]).intersects(at(all[b])), qPrintable(QStringLiteral("%1 and %2").arg(all[a], all[b])));
}

void tst_MainWindow::onlyNavigatorFollowsResize()
{
    WindowFixture fixture;
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    const QRect memo = window.remarksMemo()->geometry();
    window.resize(800, 400);
    // The window system may apply a new size later, so this waits for it; the geometry checks
    // below would otherwise see the old layout.
    QTRY_COMPARE(window.width(), 800);
    QCOMPARE(window.navigator()->geometry(), QRect(0, 0, 800, 25));
    QCOMPARE(window.remarksMemo()->geometry(), memo);
    for (QLabel* label : {window.nameLabel(), window.dateLabel(), window.remarksLabel()}) {
        // Labels end where the design puts them, next to their control, and show their text whole.
        QVERIFY(label->geometry().left() >= 0);
        QVERIFY(label->width() >= label->sizeHint().width());
        // The right edge is fixed rather than the left, so a wider font makes a label grow to the
        // left. The check on left() above catches one that grows out of the window.
        QVERIFY(label->geometry().right() <= 66);
    }
}

void tst_MainWindow::tabOrderAndInitialFocus()
{
    WindowFixture fixture(1);
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    QCOMPARE(QApplication::focusWidget(), window.nameEdit());
    // Starts with the control after the name box and ends with the name box, so the loop also
    // proves that Tab comes round in a full circle.
    const QList<QWidget*> order = {window.dateEdit(),
                                   window.remarksMemo(),
                                   window.attachButton(),
                                   window.removeAttachmentButton(),
                                   window.downloadButton(),
                                   window.openAttachmentButton(),
                                   window.closeButton(),
                                   window.navigator(),
                                   window.nameEdit()};
    for (QWidget* expected : order) {
        // The key goes to whatever has the focus now, so one wrong stop fails at once.
        // focusWidget() is null without an active window, hence showAndActivate() first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

void tst_MainWindow::typingStartsEditAndReachesServer()
{
    WindowFixture fixture(2);
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    QTest::keyClicks(window.nameEdit(), " bis");
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    QCOMPARE(window.nameEdit()->text(), QStringLiteral("documento 1 bis"));
    window.remarksMemo()->setFocus();
    QTest::keyClicks(window.remarksMemo(), "nota");
    QTest::keyClick(window.remarksMemo(), Qt::Key_Return);
    QTest::keyClicks(window.remarksMemo(), "dos");
    // click() does not move the focus, so the remarks box has not been left when the record is
    // posted. Its text must reach the record all the same.
    window.navigator()->button(DbNavigator::Post)->click();

    QCOMPARE(window.tTabla().state(), RecordState::Browse);
    QVERIFY(fixture.dialogs.errors().isEmpty());
    // The key as the server gave it: a Galera cluster steps by its size.
    const QByteArray codigo = window.tTabla().tTablacodigo.asString().toUtf8();
    // The Return typed in the box is stored as a carriage return and a line feed, not as the
    // single line feed Qt uses inside the text.
    QCOMPARE(fixture.database.scalar("SELECT CONCAT(ficherodescripcion, '|', observacion) FROM documentos "
                                     "WHERE codigo = " + codigo),
             QByteArray("documento 1 bis|nota\r\ndos"));
}

void tst_MainWindow::typingOnEmptyTableStartsNewRecord()
{
    WindowFixture fixture;
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    QTest::keyClicks(window.nameEdit(), "Nuevo");
    QCOMPARE(window.tTabla().state(), RecordState::Insert);
    // The first character survives the new record being started under it.
    QCOMPARE(window.nameEdit()->text(), QStringLiteral("Nuevo"));
    // Nobody typed a date: starting the new record fills it in.
    QVERIFY(!window.dateEdit()->text().isEmpty());
    // Post is never clicked here. Refresh has to store the pending record itself, since the query
    // below looks for it on the server.
    window.navigator()->button(DbNavigator::Refresh)->click();
    QCOMPARE(fixture.database.scalar("SELECT ficherodescripcion FROM documentos"), QByteArray("Nuevo"));
}

void tst_MainWindow::keysThatChangeNothingStillEdit_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rows");
    QTest::addColumn<RecordState>("state");
    for (const char* control : {"name", "remarks"})
        for (const char* key : {"Backspace at the start", "Delete at the end", "Ctrl+X with nothing selected",
                                "Shift+Delete with nothing selected"}) {
            // Two boxes, four keys and two table sizes give 16 rows. With no record the key must
            // start a new one (Insert); with one record it must open that one (Edit).
            QTest::addRow("%s, %s, empty table", control, key) << control << key << 0 << RecordState::Insert;
            QTest::addRow("%s, %s, one row", control, key) << control << key << 1 << RecordState::Edit;
        }
}

void tst_MainWindow::keysThatChangeNothingStillEdit()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(int, rows);
    WindowFixture fixture(rows);
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    // The cast gives both branches a common type; pointers to two different widget classes would
    // not compile in one conditional.
    QWidget* box = control == QLatin1String("name") ? static_cast<QWidget*>(window.nameEdit()) : window.remarksMemo();
    const auto text = [&] {
        return box == window.nameEdit() ? window.nameEdit()->text() : window.remarksMemo()->toPlainText();
    };
    box->setFocus();
    // Backspace has nothing to remove at the start and Delete has nothing at the end. The two
    // cutting keys also run from the end, with no selection.
    const bool atStart = key.startsWith(QLatin1String("Backspace"));
    if (box == window.nameEdit())
        window.nameEdit()->setCursorPosition(atStart ? 0 : int(window.nameEdit()->text().size()));
    else
        window.remarksMemo()->moveCursor(atStart ? QTextCursor::Start : QTextCursor::End);
    const QString before = text();

    if (atStart)
        QTest::keyClick(box, Qt::Key_Backspace);
    else if (key.startsWith(QLatin1String("Delete")))
        QTest::keyClick(box, Qt::Key_Delete);
    else if (key.startsWith(QLatin1String("Ctrl+X")))
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    else
        QTest::keyClick(box, Qt::Key_Delete, Qt::ShiftModifier);

    QVERIFY(fixture.dialogs.shown.empty());
    QTEST(window.tTabla().state(), "state");
    QCOMPARE(text(), before);
}

void tst_MainWindow::escapeInNameBoxCloses()
{
    WindowFixture fixture(1);
    fixture.showAndActivate();
    QTest::keyClick(fixture.window->nameEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!fixture.window->isVisible());
}

void tst_MainWindow::altCCloses()
{
    WindowFixture fixture(1);
    fixture.showAndActivate();
    // The focus is put in a text box on purpose: Alt+C must reach the close button's shortcut
    // rather than be taken as typing.
    fixture.window->remarksMemo()->setFocus();
    QTest::keyClick(fixture.window->remarksMemo(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!fixture.window->isVisible());
}

void tst_MainWindow::escapeInMemoRevertsAndStays()
{
    WindowFixture fixture(1);
    fixture.database.exec("UPDATE documentos SET observacion = 'original'");
    // The line above changed the row directly on the server, so the window still holds the old
    // remarks until it reads them again.
    fixture.window->tTabla().refresh();
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    window.remarksMemo()->setFocus();
    window.remarksMemo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window.remarksMemo(), " cambiado");
    QCOMPARE(window.remarksMemo()->toPlainText(), QStringLiteral("original cambiado"));
    QTest::keyClick(window.remarksMemo(), Qt::Key_Escape);
    // Nothing to wait for: the window must stay open, and no event tells that
    // it will. A close that Escape only queued or timed would come by now.
    QTest::qWait(300);
    QVERIFY(window.isVisible());
    QCOMPARE(window.remarksMemo()->toPlainText(), QStringLiteral("original"));
}

void tst_MainWindow::nameBoxRefusesPast255Characters()
{
    WindowFixture fixture(1);
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    window.nameEdit()->clear();
    // Four bytes in UTF-8 and two units in a QString, but one character. 254 letters and this one
    // make 255 characters in 256 units, so a limit that counted QString units would wrongly refuse
    // it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84");
    window.nameEdit()->insert(QString(254, QLatin1Char('a')));
    window.nameEdit()->insert(emoji);
    QCOMPARE(window.nameEdit()->text().toUcs4().size(), 255);
    // The 256th character: it must be dropped without disturbing the text already there.
    QTest::keyClicks(window.nameEdit(), "z");
    QCOMPARE(window.nameEdit()->text(), QString(254, QLatin1Char('a')) + emoji);
}

void tst_MainWindow::dateRoundTrip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("date and time") << "29/2/2024 13:05:09" << QByteArray("2024-02-29 13:05:09") << "29/2/2024 13:05:09";
    QTest::newRow("time without seconds") << "9/3/2024 9:05" << QByteArray("2024-03-09 09:05:00") << "9/3/2024 9:05:00";
    QTest::newRow("date alone") << "1/12/2024" << QByteArray("2024-12-01 00:00:00") << "1/12/2024";
    // A time of exactly midnight is not shown, so this text comes back shorter than it was typed,
    // just like a date typed alone.
    QTest::newRow("midnight") << "5/6/2023 0:00:00" << QByteArray("2023-06-05 00:00:00") << "5/6/2023";
    // An empty box must store a null, not a zero date; scalar() hands a null back as the text
    // NULL.
    QTest::newRow("empty clears") << "" << QByteArray("NULL") << "";
}

void tst_MainWindow::dateRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    WindowFixture fixture(1);
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    window.dateEdit()->setFocus();
    window.dateEdit()->selectAll();
    // Clears the box with a real key press. In the row with nothing to type, this is the only key
    // sent, so it alone must start the edit.
    QTest::keyClick(window.dateEdit(), Qt::Key_Delete);
    QTest::keyClicks(window.dateEdit(), typed);
    window.navigator()->button(DbNavigator::Post)->click();
    QVERIFY2(fixture.dialogs.errors().isEmpty(), qPrintable(fixture.dialogs.errors().join(QLatin1Char('\n'))));
    QCOMPARE(fixture.database.scalar("SELECT fechaalta FROM documentos"), stored);
    QTEST(window.dateEdit()->text(), "shownAfter");
}

void tst_MainWindow::invalidDateIsRejected()
{
    WindowFixture fixture(1);
    fixture.showAndActivate();
    TformMenuPrincipal& window = *fixture.window;
    window.dateEdit()->setFocus();
    window.dateEdit()->selectAll();
    // The old date is still selected, so the first key replaces it.
    QTest::keyClicks(window.dateEdit(), "31/2/2024");
    // Leaving the box reports the error and keeps the focus and the text.
    QTest::keyClick(window.dateEdit(), Qt::Key_Tab);
    // The box adds a full stop to the error's own text; dateTextsRefused compares the same message
    // without it.
    QCOMPARE(fixture.dialogs.errors(), QStringList{"'31/2/2024' is not a valid date and time."});
    // Waits because the focus may come back to the box only after the Tab has been handled.
    QTRY_COMPARE(QApplication::focusWidget(), window.dateEdit());
    QCOMPARE(window.dateEdit()->text(), QStringLiteral("31/2/2024"));
    // Posting stops on the same error with nothing stored.
    window.navigator()->button(DbNavigator::Post)->click();
    // errors() goes on collecting, so 2 means that posting added one more to the error from
    // leaving the box.
    QCOMPARE(fixture.dialogs.errors().size(), 2);
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    QCOMPARE(fixture.database.scalar("SELECT fechaalta FROM documentos"), QByteArray("2024-01-10 09:15:00"));
}

void tst_MainWindow::dateTextsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("no such day") << "31/2/2024";
    QTest::newRow("hour alone") << "9/3/2024 9";
    QTest::newRow("no such hour") << "9/3/2024 25:05";
    QTest::newRow("time alone") << "9:05";
    QTest::newRow("text after the time") << "9/3/2024 9:05 x";
    QTest::newRow("time first") << "9:05 9/3/2024";
}

void tst_MainWindow::dateTextsRefused()
{
    QFETCH(QString, typed);
    try {
        // Calls the conversion directly, with no window or database. QLocale() is the Spanish
        // default set in initTestCase.
        const QDateTime read = DbDateEdit::fromText(typed, QLocale());
        // Reached only when the text was accepted; the failure then shows the date it was taken
        // for.
        QFAIL(qPrintable(QStringLiteral("read as ") + read.toString(Qt::ISODate)));
    } catch (const DossavaError& error) {
        QCOMPARE(error.userMessage(), QStringLiteral("'%1' is not a valid date and time").arg(typed));
    }
}

void tst_MainWindow::closingDropsUnpostedRecord()
{
    WindowFixture fixture(1);
    fixture.showAndActivate();
    fixture.window->navigator()->button(DbNavigator::Insert)->click();
    QTest::keyClicks(fixture.window->nameEdit(), "sin guardar");
    fixture.window->closeButton()->click();
    QVERIFY(!fixture.window->isVisible());
    // Destroys the window before the last checks, so a box shown or a record stored during
    // destruction would be noticed too.
    fixture.window.reset();
    QVERIFY(fixture.dialogs.shown.empty());
    // Just the fixture's own row is left: the new record was dropped on closing, without a
    // question and without being stored.
    QCOMPARE(fixture.database.rowCount(), 1);
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
