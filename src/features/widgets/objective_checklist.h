#pragma once

#include <QFrame>
#include <QStringList>

#include <vector>

class QCheckBox;

// "Did you get there?" over one row per finish-line item, each with a box to
// tick. Shared by the quit gate and the finish-line check-in.
class ObjectiveChecklist : public QFrame {
    Q_OBJECT
  public:
    // `ticks` gives the first state of each box; missing ones start unticked.
    ObjectiveChecklist(const QStringList& items, const std::vector<bool>& ticks, QWidget* parent = nullptr);

    // One value per item, in order.
    std::vector<bool> ticks() const;
    // The box of item `index`, named "objective<index>".
    QCheckBox* box(int index) const;

  signals:
    // A box was ticked or unticked; anything but a tick counts as false.
    void ticked(int index, bool value);

  private:
    std::vector<QCheckBox*> _boxes;
};
