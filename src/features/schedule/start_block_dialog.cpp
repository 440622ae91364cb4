#include "features/schedule/start_block_dialog.h"

#include "features/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartBlockDialog::StartBlockDialog(const PlanBlock& block, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("startBlockDialog"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("Start “") + block.title + QStringLiteral("”?");
    setWindowTitle(title);
    setAccessibleName(title);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    _buildTexts(column, title, block.minutes);
    _buildActions(column, block);
}

void StartBlockDialog::_buildTexts(QVBoxLayout* column, const QString& title, int minutes)
{
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("startBlockTitle"));
    heading->setAccessibleName(title);
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, TextStyle::titleLarge);
    column->addWidget(heading);
    const QString text =
        QString::number(minutes) + QStringLiteral(" minutes. Next you say when it’s finished and open what you need.");
    auto* body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("startBlockText"));
    body->setAccessibleName(text);
    body->setWordWrap(true);
    body->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(body);
}

void StartBlockDialog::_buildActions(QVBoxLayout* column, const PlanBlock& block)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    const auto button = [&](const QString& name, const QString& label, const char* variant) {
        auto* pushButton = new QPushButton(label, this);
        pushButton->setObjectName(name);
        pushButton->setAccessibleName(label);
        pushButton->setProperty("variant", QString::fromLatin1(variant));
        actions->addWidget(pushButton);
        return pushButton;
    };
    QPushButton* notYet = button(QStringLiteral("notYetButton"), QStringLiteral("Not yet"), "text");
    QPushButton* unplace = button(QStringLiteral("unplaceButton"), QStringLiteral("Unplace"), "text");
    QPushButton* start = button(QStringLiteral("startBlockButton"), QStringLiteral("Start"), "filled");
    start->setDefault(true);
    // Enter answers as the filled button says, whichever way the dialog was opened.
    start->setFocus(Qt::OtherFocusReason);
    column->addLayout(actions);

    connect(notYet, &QPushButton::clicked, this, &QDialog::reject);
    connect(unplace, &QPushButton::clicked, this, [this, id = block.id] {
        emit unplaceChosen(id);
        reject();
    });
    connect(start, &QPushButton::clicked, this, [this, block] {
        accept();
        emit startChosen(block);
    });
}
