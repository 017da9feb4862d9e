/*
 * Checks that leftCodePoints() counts whole characters and not UTF-16 units, so a cut does not
 * split a surrogate pair. The rows cover plain text, pairs around the cut and halves without a
 * partner, and one slot runs them all.
 */
#include "common/CodePoints.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstCodePoints : public QObject {
    Q_OBJECT

private slots:
    void keepsWholeCharacters_data();
    void keepsWholeCharacters();
};

void TstCodePoints::keepsWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    const QString smiley = u"\U0001F600"_s; // a surrogate pair
    // The two halves of the smiley above, so high + low equals it and either one alone is a lone
    // surrogate.
    const QString high = QString(QChar(0xD83D));
    const QString low = QString(QChar(0xDE00));

    QTest::newRow("empty") << QString() << 3 << QString();
    QTest::newRow("none wanted") << u"abc"_s << 0 << QString();
    QTest::newRow("none wanted, pair first") << smiley + u"a"_s << 0 << QString();
    QTest::newRow("shorter than the count") << u"ab"_s << 10 << u"ab"_s;
    QTest::newRow("exactly the count") << u"abc"_s << 3 << u"abc"_s;
    QTest::newRow("cut") << u"abcdef"_s << 4 << u"abcd"_s;
    QTest::newRow("BMP letters are one each") << u"ñáü€"_s << 2 << u"ñá"_s;

    QTest::newRow("pair counts as one") << smiley + smiley + smiley << 2 << smiley + smiley;
    // Two characters but three units: a cut by units would end between the halves.
    QTest::newRow("pair just inside the cut") << u"a"_s + smiley + u"b"_s << 2 << u"a"_s + smiley;
    QTest::newRow("pair just outside the cut") << u"ab"_s + smiley << 2 << u"ab"_s;
    QTest::newRow("pair at the end, count larger") << u"a"_s + smiley << 5 << u"a"_s + smiley;

    // A surrogate without its partner is one character, and never takes the
    // character after it along.
    QTest::newRow("lone high before a letter") << high + u"xy"_s << 1 << high;
    QTest::newRow("lone high at the end") << u"ab"_s + high << 3 << u"ab"_s + high;
    QTest::newRow("lone high at the cut") << u"ab"_s + high + u"c"_s << 3 << u"ab"_s + high;
    QTest::newRow("lone low") << low + u"xy"_s << 1 << low;
    QTest::newRow("low then high is no pair") << low + high + u"x"_s << 1 << low;
    // The first high has no low after it and counts as one; the second joins the low as the other,
    // so two characters keep three units.
    QTest::newRow("two highs, then a pair") << high + high + low + u"x"_s << 2 << high + high + low;
    QTest::newRow("pair after a lone low") << low + smiley + u"x"_s << 2 << low + smiley;
}

void TstCodePoints::keepsWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    // QTEST needs the same type as the "expected" column, hence toString().
    QTEST(leftCodePoints(text, count).toString(), "expected");
}

QTEST_GUILESS_MAIN(TstCodePoints)
#include "tst_codepoints.moc"
