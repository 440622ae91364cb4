#include "features/widgets/return_presses.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

class ReturnPressesButtons : public QObject {
  public:
    static constexpr const char* name = "returnPressesButtons";

    explicit ReturnPressesButtons(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(name)); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Shift or Ctrl with Return mean something else to whoever listens.
        if (!enter || key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void letReturnPressFocusedButtons(QCoreApplication& app)
{
    if (app.findChild<QObject*>(QLatin1String(ReturnPressesButtons::name), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new ReturnPressesButtons(&app));
}
