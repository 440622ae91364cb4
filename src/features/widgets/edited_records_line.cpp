#include "features/widgets/edited_records_line.h"

#include "data/journal.h"
#include "features/theme/app_theme.h"

#include <QLabel>

QLabel* editedRecordsLine(const Journal& journal, QWidget* parent)
{
    if (journal.editedNotice().isEmpty())
        return nullptr;
    auto* line = new QLabel(journal.editedNotice(), parent);
    line->setObjectName(QStringLiteral("editedRecords"));
    line->setAccessibleName(line->text());
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    AppTheme::setTextStyle(line, TextStyle::bodyMedium);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().colors().error);
    line->setPalette(palette);
    return line;
}
