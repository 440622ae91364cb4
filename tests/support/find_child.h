#pragma once

#include <QObject>

#include <gtest/gtest.h>

// The named child of a screen or card, reporting a missing one as a failure.
template <typename T = QWidget>
T* findChildNamed(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
