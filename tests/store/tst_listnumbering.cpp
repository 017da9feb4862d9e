// How a list numbers the rows it holds of a table read a window at a time:
// from the end it was read at, with a count counted or estimated, corrected
// when the rows held cannot fit in it. No server needed.
#include "store/ListNumbering.h"

#include <QtTest>

// Checks renumbered() against a table of cases, each a run of held rows with its old numbers. The
// base is the number of rows before the first one held, so base + held may not exceed count. If
// the run does not touch an end of the table, room for at least one row must be left on that side.
class tst_ListNumbering : public QObject {
    Q_OBJECT

private slots:
    void renumbering_data();
    void renumbering();
};

void tst_ListNumbering::renumbering_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<int>("newBase");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<bool>("newExact");
    // held, base, count, exact, at start, at end -> base, count, exact
    QTest::newRow("every row held is the count") << 5 << 3 << 100 << false << true << true << 0 << 5 << true;
    QTest::newRow("no row at all") << 0 << 0 << 0 << true << true << true << 0 << 0 << true;
    QTest::newRow("at the start, counted") << 10 << 4 << 100 << true << true << false << 0 << 100 << true;
    // The 4 rows thought to come before are not there, so the estimate drops by 4 to 96.
    QTest::newRow("at the start, an estimate keeps the rows after")
        << 10 << 4 << 100 << false << true << false << 0 << 96 << false;
    // Not being at the end means an 11th row exists, which disproves the count of 10 and makes it
    // inexact.
    QTest::newRow("at the start, a count too small for one more row")
        << 10 << 0 << 10 << true << true << false << 0 << 11 << false;
    // 100 - 10 gives base 90.
    QTest::newRow("at the end, counted: numbered back from the count")
        << 10 << 50 << 100 << true << false << true << 90 << 100 << true;
    // The base is kept and the count becomes 50 + 10.
    QTest::newRow("at the end, estimated: the count follows the rows")
        << 10 << 50 << 100 << false << false << true << 50 << 60 << false;
    // 8 - 10 would be below zero. One row before and 10 held make 11.
    QTest::newRow("at the end, a row before it is always left")
        << 10 << 0 << 8 << true << false << true << 1 << 11 << false;
    QTest::newRow("in the middle, counted") << 10 << 40 << 100 << true << false << false << 40 << 100 << true;
    QTest::newRow("in the middle, estimated") << 10 << 40 << 1000 << false << false << false << 40 << 1000 << false;
    // The base moves up by 4, from -3 to 1, and the count with it.
    QTest::newRow("in the middle, numbered before row 1: the estimate grows")
        << 10 << -3 << 100 << false << false << false << 1 << 104 << false;
    QTest::newRow("in the middle, numbered before row 1, counted")
        << 10 << -3 << 100 << true << false << false << 1 << 100 << true;
    // 95 + 10 passes 100, so the base falls back to 100 - 10 - 1 = 89.
    QTest::newRow("in the middle, counted, too near the end: a row after it is left")
        << 10 << 95 << 100 << true << false << false << 89 << 100 << true;
    // The least that fits is 1 + 10 + 1 = 12.
    QTest::newRow("in the middle, counted, the count too small for the rows")
        << 10 << 5 << 8 << true << false << false << 1 << 12 << false;
    // An estimate gives way before the base does: 5 + 10 + 1 = 16.
    QTest::newRow("in the middle, estimated, too small for the rows")
        << 10 << 5 << 12 << false << false << false << 5 << 16 << false;
}

void tst_ListNumbering::renumbering()
{
    QFETCH(int, held);
    QFETCH(int, base);
    QFETCH(int, count);
    QFETCH(bool, exact);
    QFETCH(bool, atStart);
    QFETCH(bool, atEnd);
    QFETCH(int, newBase);
    QFETCH(int, newCount);
    QFETCH(bool, newExact);
    const ListNumbers numbers = renumbered(held, {base, count, exact}, atStart, atEnd);
    QCOMPARE(numbers.base, newBase);
    QCOMPARE(numbers.count, newCount);
    QCOMPARE(numbers.exact, newExact);
}

QTEST_GUILESS_MAIN(tst_ListNumbering)
#include "tst_listnumbering.moc"
