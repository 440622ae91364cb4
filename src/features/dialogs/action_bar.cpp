#include "features/dialogs/action_bar.h"

#include <QEvent>
#include <QPushButton>

#include <algorithm>

ActionBar::ActionBar(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ActionBar::addButton(QPushButton* button)
{
    button->setParent(this);
    button->installEventFilter(this);
    _buttons.push_back(button);
    updateGeometry();
    _place();
}

std::vector<QPushButton*> ActionBar::_shown() const
{
    std::vector<QPushButton*> shown;
    // isHidden() reads the button's own flag; isVisible() would drop them all while the dialog has
    // not been shown yet.
    for (QPushButton* button : _buttons)
        if (!button->isHidden())
            shown.push_back(button);
    return shown;
}

int ActionBar::_rowWidth() const
{
    int width = 0;
    // Spacing goes between buttons: widths of 80 and 100 give 80 + 8 + 100 = 188.
    for (QPushButton* button : _shown())
        width += button->sizeHint().width() + (width > 0 ? spacing : 0);
    return width;
}

bool ActionBar::_fitsInRow(int width) const
{
    return _rowWidth() <= width;
}

QSize ActionBar::sizeHint() const
{
    return {_rowWidth(), heightForWidth(_rowWidth())};
}

QSize ActionBar::minimumSizeHint() const
{
    // The height that matters comes from heightForWidth at the real width;
    // the least one is a single row.
    int widest = 0;
    int tallest = 0;
    for (QPushButton* button : _shown()) {
        widest = std::max(widest, button->minimumSizeHint().width());
        tallest = std::max(tallest, button->sizeHint().height());
    }
    return {widest, tallest};
}

int ActionBar::heightForWidth(int width) const
{
    const std::vector<QPushButton*> shown = _shown();
    int height = 0;
    if (_fitsInRow(width)) {
        for (QPushButton* button : shown)
            height = std::max(height, button->sizeHint().height());
        return height;
    }
    for (QPushButton* button : shown)
        height += button->sizeHint().height() + (height > 0 ? spacing : 0);
    return height;
}

bool ActionBar::event(QEvent* event)
{
    // A button that changed its text asks its parent for room this way, as
    // the bar has no layout: placed at its old width, a longer label would
    // be cut off on both sides.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        _place();
    }
    return QWidget::event(event);
}

void ActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

bool ActionBar::eventFilter(QObject* watched, QEvent* event)
{
    // The ToParent events arrive even while the dialog itself is hidden, unlike Show and Hide.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        updateGeometry();
        _place();
    }
    return QWidget::eventFilter(watched, event);
}

void ActionBar::_place()
{
    const std::vector<QPushButton*> shown = _shown();
    if (_fitsInRow(width())) {
        int right = width();
        // Walks backwards so that the last button added ends at the right edge and the order still
        // reads left to right: at width 300, buttons of 80 and 100 land at x 112 and 200.
        for (auto button = shown.rbegin(); button != shown.rend(); ++button) {
            const QSize size = (*button)->sizeHint();
            right -= size.width();
            (*button)->setGeometry(right, 0, size.width(), size.height());
            right -= spacing;
        }
        return;
    }
    int top = 0;
    for (QPushButton* button : shown) {
        // A button wider than the bar is cut to the bar's width, which keeps x from going
        // negative.
        const int buttonWidth = std::min(button->sizeHint().width(), width());
        const int buttonHeight = button->sizeHint().height();
        button->setGeometry(width() - buttonWidth, top, buttonWidth, buttonHeight);
        top += buttonHeight + spacing;
    }
}
