#pragma once

#include <QPushButton>

namespace korvel {

// Stands in for the toolkit's push button: clicked by the left button, and by
// Space or Enter while it has the focus (Qt's own takes Enter only in dialogs).
class PushButton : public QPushButton {
public:
    explicit PushButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvel
