#pragma once

#include <QString>

namespace korvel {

// Stands in for the toolkit's application object: the title that labels the
// program and captions its message boxes, and its modal error box.
class Application {
public:
    static void setTitle(const QString& title);
    static QString title();
    // An error icon, one OK button, the title as caption; returns when closed.
    static void showError(const QString& text);
};

} // namespace korvel
