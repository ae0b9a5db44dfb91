#pragma once

#include "mainwindow.h"
#include "messageboxes.h"
#include "session.h"
#include "settingsstore.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QProgressBar;

// What the soak run and the benchmarks share: the real main window on the simulated board, and
// the process's own figures.
namespace harness
{

// Boxes would wait for a person; here they are printed and closed at once.
struct PrintedBoxes : MessageBoxes {
    void error(QWidget*, const QString& caption, const QString& text,
               const QString& informative) override;
    bool errorOffering(QWidget* parent, const QString& caption, const QString& text,
                       const QString& informative, const QString&) override
    {
        error(parent, caption, text, informative);
        return false;
    }
    void warning(QWidget*, const QString& caption, const QString& text) override;
    // The file dialog hands back this path (empty: cancelled).
    QString fileAnswer;
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return fileAnswer;
    }
};

// The values of a status line the simulator reported having sent.
struct SentStatus {
    long long lines = 0;
    int base = 0;
    int coldstart = 0;
};

// brenvo-board-sim as a child process; its reports ("status: sent N base B coldstart C") are
// parsed as they come.
class Simulator
{
public:
    explicit Simulator(const QStringList& arguments);
    ~Simulator();
    const QString& port() const { return m_port; }
    // Asks for a report and waits for it (at most 2 s).
    std::optional<SentStatus> askStatus();
    // Waits for the report that ends a flood.
    std::optional<SentStatus> waitForFloodEnd(int timeoutMs);

private:
    std::optional<SentStatus> waitForReport(const QByteArray& prefix, int timeoutMs);

    QProcess m_process;
    QString m_port;
};

// The program's main window as main() builds it, with a port and a mode, shown.
class Window
{
public:
    Window(const QString& port, bool debug);
    ~Window();
    TfrmBrenvo& form() { return *m_form; }
    Session& session() { return *m_session; }
    PrintedBoxes& boxes() { return m_boxes; }
    // The end of the program's run, as main() has it once its event loop has returned; the
    // recording's last rows are left to Recorder::WaitForFiles.
    void close() { CloseWindow(*m_session, std::move(m_form)); }
    // Sends "V" as the engineering panel's send box would.
    void sendCommand()
    {
        m_session->sendTypedText([] { return std::string("V"); });
    }
    QProgressBar& baseBar() const { return *m_base; }
    QProgressBar& coldstartBar() const { return *m_coldstart; }
    // Whether the bars show the line sent, or one sent after it (the simulator's sweep numbers
    // its lines through the two values).
    bool reached(const SentStatus& sent) const;
    // Milliseconds until the bars have reached the line (the event loop runs meanwhile), or -1.
    double msUntilShown(const SentStatus& sent, int timeoutMs);

private:
    PrintedBoxes m_boxes;
    QTemporaryDir m_settings; // a store of its own that names the port
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<TfrmBrenvo> m_form;
    QProgressBar* m_base = nullptr;
    QProgressBar* m_coldstart = nullptr;
};

// A size from /proc/<process>/status ("self" or a process id), such as "VmHWM:", in MB.
double StatusMegabytes(const QString& process, const char* field);
double ResidentMegabytes();

} // namespace harness
