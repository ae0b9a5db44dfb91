#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// Files of one kind dropped on a window, each opened once the drop is over, so that the windows
// and boxes it brings are not opened inside it. Files of other kinds are left to the window's
// other drop takers.
class FileDrops : public QObject
{
public:
    FileDrops(QWidget& window, QString suffix, std::function<void(const QString&)> open);

    // The local files among those dragged whose name ends in the suffix (in any letter case).
    static QStringList In(const QMimeData* data, const QString& suffix);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_suffix;
    std::function<void(const QString&)> m_open;
};
