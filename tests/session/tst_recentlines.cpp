/*
 * Fills a fresh RecentLines with one line a second for each table row, then asks for the lines as
 * of the newest one's moment, checking how many remain, that the byte bound holds, and that a
 * millisecond past the span none are left.
 */
#include "recentlines.h"

#include <QTest>

class TestRecentLines : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheSpanAndTheSize_data();
    void keepsTheSpanAndTheSize();
};

void TestRecentLines::keepsTheSpanAndTheSize_data()
{
    QTest::addColumn<qint64>("spanMs");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("count");     // lines added, one a second
    QTest::addColumn<int>("lineChars"); // of each
    QTest::addColumn<int>("kept");
    QTest::newRow("all within the span") << qint64(60'000) << qint64(1 << 20) << 10 << 10 << 10;
    // Lines fall at seconds 0 to 29 and are asked for at 29, so 19 to 29 stay: eleven, since a
    // line exactly 10 s old still counts.
    QTest::newRow("older than the span go") << qint64(10'000) << qint64(1 << 20) << 30 << 10 << 11;
    // 100 characters are 200 bytes: five lines fit into 1000 bytes.
    QTest::newRow("beyond the size the oldest go")
        << qint64(60'000) << qint64(1000) << 20 << 100 << 5;
    // 2000 characters are 4000 bytes, yet one line must remain: it is shortened, not dropped.
    QTest::newRow("a line larger than the bound is cut to it")
        << qint64(60'000) << qint64(1000) << 1 << 2000 << 1;
}

void TestRecentLines::keepsTheSpanAndTheSize()
{
    QFETCH(qint64, spanMs);
    QFETCH(qint64, maxBytes);
    QFETCH(int, count);
    QFETCH(int, lineChars);
    QFETCH(int, kept);
    RecentLines lines(spanMs, maxBytes);
    const QDateTime start(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC);
    for (int i = 0; i < count; ++i)
        lines.add(start.addSecs(i), QString(lineChars, QChar('a' + i % 26)));
    // The first line is at second 0, hence the minus one.
    const QDateTime last = start.addSecs(count - 1);
    const QStringList out = lines.lines(last);
    QCOMPARE(out.size(), kept);
    QVERIFY(lines.bytes() <= maxBytes);
    // The newest is kept, with its moment.
    QVERIFY2(out.constLast().startsWith(last.toString(Qt::ISODateWithMs) + "  "),
             qPrintable(out.constLast()));
    // Later, the span has passed for all of them.
    QVERIFY(lines.lines(last.addMSecs(spanMs + 1)).isEmpty());
}

QTEST_GUILESS_MAIN(TestRecentLines)
#include "tst_recentlines.moc"
