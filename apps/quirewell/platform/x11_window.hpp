#pragma once
// The X11 side of the window that SDL does not offer: protocol errors that end no program, the
// window manager's move of a window with the pointer, and the size the X server gives a window.
#include <functional>
#include <optional>
#include <string>
#include <utility>

struct _XDisplay;

namespace quirewell::platform {

// From now on a failed X request (an error of the protocol, not a lost connection) is logged
// and the program goes on; the default would end the process. Process-wide, every display
// connection.
void log_x_errors();

// From now on a lost display connection (the X server gone) ends the process by the program's
// own hand, not by Xlib's `exit`, which would tear down what the program's threads still use:
// a line is logged, `keep_work` runs to keep what is not saved, and the process ends with status
// 1. The thread that calls this (the interface's) does that when it meets the loss; another
// thread that meets it first waits for it, since that thread's own connection is to the same
// server. Called again, it replaces `keep_work`.
void end_on_lost_display(std::function<void()> keep_work = {});

// Hands the window to the window manager to move with the pointer, while the primary button
// is held: the release then goes to the window manager, so a release is put into the window's
// own event queue in its place. False when no window manager that moves windows runs.
bool move_with_pointer(_XDisplay* display, unsigned long window);

// Gives the window manager the window's title, UTF-8: as _NET_WM_NAME, and as WM_NAME (Latin-1
// where the title fits it, UTF-8 otherwise), whatever the process's locale.
void set_window_title(_XDisplay* display, unsigned long window, const std::string& title);

// The window's size as the X server has it, in pixels; none when it cannot say.
std::optional<std::pair<int, int>> window_size(_XDisplay* display, unsigned long window);

}  // namespace quirewell::platform
