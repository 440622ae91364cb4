#include "app/test_console.h"

// Tests drive the program on Linux; on Windows the console only reports.
TestConsole::TestConsole(NativeHost& host, QObject* parent) : QObject(parent), _host(host) {}
