#pragma once

class QLabel;
class QString;
class QWidget;

// A small, quiet line that explains the control or title above it.
QLabel* noteLabel(const QString& text, QWidget* parent);
