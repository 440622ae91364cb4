/*
 * Presents the duration dial to assistive technology as a slider. The installed factory wraps a
 * dial in an object that holds no value of its own: reads go straight to the dial, and a value set
 * from outside passes through chooseValue, as a user's change does.
 */
#include "features/setup/duration_dial_accessible.h"

#include "features/setup/duration_dial.h"

#include <algorithm>

namespace {

QAccessibleInterface* dialInterface(const QString& className, QObject* object)
{
    // The static_cast below rests on this name match alone, so the string has to follow the class
    // name.
    if (className == QLatin1String("DurationDial") && object && object->isWidgetType())
        return new DurationDialAccessible(static_cast<DurationDial*>(object));
    return nullptr;
}

} // namespace

DurationDialAccessible::DurationDialAccessible(DurationDial* dial) : QAccessibleWidget(dial, QAccessible::Slider) {}

DurationDial* DurationDialAccessible::_dial() const
{
    return static_cast<DurationDial*>(widget());
}

void* DurationDialAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast moves the pointer to the second base before its type is lost in void*.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString DurationDialAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return DurationDial::spokenValue(_dial()->dialValue());
    return QAccessibleWidget::text(t);
}

QVariant DurationDialAccessible::currentValue() const
{
    return _dial()->dialValue();
}

void DurationDialAccessible::setCurrentValue(const QVariant& value)
{
    // The upper limit is keyMax, so 200 stays 200 and 300 becomes 240; a value that is no number
    // reads as 0 and becomes 5.
    _dial()->chooseValue(std::clamp(value.toInt(), DurationDial::dialMin, DurationDial::keyMax));
}

QVariant DurationDialAccessible::maximumValue() const
{
    return DurationDial::keyMax;
}

QVariant DurationDialAccessible::minimumValue() const
{
    return DurationDial::dialMin;
}

QVariant DurationDialAccessible::minimumStepSize() const
{
    return DurationDial::dialStep;
}

void installDurationDialAccessible()
{
    // The static's initialiser runs on the first call only, so the factory is registered once.
    static const bool installed = [] {
        QAccessible::installFactory(dialInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
