#include "features/widgets/keyed_rows.h"

#include <QVBoxLayout>
#include <QWidget>

bool KeyedRows::sync(const QStringList& keys, const std::function<QWidget*(qsizetype)>& make,
                     const std::function<void(QWidget*, qsizetype)>& keep)
{
    QHash<QString, QWidget*> byKey;
    std::vector<QWidget*> order;
    order.reserve(size_t(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (byKey.contains(keys[i]))
            continue;
        QWidget* row = _byKey.take(keys[i]);
        if (!row)
            row = make(i);
        else if (keep)
            keep(row, i);
        byKey.insert(keys[i], row);
        order.push_back(row);
    }
    // What is left went away. The row may be the one whose button is being
    // pressed right now, so it is deleted once that has returned.
    const bool removed = !_byKey.isEmpty();
    for (QWidget* gone : std::as_const(_byKey)) {
        _layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    const bool changed = removed || order != _order;
    if (order != _order) {
        for (size_t i = 0; i < order.size(); ++i) {
            if (_layout->indexOf(order[i]) != int(i)) {
                _layout->removeWidget(order[i]);
                _layout->insertWidget(int(i), order[i]);
            }
            order[i]->show();
        }
    }
    _byKey = std::move(byKey);
    _order = std::move(order);
    return changed;
}
