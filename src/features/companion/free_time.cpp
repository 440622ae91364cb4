#include "features/companion/free_time.h"

#include "features/companion/companion_colors.h"
#include "features/widgets/clock_text.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/thin_bar.h"
#include "services/workspace/workspace.h"

#include <QVBoxLayout>

using namespace std::chrono;
namespace cc = companion_colors;

namespace {

constexpr minutes passLength{10};

void setTextColor(QWidget* widget, QRgb color)
{
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == cc::color(color))
        return;
    palette.setColor(QPalette::WindowText, cc::color(color));
    widget->setPalette(palette);
}

} // namespace

FreeTime::FreeTime(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("freeTime"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    _bar = new ThinBar(4, cc::color(cc::track), cc::color(cc::freeBar), this);
    _bar->setObjectName(QStringLiteral("freeTimeBar"));
    column->addWidget(_bar);
    _text = new ElidedLabel(QString(), 1, this);
    _text->setObjectName(QStringLiteral("freeTimeText"));
    _text->setAlignment(Qt::AlignCenter);
    QFont font = _text->font();
    font.setPixelSize(10);
    _text->setFont(font);
    column->addWidget(_text);
}

void FreeTime::showFreeTime(int unlocksLeft, milliseconds passesTimeLeft, const std::optional<RunningPass>& shortest)
{
    const milliseconds free = duration_cast<milliseconds>(passLength) * std::max(0, unlocksLeft) + passesTimeLeft;
    const milliseconds full = duration_cast<milliseconds>(passLength) * Workspace::passesPerSession;
    _bar->setValue(double(free.count()) / double(full.count()));
    if (shortest) {
        _bar->setColors(cc::color(cc::track), cc::color(cc::amber));
        setTextColor(_text, cc::amber);
        _text->showText(clockText(duration_cast<seconds>(shortest->left)) + QStringLiteral(" · ") + shortest->label);
        return;
    }
    _bar->setColors(cc::color(cc::track), cc::color(cc::freeBar));
    setTextColor(_text, cc::dim);
    if (free <= milliseconds::zero()) {
        _text->showText(QStringLiteral("no free time left"));
        return;
    }
    _text->showText(clockText(duration_cast<seconds>(free)) + QStringLiteral(" free time · ") +
                    QString::number(unlocksLeft) +
                    (unlocksLeft == 1 ? QStringLiteral(" unlock") : QStringLiteral(" unlocks")));
}

QString FreeTime::text() const
{
    return _text->text();
}
