#pragma once

class Journal;
class QLabel;
class QWidget;

// The line where history is read ("Your weeks", the done screen) that says
// the records were edited outside Quorvel, and from which entry; none when
// this start found nothing to say.
QLabel* editedRecordsLine(const Journal& journal, QWidget* parent);
