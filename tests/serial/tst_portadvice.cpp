/*
 * Feeds made-up facts about a port to PortAdvice and compares the whole advice, so no device,
 * group or Windows system is needed. Node, Unseen and ComPort build the facts, and AddRows turns
 * one case into an English and a Hungarian row. advice() then loads the language file that the row
 * names, or a tiny one without the advice's keys, and passes on the facts, the failure kind, the
 * error code and the hang-up flag. Many rows differ from another in one fact, which shows what the
 * advice depends on.
 */
#include "languagefile.h"
#include "portadvice.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <functional>

// The advice from a table of facts, as the probe would find them on systems with the owners
// and modes that real device nodes have, and on Windows; in both shipped languages.

namespace
{

using Kind = ECommError::Kind;

// /dev/ttyUSB0 seen by the account "tester", whose only group is "tester".
PortFacts Node(const QString& owner, const QString& group, unsigned mode,
               const std::function<void(PortFacts&)>& change = {})
{
    PortFacts facts;
    facts.path = "/dev/ttyUSB0";
    facts.exists = true;
    facts.characterDevice = true;
    facts.owner = owner;
    facts.group = group;
    facts.mode = mode;
    // Reading and writing are both required. With 0660 the group gets 0660 & 060 = 060 and may
    // open the node; with 0620 it gets 020, write only, and may not.
    facts.ownerMayReadWrite = (mode & 0600) == 0600;
    facts.groupMayReadWrite = (mode & 060) == 060;
    facts.othersMayReadWrite = (mode & 06) == 06;
    facts.user = "tester";
    facts.userIsOwner = owner == facts.user;
    // The group database and the running session are separate facts, since a session takes its
    // groups when it starts. They are equal here; the row for a session begun before joining sets
    // them apart.
    facts.inGroupInDatabase = group == facts.user;
    facts.inGroupInSession = group == facts.user;
    // Runs after the defaults, so a change overrides what owner, group and mode gave; an empty
    // std::function tests false and is skipped.
    if (change)
        change(facts);
    return facts;
}

// A path whose node cannot be seen.
PortFacts Unseen(const QString& path, const QString& unsearchableFolder = {})
{
    PortFacts facts;
    facts.path = path;
    facts.user = "tester";
    facts.unsearchableFolder = unsearchableFolder;
    return facts;
}

// A COM port, as the Windows probe gives it: its name and nothing about who may open it.
PortFacts ComPort(const QString& name)
{
    PortFacts facts;
    facts.path = name;
    // With this set, the advice for a missing port mentions the Device Manager; Node() and
    // Unseen() leave it alone.
    facts.deviceManager = true;
    return facts;
}

void AddRows(const char* tag, const PortFacts& facts, Kind kind, int code, bool wentAway,
             const QString& english, const QString& hungarian)
{
    // The tag goes through "%s" because addRow takes a printf format. The values must follow the
    // order of the columns in advice_data().
    QTest::addRow("%s", tag) << facts << kind << code << wentAway << "EN" << english;
    QTest::addRow("%s, in Hungarian", tag)
        << facts << kind << code << wentAway << "HU" << hungarian;
}

const QString Udev = "An administrator can give you access, for example with a udev rule.";
const QString UdevHu = "Egy rendszergazda hozzáférést adhat Önnek, például egy udev-szabállyal.";

} // namespace

class TestPortAdvice : public QObject
{
    Q_OBJECT
private slots:
    void advice_data();
    void advice();
};

