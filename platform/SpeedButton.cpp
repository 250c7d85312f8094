/*
 * Configures a checkable, text-only tool button once, at construction.
 */
#include "platform/SpeedButton.h"

#include "platform/Accessibility.h"

namespace korvel {

SpeedButton::SpeedButton(const QString& caption, QWidget* parent)
    : QToolButton(parent)
{
    setText(caption);
    // Without this, clicks would toggle nothing and Down() would stay false.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    Accessibility::install();
}

} // namespace korvel
