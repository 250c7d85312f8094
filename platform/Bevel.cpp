#include "platform/Bevel.h"

#include "platform/BevelLines.h"

namespace korvel {

Bevel::Bevel(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawLoweredVerticalLine(painter, 0, 0, height() - 1, palette());
}

} // namespace korvel
