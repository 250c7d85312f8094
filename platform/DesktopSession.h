// Stands in for the desktop that a Windows program can take for granted: whether
// Qt will find a window system to open the window on, asked before Qt aborts for
// want of one.
#pragma once

namespace korvel {

class DesktopSession {
public:
    // Whether Qt will find a window system. Where QT_QPA_PLATFORM or -platform
    // names only X11 (xcb) and Wayland platforms, one of them has to accept a
    // connection; any other platform named is left to Qt. Where none is named,
    // one of the window systems Qt tries has to: the X server that DISPLAY
    // names, or the Wayland compositor where WAYLAND_DISPLAY or XDG_SESSION_TYPE
    // points Qt at one. Before the application object exists.
    static bool reachable(int argc, char** argv);

    // The one line on standard error that says why the program stops.
    static void reportUnreachable();
};

} // namespace korvel
