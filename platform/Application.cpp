/*
 * Message boxes are built on the stack and run with exec, so each call blocks in a nested event
 * loop until its box closes. The error, information and question boxes take their caption from
 * Qt's application display name, the only place the title is kept; the about box is given its own.
 */
#include "platform/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace korvel {

void Application::setTitle(const QString& title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

QString Application::title()
{
    // Until a title is set, Qt gives the application's name here.
    return QGuiApplication::applicationDisplayName();
}

void Application::showError(const QString& text, QWidget* over)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok,
                    over ? over : QApplication::activeWindow());
    box.exec();
}

void Application::showInformation(const QString& text, QWidget* over)
{
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, over);
    box.exec();
}

Application::Role Application::ask(const QString& text, const QList<Answer>& answers, QWidget* over)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::NoButton, over);
    QList<QPushButton*> buttons;
    for (const Answer& answer : answers) {
        const QMessageBox::ButtonRole role = answer.role == Role::Accept ? QMessageBox::AcceptRole
            : answer.role == Role::Destructive ? QMessageBox::DestructiveRole
                                               : QMessageBox::RejectRole;
        QPushButton* button = box.addButton(answer.caption, role);
        buttons << button;
        // With several rejecting answers, the last one becomes both the default and the one for
        // Escape.
        if (answer.role == Role::Reject) {
            box.setDefaultButton(button);
            box.setEscapeButton(button);
        }
    }
    box.exec();
    // Buttons are appended in the order of the answers, so an index into one list fits the other:
    // the second button gives answers[1]. A button not in the list, or none, gives -1 and counts
    // as Reject.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen < 0 ? Role::Reject : answers[chosen].role;
}

void Application::showAbout(const QString& caption, const QString& richText, QWidget* over)
{
    QMessageBox box(QMessageBox::NoIcon, caption, richText, QMessageBox::Ok, over);
    box.setTextFormat(Qt::RichText);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void Application::loadToolkitTranslations()
{
    // Owned by the application object.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Installing does not copy the translator, so it must outlive this call; without the file the
    // toolkit's texts stay as they were.
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace korvel
