#pragma once

struct CommandLineReading;
class QString;

// Why no window of the program could be shown, said before Qt tries (Qt
// would abort with advice meant for developers); empty when there is a
// display to try. The platform is Qt's -platform, else QT_QPA_PLATFORM, else
// Qt's own choice; platforms without a display (offscreen, …) need none.
QString missingDisplay(const CommandLineReading& line);

// While it lives, holds Qt's messages: made around the application object,
// it turns Qt giving up there (a display that is set but does not answer)
// into one line of ours and exit code 1. When the start goes on, the held
// messages are handed on as they would have come.
class QtStartWatch {
public:
    QtStartWatch();
    ~QtStartWatch();
    QtStartWatch(const QtStartWatch&) = delete;
    QtStartWatch& operator=(const QtStartWatch&) = delete;
};
