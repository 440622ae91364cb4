#pragma once

// Makes every DayBarsChart known to screen readers as a table with one row
// per day (the day, its minutes) whose focused cell follows the keyboard.
// Installing more than once does nothing more.
void installDayBarsTable();
