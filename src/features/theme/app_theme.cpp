#include "features/theme/app_theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <utility>

namespace {

AppTheme& installed()
{
    static AppTheme theme = AppTheme::dark();
    return theme;
}

QString hex(const QColor& color)
{
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

struct StyleSize {
    int pixels;
    QFont::Weight weight;
};

StyleSize sizeOf(TextStyle style)
{
    switch (style) {
    case TextStyle::displayLarge: return {57, QFont::Normal};
    case TextStyle::headlineMedium: return {28, QFont::Normal};
    case TextStyle::headlineSmall: return {24, QFont::Normal};
    case TextStyle::titleLarge: return {22, QFont::Normal};
    case TextStyle::titleMedium: return {16, QFont::Medium};
    case TextStyle::titleSmall: return {14, QFont::Medium};
    case TextStyle::bodyLarge: return {16, QFont::Normal};
    case TextStyle::bodyMedium: return {14, QFont::Normal};
    case TextStyle::bodySmall: return {12, QFont::Normal};
    case TextStyle::labelLarge: return {14, QFont::Medium};
    case TextStyle::labelMedium: return {12, QFont::Medium};
    case TextStyle::labelSmall: return {11, QFont::Medium};
    }
    return {14, QFont::Normal};
}

} // namespace

AppTheme AppTheme::light()
{
    ThemeColors c;
    c.primary = QColor(0x1565C0);
    c.onPrimary = Qt::white;
    c.primaryContainer = QColor(0xD3E4FF);
    c.onPrimaryContainer = QColor(0x001C38);
    c.surfaceHighest = QColor(0xE0E2E8);
    c.onSurfaceVariant = QColor(0x43474E);
    c.pageBackground = QColor(0xF5F7FA);
    c.surface = Qt::white;
    c.card = Qt::white;
    c.text = QColor(0x1A1C1E);
    c.secondaryText = QColor(0x5C6066);
    c.outline = QColor(0xC3C7CF);
    c.error = QColor(0xBA1A1A);
    c.onError = Qt::white;
    c.amber = QColor(0xB07A0A);
    c.success = QColor(0x2E7D32);
    return AppTheme(false, c);
}

AppTheme AppTheme::dark()
{
    ThemeColors c;
    c.primary = QColor(0x9ECAFF);
    c.onPrimary = QColor(0x003258);
    c.primaryContainer = QColor(0x00497D);
    c.onPrimaryContainer = QColor(0xD1E4FF);
    c.surfaceHighest = QColor(0x3A3C40);
    c.onSurfaceVariant = QColor(0xC3C7CF);
    c.pageBackground = QColor(0x121212);
    c.surface = QColor(0x1E1E1E);
    c.card = QColor(0x2D2D2D);
    c.text = Qt::white;
    c.secondaryText = faded(Qt::white, 0.70);
    c.outline = QColor(0x5A5F66);
    c.error = QColor(0xFFB4AB);
    c.onError = QColor(0x690005);
    c.amber = QColor(0xE5A524);
    c.success = QColor(0x81C784);
    return AppTheme(true, c);
}

const AppTheme& AppTheme::current()
{
    return installed();
}

QColor AppTheme::faded(const QColor& color, qreal alpha)
{
    QColor out = color;
    out.setAlphaF(float(color.alphaF() * alpha));
    return out;
}

QFont AppTheme::font(TextStyle style)
{
    QFont font = QApplication::font();
    const StyleSize size = sizeOf(style);
    font.setPixelSize(size.pixels);
    font.setWeight(size.weight);
    return font;
}

void AppTheme::setTextStyle(QWidget* widget, TextStyle style)
{
    QFont font = widget->font();
    const StyleSize size = sizeOf(style);
    font.setPixelSize(size.pixels);
    font.setWeight(size.weight);
    widget->setFont(font);
}

void AppTheme::apply(QApplication& app) const
{
    installed() = *this;
    const ThemeColors& c = _colors;
    QPalette palette;
    palette.setColor(QPalette::Window, c.pageBackground);
    palette.setColor(QPalette::WindowText, c.text);
    palette.setColor(QPalette::Base, c.card);
    palette.setColor(QPalette::AlternateBase, c.surface);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::PlaceholderText, c.secondaryText);
    palette.setColor(QPalette::Button, c.card);
    palette.setColor(QPalette::ButtonText, c.text);
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::Link, c.primary);
    palette.setColor(QPalette::ToolTipBase, c.card);
    palette.setColor(QPalette::ToolTipText, c.text);
    palette.setColor(QPalette::Mid, c.outline);
    palette.setColor(QPalette::Disabled, QPalette::Text, faded(c.text, 0.38));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faded(c.text, 0.38));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faded(c.text, 0.38));
    app.setPalette(palette);
    QFont base = app.font();
    base.setPixelSize(14);
    app.setFont(base);
    app.setStyleSheet(styleSheet());
}

