// The rows a view holds of a table read a window at a time: reads at the
// window's edges, trimming, and rows stored as new records that stay where
// the user added them. No server needed: the rows come from a table of keys.
#include "store/KeyedRowWindow.h"

#include <QtTest>

#include <algorithm>

namespace {

// A table of rows (key, name) in key order, read as a keyed RowSource reads.
class KeyTable final : public RowSource {
public:
    // Sorts the keys once; the binary searches below depend on that order, so a case may list them
    // in any.
    explicit KeyTable(std::vector<int> keys) : keys_(std::move(keys)) { std::sort(keys_.begin(), keys_.end()); }

    // Inserts at the key's sorted place, so that later reads come upon it as they would a record
    // stored on the server.
    void add(int key)
    {
        keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key), key);
    }

    std::vector<Record> opening(int rows) override { return slice(0, rows); }
    // Rows strictly above the key, or from the start when the key is empty. With keys 1 to 10,
    // after 3 for three rows starts at index 3 and gives 4 5 6.
    std::vector<Record> after(const Record& key, int rows) override
    {
        return slice(key.empty() ? 0 : firstAbove(number(key)), rows);
    }
    // The rows nearest below the key, still in ascending order; an empty key stands for the end of
    // the table. Before 5 for two rows: end is 4, start 2, giving 3 4.
    std::vector<Record> before(const Record& key, int rows) override
    {
        const int end = key.empty() ? int(keys_.size()) : firstFrom(number(key));
        const int start = std::max(0, end - rows);
        return slice(start, end - start);
    }
    // The key's row counts among countFrom, and before tells how many rows precede it, fewer than
    // asked near the start. Around 6 with 1 and 2 gives 5 6 7, with before at 1. Unlike after and
    // before, it needs a key that is not empty.
    std::vector<Record> around(const Record& key, int countBefore, int countFrom, int& before) override
    {
        const int at = firstFrom(number(key));
        const int start = std::max(0, at - countBefore);
        before = at - start;
        return slice(start, before + countFrom);
    }

    // The name is the same in all rows, so the tests tell them apart by key.
    static Record row(int key) { return {CellValue::of(QByteArray::number(key)), CellValue::of("fila")}; }

private:
    static int number(const Record& key) { return key.front().bytes.toInt(); }
    // firstFrom includes the key itself and firstAbove passes over it. Both answer the number of
    // keys when there is nothing further, which slice turns into an empty read.
    int firstFrom(int key) const { return int(std::lower_bound(keys_.begin(), keys_.end(), key) - keys_.begin()); }
    int firstAbove(int key) const { return int(std::upper_bound(keys_.begin(), keys_.end(), key) - keys_.begin()); }
    // Cuts off at the end of the table but does not check start, which callers must keep from
    // being negative.
    std::vector<Record> slice(int start, int rows) const
    {
        std::vector<Record> read;
        for (int i = start; i < std::min(int(keys_.size()), start + rows); ++i)
            read.push_back(row(keys_[size_t(i)]));
        return read;
    }

    std::vector<int> keys_;
};

// The columns follow the order of the cells made by KeyTable::row, with the key first.
std::vector<ColumnInfo> keyAndName()
{
    ColumnInfo key{.name = QStringLiteral("id"), .kind = ColumnKind::Integer, .isPrimaryKey = true};
    ColumnInfo name{.name = QStringLiteral("nombre"), .kind = ColumnKind::String};
    return {key, name};
}

// Both ends are included.
std::vector<int> range(int from, int to)
{
    std::vector<int> keys;
    for (int key = from; key <= to; ++key)
        keys.push_back(key);
    return keys;
}

// Lists the rows as held, which is not key order once a row has been placed.
QString keysText(const KeyedRowWindow& window)
{
    QStringList keys;
    for (const Record& row : window.rows())
        keys << QString::fromUtf8(row.front().bytes);
    return keys.join(' ');
}

// The dash tells a window without a key from one whose key reads as empty text.
QString keyText(const Record& key)
{
    return key.empty() ? QStringLiteral("-") : QString::fromUtf8(key.front().bytes);
}

