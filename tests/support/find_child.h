#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// The named child of a screen or card, reporting a missing one as a failure.
template <typename T = QWidget>
T* findChildNamed(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The named child of a screen or card, or null: for the cases that look at
// whether it is there at all.
template <typename T = QWidget>
T* find(const QObject& parent, const QString& name)
{
    return parent.findChild<T*>(name);
}
