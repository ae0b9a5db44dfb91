#include "linesplitter.h"

#include <QTest>

// What the interpreter's tests leave out: a line too long for the buffer, and a full buffer.
// Lines split across reads and CR LF endings are covered there, through the link's framer.

namespace
{

QByteArray Bytes(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// As the link and the search read: an overlong line dropped before each read, what fits read,
// the complete lines taken.
struct Reader {
    LineSplitter lines;
    QByteArrayList taken;
    int dropped = 0;

    void take()
    {
        for (std::string_view line; !(line = lines.firstLine()).empty();) {
            taken << Bytes(line);
            lines.removeFront(int(line.size()));
        }
    }
    void receive(QByteArray bytes)
    {
        while (!bytes.isEmpty()) {
            dropped += lines.dropOverlongLine();
            const int n = lines.append({bytes.constData(), std::size_t(bytes.size())});
            bytes.remove(0, n);
            take();
        }
    }
};

} // namespace

class TestLineSplitter : public QObject
{
    Q_OBJECT
private slots:
    void overlongLines_data();
    void overlongLines();
    void fullBuffer();
    void skippingEnds_data();
    void skippingEnds();
};

void TestLineSplitter::overlongLines_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("partial");
    const QByteArray next = "\rBase:+050%\r";
    QTest::newRow("255 bytes and a CR fit")
        << QByteArrayList{QByteArray(255, 'x') + next}
        << QByteArrayList{QByteArray(255, 'x') + "\r", "Base:+050%\r"} << 0 << false;
    QTest::newRow("300 bytes in one read") << QByteArrayList{QByteArray(300, 'x') + next}
                                           << QByteArrayList{"Base:+050%\r"} << 1 << false;
    QTest::newRow("a full buffer, its CR in the next read")
        << QByteArrayList{QByteArray(256, 'x'), next} << QByteArrayList{"Base:+050%\r"} << 1
        << false;
    QTest::newRow("its rest over several reads")
        << QByteArrayList{QByteArray(256, 'x'), "yyy", QByteArray(300, 'y'), "yy" + next}
        << QByteArrayList{"Base:+050%\r"} << 1 << false;
    QTest::newRow("a line after the CR keeps its leading LF")
        << QByteArrayList{QByteArray(300, 'x') + "\r\nBase:+050%\r\n"}
        << QByteArrayList{"\nBase:+050%\r"} << 1 << true;
    QTest::newRow("two long lines")
        << QByteArrayList{QByteArray(300, 'x') + "\r" + QByteArray(700, 'y') + next}
        << QByteArrayList{"Base:+050%\r"} << 2 << false;
    QTest::newRow("its end not yet come")
        << QByteArrayList{QByteArray(300, 'x')} << QByteArrayList{} << 1 << true;
}

void TestLineSplitter::overlongLines()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, lines);
    QFETCH(int, dropped);
    QFETCH(bool, partial);
    Reader r;
    for (const QByteArray& chunk : chunks)
        r.receive(chunk);
    QCOMPARE(r.taken, lines);
    QCOMPARE(r.dropped, dropped);
    QCOMPARE(r.lines.hasPartialLine(), partial);
}

void TestLineSplitter::fullBuffer()
{
    // Complete lines that fill the buffer wait to be taken: they are no overlong line.
    LineSplitter lines;
    QByteArray full;
    while (full.size() < RxBufferSize)
        full += "ADC:1\r";
    QCOMPARE(lines.append({full.constData(), std::size_t(full.size())}), RxBufferSize);
    QCOMPARE(lines.freeBytes(), 0);
    QCOMPARE(lines.append("ADC:2\r"), 0);
    QVERIFY(!lines.dropOverlongLine());
    QCOMPARE(lines.completeLinesLength(), full.left(RxBufferSize).lastIndexOf('\r') + 1);
    QCOMPARE(Bytes(lines.firstLine()), QByteArray("ADC:1\r"));
    QVERIFY(lines.hasPartialLine()); // the cut-off "ADC:" at its end
    lines.removeFront(int(lines.firstLine().size()));
    QCOMPARE(lines.freeBytes(), 6);
}

void TestLineSplitter::skippingEnds_data()
{
    // A dropped line's rest is skipped until its CR comes, or the partial line is given up on
    // (the cleanup tick), or the buffer is emptied. A simulated line put in its place leaves
    // the board's bytes still skipped.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::newRow("its CR") << "" << QByteArrayList{"B\r"};
    QTest::newRow("partial line discarded") << "discard" << QByteArrayList{"yy\r", "B\r"};
    QTest::newRow("cleared") << "clear" << QByteArrayList{"yy\r", "B\r"};
    QTest::newRow("content replaced") << "replace" << QByteArrayList{"C\r", "B\r"};
}

void TestLineSplitter::skippingEnds()
{
    QFETCH(QString, then);
    QFETCH(QByteArrayList, lines);
    Reader r;
    r.receive(QByteArray(300, 'x'));
    QCOMPARE(r.dropped, 1);
    if (then == "discard")
        r.lines.discardPartialLine();
    else if (then == "clear")
        r.lines.clear();
    else if (then == "replace")
        r.lines.replace("C\r");
    QCOMPARE(r.lines.hasPartialLine(), then.isEmpty() || then == "replace");
    r.take();
    r.receive("yy\rB\r");
    QCOMPARE(r.taken, lines);
    QVERIFY(!r.lines.hasPartialLine());
}

QObject* NewLineSplitterTest()
{
    return new TestLineSplitter;
}

#include "tst_linesplitter.moc"
