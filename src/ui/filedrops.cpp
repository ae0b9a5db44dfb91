/*
 * Filters a window's events: a drag is accepted while it carries at least one local file of the
 * suffix, and a drop queues the opening of those files. In() picks the files at both stages, so
 * that drag and drop follow the same rule.
 */
#include "filedrops.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDrops::FileDrops(QWidget& window, QString suffix, std::function<void(const QString&)> open)
    : QObject(&window), m_suffix(std::move(suffix)), m_open(std::move(open))
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

QStringList FileDrops::In(const QMimeData* data, const QString& suffix)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // suffix() is what follows the last dot, without it ("a.tar.gz" gives "gz"), so the wanted
        // suffix must come without a dot too.
        if (url.isLocalFile() &&
            QFileInfo(url.toLocalFile()).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            paths << url.toLocalFile();
    }
    return paths;
}

bool FileDrops::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (In(drag->mimeData(), m_suffix).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = In(drop->mimeData(), m_suffix);
    if (paths.isEmpty())
        return false;
    drop->acceptProposedAction();
    // The paths are copied into the call; if this object goes with its window first, the call is
    // dropped.
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            for (const QString& path : paths)
                m_open(path);
        },
        Qt::QueuedConnection);
    // Files of another kind among them are another taker's.
    return paths.size() == drop->mimeData()->urls().size();
}
