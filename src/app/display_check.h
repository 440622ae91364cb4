#pragma once

struct CommandLineReading;
class QString;

// Why no window of the program could be shown, said before Qt tries (Qt
// would abort with advice meant for developers); empty when there is a
// display to try. The platform is Qt's -platform, else QT_QPA_PLATFORM, else
// Qt's own choice; platforms without a display (offscreen, …) need none.
QString missingDisplay(const CommandLineReading& line);
