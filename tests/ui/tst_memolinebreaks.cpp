// The remarks memo writes back the line breaks of the value it edits, so that
// copies of the program on Windows sharing the catalogue keep seeing lines,
// and bytes the user did not touch stay as they were on the server.
#include "WindowFixture.h"

#include "ui/DbMemo.h"
#include "ui/DbNavigator.h"

#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each edit is what a user does with the keyboard in the memo.
void applyEdit(DbMemo* memo, const QString& edit)
{
    if (edit == u"add a line") {
        // From the very end, Return opens a new last line, so a value ending in tres gains one
        // break and a d.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, u"d"_s);
    } else if (edit == u"delete a line") {
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        // The selection covers the text of the last line; the first Backspace removes it and the
        // second joins the empty line to the one above. On a single line the second finds nothing
        // to remove.
        QTest::keyClick(memo, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Backspace);
    } else if (edit == u"change one character") {
        QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
        // Typing replaces the selected first character, uno becoming xno. In an empty memo nothing
        // is selected, so x is simply inserted.
        QTest::keyClicks(memo, u"x"_s);
    } else if (edit == u"add a line with Shift+Enter") {
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        // Qt's text editors insert a line separator character for Shift+Return, not a new
        // paragraph; the rows using this edit expect the same bytes as for Return.
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(memo, u"d"_s);
    } else if (edit == u"type and take back") {
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, u"d"_s);
        QTest::keyClick(memo, Qt::Key_Backspace);
    } else {
        QFAIL(qPrintable(u"unknown edit "_s + edit));
    }
}

QByteArray sqlValue(const QByteArray& bytes)
{
    // Hex digits carry CR, LF and UTF-8 bytes through the statement without escaping. An empty but
    // non-null array gives UNHEX(''), which is not NULL.
    return bytes.isNull() ? "NULL"_ba : "UNHEX('" + bytes.toHex() + "')";
}

QByteArray hexOrNull(const QByteArray& bytes)
{
    // Upper case because the server's HEX() answers in upper case while toHex() gives lower case.
    return bytes.isNull() ? "NULL"_ba : bytes.toHex().toUpper();
}

} // namespace

class tst_MemoLineBreaks : public QObject {
    Q_OBJECT

private slots:
    void keepsStoredLineBreaks_data();
    void keepsStoredLineBreaks();
};

void tst_MemoLineBreaks::keepsStoredLineBreaks_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("expected");

    // A null QByteArray stands for NULL in the column.
    const QByteArray crlf = "uno\r\ndós\r\ntres"_ba;
    const QByteArray lf = "uno\ndós\ntres"_ba;
    const QByteArray none = "uno dós tres"_ba;
    const QByteArray null;

    QTest::newRow("CR LF, add a line") << crlf << u"add a line"_s << "uno\r\ndós\r\ntres\r\nd"_ba;
    QTest::newRow("CR LF, delete a line") << crlf << u"delete a line"_s << "uno\r\ndós"_ba;
    QTest::newRow("CR LF, change one character") << crlf << u"change one character"_s << "xno\r\ndós\r\ntres"_ba;
    QTest::newRow("LF, add a line") << lf << u"add a line"_s << "uno\ndós\ntres\nd"_ba;
    QTest::newRow("LF, delete a line") << lf << u"delete a line"_s << "uno\ndós"_ba;
    QTest::newRow("LF, change one character") << lf << u"change one character"_s << "xno\ndós\ntres"_ba;
    // With no break in the stored value to follow, a new one is expected as CR LF; the NULL row
    // below expects the same.
    QTest::newRow("none, add a line") << none << u"add a line"_s << "uno dós tres\r\nd"_ba;
    // The only line goes, and an empty memo is no value at all.
    QTest::newRow("none, delete a line") << none << u"delete a line"_s << null;
    QTest::newRow("none, change one character") << none << u"change one character"_s << "xno dós tres"_ba;
    QTest::newRow("NULL, add a line") << null << u"add a line"_s << "\r\nd"_ba;
    QTest::newRow("NULL, delete a line") << null << u"delete a line"_s << null;
    QTest::newRow("NULL, change one character") << null << u"change one character"_s << "x"_ba;

    // Once the text changes, a value with both kinds comes back all CR LF: the lone LF after dós
    // turns into CR LF too.
    QTest::newRow("mixed, add a line") << "uno\r\ndós\ntres"_ba << u"add a line"_s
                                       << "uno\r\ndós\r\ntres\r\nd"_ba;
    QTest::newRow("CR LF, Shift+Enter") << crlf << u"add a line with Shift+Enter"_s << "uno\r\ndós\r\ntres\r\nd"_ba;
    QTest::newRow("LF, Shift+Enter") << lf << u"add a line with Shift+Enter"_s << "uno\ndós\ntres\nd"_ba;
    // The text ends as it began, so even the mixture must survive byte for byte; compare the mixed
    // row above, where a real change evens it out.
    QTest::newRow("mixed, typed and taken back") << "uno\r\ndós\ntres"_ba << u"type and take back"_s
                                                 << "uno\r\ndós\ntres"_ba;
    QTest::newRow("CR LF, typed and taken back") << crlf << u"type and take back"_s << crlf;
}

void tst_MemoLineBreaks::keepsStoredLineBreaks()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, edit);
    QFETCH(QByteArray, expected);

    WindowFixture fixture(1);
    // No WHERE is needed, as the fixture holds one row. The refresh below must follow, since the
    // window has not seen this update.
    fixture.database.exec("UPDATE documentos SET observacion = " + sqlValue(stored));
    TformMenuPrincipal& window = *fixture.window;
    window.tTabla().refresh();
    // Simulated keys reach the memo's editing reliably only in an active window, so this comes
    // before setFocus().
    fixture.showAndActivate();
    window.remarksMemo()->setFocus();

    applyEdit(window.remarksMemo(), edit);
    window.navigator()->button(DbNavigator::Post)->click();

    // Checked first, so that a failed post reports the program's own message and not just a
    // difference in bytes.
    QVERIFY2(fixture.dialogs.errors().isEmpty(), qPrintable(fixture.dialogs.errors().join(u'\n')));
    QVERIFY(!window.tTabla().isEditing());
    QCOMPARE(fixture.database.scalar("SELECT HEX(observacion) FROM documentos"), hexOrNull(expected));
}

QTEST_MAIN(tst_MemoLineBreaks)
#include "tst_memolinebreaks.moc"
