#pragma once

#include <QScrollArea>

namespace korvel {

// Stands in for the toolkit's scroll box: a sunken border around a child that
// keeps its own size at the top left, scrolled when it is larger than the view,
// by the scroll bars and by the arrow, page, Home and End keys that the child
// leaves unused. While the child has the keyboard focus the border is drawn in
// the highlight colour, at the same width.
class ScrollBox : public QScrollArea {
public:
    explicit ScrollBox(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The child is in view wherever it is scrolled to: the focus coming to it
    // by Tab moves nothing.
    bool focusNextPrevChild(bool next) override;
};

} // namespace korvel
