#include "platform/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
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

void Application::loadToolkitTranslations()
{
    // Owned by the application object.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace korvel
