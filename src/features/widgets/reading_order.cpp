/*
 * Walks the widget tree depth first, collects the controls that Tab can reach, and links them in
 * that order. visit and visitLayout call each other: a widget hands its layout over, and the
 * layout hands back each widget it holds. The shared seen set keeps a widget from being listed
 * twice.
 */
#include "features/widgets/reading_order.h"

#include <QLayout>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace {

void visit(QWidget* widget, QList<QWidget*>& order, QSet<QWidget*>& seen);

void visitLayout(QLayout* layout, QList<QWidget*>& order, QSet<QWidget*>& seen)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            visit(widget, order, seen);
        else if (QLayout* inner = item->layout())
            visitLayout(inner, order, seen);
    }
}

void visit(QWidget* widget, QList<QWidget*>& order, QSet<QWidget*>& seen)
{
    // A laid-out widget is also a child of its parent, so it can turn up by both ways. Separate
    // windows have a Tab chain of their own.
    if (seen.contains(widget) || widget->isWindow())
        return;
    seen.insert(widget);
    // A control with a focus proxy passes focus on, so it is left out.
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
        order << widget;
    if (QLayout* layout = widget->layout())
        visitLayout(layout, order, seen);
    if (auto* scroll = qobject_cast<QScrollArea*>(widget); scroll && scroll->widget())
        visit(scroll->widget(), order, seen);
    // What no layout places (cards on a timeline, a figure over a card) is read from the top.
    QList<QWidget*> loose;
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !seen.contains(childWidget) && !childWidget->isWindow())
            loose << childWidget;
    }
    // The sort is stable, so children at the same height keep their child order.
    std::stable_sort(loose.begin(), loose.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    for (QWidget* child : std::as_const(loose))
        visit(child, order, seen);
}

} // namespace

void orderTabsAsRead(QWidget* root)
{
    QList<QWidget*> order;
    QSet<QWidget*> seen;
    visit(root, order, seen);
    // For A, B, C this links A to B and then B to C; fewer than two controls need no link.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
