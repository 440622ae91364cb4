/*
 * Shows a DayBarsChart to assistive tools as a table whose rows are its days. Once installed, the
 * factory gives Qt a DayBarsTable for a chart; the table makes a DayCell the first time a position
 * is asked for and keeps its id. Cells and table hold no numbers of their own but ask the chart on
 * each call. Child indexes, cell positions and the cache share one row-by-row numbering, so a
 * change to it has to be made in child, indexOfChild and cellAt together.
 */
#include "features/weeks/day_bars_table.h"

#include "features/weeks/day_bars_chart.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <map>

namespace {

class DayBarsTable;

// One cell: a day's date or its minutes. It reads the chart each time, so it
// never shows stale numbers; the table it belongs to deletes it, and Qt
// deletes the table with the chart.
class DayCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    DayCell(DayBarsChart& chart, int row, int column) : _chart(chart), _row(row), _column(column) {}

    // A cell can outlive its row when the chart is given fewer days, so text, rect and state ask
    // this before they read the chart.
    bool isValid() const override { return _row < _chart.dayCount(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&_chart); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return _chart.cellText(_row, _column);
        if (t == QAccessible::Description)
            return _chart.dayDescription(_row);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The day's rectangle is in the chart's coordinates; moving its corner to the screen's is
        // enough, as the size stays the same. Cells of one row share it.
        const QRect day = _chart.dayRect(_row);
        return QRect(_chart.mapToGlobal(day.topLeft()), day.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        // Focus stays with the chart widget; a cell only reports it while its row is the chart's
        // current day.
        state.focused = isValid() && _chart.hasFocus() && _chart.current() == _row;
        state.invalid = !isValid();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // tableCellInterface() goes through here, and indexOfChild relies on it. The cast matters:
        // the second base lies at another address than the object, which a plain void* would hide.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return _column; }
    int rowIndex() const override { return _row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    DayBarsChart& _chart;
    int _row;
    int _column;
};

class DayBarsTable : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit DayBarsTable(DayBarsChart* chart) : QAccessibleWidget(chart, QAccessible::Table), _chart(*chart) {}
    ~DayBarsTable() override
    {
        // Registering handed the cells to Qt's accessibility cache; deleting by id frees the cell
        // and its entry there.
        for (const auto& [index, id] : _cells)
            QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // With two columns, say, child 5 is row 5 / 2 = 2, column 5 % 2 = 1; indexOfChild goes
        // back with 2 * 2 + 1.
        return cellAt(index / columnCount(), index % columnCount());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return chart()->hasFocus() && chart()->current() >= 0 ? cellAt(chart()->current(), 0) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates. It settles a day but no column, so the day's
        // first cell answers.
        const int day = day_bars::dayAt(chart()->mapFromGlobal(QPoint(x, y)), rowCount(), chart()->size());
        return day >= 0 ? cellAt(day, 0) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        const int index = row * columnCount() + column;
        auto it = _cells.find(index);
        // Registering makes a new id each time, so a cell is registered once per position and
        // found again later. The index doesn't depend on the row count, so ids stay right when the
        // number of days changes.
        if (it == _cells.end())
            it = _cells.emplace(index, QAccessible::registerAccessibleInterface(new DayCell(_chart, row, column)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override
    {
        return column == 0 ? QStringLiteral("Day") : QStringLiteral("Minutes focused");
    }
    QString rowDescription(int row) const override { return chart()->cellText(row, 0); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return DayBarsChart::columnCount; }
    int rowCount() const override { return chart()->dayCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    DayBarsChart* chart() const { return &_chart; }

    // Qt drops this interface when the chart goes.
    DayBarsChart& _chart;
    mutable std::map<int, QAccessible::Id> _cells;
};

// Qt offers objects of other classes here too; null leaves them to the next factory.
QAccessibleInterface* dayBarsFactory(const QString&, QObject* object)
{
    if (auto* chart = qobject_cast<DayBarsChart*>(object))
        return new DayBarsTable(chart);
    return nullptr;
}

} // namespace

void installDayBarsTable()
{
    // The static's initialiser runs on the first call only, which keeps the factory from being
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(&dayBarsFactory);
        return true;
    }();
    (void)installed;
}
