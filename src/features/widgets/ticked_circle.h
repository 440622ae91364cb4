#pragma once

class QColor;
class QPainter;

// A filled disc with a tick cut out of it, on a 24-unit square: something done.
void paintTickedCircle(QPainter& painter, const QColor& colour);
