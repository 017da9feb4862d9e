// The text of the error box: when a full stop is added to a message.
#include "ui/EventGuard.h"

#include <QtTest>

// Feeds messages with different endings to errorBoxText() and compares the text it returns, one
// data row for each ending.
class tst_ErrorBoxText : public QObject {
    Q_OBJECT

private slots:
    void fullStop_data();
    void fullStop();
};

void tst_ErrorBoxText::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full stop") << "Hecho." << "Hecho.";
    QTest::newRow("parenthesis") << "Fallo (2006)" << "Fallo (2006)";
    QTest::newRow("quote") << "'x' is not a valid integer value'" << "'x' is not a valid integer value'";
    QTest::newRow("exclamation") << "Cuidado!" << "Cuidado!";
    // Unlike an exclamation mark, a closing parenthesis or a quote, a question mark does not count
    // as an ending, so the stop is still added.
    QTest::newRow("question mark") << "Delete record?" << "Delete record?.";
    QTest::newRow("letter") << "SQL Error: gone" << "SQL Error: gone.";
    QTest::newRow("digit") << "code 42" << "code 42.";
    // An empty message stays empty instead of becoming a lone full stop.
    QTest::newRow("empty") << "" << "";
}

void tst_ErrorBoxText::fullStop()
{
    QFETCH(QString, message);
    QTEST(errorBoxText(message), "shown");
}

QTEST_APPLESS_MAIN(tst_ErrorBoxText)
#include "tst_errorboxtext.moc"
