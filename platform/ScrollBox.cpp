/*
 * Configures a QScrollArea once, at construction; Qt does all later scrolling.
 */
#include "platform/ScrollBox.h"

namespace korvel {

ScrollBox::ScrollBox(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    // With true, Qt would resize the child to follow the view.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
}

} // namespace korvel
