#pragma once

#include <QFrame>
#include <QHash>

class FlowLayout;
class QLabel;
class ScheduleBoard;
class TrayChip;

// The blocks not placed yet, as chips that wrap. Placed blocks dropped here
// leave the timeline.
class ScheduleTray : public QFrame {
    Q_OBJECT
public:
    explicit ScheduleTray(ScheduleBoard& board, QWidget* parent = nullptr);

    TrayChip* chip(const QString& blockId) const { return _chips.value(blockId); }
    // The chips in the order they are shown.
    QList<TrayChip*> chips() const;
    bool tinted() const { return _tinted; }

signals:
    // A key acted on the block, so the keyboard's focus should follow it.
    void blockActed(const QString& blockId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void _sync();
    void _drag(TrayChip* chip);
    void _setTinted(bool tinted);

    ScheduleBoard& _board;
    FlowLayout* _flow;
    QLabel* _empty;
    QHash<QString, TrayChip*> _chips;
    // Ids and labels of the chips shown, to rebuild only when they change.
    QStringList _shown;
    TrayChip* _dragged = nullptr;
    TrayChip* _leaving = nullptr;
    bool _tinted = false;
};
