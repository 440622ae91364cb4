#pragma once

class QString;
class QVBoxLayout;
class QWidget;
class ToggleSwitch;

// A card's row: the title and its subtitle, and the switch at the right,
// named for screen readers by the title. Added to `column`.
ToggleSwitch* switchRow(QVBoxLayout* column, const QString& title, const QString& subtitle, const char* name,
                        QWidget* parent);
