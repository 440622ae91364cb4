#pragma once

// While it lives, holds Qt's messages: made around the application object,
// it turns Qt giving up there on Linux (a display that is set but does not
// answer) into one line of ours and exit code 1. When the start goes on, the
// held messages are handed on as they would have come.
class QtStartWatch {
public:
    QtStartWatch();
    ~QtStartWatch();
    QtStartWatch(const QtStartWatch&) = delete;
    QtStartWatch& operator=(const QtStartWatch&) = delete;
};