void TestPortAdvice::advice_data()
{
    QTest::addColumn<PortFacts>("facts");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("wentAway");
    QTest::addColumn<QString>("language"); // empty: a file that has none of the advice's keys
    QTest::addColumn<QString>("advice");

    // Shared by the rows in which root may open the node but its group is no way in, because the
    // mode shuts it out or because it is root or tty.
    const QString onlyRoot = "You may not open /dev/ttyUSB0: only its owner, root, may read and "
                             "write it. " +
                             Udev;
    const QString onlyRootHu = "A(z) /dev/ttyUSB0 eszközt nem nyithatja meg: csak a tulajdonosa "
                               "(root) olvashatja és írhatja. " +
                               UdevHu;
    const QString denied = "You may not open /dev/ttyUSB0. " + Udev;
    const QString deniedHu = "A(z) /dev/ttyUSB0 eszközt nem nyithatja meg. " + UdevHu;

    // The nodes of the first-contact report.
    AddRows("root:dialout 0660: join dialout", Node("root", "dialout", 0660), Kind::NoPermission,
            EACCES, false,
            "You may not open /dev/ttyUSB0: it belongs to the group dialout, and your account is "
            "not in it. Add your account to the group with this command, then log out and in "
            "again:\n\nsudo adduser tester dialout",
            "A(z) /dev/ttyUSB0 eszközt nem nyithatja meg: a(z) dialout csoporté, és az Ön fiókja "
            "nem tagja. Vegye fel a fiókját a csoportba ezzel a paranccsal, majd jelentkezzen ki "
            "és újra be:\n\nsudo adduser tester dialout");
    // 0600 & 060 is 0, so joining the group would not open the node even if root could be offered.
    AddRows("root:root 0600, no group to join", Node("root", "root", 0600), Kind::NoPermission,
            EACCES, false, onlyRoot, onlyRootHu);
    // 020 lets the group write but not read, so the mode already rules it out; the 0660 row
    // further down shows that tty is not offered even when the mode would allow it.
    AddRows("root:tty 0620, a console: tty is never offered", Node("root", "tty", 0620),
            Kind::NoPermission, EACCES, false, onlyRoot, onlyRootHu);
    AddRows("root:dialout 0600, the group may not open it", Node("root", "dialout", 0600),
            Kind::NoPermission, EACCES, false, onlyRoot, onlyRootHu);
    // The account owns the node, yet 0000 & 0600 is 0, so advice that names the owner as the one
    // with access would be wrong. The mode is printed with four octal digits.
    AddRows("tester:tester 0000, the mode lets nobody", Node("tester", "tester", 0000),
            Kind::NoPermission, EACCES, false,
            "You may not open /dev/ttyUSB0: its permissions (0000) let no account read and write "
            "it, not even its owner. An administrator can give access, for example with a udev "
            "rule.",
            "A(z) /dev/ttyUSB0 eszközt nem nyithatja meg: az engedélyei (0000) egyetlen fióknak "
            "sem engedik az olvasását és írását, még a tulajdonosának sem. Egy rendszergazda "
            "hozzáférést adhat, például egy udev-szabállyal.");
    // The advice names the folder that bars the way, /home/lab, and not the port's own folder
    // /home/lab/ports.
    AddRows("a folder on the path that may not be entered",
            Unseen("/home/lab/ports/ttyUSB0", "/home/lab"), Kind::NoPermission, EACCES, false,
            "You may not open /home/lab/ports/ttyUSB0: your account may not enter the folder "
            "/home/lab on its path. Choose another port, or ask an administrator for access to "
            "the folder.",
            "A(z) /home/lab/ports/ttyUSB0 eszközt nem nyithatja meg: a fiókja nem léphet be az "
            "útvonalán lévő /home/lab mappába. Válasszon másik portot, vagy kérjen hozzáférést a "
            "mappához egy rendszergazdától.");
    // Node() puts tester in its own group in both places. Clearing the session flag alone gives
    // the state after joining and before a new login, so the advice must not ask for the group to
    // be joined again.
    AddRows("root:tester 0660, the session began before joining",
            Node("root", "tester", 0660, [](PortFacts& f) { f.inGroupInSession = false; }),
            Kind::NoPermission, EACCES, false,
            "You may not open /dev/ttyUSB0 yet: your account joined the group tester, which may "
            "open it, after this session began. Log out and in again.",
            "A(z) /dev/ttyUSB0 eszközt még nem nyithatja meg: a fiókja a munkamenet kezdete után "
            "lett tagja a(z) tester csoportnak, amely megnyithatja. Jelentkezzen ki és újra be.");

    // Around them.
    AddRows("root:root 0660: root is never offered", Node("root", "root", 0660), Kind::NoPermission,
            EACCES, false, onlyRoot, onlyRootHu);
    AddRows("root:tty 0660: tty is never offered", Node("root", "tty", 0660), Kind::NoPermission,
            EACCES, false, onlyRoot, onlyRootHu);
    // Mode and membership both allow opening, so neither explains the refusal and the advice must
    // not blame them.
    AddRows("in the group, in this session too: not the mode",
            Node("root", "dialout", 0660,
                 [](PortFacts& f) { f.inGroupInDatabase = f.inGroupInSession = true; }),
            Kind::NoPermission, EACCES, false, denied, deniedHu);
    AddRows("everybody may, by the mode", Node("root", "root", 0666), Kind::NoPermission, EPERM,
            false, denied, deniedHu);
    AddRows("its owner may, and it is ours", Node("tester", "dialout", 0600), Kind::NoPermission,
            EACCES, false, denied, deniedHu);
    AddRows("the node cannot be seen", Unseen("/dev/ttyUSB0"), Kind::NoPermission, EACCES, false,
            denied, deniedHu);
    // This row has no Hungarian twin: the empty language makes advice() use a file without the
    // advice's keys, and the text then expected is the English one.
    QTest::newRow("a file without the new keys: English")
        << Node("root", "dialout", 0600) << Kind::NoPermission << EACCES << false << "" << onlyRoot;

    // The name has 22 characters, more than the 15 that the Linux kernel keeps as a process name,
    // and the advice must show it whole.
    const PortFacts busy = Node("root", "dialout", 0660, [](PortFacts& f) {
        f.holder = PortFacts::Holder{"brenvo-board-simulator", 4242};
    });
    AddRows("busy, held by a program with a long name", busy, Kind::Busy, EBUSY, false,
            "/dev/ttyUSB0 is in use by brenvo-board-simulator (process 4242). Close that program, "
            "or choose another port under Tools > Settings.",
            "A(z) /dev/ttyUSB0 portot a(z) brenvo-board-simulator program (4242. folyamat) "
            "használja. Zárja be azt a programot, vagy válasszon másik portot az Eszközök > "
            "Beállítások menüben.");
    // No holder is set, so the sentence falls back to "another program". EWOULDBLOCK in place of
    // EBUSY changes nothing else: the kind is the same.
    AddRows("busy, nobody to name", Node("root", "dialout", 0660), Kind::Busy, EWOULDBLOCK, false,
            "/dev/ttyUSB0 is in use by another program. Close that program, or choose another "
            "port under Tools > Settings.",
            "A(z) /dev/ttyUSB0 portot egy másik program használja. Zárja be azt a programot, "
            "vagy válasszon másik portot az Eszközök > Beállítások menüben.");

    const QString missing = "There is no device /dev/ttyUSB0. Plug the adapter in, or choose "
                            "the port under Tools > Settings.";
    const QString away = "The adapter at /dev/ttyUSB0 went away while the port was open. Plug "
                         "it in again: the port opens again by itself.";
    const PortFacts gone = Unseen("/dev/ttyUSB0");
    AddRows("no device", gone, Kind::NoDevice, ENOENT, false, missing,
            "Nincs /dev/ttyUSB0 eszköz. Csatlakoztassa az átalakítót, vagy válassza ki a portot "
            "az Eszközök > Beállítások menüben.");
    // What to do is said once: the missing device's own advice would repeat it.
    AddRows("no device after a hang-up", gone, Kind::NoDevice, ENOENT, true, away,
            "A(z) /dev/ttyUSB0 átalakító eltűnt, miközben a port nyitva volt. Csatlakoztassa "
            "újra: a port magától újra megnyílik.");
    QTest::newRow("the device stopped answering")
        << Node("root", "dialout", 0660) << Kind::WentAway << EIO << false << "EN" << away;

    // Mode 0666 would let everybody in, so permissions play no part; the kind NotSerial leads to
    // this advice. The code -1 is no errno value.
    const PortFacts null = Node("root", "root", 0666, [](PortFacts& f) {
        f.path = "/dev/null";
        f.userIsOwner = false;
    });
    AddRows("/dev/null", null, Kind::NotSerial, -1, false,
            "/dev/null is not a serial device. Choose the port of your adapter under Tools > "
            "Settings.",
            "A(z) /dev/null nem soros eszköz. Válassza ki az átalakító portját az Eszközök > "
            "Beállítások menüben.");
    QTest::newRow("a folder")
        << Node("tester", "tester", 0755,
                [](PortFacts& f) {
                    f.path = "/tmp";
                    f.characterDevice = false;
                    f.folder = true;
                })
        << Kind::NotSerial << EISDIR << false << "EN"
        << "/tmp is not a serial device. Choose the port of your adapter under Tools > Settings.";
    // The hang-up flag is set, yet the advice is not the one about an adapter that went away; for
    // NoDevice the same flag does switch the text.
    QTest::newRow("not a serial device after a hang-up: a check of our own")
        << null << Kind::NotSerial << -1 << true << "EN"
        << "/dev/null is not a serial device. Choose the port of your adapter under Tools > "
           "Settings.";
    // An empty string, not some general sentence, is expected for the kind Other.
    QTest::newRow("any other failure")
        << Node("root", "dialout", 0660) << Kind::Other << EINVAL << false << "EN" << QString();

    // Windows, with its own error numbers: a missing port is looked up in the Device Manager;
    // who holds a busy one Windows does not say.
    AddRows("no COM port", ComPort("COM3"), Kind::NoDevice, 2, false,
            "There is no port COM3. Plug the adapter in, or choose the port under Tools > "
            "Settings; the Device Manager shows which port the adapter has.",
            "Nincs COM3 port. Csatlakoztassa az átalakítót, vagy válassza ki a portot az "
            "Eszközök > Beállítások menüben; az Eszközkezelő megmutatja, melyik portot kapta az "
            "átalakító.");
    QTest::newRow("no COM port in a file without the new keys")
        << ComPort("COM3") << Kind::NoDevice << 2 << false << ""
        << "There is no port COM3. Plug the adapter in, or choose the port under Tools > "
           "Settings; the Device Manager shows which port the adapter has.";
    // The number 5 is also EIO on Linux, where a row above expects the went-away text, so the code
    // alone cannot pick the sentence.
    AddRows("busy COM port", ComPort("COM12"), Kind::Busy, 5, false,
            "COM12 is in use by another program. Close that program, or choose another port "
            "under Tools > Settings.",
            "A(z) COM12 portot egy másik program használja. Zárja be azt a programot, vagy "
            "válasszon másik portot az Eszközök > Beállítások menüben.");
    QTest::newRow("COM port gone after a hang-up")
        << ComPort("COM4") << Kind::NoDevice << 2 << true << "EN"
        << "The adapter at COM4 went away while the port was open. Plug it in again: the port "
           "opens again by itself.";
    AddRows("COM port not ready yet", ComPort("COM5"), Kind::NotReady, 121, false,
            "COM5 did not answer in time. An adapter just plugged in needs a moment, and a "
            "Bluetooth port first connects to its device: make sure the device is switched on "
            "and near, then try again.",
            "A(z) COM5 nem válaszolt időben. A most csatlakoztatott átalakítónak kell egy "
            "pillanat, a Bluetooth-port pedig előbb kapcsolódik az eszközéhez: ellenőrizze, hogy "
            "az eszköz be van-e kapcsolva és a közelben van-e, majd próbálja újra.");
    // With an empty path the usual sentence would read "There is no port .", so an unchosen port
    // gets a text of its own.
    AddRows("no port name at all", ComPort(""), Kind::NoDevice, -1, false,
            "No serial port is chosen yet. Choose the port under Tools > Settings.",
            "Még nincs kiválasztva soros port. Válassza ki a portot az Eszközök > Beállítások "
            "menüben.");
    // The hang-up flag is false here; the kind alone gives the text that the COM4 row above gets
    // through the flag.
    QTest::newRow("COM port answering 31, pulled out")
        << ComPort("COM4") << Kind::WentAway << 31 << false << "EN"
        << "The adapter at COM4 went away while the port was open. Plug it in again: the port "
           "opens again by itself.";
}

