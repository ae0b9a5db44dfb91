// The program's looks on light and dark palettes: its marks stay legible, and its value bars
// never animate.

#include "appearance.h"
#include "linkmark.h"
#include "trendplot.h"
#include "valuebar.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(QPalette)

namespace
{

// Counts the style's animation ticks that reach a widget.
class AnimationTicks : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleAnimationUpdate)
            ++count;
        return false;
    }
};

// A dark desktop's palette as a Linux desktop hands it over (Breeze Dark's colours).
QPalette DesktopDark()
{
    QPalette palette(QColor(0x31, 0x36, 0x3b), QColor(0x20, 0x23, 0x26));
    palette.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    palette.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    return palette;
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data();
    void contrastRatio();
    void darkPaletteReads();
    void marksLegible_data();
    void marksLegible();
    void valueBarsStayStill_data();
    void valueBarsStayStill();
};

void TestAppearance::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("one colour") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
    // The guidelines' own example of a grey just short of 4.5:1 on white.
    QTest::newRow("#777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("either way round") << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << 4.48;
}

void TestAppearance::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(ContrastRatio(a, b))));
}

void TestAppearance::darkPaletteReads()
{
    const QPalette dark = DarkPalette();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::Link, QPalette::Base}};
    for (const auto& [text, background] : pairs) {
        const double ratio = ContrastRatio(dark.color(text), dark.color(background));
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QString("role %1 on %2: %3").arg(text).arg(background).arg(ratio)));
    }
    QVERIFY(dark.color(QPalette::Window).lightness() < 64);
}

void TestAppearance::marksLegible_data()
{
    QTest::addColumn<QPalette>("palette");
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    QTest::newRow("light") << fusion->standardPalette();
    QTest::newRow("the program's dark") << DarkPalette();
    QTest::newRow("a dark desktop's") << DesktopDark();
}

void TestAppearance::marksLegible()
{
    // Each mark's text at 4.5:1 against what it is drawn on, each dot and line at 3:1: the
    // not-saved and recording marks, the link's dot, the trend's series, values and letters.
    QFETCH(QPalette, palette);
    struct Mark {
        QString what;
        QColor colour;
        QPalette::ColorRole on;
        double ratio;
    };
    QList<Mark> marks{{"not saved", QColor(0xb7, 0x1c, 0x1c), QPalette::Window, 4.5}};
    for (LinkState state : {LinkState::Answering, LinkState::Silent, LinkState::NoPort}) {
        for (bool demo : {false, true}) {
            LinkStatus status;
            status.state = state;
            status.demo = demo;
            marks.append({"link dot " + QString::number(int(state)) + (demo ? " demo" : ""),
                          LookOf(status).colour, QPalette::Window, 3});
        }
    }
    for (TrendQuantity quantity : TrendQuantities) {
        const QString name = "trend " + QString::number(int(quantity));
        marks.append({name + " series", TrendColour(quantity), QPalette::Base, 3});
        marks.append({name + " value", TrendColour(quantity), QPalette::Window, 4.5});
    }
    for (const Mark& mark : marks) {
        const QColor background = palette.color(mark.on);
        const QColor drawn = MarkColour(mark.colour, palette, mark.on, mark.ratio);
        const double ratio = ContrastRatio(drawn, background);
        QVERIFY2(ratio >= mark.ratio,
                 qPrintable(mark.what + ": " + QString::number(ratio, 'f', 2) + ":1"));
        // Kept where it reads already: the light look stays the one it was drawn in.
        if (ContrastRatio(mark.colour, background) >= mark.ratio)
            QCOMPARE(drawn, mark.colour);
    }
}

void TestAppearance::valueBarsStayStill_data()
{
    QTest::addColumn<QString>("style");
    for (const QString& key : QStyleFactory::keys())
        QTest::newRow(qPrintable(key)) << key;
}

void TestAppearance::valueBarsStayStill()
{
    // A bar shows a value, live or old: no style runs an animation over it (the Windows Vista
    // style's glow woke the program some sixty times a second).
    QFETCH(QString, style);
    std::unique_ptr<QStyle> drawing(QStyleFactory::create(style));
    QVERIFY(drawing);
    ValueBar bar(nullptr);
    bar.setStyle(drawing.get());
    bar.setTextVisible(false);
    bar.setRange(0, 255);
    bar.setValue(128);
    bar.resize(200, 20);
    AnimationTicks ticks;
    bar.installEventFilter(&ticks);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    for (bool enabled : {true, false}) {
        bar.setEnabled(enabled);
        bar.repaint();
        QTest::qWait(300);
    }
    QCOMPARE(ticks.count, 0);
    bar.setStyle(nullptr);
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
