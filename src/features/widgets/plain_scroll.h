#pragma once

class QScrollArea;

// A page that scrolls up and down only, without a frame, its content as wide
// as the area. Its controls take the keyboard and scroll into view; the area
// is no stop itself.
void setUpPlainScroll(QScrollArea& scroll);
