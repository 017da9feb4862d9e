// The window over a distant link: its start-up and the list's commands in
// round trips, counted at a relay in front of the server. A command that
// takes more than its goal fails here.
#include "relay/DelayRelay.h"
#include "RelayedTable.h"
#include "ScriptedDialogs.h"
#include "WindowFixture.h"

#include "ui/DbNavigator.h"
#include "ui/DocumentListBox.h"

#include <QTableView>
#include <QtTest>

class tst_WindowRoundTrips : public QObject {
    Q_OBJECT

private slots:
    void windowShown();
    void listOpenedAndPagedThrough_data();
    void listOpenedAndPagedThrough();
};

namespace {

constexpr int documents = 1500;

// The window on a catalogue of `documents` entries, reached through the relay.
struct RelayedWindow {
    RelayedWindow()
    {
        database.exec("INSERT INTO documentos (ficherodescripcion, observacion, fechaalta) SELECT "
                      "CONCAT('documento ', seq), CONCAT('nota ', seq), '2024-05-06 07:08:09' FROM seq_1_to_" +
                      QByteArray::number(documents));
        ConnectionSettings settings = database.settings();
        settings.port = relay.port();
        window = std::make_unique<TformMenuPrincipal>(dialogs, sessionOn(settings));
        dialogs.watchedWindow = window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("window not active");
    }

    // The round trips `step` takes, with what it leads to (reads queued
    // while painting) done.
    int tripsOf(const std::function<void()>& step)
    {
        settle();
        const int start = relay.roundTrips();
        step();
        settle();
        return relay.roundTrips() - start;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }

    TestDatabase database;
    DelayRelay relay{quint16(TestDatabase::serverSettings().port), relayDelay};
    ScriptedDialogs dialogs;
    std::unique_ptr<TformMenuPrincipal> window;
};

}

void tst_WindowRoundTrips::windowShown()
{
    TestDatabase database;
    const int login = loginRoundTrips();
    DelayRelay relay(quint16(TestDatabase::serverSettings().port), relayDelay);
    ConnectionSettings settings = database.settings();
    settings.port = relay.port();
    ScriptedDialogs dialogs;
    TformMenuPrincipal window(dialogs, sessionOn(settings));
    QVERIFY(dialogs.shown.empty());
    // The login, the session set up with the table's description, the first window.
    QVERIFY2(relay.roundTrips() <= login + 2, qPrintable(QString::number(relay.roundTrips())));
}

void tst_WindowRoundTrips::listOpenedAndPagedThrough_data()
{
    QTest::addColumn<int>("formAt");
    QTest::newRow("at the first document") << 0;
    QTest::newRow("in the middle") << documents / 2;
}

void tst_WindowRoundTrips::listOpenedAndPagedThrough()
{
    QFETCH(int, formAt);
    RelayedWindow fixture;
    TformMenuPrincipal& window = *fixture.window;
    if (formAt > 0)
        window.tTabla().find(QStringLiteral("documento %1").arg(formAt), {window.tTabla().tTablaficherodescripcion.columnIndex()},
                           TextSearch::Direction::Forward);

    const int opened = fixture.tripsOf([&] { QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier); });
    // The rows in one; this catalogue has no text table, and the box asks
    // whether one was made since it opened last.
    QVERIFY2(opened <= 2, qPrintable(QStringLiteral("list opened: %1 round trips").arg(opened)));

    auto* box = window.findChild<DocumentListBox*>(QStringLiteral("DocumentListBox"));
    QTableView& view = *box->table;
    QApplication::setActiveWindow(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    // Far enough to cross the edges of the rows the list and the form hold,
    // several times, and back.
    int worst = 0;
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp})
        for (int page = 0; page < 60; ++page)
            worst = std::max(worst, fixture.tripsOf([&] { QTest::keyClick(view.viewport()->parentWidget(), key); }));
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("a page down or up: %1 round trips").arg(worst)));
    QCOMPARE(window.tTabla().tTablaficherodescripcion.asString(),
             view.model()->index(view.currentIndex().row(), 0).data().toString());
}

QTEST_MAIN(tst_WindowRoundTrips)
#include "tst_windowroundtrips.moc"
