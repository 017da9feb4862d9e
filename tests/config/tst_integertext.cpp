/*
 * Checks the conversion of settings text to a 32-bit integer. One table pairs each text with
 * either a number or a refusal, and convertsText() chooses between comparing the result and
 * expecting a DossavaError. A second table fixes the message of that error, which quotes the text
 * exactly as it was given. The accepted form is leading blanks, one optional sign, an optional hex
 * prefix and then at least one ASCII digit, with nothing after the digits.
 */
#include "common/DossavaError.h"
#include "config/IntegerText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstIntegerText : public QObject {
    Q_OBJECT

private slots:
    void convertsText_data();
    void convertsText();
    void errorQuotesTextAsGiven_data();
    void errorQuotesTextAsGiven();
};

void TstIntegerText::convertsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Rows that are not valid carry 0 here, which the test does not compare.
    QTest::addColumn<qint32>("expected");

    // Port numbers as they appear in settings files written for the original.
    QTest::newRow("decimal") << u"3306"_s << true << 3306;
    QTest::newRow("leading zero is decimal, not octal") << u"03306"_s << true << 3306;
    QTest::newRow("zero") << u"0"_s << true << 0;
    QTest::newRow("minus zero") << u"-0"_s << true << 0;
    QTest::newRow("many leading zeros") << u"000000000000000000012"_s << true << 12;
    QTest::newRow("minus") << u"-5"_s << true << -5;
    QTest::newRow("plus") << u"+7"_s << true << 7;

    // 12*256 + 14*16 + 10 = 3306. The rows below reach the same number through the other prefixes
    // and letter cases.
    QTest::newRow("dollar hex") << u"$CEA"_s << true << 3306;
    QTest::newRow("dollar hex lower case") << u"$cea"_s << true << 3306;
    QTest::newRow("0x hex") << u"0xCEA"_s << true << 3306;
    QTest::newRow("0X hex") << u"0XcEa"_s << true << 3306;
    QTest::newRow("x hex") << u"xCEA"_s << true << 3306;
    QTest::newRow("X hex") << u"XCEA"_s << true << 3306;
    QTest::newRow("hex with leading zeros") << u"$00000000FF"_s << true << 255;
    // The sign comes before the prefix and applies to the whole number: hex 10 is 16, so the
    // result is -16.
    QTest::newRow("minus dollar hex") << u"-$10"_s << true << -16;
    QTest::newRow("plus dollar hex") << u"+$10"_s << true << 16;
    QTest::newRow("minus 0x hex") << u"-0x10"_s << true << -16;

    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would start
    // from a wider type.
    QTest::newRow("smallest") << u"-2147483648"_s << true << qint32(-2147483647 - 1);
    QTest::newRow("largest 0x") << u"0x7FFFFFFF"_s << true << 2147483647;
    QTest::newRow("largest dollar") << u"$7FFFFFFF"_s << true << 2147483647;
    // The magnitude 2147483648 is accepted with a minus and refused without one, so the range
    // check has to take the sign into account.
    QTest::newRow("smallest hex") << u"-$80000000"_s << true << qint32(-2147483647 - 1);
    QTest::newRow("one past largest") << u"2147483648"_s << false << 0;
    QTest::newRow("one past smallest") << u"-2147483649"_s << false << 0;
    // Hex digits are a magnitude and not a bit pattern. This is 2147483648, one too many, and
    // $FFFFFFFF below is likewise refused and not read as -1.
    QTest::newRow("hex past largest") << u"$80000000"_s << false << 0;
    QTest::newRow("hex all ones") << u"$FFFFFFFF"_s << false << 0;
    QTest::newRow("hex past smallest") << u"-$80000001"_s << false << 0;
    // Wraps to a small number if overflow is only checked at the end.
    QTest::newRow("wraps 64 bits") << u"18446744073709551628"_s << false << 0;
    QTest::newRow("very long") << u"99999999999999999999999999999999"_s << false << 0;

    // Blanks, tabs, line breaks and NUL are skipped at the start, before any sign. The same
    // characters after the digits, the sign or the prefix make the text invalid.
    QTest::newRow("leading space") << u" 12"_s << true << 12;
    QTest::newRow("leading tab and line breaks") << u"\t\r\n 12"_s << true << 12;
    QTest::newRow("leading NUL") << (QString(QChar(u'\0')) + u"12"_s) << true << 12;
    QTest::newRow("leading blanks before sign") << u"  -12"_s << true << -12;
    QTest::newRow("trailing space") << u"12 "_s << false << 0;
    QTest::newRow("trailing line break") << u"12\n"_s << false << 0;
    QTest::newRow("blank after sign") << u"- 5"_s << false << 0;
    QTest::newRow("blank after hex prefix") << u"$ 1"_s << false << 0;
    // The escape takes exactly four hex digits, so this is a non-breaking space followed by 12.
    // That space is not among the blanks skipped.
    QTest::newRow("non-breaking space before") << u"\u00A012"_s << false << 0;

    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("only blanks") << u"   "_s << false << 0;
    QTest::newRow("letters") << u"abc"_s << false << 0;
    // A prefix or a sign alone is not a zero: at least one digit has to follow.
    QTest::newRow("bare 0x") << u"0x"_s << false << 0;
    QTest::newRow("bare dollar") << u"$"_s << false << 0;
    QTest::newRow("bare x") << u"x"_s << false << 0;
    QTest::newRow("bare minus") << u"-"_s << false << 0;
    QTest::newRow("bare plus") << u"+"_s << false << 0;
    QTest::newRow("two signs") << u"+-5"_s << false << 0;
    QTest::newRow("double minus") << u"--5"_s << false << 0;
    QTest::newRow("sign after hex prefix") << u"$-1"_s << false << 0;
    QTest::newRow("two hex prefixes") << u"0x$1"_s << false << 0;
    QTest::newRow("hex letter in decimal") << u"12a"_s << false << 0;
    QTest::newRow("beyond hex digits") << u"0x1G"_s << false << 0;
    QTest::newRow("decimal point") << u"1.0"_s << false << 0;
    QTest::newRow("exponent") << u"1e3"_s << false << 0;
    QTest::newRow("digit separator") << u"1,000"_s << false << 0;
    // Unicode counts these as decimal digits, and QChar::isDigit() would accept them. Only 0 to 9
    // may pass.
    QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << false << 0;
    QTest::newRow("fullwidth digits") << u"\uFF11\uFF12"_s << false << 0;
}

