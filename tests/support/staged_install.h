#pragma once

#include <QString>

// Installs this build as `cmake --install` does, under `prefix`, below
// `destdir` when one is given (as a package is staged). Answers what cmake
// said; a failed install is a test failure.
QString installBuild(const QString& prefix, const QString& destdir = {});
