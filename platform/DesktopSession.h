// Stands in for the desktop that a Windows program can take for granted: whether
// Qt will find a window system to open the window on, asked before Qt aborts for
// want of one.
#pragma once

#include <QStringList>

namespace korvel {

class DesktopSession {
public:
    enum class Found {
        WindowSystem,
        Nothing,
        // Qt's Wayland plugin comes in its own package, which may be missing.
        CompositorWithoutPlugin,
    };

    // Whether Qt will find a window system. Where QT_QPA_PLATFORM or -platform
    // names only X11 (xcb) and Wayland platforms, one of them has to accept a
    // connection; any other platform named is left to Qt. Where none is named,
    // one of the window systems Qt tries has to: the X server that DISPLAY
    // names, or the Wayland compositor where WAYLAND_DISPLAY or XDG_SESSION_TYPE
    // points Qt at one. A compositor counts only where Qt has the plugin to
    // talk to it. Before the application object exists.
    static Found find(int argc, char** argv);
    // The same, with the directories Qt's platform plugins are looked for in given.
    static Found find(int argc, char** argv, const QStringList& pluginDirectories);

    // The one line on standard error that says why the program stops.
    static void report(Found found);
};

} // namespace korvel
