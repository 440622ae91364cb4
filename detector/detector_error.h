#pragma once

#include <stdexcept>

// A failure the user reads: its text becomes the message of an ERROR event,
// whose first line the program shows as the webcam's status.
class DetectorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
