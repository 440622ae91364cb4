/*
 * Watches every text change and replaces each line break character with one space.
 */
#include "features/widgets/one_line_field.h"

#include <QRegularExpression>

OneLineField::OneLineField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &OneLineField::_flatten);
}

void OneLineField::_flatten()
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    const QString current = text();
    if (!current.contains(breaks))
        return;
    QString flat = current;
    flat.replace(breaks, QStringLiteral(" "));
    // Same length, so the cursor stays where it was.
    const int cursor = cursorPosition();
    // This emits textChanged and enters _flatten again, which finds no breaks and returns, so the
    // recursion ends there.
    setText(flat);
    setCursorPosition(cursor);
}
