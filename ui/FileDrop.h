#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// The local files a drag carries; empty when it carries none, or anything that is not a local
// file (a web address).
QStringList DroppedFiles(const QMimeData& data);

// Local files dropped anywhere on an area, its text panes included, go to `dropped`; text
// dropped on a pane stays the pane's own (it is inserted as text).
class TFileDropTarget : public QObject {
    Q_OBJECT
public:
    TFileDropTarget(QWidget* area, std::function<void(const QStringList& files)> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList& files)> dropped_;
};
