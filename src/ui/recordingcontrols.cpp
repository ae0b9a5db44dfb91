#include "recordingcontrols.h"

#include "addedtexts.h"
#include "appearance.h"
#include "formbuilder.h"
#include "messageboxes.h"
#include "recorder.h"
#include "session.h"
#include "text.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <stdexcept>

RecordingControls::RecordingControls(Session& session, MessageBoxes& boxes, QMainWindow& window,
                                     QAction& item)
    : QObject(&window), m_session(session), m_boxes(boxes), m_window(window), mRecord(item)
{
    m_recorder = new Recorder(m_session, this);
    // The normal window's status bar is full with its four panels, "Not saved" and the link; the
    // menu bar has room to the right of its menus.
    lblRecording = form::Label(m_window.menuBar(), "lblRecording", {});
    QPalette recording = lblRecording->palette();
    recording.setColor(QPalette::WindowText,
                       MarkColour(QColor(0xb7, 0x1c, 0x1c), recording, QPalette::Window));
    lblRecording->setPalette(recording);
    lblRecording->setForegroundRole(QPalette::WindowText); // not the menu bar's button text
    lblRecording->setContentsMargins(0, 0, 6, 0);
    lblRecording->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblRecording->hide();
    m_window.menuBar()->setCornerWidget(lblRecording, Qt::TopRightCorner);

    tRecording = new QTimer(this);
    tRecording->setObjectName("tRecording");
    tRecording->setInterval(1000);
    connect(tRecording, &QTimer::timeout, this, &RecordingControls::showRecording);
    connect(m_recorder, &Recorder::recordingChanged, this, &RecordingControls::showRecording);
    // From the event loop: the trouble is found while the session hands on a board's line.
    auto box = [this](const QString& message) {
        m_session.guarded([&] { throw std::runtime_error(message.toStdString()); });
    };
    connect(
        m_recorder, &Recorder::failed, this,
        [this, box](const QString& file, const QString& reason) {
            box(m_session.text(added::RecordingFailed).arg(QDir::toNativeSeparators(file), reason));
        },
        Qt::QueuedConnection);
    connect(
        m_recorder, &Recorder::fellBehind, this,
        [this, box](const QString& file) {
            box(m_session.text(added::RecordingFellBehind).arg(QDir::toNativeSeparators(file)));
        },
        Qt::QueuedConnection);
}

void RecordingControls::toggle()
{
    if (m_recorder->recording()) {
        m_recorder->stop();
        return;
    }
    const QString name =
        "brenvo-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".csv";
    const QString path = m_boxes.saveFileName(&m_window, m_session.text(added::RecordTitle),
                                              QDir(m_session.recordingFolder()).filePath(name),
                                              m_session.csvFilters());
    if (path.isEmpty())
        return;
    m_session.setRecordingFolder(QFileInfo(path).absolutePath());
    m_session.chooseCsvForm(m_boxes.chosenFilter());
    m_session.guarded([&] { m_recorder->start(path, m_session.csvForm()); });
}

void RecordingControls::stop()
{
    m_recorder->stop();
}

void RecordingControls::showRecording()
{
    const bool recording = m_recorder->recording();
    mRecord.setText(m_session.text(recording ? added::StopRecordingMenu : added::RecordMenu));
    if (!recording) {
        tRecording->stop();
        lblRecording->hide();
        return;
    }
    if (!tRecording->isActive())
        tRecording->start();
    // Rounded: the tick may come a little before the second is full.
    const qint64 seconds = (m_recorder->elapsedMs() + 500) / 1000;
    // 0:05, 12:34, 1:02:03
    const QString minutesAndSeconds =
        QString("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QChar('0'));
    const QString elapsed =
        seconds < 3600
            ? minutesAndSeconds
            : QString("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds.rightJustified(5, '0'));
    const QString mark = m_session.text(added::RecordingMark);
    lblRecording->setText(mark.arg(elapsed));
    const QString hint =
        m_session.text(added::RecordingHint).arg(QDir::toNativeSeparators(m_recorder->file()));
    lblRecording->setToolTip(PlainToolTip(hint));
    lblRecording->setAccessibleName(hint);
    // The menu bar places its corner when the corner is shown: room for ten hours from the
    // start, so that the growing time is never cut off.
    const int width = lblRecording->fontMetrics().horizontalAdvance(mark.arg("9:59:59")) +
                      lblRecording->contentsMargins().right();
    if (lblRecording->minimumWidth() != width) {
        lblRecording->setMinimumWidth(width);
        lblRecording->hide();
    }
    lblRecording->show();
}
