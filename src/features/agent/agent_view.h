#pragma once

#include "features/agent/agent_painter.h"

#include <QRectF>
#include <QWidget>

#include <array>

// Nubbo in a square of side `size`. Mirrored, the drawing faces the other way,
// shadow included. Light or dark follows the widget's palette.
class AgentView : public QWidget {
    Q_OBJECT

public:
    explicit AgentView(AgentMood mood, int size, bool mirrored = false, QWidget* parent = nullptr);

    AgentMood mood() const { return _painter.mood(); }
    void setMood(AgentMood mood);
    int figureSize() const { return _size; }
    void setFigureSize(int size);
    bool mirrored() const { return _mirrored; }
    void setMirrored(bool mirrored);
    // Only the season reads the clock; it must outlive the view.
    void setClock(const Clock& clock);
    // The palette's window colour is dark.
    bool isDark() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AgentPainter _painter;
    int _size;
    bool _mirrored;
};

// Nubbo with its two lines under it: the headline, bold, above the smaller detail,
// both centred. A new mood or headline cross-fades the lines; a new detail alone
// just replaces its line, so a ticking number does not flicker.
class AgentSpeaking : public QWidget {
    Q_OBJECT

public:
    static constexpr int crossFadeMs = 250;

    AgentSpeaking(AgentMood mood, const QString& headline, const QString& detail, int size,
                  QWidget* parent = nullptr);

    void say(AgentMood mood, const QString& headline, const QString& detail);

    AgentMood mood() const { return _figure->mood(); }
    QString headline() const;
    QString detail() const;
    AgentView* figure() const { return _figure; }
    bool isCrossFading() const;

private:
    class Lines;
    AgentView* _figure;
    Lines* _lines;
};

// Eyelids for the splash picture: they close over the picture's two eyes from the
// top as blink goes from 0 (open) to 1 (closed).
class EyelidPainter {
public:
    explicit EyelidPainter(qreal blink = 0) : _blink(blink) {}

    qreal blink() const { return _blink; }
    void setBlink(qreal blink) { _blink = blink; }
    // The picture is the largest square centred in `size`.
    void paint(QPainter& painter, QSizeF size) const;

    // The two eye ovals (left, right) of a splash picture whose square has side
    // `side` and its corner at the origin. The pictures are drawn to match them.
    static std::array<QRectF, 2> eyeOvals(qreal side);

private:
    qreal _blink;
};

// The eyelid layer the splash lays over the picture. It repaints only when the
// blink changes and lets clicks through to the splash.
class EyelidView : public QWidget {
    Q_OBJECT

public:
    explicit EyelidView(QWidget* parent = nullptr);

    qreal blink() const { return _painter.blink(); }
    void setBlink(qreal blink);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EyelidPainter _painter;
};
