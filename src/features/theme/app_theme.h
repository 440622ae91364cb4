#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

// Where a text sits in the type scale; sizes are logical pixels.
enum class TextStyle {
    displayLarge,   // 57, the big clock and the minutes on the setup screen
    headlineMedium, // 28
    headlineSmall,  // 24
    titleLarge,     // 22
    titleMedium,    // 16, medium weight
    titleSmall,     // 14, medium weight
    bodyLarge,      // 16
    bodyMedium,     // 14
    bodySmall,      // 12
    labelLarge,     // 14, medium weight
    labelMedium,    // 12, medium weight
    labelSmall,     // 11, medium weight
};

// The named colours every screen draws with. Screens never spell a colour of
// their own except fixed artwork (the certificate card, the companion card),
// which keeps its constants in its own file.
struct ThemeColors {
    QColor primary;            // the blue seed's strong tone: filled buttons, bars, links
    QColor onPrimary;          // text on primary
    QColor primaryContainer;   // tonal buttons, selected chips
    QColor onPrimaryContainer; // text on primaryContainer
    QColor surfaceHighest;     // the strongest neutral container: finished blocks
    QColor onSurfaceVariant;   // text and icons on surfaceHighest
    QColor pageBackground;     // behind everything
    QColor surface;            // the window surface
    QColor card;               // cards, dialogs, chips, input fields
    QColor text;               // main text
    QColor secondaryText;      // hints, notes, captions
    QColor outline;            // borders of outlined controls and dividers
    QColor error;              // errors and refusals
    QColor onError;
    QColor amber;              // warnings: little time left, a pass running
    QColor success;            // a goal reached
};

// The light and the dark theme, both from one blue seed. The dark one is the
// default; which one runs is read once at start and never changes.
class AppTheme {
public:
    static AppTheme light();
    static AppTheme dark();

    // Installs this theme for the whole program (palette, style sheet, fonts)
    // and makes it the one `current()` answers.
    void apply(QApplication& app) const;
    // The installed theme; the dark one until `apply` has run.
    static const AppTheme& current();

    bool isDark() const { return _dark; }
    const ThemeColors& colors() const { return _colors; }

    static QFont font(TextStyle style);
    // A widget's font set to a style, keeping its family.
    static void setTextStyle(QWidget* widget, TextStyle style);
    // `color` at `alpha` (0..1), for the many "X at 60 %" texts.
    static QColor faded(const QColor& color, qreal alpha);

    // The program-wide style sheet. Controls pick their look with dynamic
    // properties instead of colours of their own:
    //   QPushButton  property "variant": "filled" (default), "tonal", "outlined", "text", "danger"
    //   QToolButton  property "variant": "icon" (a round, borderless icon button)
    //   QFrame       property "surface": "card" (rounded card), "panel" (rounded, faint), "chip" (small, bordered),
    //                "warning" (thin border in the error colour), "hairline" (thin divider border, rounder),
    //                "outlined" (thin border, no fill), "divider", "notice"
    //   QLabel       property "tone": "secondary", "error", "primary", "amber"
    //   QLabel       property "notice": true (a short message over the screen, raised from the page)
    QString styleSheet() const;

private:
    AppTheme(bool dark, ThemeColors colors) : _dark(dark), _colors(colors) {}
    bool _dark;
    ThemeColors _colors;
};
