#pragma once

#include <QScrollArea>

namespace korvel {

// Stands in for the toolkit's scroll box: a sunken border around a child that
// keeps its own size at the top left, scrolled when it is larger than the view.
class ScrollBox : public QScrollArea {
public:
    explicit ScrollBox(QWidget* parent = nullptr);
};

} // namespace korvel
