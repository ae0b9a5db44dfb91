/*
 * Runs ReadRegularFile on real paths: files written to a temporary folder, a file of /proc, a
 * folder, a link to a device and a name that does not exist. The function returns an empty string
 * on success and a reason otherwise. The content arrives through its second argument, which must
 * be empty after a failure. The third argument is the largest size accepted, and some calls leave
 * it at its default.
 */
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Reading the files that users edit and share, through the system's own calls.

class TestRegularFile : public QObject
{
    Q_OBJECT
private slots:
    void readRegularFile_data();
    void readRegularFile();
    void readRegularFileLargerThanItsSize();
    void notRegular_data();
    void notRegular();
    void missing();
    void utf8Names();
};

void TestRegularFile::readRegularFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qsizetype>("bound");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QByteArray() << qsizetype(16) << "";
    QTest::newRow("under the bound") << QByteArray("Language=EN\n") << qsizetype(16) << "";
    // The bound is inclusive: 16 bytes pass with a bound of 16, and 17 fail.
    QTest::newRow("at the bound") << QByteArray(16, 'x') << qsizetype(16) << "";
    QTest::newRow("one byte over")
        << QByteArray(17, 'x') << qsizetype(16) << "it is larger than 16 bytes";
    // The message states the bound, not the file's size, and in MiB here: 1 << 20 is 1048576
    // bytes.
    QTest::newRow("1 MiB over") << QByteArray((1 << 20) + 1, 'x') << qsizetype(1 << 20)
                                << "it is larger than 1 MiB";
}

void TestRegularFile::readRegularFile()
{
    QFETCH(QByteArray, content);
    QFETCH(qsizetype, bound);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes QFile's buffer, so the reader finds the whole content in the file.
    file.close();
    // Old content shows whether the call replaces or clears the string; one left untouched or
    // appended to would fail below.
    std::string bytes = "left from before";
    const std::string why =
        ReadRegularFile(file.fileName().toStdString(), bytes, std::size_t(bound));
    QCOMPARE(QString::fromStdString(why), problem);
    QCOMPARE(QByteArray::fromStdString(bytes), problem.isEmpty() ? content : QByteArray());
}

void TestRegularFile::readRegularFileLargerThanItsSize()
{
    if (!QFileInfo::exists("/proc/self/maps"))
        QSKIP("no /proc on this system");
    // Files of /proc say they are empty and are not: what is read counts, not what fstat said.
    std::string bytes;
    QCOMPARE(QString::fromStdString(ReadRegularFile("/proc/self/maps", bytes)), QString());
    QVERIFY(bytes.size() > 64);
    QVERIFY(bytes.find("[stack]") != std::string::npos);
    // A reported size of 0 would pass the bound of 16, so the bound has to hold for the bytes
    // actually read.
    QCOMPARE(ReadRegularFile("/proc/self/maps", bytes, 16),
             std::string("it is larger than 16 bytes"));
    QVERIFY(bytes.empty());
}

void TestRegularFile::notRegular_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a folder") << "folder"
                              << "it is a folder";
    QTest::newRow("linked to /dev/zero, which never ends") << "zero"
                                                           << "it is not a regular file";
}

void TestRegularFile::notRegular()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("Language_EN.ini");
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("Language_EN.ini"));
    } else {
        if (!QFileInfo::exists("/dev/zero"))
            QSKIP("no /dev/zero on this system");
        // The path carries a language file's name, but opening it follows the link to the device.
        QVERIFY(QFile::link("/dev/zero", path));
    }
    std::string bytes = "left from before";
    QCOMPARE(QString::fromStdString(ReadRegularFile(path.toStdString(), bytes)), problem);
    QVERIFY(bytes.empty());
}

void TestRegularFile::missing()
{
    QTemporaryDir dir;
    std::string bytes = "left from before";
    // Any reason will do here; its wording is not compared.
    QVERIFY(!ReadRegularFile(dir.filePath("none").toStdString(), bytes).empty());
    QVERIFY(bytes.empty());
}

void TestRegularFile::utf8Names()
{
    // Paths are UTF-8 on every system; Windows takes them as wide names.
    QTemporaryDir dir;
    QFile file(dir.filePath("Nyelv_\u00E1rv\u00EDz.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // \xE1 is á as a single byte in code page 1250 and is not valid UTF-8 here. Comparing byte
    // arrays below shows that neither it nor the CR LF is converted.
    file.write("menuFile=F\xE1jl\r\n");
    file.close();
    std::string bytes;
    QCOMPARE(QString::fromStdString(ReadRegularFile(file.fileName().toStdString(), bytes)),
             QString());
    QCOMPARE(QByteArray::fromStdString(bytes), QByteArray("menuFile=F\xE1jl\r\n"));
}

QTEST_GUILESS_MAIN(TestRegularFile)

#include "tst_regularfile.moc"
