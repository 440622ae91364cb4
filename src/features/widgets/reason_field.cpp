#include "features/widgets/reason_field.h"

#include "features/theme/app_theme.h"
#include "services/session/quit_rules.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

ReasonField::ReasonField(int wordTarget, QWidget* parent)
    : QWidget(parent), _target(wordTarget), _label(new QLabel(this)), _editor(new QPlainTextEdit(this)),
      _counter(new QLabel(this))
{
    _label->setObjectName(QStringLiteral("reasonLabel"));
    _label->setProperty("tone", QStringLiteral("secondary"));
    AppTheme::setTextStyle(_label, TextStyle::bodySmall);
    _label->hide();

    _editor->setObjectName(QStringLiteral("reasonEditor"));
    _editor->setAccessibleName(QStringLiteral("Reason"));
    _editor->setTabChangesFocus(true);
    // A pasted run without spaces must wrap too, or the field would widen its dialog.
    _editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    _editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width comes from the layout alone, whatever the editor would prefer; the height is fixed
    // because _fitHeight sets it.
    _editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    _counter->setObjectName(QStringLiteral("wordCount"));
    AppTheme::setTextStyle(_counter, TextStyle::bodySmall);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(_label);
    column->addWidget(_editor);
    column->addWidget(_counter);

    connect(_editor, &QPlainTextEdit::textChanged, this, &ReasonField::_onEdited);
    // Wrapped lines change with the width, and the theme's padding narrows
    // the viewport once the editor is polished: the height follows both.
    _editor->installEventFilter(this);
    _editor->viewport()->installEventFilter(this);
    // Applies the style now, so that the first fit measures with the final font and padding.
    _editor->ensurePolished();
    // Fills the counter before anything is typed: with a target of 8 it reads "0 of 8 words".
    _onEdited();
    _fitHeight();
}

void ReasonField::setLabel(const QString& label)
{
    _label->setText(label);
    _label->setVisible(!label.isEmpty());
    _editor->setAccessibleName(label.isEmpty() ? QStringLiteral("Reason") : label);
}

void ReasonField::setHint(const QString& hint)
{
    _editor->setPlaceholderText(hint);
}

// Bounds out of order are raised rather than rejected: (0, 0) becomes 1 to 1, and (3, 1) becomes 3
// to 3. _fitHeight relies on this, since std::clamp needs its lower bound to be no greater than
// its upper one.
void ReasonField::setLines(int fewest, int most)
{
    _fewestLines = std::max(1, fewest);
    _mostLines = std::max(_fewestLines, most);
    _fitHeight();
}

// Goes through _onEdited to redraw the counter, so listeners receive textChanged here too,
// although the typed text is the same.
void ReasonField::setReachedText(const QString& text)
{
    _reachedText = text;
    _onEdited();
}

QString ReasonField::text() const
{
    return _editor->toPlainText();
}

QString ReasonField::trimmedText() const
{
    return text().trimmed();
}

QString ReasonField::countText(int words, int target)
{
    return QStringLiteral("%1 of %2 words").arg(words).arg(target);
}

void ReasonField::_onEdited()
{
    _words = wordsIn(text());
    // Without a reached text the counter stays in its "n of target words" form, even past the
    // target.
    const bool reached = !_reachedText.isEmpty() && _words >= _target;
    // The number and the reached text are joined with nothing between them, so that text must
    // bring its own leading space.
    const QString shown = reached ? QString::number(_words) + _reachedText : countText(_words, _target);
    const QString tone = reached ? QStringLiteral("primary") : QStringLiteral("secondary");
    _counter->setText(shown);
    _counter->setAccessibleName(shown);
    // Style rules that depend on a property are not evaluated again when it changes, hence the
    // unpolish and polish. They run only when the tone differs, not on every keystroke.
    if (_counter->property("tone").toString() != tone) {
        _counter->setProperty("tone", tone);
        _counter->style()->unpolish(_counter);
        _counter->style()->polish(_counter);
    }
    _fitHeight();
    emit textChanged();
}

bool ReasonField::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == _editor || watched == _editor->viewport()) && event->type() == QEvent::Resize)
        _fitHeight();
    return QWidget::eventFilter(watched, event);
}

// Setting the height resizes the editor, which leads back here through eventFilter; the comparison
// at the end stops that loop once the height is right. For example, 5 lines with bounds 1 to 2
// show 2; at a line spacing of 16, a document margin of 4 and a chrome of 2 that gives 32 + 8 + 2
// = 42 pixels.
void ReasonField::_fitHeight()
{
    // The plain text layout measures its document in lines.
    const int lines = int(_editor->document()->documentLayout()->documentSize().height());
    const int shown = std::clamp(lines, _fewestLines, _mostLines);
    // Border and padding sit around the viewport, the same above as below.
    const int chrome = 2 * std::max(_editor->viewport()->geometry().top(), _editor->frameWidth());
    const int height =
        shown * _editor->fontMetrics().lineSpacing() + int(2 * _editor->document()->documentMargin()) + chrome;
    if (_editor->height() != height)
        _editor->setFixedHeight(height);
}