// Runs one step of a case ("after 3", "trimFront 4 2", ...) and returns the
// rows read and joined by a read, "" for any other step.
QString runStep(const QString& step, KeyedRowWindow& window, KeyTable& table)
{
    const QStringList words = step.split(' ');
    // A missing word counts as 0, and negative numbers work: "trimFront 2 -1" passes -1.
    auto arg = [&](int i) { return words.value(i).toInt(); };
    // The two numbers differ when a row read is already held as a placed row: "8/7" means eight
    // read and seven added.
    auto joined = [](KeyedRowWindow::Joined rows) { return QStringLiteral("%1/%2").arg(rows.read).arg(rows.joined); };
    const QString& op = words.front();
    if (op == "open")
        window.replace(table.opening(arg(1)));
    else if (op == "around") {
        // Only there because around has to report it; the steps make no use of it.
        int before = 0;
        window.replace(table.around({CellValue::of(QByteArray::number(arg(1)))}, arg(2), arg(3), before));
    } else if (op == "after")
        return joined(window.readAfter(table, arg(1)));
    else if (op == "before")
        return joined(window.readBefore(table, arg(1)));
    else if (op == "trimFront")
        return QString::number(window.trimFront(arg(1), arg(2)));
    else if (op == "trimBack")
        return QString::number(window.trimBack(arg(1), arg(2)));
    else if (op == "place") {
        // Stored on the server as well, where the next reads find it.
        table.add(arg(2));
        // The first number is a position in the window, the second a key: "place 1 11" on 1 2 3
        // gives 1 11 2 3.
        window.place(arg(1), KeyTable::row(arg(2)));
    } else if (op == "erase")
        window.erase(arg(1));
    else
        qFatal("unknown step %s", qPrintable(step));
    // Empty, so that steps() keeps the answer of an earlier read or trim.
    return {};
}

}

// Most of the behaviour is covered by steps(), which plays short scripts against a fresh KeyTable
// and window; a new case there is one more data row. Rows without a key cannot be read by key, so
// they have a test of their own.
class tst_KeyedRowWindow : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void tableWithoutKey();
};

void tst_KeyedRowWindow::steps_data()
{
    QTest::addColumn<std::vector<int>>("table");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("lowKey");
    QTest::addColumn<QString>("highKey");
    // What the last read or trim answered: read/joined, or how many dropped.
    QTest::addColumn<QString>("answer");
    const std::vector<int> ten = range(1, 10);

    QTest::newRow("after the high key") << ten << QStringList{"open 3", "after 3"} << "1 2 3 4 5 6" << "1" << "6"
                                        << "3/3";
    // The window opens with 5 6 7, and the read before 5 puts 3 4 in front.
    QTest::newRow("before the low key") << ten << QStringList{"around 6 1 2", "before 2"} << "3 4 5 6 7" << "3"
                                        << "7" << "2/2";
    QTest::newRow("short read at the end") << range(1, 5) << QStringList{"open 3", "after 3"} << "1 2 3 4 5" << "1"
                                           << "5" << "2/2";
    QTest::newRow("nothing after the last row") << ten << QStringList{"open 10", "after 3"} << "1 2 3 4 5 6 7 8 9 10"
                                                << "1" << "10" << "0/0";
    QTest::newRow("nothing before the first row") << ten << QStringList{"open 3", "before 3"} << "1 2 3" << "1" << "3"
                                                  << "0/0";
    // An empty window has no keys, so the read starts from the table's edge: the start for after,
    // the end for before.
    QTest::newRow("from no row, after reads the start") << ten << QStringList{"open 0", "after 3"} << "1 2 3" << "1"
                                                        << "3" << "3/3";
    QTest::newRow("from no row, before reads the end") << ten << QStringList{"open 0", "before 3"} << "8 9 10" << "8"
                                                       << "10" << "3/3";
    QTest::newRow("empty table") << std::vector<int>{} << QStringList{"open 3", "after 3", "before 3"} << "" << "-"
                                 << "-" << "0/0";

    // The first number is the limit and the second the position of a row that must stay. Six rows
    // less a limit of four drops two.
    QTest::newRow("trim front to the limit") << ten << QStringList{"open 6", "trimFront 4 5"} << "3 4 5 6" << "3"
                                             << "6" << "2";
    // The limit of 2 would drop four rows, but position 1 has to stay, so only the row before it
    // goes.
    QTest::newRow("trim front keeps the kept row") << ten << QStringList{"open 6", "trimFront 2 1"} << "2 3 4 5 6"
                                                   << "2" << "6" << "1";
    // Without a row to keep, nothing is dropped, even over the limit.
    QTest::newRow("trim front from no current row") << ten << QStringList{"open 6", "trimFront 2 -1"}
                                                    << "1 2 3 4 5 6" << "1" << "6" << "0";
    QTest::newRow("trim back to the limit") << ten << QStringList{"open 6", "trimBack 4 0"} << "1 2 3 4" << "1" << "4"
                                            << "2";
    // Position 4 holds key 5, so only key 6 may go although the limit is 2.
    QTest::newRow("trim back keeps the kept row") << ten << QStringList{"open 6", "trimBack 2 4"} << "1 2 3 4 5"
                                                  << "1" << "5" << "1";
    QTest::newRow("within the limit nothing goes") << ten << QStringList{"open 3", "trimFront 3 2", "trimBack 3 0"}
                                                   << "1 2 3" << "1" << "3" << "0";
    QTest::newRow("reads go on from the keys left by a trim")
        << ten << QStringList{"open 6", "trimBack 3 0", "after 2"} << "1 2 3 4 5" << "1" << "5" << "2/2";

    // The read goes on from 3, not from the placed 11, and brings 4 to 11: eight rows, of which 11
    // is already shown.
    QTest::newRow("placed row read again is not shown twice")
        << range(1, 10) << QStringList{"open 3", "place 1 11", "after 20"} << "1 11 2 3 4 5 6 7 8 9 10" << "1" << "11"
        << "8/7";
    // The read brings 4 5 6; 5 stays where it was placed, and the high key still moves on to 6.
    QTest::newRow("placed row inside the keys read next")
        << std::vector<int>{1, 2, 3, 4, 6, 7} << QStringList{"open 3", "place 0 5", "after 3"} << "5 1 2 3 4 6" << "1"
        << "6" << "3/2";
    // Nothing joins, yet the low key becomes 2: the read has covered that key, and the next one
    // must start below it.
    QTest::newRow("placed row read before the window")
        << std::vector<int>{5, 6, 7} << QStringList{"open 3", "place 3 2", "before 3"} << "5 6 7 2" << "2" << "7"
        << "1/0";
    // The trim leaves 11 3. The low key has to be 3, so that the next read brings 2; counting from
    // 11 it would bring 10.
    QTest::newRow("low key skips a placed row left first by a trim")
        << ten << QStringList{"open 3", "place 2 11", "trimFront 2 5", "before 1"} << "2 11 3" << "2" << "3" << "1/1";
    // The trim leaves 1 12. The high key has to be 1: a read after 12 would find nothing and 2 and
    // 3 would be lost to the view.
    QTest::newRow("high key skips a placed row left last by a trim")
        << ten << QStringList{"open 3", "place 1 12", "trimBack 2 0", "after 1"} << "1 12 2" << "1" << "2" << "1/1";
    // Once dropped, 11 no longer counts as shown, so the read that reaches it adds it in key
    // order.
    QTest::newRow("a placed row trimmed is read again")
        << ten << QStringList{"open 3", "place 0 11", "trimFront 3 1", "after 20"} << "1 2 3 4 5 6 7 8 9 10 11" << "1"
        << "11" << "8/8";
    QTest::newRow("a placed row erased is read again")
        << ten << QStringList{"open 3", "place 3 11", "erase 3", "after 20"} << "1 2 3 4 5 6 7 8 9 10 11" << "1"
        << "11" << "8/8";
    // Opening again starts with no memory of 11: the read after 2 brings 3 to 11, and all nine
    // join.
    QTest::newRow("replacing forgets placed rows")
        << ten << QStringList{"open 3", "place 3 11", "open 2", "after 20"} << "1 2 3 4 5 6 7 8 9 10 11" << "1"
        << "11" << "9/9";
}

