#include "features/widgets/plain_scroll.h"

#include <QScrollArea>

void setUpPlainScroll(QScrollArea& scroll)
{
    scroll.setFocusPolicy(Qt::NoFocus);
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setFrameShape(QFrame::NoFrame);
}
