#pragma once

#include <QString>
#include <QStringList>

// What an interpreter runs, from its command line: the one thing that tells
// one python (java, node …) program from another, where a window's title is
// whatever the program writes there.
//
// The script or archive as a full path ("/home/ana/game/main.py",
// "/opt/x.jar"), a module or a main class with what names where it comes
// from ("-m http.server", "/opt/lib.jar:Main"), or the option that gives the
// code inline ("-c", "-e"). Empty when the program is no interpreter this
// knows, or its command line names nothing it runs (an interactive prompt).
// program is the interpreter's file name; arguments follow argv[0];
// relative paths are read against workingFolder.
QString interpretedScript(const QString& program, const QStringList& arguments, const QString& workingFolder);