void TstIntegerText::convertsText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint32, expected);

    if (valid) {
        QCOMPARE(textToInt32(text), expected);
    } else {
        // Fails both when nothing is thrown and when the exception is of another type.
        QVERIFY_THROWS_EXCEPTION(DossavaError, textToInt32(text));
    }
}

void TstIntegerText::errorQuotesTextAsGiven_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The leading blank is skipped for the conversion, yet the message shows it, so the user sees
    // what the file holds.
    QTest::newRow("blanks kept") << u" 12 "_s << u"' 12 ' is not a valid integer value"_s;
    QTest::newRow("empty") << QString() << u"'' is not a valid integer value"_s;
    QTest::newRow("out of range") << u"$80000000"_s << u"'$80000000' is not a valid integer value"_s;
    // Text that looks like a QString::arg() placeholder has to come out unchanged. A further arg()
    // call on a message that already holds it would replace part of it.
    QTest::newRow("placeholder-like text") << u"%1%2"_s << u"'%1%2' is not a valid integer value"_s;
}

void TstIntegerText::errorQuotesTextAsGiven()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    try {
        textToInt32(text);
        QFAIL("no exception thrown");
    } catch (const DossavaError& error) {
        QCOMPARE(error.userMessage(), message);
        // A conversion error carries no server error number, which is reported as 0.
        QCOMPARE(error.serverErrorNumber(), 0u);
    }
}

QTEST_GUILESS_MAIN(TstIntegerText)
#include "tst_integertext.moc"
