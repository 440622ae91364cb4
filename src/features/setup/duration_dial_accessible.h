#pragma once

#include <QAccessibleWidget>

class DurationDial;

// The dial as assistive technology sees it: a slider whose value is the
// session's minutes, read out as "50 minutes", that can also be set from there.
class DurationDialAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DurationDialAccessible(DurationDial* dial);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    DurationDial* _dial() const;
};

// Makes Qt build the interface above for every dial; safe to call often.
void installDurationDialAccessible();
