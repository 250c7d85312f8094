#pragma once

#include <QString>

class QWidget;

namespace korvel {

// Stands in for the toolkit's application object: the title that labels the
// program and captions its message boxes, its modal error box, and the
// toolkit's own texts in the window's language.
class Application {
public:
    static void setTitle(const QString& title);
    static QString title();
    // An error icon, one OK button, the title as caption, centred over `over`
    // (the active window where none is given); returns when closed.
    static void showError(const QString& text, QWidget* over = nullptr);
    // A question icon, the title as caption, two buttons with the given
    // captions, `no` the default and the answer to Escape, centred over `over`;
    // whether `yes` was chosen.
    static bool ask(const QString& text, const QString& yes, const QString& no, QWidget* over);
    // The window's texts are Japanese under every locale, so the toolkit's
    // (the reasons an image reader gives, say) are too. Once, after the
    // application object is made.
    static void loadToolkitTranslations();
};

} // namespace korvel
