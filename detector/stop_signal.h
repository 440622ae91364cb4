#pragma once

// The detector lives only as long as its reader: it stops when its standard
// input closes, when its parent dies, or on a termination signal.
namespace stop_signal {

// Call once, first thing in main.
void install();
// Whether the detector should release the camera and end.
bool requested();

}  // namespace stop_signal