void TestPortAdvice::advice()
{
    QFETCH(PortFacts, facts);
    QFETCH(Kind, kind);
    QFETCH(int, code);
    QFETCH(bool, wentAway);
    QFETCH(QString, language);
    QFETCH(QString, advice);
    LanguageTexts texts;
    // Holds one key that the advice does not use, so its lookups find nothing and the English
    // defaults have to appear.
    QByteArray bytes = "menuFile=&File\r\n";
    if (!language.isEmpty()) {
        // This QFile hides the outer texts until the block ends; bytes is declared outside, so the
        // content outlives it. DATA_DIR is a macro that must name the folder of the language
        // files.
        QFile texts(QString(DATA_DIR) + "/Language_" + language + ".ini");
        QVERIFY(texts.open(QIODevice::ReadOnly));
        bytes = texts.readAll();
    }
    texts.strings =
        SplitLanguageFile(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // The full string is compared, including the blank line before the adduser command, so a new
    // wording in a language file needs its row changed too.
    QCOMPARE(PortAdvice(texts, facts, kind, code, wentAway), advice);
}

// The class is defined in this source file, so main() reaches it through this function; main()
// keeps the object in a std::unique_ptr, which frees it.
QObject* NewPortAdviceTest()
{
    return new TestPortAdvice;
}

#include "tst_portadvice.moc"
