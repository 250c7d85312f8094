/*
 * Thin static wrappers over Qt's application object, which itself holds the title. Both message
 * boxes read that title when they are built, so a later change does not reach a box already open.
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
    return QGuiApplication::applicationDisplayName();
}

void Application::showError(const QString& text, QWidget* over)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok,
                    over ? over : QApplication::activeWindow());
    box.exec();
}

bool Application::ask(const QString& text, const QString& yes, const QString& no, QWidget* over)
{
    // Unlike showError(), a null `over` is passed on as it is, leaving the box without a parent.
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::NoButton, over);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    // Escape counts as a click on `no`, so it gives false.
    return box.clickedButton() == yesButton;
}

void Application::loadToolkitTranslations()
{
    // Owned by the application object.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Installed only once loaded; a translator that found no file is deleted at once rather than
    // kept until the application object goes.
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace korvel
