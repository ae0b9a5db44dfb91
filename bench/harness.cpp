/*
 * Drives the real main window against a simulated board and reads process sizes from /proc. A
 * Simulator starts the board program, takes the port name from its first line of output and later
 * parses its reports; a Window is then built on that port with settings of its own. The
 * simulator's reports say which line was sent last, and the window compares that with its two bars
 * to tell whether the line has been shown. Waits run the Qt event loop, so the window goes on
 * working in the same thread.
 */
#include "harness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QSettings>

#include <cstdio>
#include <cstring>

#include <signal.h>

namespace harness
{

void PrintedBoxes::error(QWidget*, const QString& caption, const QString& text,
                         const QString& informative)
{
    // Printed to stderr, which keeps it out of a table on stdout.
    std::fprintf(stderr, "error box: %s: %s %s\n", qPrintable(caption), qPrintable(text),
                 qPrintable(informative));
}

void PrintedBoxes::warning(QWidget*, const QString& caption, const QString& text)
{
    std::fprintf(stderr, "box: %s: %s\n", qPrintable(caption), qPrintable(text));
}

Simulator::Simulator(const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(BOARD_SIM_PATH, arguments);
    if (!m_process.waitForStarted() || !m_process.waitForReadyRead(5000))
        qFatal("brenvo-board-sim did not start");
    // The first output may be part of a line; reading goes on until it is whole or a second passes
    // in silence.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(1000)) {
    }
    m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

Simulator::~Simulator()
{
    m_process.terminate();
    m_process.waitForFinished(3000);
}

std::optional<SentStatus> Simulator::askStatus()
{
    ::kill(pid_t(m_process.processId()), SIGUSR1);
    return waitForReport("status:", 2000);
}

std::optional<SentStatus> Simulator::waitForFloodEnd(int timeoutMs)
{
    return waitForReport("flood done:", timeoutMs);
}

// Lines with another prefix are read and dropped, so a report nobody is waiting for is lost.
std::optional<SentStatus> Simulator::waitForReport(const QByteArray& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine();
            if (!line.startsWith(prefix))
                continue;
            SentStatus sent;
            if (std::sscanf(line.constData() + prefix.size(), " sent %lld base %d coldstart %d",
                            &sent.lines, &sent.base, &sent.coldstart) == 3)
                return sent;
        }
        // The window keeps working while we wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_process.waitForReadyRead(1);
    }
    return std::nullopt;
}

Window::Window(const QString& port, bool debug)
{
    // The language file and the pictures are found beside the sources' data.
    QDir::setCurrent(DATA_DIR);
    const QString location = m_settings.filePath("Brenvo.conf");
    {
        // Scoped, because the destructor writes the file, which has to be there before the store
        // opens it.
        QSettings settings(location, QSettings::IniFormat);
        settings.setValue("ConfiguredSerialPort", port);
        settings.setValue("Language", "EN");
        if (debug)
            settings.setValue("Debug", "1");
    }
    m_store = std::make_unique<SettingsStore>(location);
    m_session = std::make_unique<Session>(*m_store);
    m_form = std::make_unique<TfrmBrenvo>(*m_session, m_boxes);
    m_session->loadSettings();
    m_form->showFirstTime();
    m_base = m_form->findChild<QProgressBar*>("pbBaseSignal");
    m_coldstart = m_form->findChild<QProgressBar*>("pbTemperature");
}

Window::~Window()
{
    m_form.reset(); // before the session it shows
}

bool Window::reached(const SentStatus& sent) const
{
    constexpr int Period = 256 * 401;
    const int shown = m_coldstart->value() * 256 + m_base->value();
    // The sweep wraps round, so the distance is taken modulo its period and made non-negative.
    // With 102,655 sent and 5 shown it is 6: reached. One line behind gives 102,655, beyond half
    // the period: not yet.
    const int ahead = ((shown - (sent.coldstart * 256 + sent.base)) % Period + Period) % Period;
    return ahead < Period / 2;
}

double Window::msUntilShown(const SentStatus& sent, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!reached(sent)) {
        if (elapsed.elapsed() > timeoutMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return double(elapsed.nsecsElapsed()) / 1e6;
}

double StatusMegabytes(const QString& process, const char* field)
{
    QFile status("/proc/" + process + "/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            // "VmRSS: 20480 kB" gives 20. The field has to include its colon.
            const QByteArray kilobytes = line.mid(qsizetype(std::strlen(field))).trimmed();
            return kilobytes.split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

double ResidentMegabytes()
{
    return StatusMegabytes("self", "VmRSS:");
}

} // namespace harness
