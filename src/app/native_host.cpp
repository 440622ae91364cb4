#include "app/native_host.h"

// The host is an interface; its signals are generated for this unit.
