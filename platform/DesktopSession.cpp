#include "platform/DesktopSession.h"

#include <QByteArray>
#include <QByteArrayList>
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

} // namespace

bool DesktopSession::reachable(int argc, char** argv)
{
    const QByteArrayList chosen = chosenPlatforms(argc, argv);
    if (chosen.isEmpty()) {
        const bool waylandNamed = qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
            || qgetenv("XDG_SESSION_TYPE") == "wayland";
        return xServerAnswers() || (waylandNamed && waylandCompositorAnswers());
    }
    for (const QByteArray& platform : chosen) {
        if (platform != "xcb" && !isWayland(platform))
            return true;
    }
    for (const QByteArray& platform : chosen) {
        if (platform == "xcb" ? xServerAnswers() : waylandCompositorAnswers())
            return true;
    }
    return false;
}

void DesktopSession::reportUnreachable()
{
    std::fputs("korvel: needs a desktop session (X11 or Wayland), and none could be reached; "
               "start it from one.\n",
               stderr);
}

} // namespace korvel
