#pragma once

#include <QToolButton>

namespace korvel {

// Stands in for the toolkit's speed button used as a lone toggle: each completed
// left click flips its down state before the click is reported; it never takes
// the focus.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(const QString& caption, QWidget* parent = nullptr);

    bool Down() const { return isChecked(); }
};

} // namespace korvel
