#pragma once

class QWidget;

// Chains Tab through the controls under `root` in the order they are read:
// down each layout item by item (rows left to right), into scroll areas,
// then children no layout places, from the top down. Rows that a screen
// adds later would otherwise come last, after the screen's own buttons; a
// screen calls this again whenever it adds or moves controls.
void orderTabsAsRead(QWidget* root);