QString AppTheme::styleSheet() const
{
    const ThemeColors& c = _colors;
    // Named holes instead of %1..%n, so adding a rule never shifts the others.
    const std::pair<const char*, QColor> tokens[] = {
        {"{page}", c.pageBackground},
        {"{primary}", c.primary},
        {"{onPrimary}", c.onPrimary},
        {"{primaryHover}", _dark ? c.primary.lighter(108) : c.primary.lighter(125)},
        {"{disabledFill}", faded(c.text, 0.12)},
        {"{disabledText}", faded(c.text, 0.38)},
        {"{container}", c.primaryContainer},
        {"{onContainer}", c.onPrimaryContainer},
        {"{outline}", c.outline},
        {"{error}", c.error},
        {"{onError}", c.onError},
        {"{card}", c.card},
        {"{cardHover}", _dark ? c.card.lighter(120) : c.card.darker(104)},
        {"{panel}", faded(c.surface, 0.35)},
        {"{secondary}", c.secondaryText},
        {"{amber}", c.amber},
        {"{text}", c.text},
        // A notice stands out from the page without glaring: on the dark
        // theme a raised surface, not a white box.
        {"{notice}", _dark ? c.surfaceHighest : QColor(0x2F3033)},
        {"{onNotice}", _dark ? c.text : QColor(0xF1F0F4)},
        {"{errorHalf}", faded(c.error, 0.5)},
        {"{divider}", faded(c.outline, 0.8)},
    };
    QString sheet = QStringLiteral(R"(
QWidget#rootView, QMainWindow { background: {page}; }
QPushButton { background: {primary}; color: {onPrimary}; border: none; border-radius: 16px; padding: 9px 20px; font-weight: 500; }
QPushButton:hover { background: {primaryHover}; }
QPushButton:disabled { background: {disabledFill}; color: {disabledText}; }
QPushButton[variant="tonal"] { background: {container}; color: {onContainer}; }
QPushButton[variant="outlined"] { background: transparent; color: {primary}; border: 1px solid {outline}; }
QPushButton[variant="text"] { background: transparent; color: {primary}; padding: 9px 12px; }
QPushButton[variant="text"]:disabled, QPushButton[variant="outlined"]:disabled { background: transparent; color: {disabledText}; }
QPushButton[variant="danger"] { background: {error}; color: {onError}; }
QPushButton[variant="chip"] { background: transparent; color: {text}; border: 1px solid {outline}; border-radius: 8px; padding: 6px 14px; }
QPushButton[variant="chip"]:checked { background: {container}; color: {onContainer}; border-color: {container}; }
QPushButton[variant="choice"] { background: {card}; color: {text}; border-radius: 12px; padding: 0; text-align: left; }
QPushButton[variant="choice"]:hover { background: {cardHover}; }
QFrame[surface="card"] { background: {card}; border-radius: 12px; }
QFrame[surface="panel"] { background: {panel}; border-radius: 12px; }
QFrame[surface="outlined"] { background: transparent; border: 1px solid {outline}; border-radius: 12px; }
QFrame[surface="divider"] { background: {outline}; }
QFrame[surface="notice"] { background: {text}; color: {page}; border-radius: 8px; padding: 8px 12px; }
QFrame[surface="chip"] { background: {card}; border: 1px solid {outline}; border-radius: 8px; }
QToolButton[variant="icon"] { background: transparent; border: none; border-radius: 18px; padding: 6px; }
QFrame[surface="warning"] { background: transparent; border: 1px solid {errorHalf}; border-radius: 12px; }
QFrame[surface="hairline"] { background: transparent; border: 1px solid {divider}; border-radius: 10px; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox { background: {card}; color: {text}; border: 1px solid {outline}; border-radius: 8px; padding: 8px 10px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid {primary}; }
QLabel[tone="secondary"] { color: {secondary}; }
QLabel[tone="error"] { color: {error}; }
QLabel[tone="primary"] { color: {primary}; }
QLabel[tone="amber"] { color: {amber}; }
QLabel[notice="true"] { background: {notice}; color: {onNotice}; border: 1px solid {outline}; border-radius: 8px; }
QProgressBar { background: {outline}; border: none; border-radius: 2px; }
QProgressBar::chunk { background: {primary}; border-radius: 2px; }
QProgressBar[shape="pill"], QProgressBar[shape="pill"]::chunk { border-radius: 3px; }
QDialog { background: {card}; }
QToolTip { background: {card}; color: {text}; border: 1px solid {outline}; }
QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }
QScrollBar::handle:vertical { background: {outline}; border-radius: 4px; min-height: 24px; }
QScrollBar::handle:horizontal { background: {outline}; border-radius: 4px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QPushButton:focus, QPushButton[variant="danger"]:focus { border: 2px solid {text}; padding: 7px 18px; }
QPushButton[variant="tonal"]:focus { border: 2px solid {primary}; padding: 7px 18px; }
QPushButton[variant="outlined"]:focus { border: 2px solid {primary}; padding: 8px 19px; }
QPushButton[variant="text"]:focus { border: 2px solid {primary}; padding: 7px 10px; }
QPushButton[variant="chip"]:focus { border: 2px solid {primary}; padding: 5px 13px; }
QPushButton[variant="choice"]:focus { border: 2px solid {primary}; }
QToolButton:focus { border: 2px solid {primary}; border-radius: 8px; }
QToolButton[variant="icon"]:focus { border: 2px solid {primary}; border-radius: 8px; padding: 4px; }
)");
    for (const auto& [name, color] : tokens)
        sheet.replace(QLatin1String(name), hex(color));
    return sheet;
}
