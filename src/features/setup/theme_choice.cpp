#include "features/setup/theme_choice.h"

#include "features/theme/theme_follower.h"
#include "features/widgets/title_with_subtitle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Choice {
    const char* value;
    const char* text;
    const char* name;
};

constexpr Choice choices[] = {
    {"desktop", "Follow the desktop", "themeDesktop"},
    {"dark", "Dark", "themeDark"},
    {"light", "Light", "themeLight"},
};

} // namespace

ThemeChoice::ThemeChoice(ThemeFollower& follower, QWidget* parent) : QFrame(parent), _follower(follower)
{
    setObjectName(QStringLiteral("themeChoice"));
    setProperty("surface", "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(new TitleWithSubtitle(QStringLiteral("Light or dark"),
                                            QStringLiteral("Follows your desktop unless you pick one"),
                                            TextStyle::bodyLarge, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const QString current = _follower.choice();
    for (const Choice& choice : choices) {
        auto* button = new QPushButton(QLatin1String(choice.text), this);
        button->setObjectName(QLatin1String(choice.name));
        button->setAccessibleName(button->text());
        button->setProperty("variant", QStringLiteral("chip"));
        button->setCheckable(true);
        button->setChecked(current == QLatin1String(choice.value));
        _choices.push_back(button);
        const QString value = QLatin1String(choice.value);
        connect(button, &QPushButton::clicked, this, [this, button, value] {
            // An exclusive group would let Tab reach only the checked one.
            for (QPushButton* other : _choices)
                other->setChecked(other == button);
            _follower.choose(value);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
}
