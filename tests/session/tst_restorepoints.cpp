/*
 * Checks how restore points are named, pruned, read back and refused, each test that writes files
 * doing so in a temporary folder of its own. Saved() builds the values from a number of seconds,
 * so a test can rebuild the name or the values it expects instead of remembering them.
 */
#include "restorepoints.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The restore points as the session keeps them: one values file a confirmed save, named so that
// no board's text reaches another folder, the newest kept.

namespace
{

// Equal arguments give equal values, and a later second gives a name that sorts later.
ValuesFile Saved(qint64 second, const QString& product = "BRV-FFV-01")
{
    ValuesFile values;
    values.time = QDateTime(QDate(2026, 12, 31), QTime(18, 0), Qt::UTC).addSecs(second);
    values.programVersion = "1.0";
    values.productId = product;
    values.baseRaw = 100;
    values.coldstartPercent = 350;
    return values;
}

} // namespace

class TestRestorePoints : public QObject
{
    Q_OBJECT
private slots:
    void fileName_data();
    void fileName();
    void keepsTheNewest();
    void readsBack();
    void folderThatCannotBeMade();
};

void TestRestorePoints::fileName_data()
{
    QTest::addColumn<QString>("product"); // "-" for none told
    QTest::addColumn<QString>("name");
    const QString time = "20261231-180000-000Z";
    QTest::newRow("a product id") << "BRV-FFV-01" << time + "-BRV-FFV-01.brenvo";
    QTest::newRow("none told") << "-" << time + ".brenvo";
    // One separating dash, then one for each character not kept: the six of "../../" make seven
    // dashes before "etc", and the last slash makes the one before "x".
    QTest::newRow("a path in it") << "../../etc/x" << time + "-------etc-x.brenvo";
    QTest::newRow("a Windows path") << "C:\\a b" << time + "-C--a-b.brenvo";
    QTest::newRow("accented") << "Dem\u00f3" << time + "-Dem-.brenvo";
    QTest::newRow("long") << QString(60, 'A') << time + "-" + QString(40, 'A') + ".brenvo";
}

void TestRestorePoints::fileName()
{
    QFETCH(QString, product);
    QFETCH(QString, name);
    // The column holds plain strings, so "-" is turned into an empty optional here.
    const std::optional<QString> id = product == "-" ? std::nullopt : std::optional(product);
    QCOMPARE(RestorePoints::FileName(Saved(0).time, id), name);
}

void TestRestorePoints::keepsTheNewest()
{
    QTemporaryDir dir;
    const RestorePoints points(dir.filePath("restore-points"));
    // What someone put there is not ours to remove.
    QVERIFY(QDir().mkpath(dir.filePath("restore-points/folder.brenvo")));
    QFile other(dir.filePath("restore-points/notes.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // Seconds 0 to Kept + 2 are saved, three too many: 0, 1 and 2 must go, which leaves second 3
    // as the first name and Kept + 2 as the last.
    for (int second = 0; second < RestorePoints::Kept + 3; ++second)
        QVERIFY(points.add(Saved(second)).isEmpty());
    const QStringList kept = points.files();
    // The folder ends in .brenvo too; were it counted, the size would be off.
    QCOMPARE(kept.size(), RestorePoints::Kept);
    QCOMPARE(kept.first(), RestorePoints::FileName(Saved(3).time, QString("BRV-FFV-01")));
    QCOMPARE(kept.last(),
             RestorePoints::FileName(Saved(RestorePoints::Kept + 2).time, QString("BRV-FFV-01")));
    QVERIFY(QFileInfo(dir.filePath("restore-points/folder.brenvo")).isDir());
    QVERIFY(QFileInfo::exists(dir.filePath("restore-points/notes.txt")));
}

void TestRestorePoints::readsBack()
{
    QTemporaryDir dir;
    const RestorePoints points(dir.filePath("restore-points"));
    // The name cannot hold this id unchanged, so the id read back has to come from the file's
    // contents.
    QVERIFY(points.add(Saved(5, "../x")).isEmpty());
    QCOMPARE(points.files().size(), 1);
    const ValuesFileRead read = ReadValuesFileAt(QDir(points.folder()).filePath(points.files()[0]));
    QVERIFY2(read.values, qPrintable(read.problem));
    QCOMPARE(*read.values, Saved(5, "../x"));
}

void TestRestorePoints::folderThatCannotBeMade()
{
    QTemporaryDir dir;
    // A plain file stands where a parent folder is needed, so making the path fails whatever
    // rights the user has.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const RestorePoints points(dir.filePath("file/restore-points"));
    QCOMPARE(points.add(Saved(0)), QString("its folder cannot be made"));
}

QTEST_GUILESS_MAIN(TestRestorePoints)
#include "tst_restorepoints.moc"
