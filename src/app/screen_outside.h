#pragma once

#include "features/setup/setup_screen.h"
#include "features/start/start_screen.h"
#include "features/weeks/weeks_screen.h"

class FocusSession;

// What the start, setup and weeks screens reach outside the program with, made
// from the settings of the build and the program's real links to the desktop.
StartOutside startScreenOutside();
SetupOutside setupScreenOutside(FocusSession& session);
WeeksOutside weeksScreenOutside();
