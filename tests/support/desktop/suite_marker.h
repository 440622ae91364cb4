#pragma once

// Every process a private desktop or a test's own compositor starts, and
// everything those start, carries this variable with the suite's build folder
// as its value, so what a test run leaves behind can be found by its
// environment once the run is over.
inline constexpr char suiteMarkerVariable[] = "QUORVEL_DESKTOP_SUITE";
