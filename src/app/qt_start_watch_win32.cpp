#include "app/qt_start_watch.h"

// On Windows a start that fails in Qt is a broken installation, and Qt's own
// advice to reinstall is the right one: nothing is held.
QtStartWatch::QtStartWatch() = default;
QtStartWatch::~QtStartWatch() = default;
