/*
 * Checks how a language file is split into lines, how a key is looked up in them, and how a text
 * falls back to English. The three tests follow the path of the data from raw bytes to lines, then
 * to a value and then to the text shown. Each gets its rows from the _data slot of the same name,
 * and the lines and values are handled as bytes of the file's own encoding.
 */
#include "languagefile.h"

#include <QTest>

#include <string>
#include <vector>

class TestLanguageFile : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void lookup_data();
    void lookup();
    void languageText_data();
    void languageText();
};

void TestLanguageFile::split_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList two{"a=1", "b=2"};
    // CR LF must count as one break, or an empty line would appear between the two. The break at
    // the end adds no line either.
    QTest::newRow("CR LF") << QByteArray("a=1\r\nb=2\r\n") << two;
    QTest::newRow("CR") << QByteArray("a=1\rb=2\r") << two;
    QTest::newRow("LF") << QByteArray("a=1\nb=2\n") << two;
    QTest::newRow("no final break") << QByteArray("a=1\nb=2") << two;
    QTest::newRow("empty line kept") << QByteArray("a=1\n\nb=2") << QStringList{"a=1", "", "b=2"};
    // The length 12 takes in the NUL and the "c=3" after it, which must not come out as a line.
    QTest::newRow("NUL ends the text") << QByteArray("a=1\nb=2\0c=3\n", 12) << two;
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestLanguageFile::split()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QStringList got;
    for (const auto& line :
         SplitLanguageFile(std::string_view(bytes.constData(), size_t(bytes.size()))))
        got << QString::fromStdString(line);
    QCOMPARE(got, lines);
}

void TestLanguageFile::lookup_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("first wins") << QByteArrayList{"menuFile=One", "menuFile=Two"} << "menuFile"
                                << "One";
    // The key is matched without regard to case, in this row and the next.
    QTest::newRow("capitals") << QByteArrayList{"MENUFILE=Caps"} << "menuFile"
                              << "Caps";
    QTest::newRow("lower case") << QByteArrayList{"menufile=low"} << "menuFile"
                                << "low";
    // The line is divided at its first "=", so the later ones belong to the value.
    QTest::newRow("equals in value") << QByteArrayList{"menuFile==x=y"} << "menuFile"
                                     << "=x=y";
    QTest::newRow("leading space kept") << QByteArrayList{"menuFile= x"} << "menuFile"
                                        << " x";
    // Spaces are not trimmed from the key: "menuFile " is another key than "menuFile".
    QTest::newRow("space before equals") << QByteArrayList{"menuFile =x"} << "menuFile"
                                         << "";
    // The three bytes of the mark count as part of the first key, so that key is not found.
    QTest::newRow("byte-order mark") << QByteArrayList{"\xEF\xBB\xBFmenuFile=x"} << "menuFile"
                                     << "";
    QTest::newRow("no equals") << QByteArrayList{"menuFile"} << "menuFile"
                               << "";
    // A missing key gives the same empty text as a key with an empty value.
    QTest::newRow("missing") << QByteArrayList{"other=x"} << "menuFile"
                             << "";
}

void TestLanguageFile::lookup()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, key);
    QFETCH(QString, value);
    std::vector<std::string> bytes;
    for (const QByteArray& line : lines)
        bytes.push_back(line.toStdString());
    QCOMPARE(QString::fromStdString(LookupLanguageKey(bytes, key.toStdString())), value);
}

void TestLanguageFile::languageText_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("text");
    // Must match the English text held in added::AnotherProgram, so a change of wording there
    // needs one here.
    const QByteArray english = "another program";
    // The byte 0xE1 must come back unchanged: the text is not decoded on the way.
    QTest::newRow("from the file") << QByteArrayList{"adviceAnotherProgram=egy m\xE1sik program"}
                                   << QByteArray("egy m\xE1sik program");
    QTest::newRow("key case aside") << QByteArrayList{"ADVICEANOTHERPROGRAM=x"} << QByteArray("x");
    QTest::newRow("English when the file lacks it")
        << QByteArrayList{"menuFile=&F\xE1jl"} << english;
    QTest::newRow("English when the value is empty")
        << QByteArrayList{"adviceAnotherProgram="} << english;
    QTest::newRow("English with no file") << QByteArrayList{} << english;
}

void TestLanguageFile::languageText()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, text);
    std::vector<std::string> bytes;
    for (const QByteArray& line : lines)
        bytes.push_back(line.toStdString());
    QCOMPARE(QByteArray::fromStdString(LanguageText(bytes, added::AnotherProgram)), text);
}

// The caller owns the object; main() puts it in a unique_ptr.
QObject* NewLanguageFileTest()
{
    return new TestLanguageFile;
}

#include "tst_languagefile.moc"