void tst_KeyedRowWindow::steps()
{
    QFETCH(std::vector<int>, table);
    QFETCH(QStringList, steps);
    // Each case has a table of its own, so the keys added by "place" do not reach the next.
    KeyTable source(table);
    KeyedRowWindow window(keyAndName());
    QString answer;
    // The last answer that is not empty wins: in "trimBack 3 0" followed by "after 2", the read's.
    for (const QString& step : steps)
        if (QString said = runStep(step, window, source); !said.isEmpty())
            answer = said;
    QTEST(keysText(window), "held");
    QTEST(keyText(window.lowKey()), "lowKey");
    QTEST(keyText(window.highKey()), "highKey");
    QTEST(answer, "answer");
}

void tst_KeyedRowWindow::tableWithoutKey()
{
    // Every row's key is empty: a row placed must not hide the others, which
    // have the same empty key.
    KeyedRowWindow window({ColumnInfo{.name = QStringLiteral("nombre"), .kind = ColumnKind::String}});
    // The rows carry a number in their first cell, but no column is marked as key, so the window
    // has nothing to tell them apart by.
    window.replace({KeyTable::row(1), KeyTable::row(2)});
    window.place(1, KeyTable::row(3));
    // Appended directly, as without keys there is no place to read on from. The row must join
    // although its empty key equals that of the placed row.
    QCOMPARE(window.append({KeyTable::row(4)}).joined, 1);
    // Two rows replaced, one placed and one appended.
    QCOMPARE(window.size(), 4);
    QVERIFY(window.lowKey().empty());
    QVERIFY(window.highKey().empty());
}

QTEST_GUILESS_MAIN(tst_KeyedRowWindow)
#include "tst_keyedrowwindow.moc"
