#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QVBoxLayout;
class QWidget;

// A column of rows, one per key, brought into line with a list of keys by
// difference: rows whose key stays are kept (and moved only when their place
// changed), rows of new keys are made, rows of keys that went are removed.
// The column's layout may end in a stretch; rows go before it.
class KeyedRows {
public:
    explicit KeyedRows(QVBoxLayout* layout) : _layout(layout) {}

    // `make` builds the row of keys[i]; `keep` refreshes a row that stays.
    // Duplicate keys after the first are skipped. True when rows came, went
    // or moved.
    bool sync(const QStringList& keys, const std::function<QWidget*(qsizetype)>& make,
              const std::function<void(QWidget*, qsizetype)>& keep = {});
    const std::vector<QWidget*>& rows() const { return _order; }

private:
    QVBoxLayout* _layout;
    QHash<QString, QWidget*> _byKey;
    std::vector<QWidget*> _order;
};
