/*
 * Installs process-wide handlers for Xlib's two kinds of failure and makes window requests
 * directly through Xlib. One handler logs a refused request and lets the program go on; the other
 * ends the process once the connection is gone, using a thread id and a work function kept in
 * globals. The window functions work on a raw display and window handle and give up early when
 * either is missing. The pointer move also asks first whether the window manager supports it.
 */
#include "x11_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "base/log.hpp"

namespace quirewell::platform {

namespace {

constexpr const char* kTarget = "quirewell::platform";

// Xlib ignores the value returned here; returning at all is what lets the program go on. An error
// handler must not make requests on the display, and XGetErrorText only looks up a text.
int log_error(Display* display, XErrorEvent* e) {
    char text[160] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    QW_LOG_WARN(kTarget, "X request {}.{} failed: {}", static_cast<int>(e->request_code),
                static_cast<int>(e->minor_code), text);
    return 0;
}

std::thread::id g_keeping_thread;
std::function<void()> g_keep_work;

[[noreturn]] int end_process(Display* display) {
    // Xlib ends the process if this handler returns, so any other thread is parked here for good.
    // `pause` comes back after a handled signal, hence the loop.
    if (std::this_thread::get_id() != g_keeping_thread)
        while (true) ::pause();
    static std::atomic<bool> ending{false};
    // `g_keep_work` may itself touch X and land here again on the same thread; the second entry
    // then skips the work and goes straight to the exit instead of recursing.
    if (!ending.exchange(true)) {
        QW_LOG_ERROR(kTarget, "display connection lost ({}): the program ends", DisplayString(display));
        if (g_keep_work) g_keep_work();
    }
    // `_exit` runs no exit handlers and flushes no stdio buffers, so buffered output is written
    // out here first.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(1);
}

// Whether the window manager says it moves windows on request (_NET_WM_MOVERESIZE among the
// hints it supports); without one running, the root window has no such list.
bool window_manager_moves(Display* display) {
    // With `True` an atom is looked up but not created; None means nobody has named it, so no
    // window manager can be listing it.
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom move = XInternAtom(display, "_NET_WM_MOVERESIZE", True);
    if (supported == None || move == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (data && type == XA_ATOM && format == 32) {
        // Xlib hands out format 32 items as C `long`s, 8 bytes each on 64-bit Linux, so they are
        // read as `Atom` and not as 32-bit integers.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == move;
    }
    if (data) XFree(data);
    return found;
}

}  // namespace

void log_x_errors() { XSetErrorHandler(log_error); }

void end_on_lost_display(std::function<void()> keep_work) {
    g_keeping_thread = std::this_thread::get_id();
    g_keep_work = std::move(keep_work);
    XSetIOErrorHandler(end_process);
}

void set_window_title(_XDisplay* display, unsigned long window, const std::string& title) {
    if (!display || !window) return;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    XChangeProperty(display, window, net_name, utf8, 8, PropModeReplace, bytes, static_cast<int>(title.size()));
    // WM_NAME: Latin-1 as STRING where the title fits it, else UTF-8 as UTF8_STRING (a conversion
    // to compound text goes through the locale and loses what the locale lacks).
    std::string latin1;
    bool fits = true;
    // U+0080 to U+00FF take two bytes in UTF-8, led by C2 or C3. For C3 A9 the low two bits of the
    // first give C0 and the low six of the second give 29, together E9. Any other lead byte ends
    // the loop as not fitting.
    for (std::size_t i = 0; i < title.size() && fits;) {
        const auto c = static_cast<unsigned char>(title[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < title.size() &&
                   (static_cast<unsigned char>(title[i + 1]) & 0xC0) == 0x80) {
            latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(title[i + 1]) & 0x3F));
            i += 2;
        } else {
            fits = false;
        }
    }
    if (fits)
        XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    else
        XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, static_cast<int>(title.size()));
    XFlush(display);
}

bool move_with_pointer(_XDisplay* display, unsigned long window) {
    if (!display || !window || !window_manager_moves(display)) return false;
    Window root = None, child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &root_x, &root_y, &x, &y, &mask)) return false;
    // The window manager takes the pointer only once no client holds it.
    XUngrabPointer(display, CurrentTime);
    XEvent move;
    std::memset(&move, 0, sizeof move);
    move.xclient.type = ClientMessage;
    move.xclient.window = window;
    move.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    move.xclient.format = 32;
    move.xclient.data.l[0] = root_x;
    move.xclient.data.l[1] = root_y;
    move.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
    move.xclient.data.l[3] = Button1;
    move.xclient.data.l[4] = 1;  // asked for by an application
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &move);
    XEvent release;
    std::memset(&release, 0, sizeof release);
    release.xbutton.type = ButtonRelease;
    release.xbutton.display = display;
    release.xbutton.window = window;
    release.xbutton.root = root;
    release.xbutton.x = x;
    release.xbutton.y = y;
    release.xbutton.x_root = root_x;
    release.xbutton.y_root = root_y;
    release.xbutton.state = mask;
    release.xbutton.button = Button1;
    release.xbutton.same_screen = True;
    // This puts the release at the head of the connection's local queue without sending it to the
    // server, so the next event read sees the button go up.
    XPutBackEvent(display, &release);
    XFlush(display);
    return true;
}

std::optional<std::pair<int, int>> window_size(_XDisplay* display, unsigned long window) {
    if (!display || !window) return std::nullopt;
    Window root = None;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // Zero means the request failed, for instance because the window is gone; the size is then
    // unknown rather than 0 by 0.
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) return std::nullopt;
    return std::pair(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace quirewell::platform
