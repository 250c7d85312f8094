#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace korvel {

// Stands in for the form taking the keys back on a press: a press anywhere in
// the target's window where no control takes the focus by a click (a panel,
// the bevel, a speed button, the tool panel, the scroll box around the target)
// gives the focus to the target, so that a size field is left, and its edit
// ended, before the press does its work.
class FocusOnPress : public QObject {
public:
    explicit FocusOnPress(QWidget* target);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> m_target;
};

} // namespace korvel
