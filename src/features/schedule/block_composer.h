#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;

// Writes a new block: its title, its minutes from a short list, and add.
class BlockComposer : public QWidget {
    Q_OBJECT
public:
    static constexpr int minuteChoices[] = {25, 30, 45, 60, 90, 120};

    // `minutes` starts as the length of the last session, kept within a block's bounds.
    BlockComposer(int minutes, QWidget* parent = nullptr);

    int minutes() const { return _minutes; }

signals:
    void addRequested(const QString& title, int minutes);

private:
    void _add();
    void _updateAddButton();

    int _minutes;
    QLineEdit* _title;
    QComboBox* _minutesChoice;
    QToolButton* _addButton;
};
