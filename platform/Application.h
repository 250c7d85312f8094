#pragma once

#include <QString>

namespace korvel {

// Stands in for the toolkit's application object: the title that labels the
// program and captions its message boxes.
class Application {
public:
    static void setTitle(const QString& title);
    static QString title();
};

} // namespace korvel
