#pragma once

#include <QList>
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
    // An information icon, one OK button, the title as caption, centred over `over`.
    static void showInformation(const QString& text, QWidget* over);
    // What an answer to a question does, by which the desktop's button layout
    // orders the answers.
    enum class Role { Accept, Destructive, Reject };
    struct Answer {
        QString caption;
        Role role;
    };
    // A question icon, the title as caption, a button for each answer, the one
    // that rejects the default and the answer to Escape, centred over `over`;
    // the role of the answer chosen.
    static Role ask(const QString& text, const QList<Answer>& answers, QWidget* over);
    // The about box: no icon, rich text, one OK button that Enter and Escape
    // answer, modal over `over`; returns when closed.
    static void showAbout(const QString& caption, const QString& richText, QWidget* over);
    // The window's texts are Japanese under every locale, so the toolkit's
    // (the reasons an image reader gives, say) are too. Once, after the
    // application object is made.
    static void loadToolkitTranslations();
};

} // namespace korvel
