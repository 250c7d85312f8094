// Stands in for the desktop that a Windows program can take for granted: whether
// Qt will find a window system to open the window on, asked before Qt aborts for
// want of one.
#pragma once

namespace korvel {

class DesktopSession {
public:
    // Whether Qt will find a window system. A platform chosen with
    // QT_QPA_PLATFORM or -platform is left to Qt; otherwise one of the window
    // systems Qt tries has to accept a connection: the X server that DISPLAY
    // names, or the Wayland compositor where WAYLAND_DISPLAY or XDG_SESSION_TYPE
    // points Qt at one. Before the application object exists.
    static bool reachable(int argc, char** argv);

    // The one line on standard error that says why the program stops.
    static void reportUnreachable();
};

} // namespace korvel
