#include "platform/DesktopSession.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace korvel {
namespace {

// The platforms named on the command line, or else in QT_QPA_PLATFORM, as
// Qt reads them: a list apart at ";", each name before its ":" options.
// Empty where none is named.
QByteArrayList chosenPlatforms(int argc, char** argv)
{
    QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            chosen = argv[i + 1];
    }
    QByteArrayList names;
    for (const QByteArray& entry : chosen.split(';')) {
        const QByteArray name = entry.split(':').value(0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool isWayland(const QByteArray& platform)
{
    return platform.startsWith("wayland");
}

bool xServerAnswers()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

void discardLog(const char*, va_list) { }

// What libwayland does with its messages unless told otherwise.
void logToStandardError(const char* format, va_list arguments)
{
    std::vfprintf(stderr, format, arguments);
}

// The client library is loaded only where a Wayland session or platform is
// named: an X session never needs it, and loading it is part of every start.
bool waylandCompositorAnswers()
{
    // A socket handed over in WAYLAND_SOCKET serves one connection only: Qt's.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    // Without the library Qt's Wayland platform cannot start either.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    const auto connect
        = reinterpret_cast<decltype(&wl_display_connect)>(dlsym(library, "wl_display_connect"));
    const auto disconnect = reinterpret_cast<decltype(&wl_display_disconnect)>(
        dlsym(library, "wl_display_disconnect"));
    const auto setLogHandler = reinterpret_cast<decltype(&wl_log_set_handler_client)>(
        dlsym(library, "wl_log_set_handler_client"));
    bool answers = false;
    if (connect && disconnect && setLogHandler) {
        // Its complaint about a missing compositor would only say ours less plainly.
        setLogHandler(discardLog);
        wl_display* display = connect(nullptr);
        setLogHandler(logToStandardError);
        answers = display != nullptr;
        if (display)
            disconnect(display);
    }
    dlclose(library);
    return answers;
}

// Where Qt looks for its platform plugins, before the application object
// exists to say so.
QStringList platformPluginDirectories()
{
    QStringList directories;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        directories << own;
    for (const QString& path :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        directories << path + QStringLiteral("/platforms");
    directories << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return directories;
}

// Qt's plugin for "wayland" is libqwayland-generic, for "wayland-egl"
// libqwayland-egl, and so on.
bool hasWaylandPlugin(const QByteArray& platform, const QStringList& pluginDirectories)
{
    const QByteArray variant = platform == "wayland" ? QByteArray("generic") : platform.mid(8);
    const QString file = QStringLiteral("/libqwayland-%1.so").arg(QString::fromLatin1(variant));
    for (const QString& directory : pluginDirectories) {
        if (QFileInfo::exists(directory + file))
            return true;
    }
    return false;
}

DesktopSession::Found waylandFound(const QByteArray& platform, const QStringList& pluginDirectories)
{
    if (!waylandCompositorAnswers())
        return DesktopSession::Found::Nothing;
    return hasWaylandPlugin(platform, pluginDirectories)
        ? DesktopSession::Found::WindowSystem
        : DesktopSession::Found::CompositorWithoutPlugin;
}

} // namespace

DesktopSession::Found DesktopSession::find(int argc, char** argv)
{
    return find(argc, argv, platformPluginDirectories());
}

DesktopSession::Found DesktopSession::find(int argc, char** argv,
                                           const QStringList& pluginDirectories)
{
    const QByteArrayList chosen = chosenPlatforms(argc, argv);
    if (chosen.isEmpty()) {
        if (xServerAnswers())
            return Found::WindowSystem;
        const bool waylandNamed = qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
            || qgetenv("XDG_SESSION_TYPE") == "wayland";
        return waylandNamed ? waylandFound("wayland", pluginDirectories) : Found::Nothing;
    }
    for (const QByteArray& platform : chosen) {
        if (platform != "xcb" && !isWayland(platform))
            return Found::WindowSystem;
    }
    Found found = Found::Nothing;
    for (const QByteArray& platform : chosen) {
        const Found here = platform == "xcb"
            ? (xServerAnswers() ? Found::WindowSystem : Found::Nothing)
            : waylandFound(platform, pluginDirectories);
        if (here == Found::WindowSystem)
            return here;
        if (here == Found::CompositorWithoutPlugin)
            found = here;
    }
    return found;
}

void DesktopSession::report(Found found)
{
    if (found == Found::CompositorWithoutPlugin) {
        std::fputs("korvel: this Wayland session has no X server, and Qt's Wayland support is "
                   "not installed; install the package qt6-wayland.\n",
                   stderr);
        return;
    }
    std::fputs("korvel: needs a desktop session (X11 or Wayland), and none could be reached; "
               "start it from one.\n",
               stderr);
}

} // namespace korvel
