#pragma once

#include <QWidget>

namespace korvel {

// Stands in for the toolkit's bevel used as a separator: one lowered vertical
// line along its left edge.
class Bevel : public QWidget {
public:
    explicit Bevel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvel
