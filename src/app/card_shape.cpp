#include "app/card_shape.h"

#include "app/compositing.h"

#include <QBitmap>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Over the theme's page colour, which the window and the root view paint.
const QString transparentBox = QStringLiteral("QMainWindow, QWidget#rootView { background: transparent; }");

} // namespace

void shapeAsCard(QWidget& window, bool card)
{
    if (window.styleSheet() != (card ? transparentBox : QString()))
        window.setStyleSheet(card ? transparentBox : QString());
    window.clearMask();
    if (!card)
        return;
    // What the card paints, read from the card itself once the root has put
    // the card's screen in: anything it leaves transparent would show as a
    // black box without a compositor.
    QTimer::singleShot(0, &window, [shaped = QPointer<QWidget>(&window)] {
        if (shaped && shaped->styleSheet() == transparentBox && !compositing(*shaped))
            shaped->setMask(QBitmap::fromImage(shaped->grab().toImage().createAlphaMask()));
    });
}
