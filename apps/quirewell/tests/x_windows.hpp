#pragma once
// The top-level windows a process shows on an X server, found by their _NET_WM_PID.
#include <sys/types.h>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quirewell::testing {

// A window may go between listing the windows and asking after one of them: the request then
// fails and that window is passed over, instead of Xlib's default handler ending the test.
inline int pass_over_x_errors(Display*, XErrorEvent*) { return 0; }

// Calls `take(display, window)` for each top-level window of process `pid` on the display
// (the default one when `display_name` is null) until it returns true. False when the display
// cannot be opened.
template <class Take>
bool each_window_of(pid_t pid, const char* display_name, Take take) {
    Display* display = XOpenDisplay(display_name);
    if (!display) return false;
    const auto previous_handler = XSetErrorHandler(pass_over_x_errors);
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(display), root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (pid_atom != None && XQueryTree(display, root, &root_back, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool has_pid = XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                                    &format, &items, &after, &data) == Success &&
                                 data && format == 32 && items == 1;
            const bool ours = has_pid && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
            if (data) XFree(data);
            if (ours && take(display, children[i])) break;
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous_handler);
    return true;
}

}  // namespace quirewell::testing
