/*
 * Owns and reads the X11 CLIPBOARD over a display connection and hidden window of its own, served
 * by one thread. Public methods post a job to that thread and wait a limited time on a future, so
 * the clipboard state needs no lock; the mutex guards just the job queue and the stop flag. The
 * loop in run handles X events, then jobs, then expired transfers. Content above the chunk size
 * travels in pieces (INCR) both ways, each step driven by a property event. The connection is
 * closed after the thread has been joined.
 */
#include "x11_pasteboard.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "picture/picture.hpp"

namespace quirewell::platform {

namespace {

constexpr const char* kTarget = "quirewell::pasteboard";
constexpr size_t kMaxRead = 160u << 20;  // the largest content taken from another program
// How long another program gets to answer a request; the waits of callers on other threads are
// multiples of it.
constexpr auto kReadLimit = std::chrono::milliseconds(1500);
using Clock = std::chrono::steady_clock;

}  // namespace

// Xlib needs this before its other calls when several threads use it, as happens here with the
// pasteboard's thread.
void prepare_x11_threads() { XInitThreads(); }

// The connection already held is closed before the other one is taken over, and the source is left
// null so that its destructor closes nothing. Assigning to itself changes nothing.
XServerHold& XServerHold::operator=(XServerHold&& o) noexcept {
    if (this != &o) {
        if (display_) XCloseDisplay(static_cast<Display*>(display_));
        display_ = std::exchange(o.display_, nullptr);
    }
    return *this;
}

XServerHold::~XServerHold() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

// Returns an open connection that the hold keeps until it is destroyed. Up to 20 tries with 100 ms
// after each refusal make about two seconds of pauses before the empty hold is returned; without a
// DISPLAY it is returned at once, with no warning.
XServerHold wait_for_x_server() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return {};
    // A server that is busy taking many connections at once can refuse one; a refused start
    // would leave the window to a toolkit driver that shows it nowhere.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return XServerHold(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    QW_LOG_WARN("quirewell::host", "the X server {} did not answer", name);
    return {};
}

interface::paste_picture::ClipboardPicture unopened_picture() {
    constexpr std::string_view why = "The selected clipboard is not supported with the current system configuration.";
    QW_LOG_WARN("quirewell::clipboard", "clipboard: {}", why);
    return interface::paste_picture::Failed { "the system clipboard couldn't be opened (" + std::string(why) + ")" };
}

// Listed in order of preference: a read tries them from the front and stops at the first that is
// answered, so changing the order changes which text wins.
const std::vector<std::string>& text_forms() {
    static const std::vector<std::string> f{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"};
    return f;
}
const std::vector<std::string>& html_forms() {
    static const std::vector<std::string> f{"text/html"};
    return f;
}
const std::vector<std::string>& png_forms() {
    static const std::vector<std::string> f{"image/png"};
    return f;
}

const std::vector<std::string>& file_list_forms() {
    static const std::vector<std::string> f{"text/uri-list"};
    return f;
}

namespace {

// The path of one file URL ("file:///p", "file://localhost/p" or "file:/p"); none for another
// URL, another host, a broken escape or a NUL.
std::optional<std::string> file_url_path(std::string_view url) {
    constexpr std::string_view scheme = "file:";
    if (url.size() < scheme.size() || !base::ascii_iequal(url.substr(0, scheme.size()), scheme)) return std::nullopt;
    url.remove_prefix(scheme.size());
    if (url.starts_with("//")) {
        url.remove_prefix(2);
        const size_t slash = url.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = url.substr(0, slash);
        if (!host.empty() && !base::ascii_iequal(host, "localhost")) return std::nullopt;
        url.remove_prefix(slash);
    }
    if (!url.starts_with('/')) return std::nullopt;
    // The query and fragment are cut off before the escapes are decoded, so an escaped "#" stays
    // in the name: "/a%23b#c" becomes "/a#b".
    url = url.substr(0, url.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            path.push_back(url[i]);
            continue;
        }
        // Both digits must lie inside the URL, so a cut-off escape such as "%4" at the end refuses
        // the whole URL. For "%2F" the digits are 2 and 15, giving 2 * 16 + 15 = 47, the slash.
        const int hi = i + 2 < url.size() ? base::hex_digit(url[i + 1]) : -1;
        const int lo = hi >= 0 ? base::hex_digit(url[i + 2]) : -1;
        if (lo < 0) return std::nullopt;
        path.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    // An escaped "%00" would end the path early wherever it is used as a C string, naming a
    // different file.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

namespace detail {

// The paths of the local files a URI list names (lines ending in CRLF or LF, "#" comments),
// percent-decoded, in order: only file URLs whose host is empty or "localhost".
std::vector<std::string> file_paths(std::string_view uri_list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < uri_list.size()) {
        size_t end = uri_list.find('\n', start);
        // The last line may lack its line break; start then lands one past the end of the list,
        // which ends the loop.
        if (end == std::string_view::npos) end = uri_list.size();
        std::string_view line = uri_list.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.starts_with('#')) continue;
        // An entry that gives no local path is left out and the rest of the list still counts.
        if (auto path = file_url_path(line)) out.push_back(std::move(*path));
    }
    return out;
}

}  // namespace detail

// Wraps the fragment in a page that declares its charset, so a reader need not guess the encoding.
// The fragment goes in unchanged and must therefore be UTF-8 markup already.
std::string html_document(std::string_view fragment) {
    constexpr std::string_view head =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body>";
    constexpr std::string_view tail = "</body></html>";
    std::string out;
    out.reserve(head.size() + fragment.size() + tail.size());
    out.append(head).append(fragment).append(tail);
    return out;
}

// Everything below runs on the pasteboard's own thread unless it says otherwise.
struct X11Pasteboard::State {
    // Once the thread has started, the connection is used from that thread, until the destructor
    // has joined it.
    Display* dpy = nullptr;
    Window win = 0;
    // A pipe that interrupts the loop's poll: post writes to [1], and run waits on [0] and empties
    // it.
    int wake[2] = {-1, -1};
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;  // posted from other threads
    // Guarded by the mutex, like jobs.
    bool stopping = false;
    std::jthread thread;

    // Atoms.
    Atom clipboard{}, targets{}, timestamp{}, multiple{}, incr{}, atom_pair{}, utf8{}, html{}, manager{},
        save_targets{}, transfer{}, stamp{};

    // What this program owns.
    PasteboardContent owned;
    bool owning = false;
    // Server time at which ownership was taken; it answers TIMESTAMP and is what serve compares
    // requests with.
    Time owned_since = CurrentTime;

    // A read in progress.
    struct Read {
        Atom target = None;
        bool incremental = false;
        std::string data;
        Clock::time_point deadline;
        std::function<void(std::optional<std::string>)> done;
        // The form being asked for is no longer in this list; finish_read moves on to the next one
        // when a form is refused.
        std::vector<Atom> remaining;  // further forms to try
    };
    // One read runs at a time because each of them receives its data in the same transfer property
    // of the window; the others queue in waiting_reads.
    std::optional<Read> read;
    std::deque<Read> waiting_reads;

    // Large answers sent in increments: per requestor window and property.
    struct Outgoing {
        Window requestor;
        Atom property;
        Atom type;
        std::string data;
        // Bytes of data already written to the requestor's property; the next piece starts here.
        size_t sent = 0;
        Clock::time_point deadline;
    };
    std::vector<Outgoing> outgoing;
    // Largest number of bytes written to a property in one request, worked out in open from the
    // server's limit.
    size_t chunk = 0;

    // The clipboard manager's answer to a hand-over.
    std::optional<std::promise<bool>> handed;

    Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

    std::string atom_name(Atom a) {
        // The name belongs to Xlib and is copied before it is freed; an atom without a name gives
        // an empty string.
        char* n = XGetAtomName(dpy, a);
        std::string s = n ? n : "";
        if (n) XFree(n);
        return s;
    }

    // ---- owning ----

    Time server_time() {
        // A zero-length append gives a property event carrying the server's time.
        XChangeProperty(dpy, win, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent e;
        // Blocks until the event for the stamp property arrives and removes just that one, so
        // other events stay queued for the loop. The window must have PropertyChangeMask selected,
        // as open does, or this would wait for ever.
        XIfEvent(
            dpy, &e,
            [](Display*, XEvent* ev, XPointer arg) -> Bool {
                auto* self = reinterpret_cast<State*>(arg);
                return ev->type == PropertyNotify && ev->xproperty.window == self->win &&
                       ev->xproperty.atom == self->stamp;
            },
            reinterpret_cast<XPointer>(this));
        return e.xproperty.time;
    }

    bool take(PasteboardContent content) {
        owned = std::move(content);
        // A real server time is used instead of CurrentTime, so that later requests can be told
        // from those made before the content changed.
        owned_since = server_time();
        XSetSelectionOwner(dpy, clipboard, win, owned_since);
        // XSetSelectionOwner reports no result, so the owner is asked for again to learn whether
        // the server accepted the change.
        owning = XGetSelectionOwner(dpy, clipboard) == win;
        XFlush(dpy);
        return owning;
    }

    // The list sent for TARGETS. It has to agree with what write and answer can deliver: a form
    // added to one belongs in the other too, since read skips forms that are not listed.
    std::vector<Atom> offered() {
        std::vector<Atom> out{
            targets, timestamp, multiple, save_targets, utf8, atom("text/plain;charset=utf-8"), atom("text/plain")};
        if (owned.html) out.push_back(html);
        return out;
    }

    // The bytes this program offers for a target; none for a target it does not offer.
    std::optional<std::pair<Atom, std::string>> answer(Atom target) {
        if (target == utf8 || target == atom("text/plain;charset=utf-8") || target == atom("text/plain"))
            return std::pair{target, owned.text};
        if (target == html && owned.html) return std::pair{target, *owned.html};
        return std::nullopt;
    }

    // Writes one answer to the requestor's property; false when the target is not offered.
    bool write(Window requestor, Atom property, Atom target) {
        // Xlib takes format 32 data as an array of long whatever the size of long, and Atom is an
        // unsigned long, so the vector can be passed as it is.
        if (target == targets) {
            std::vector<Atom> list = offered();
            XChangeProperty(dpy, requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
            return true;
        }
        if (target == timestamp) {
            long t = static_cast<long>(owned_since);
            XChangeProperty(dpy, requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&t), 1);
            return true;
        }
        // SAVE_TARGETS asks for an action, not for data, so an empty property of type NULL is the
        // whole answer.
        if (target == save_targets) {
            XChangeProperty(dpy, requestor, property, atom("NULL"), 32, PropModeReplace, nullptr, 0);
            return true;
        }
        auto a = answer(target);
        if (!a) return false;
        if (a->second.size() > chunk) {
            // Too large for one request: announce the size and send it as the requestor deletes.
            long size = static_cast<long>(a->second.size());
            // Property events of the requestor's window must be selected before the announcement
            // is written; otherwise its first deletion could be missed and the transfer would
            // never begin.
            XSelectInput(dpy, requestor, PropertyChangeMask);
            XChangeProperty(dpy, requestor, property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            // Nothing is sent yet: continue_outgoing writes the first piece once the announcement
            // is deleted. The 30 seconds cover the whole transfer, as the pieces do not extend
            // them.
            outgoing.push_back(
                {requestor, property, a->first, std::move(a->second), 0, Clock::now() + std::chrono::seconds(30)});
            return true;
        }
        XChangeProperty(dpy, requestor, property, a->first, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(a->second.data()), static_cast<int>(a->second.size()));
        return true;
    }

    void serve(const XSelectionRequestEvent& req) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = req.display;
        reply.xselection.requestor = req.requestor;
        reply.xselection.selection = req.selection;
        reply.xselection.target = req.target;
        reply.xselection.time = req.time;
        Atom property = req.property == None ? req.target : req.property;  // obsolete clients name no property
        bool ok = false;
        // A request stamped earlier than the ownership was meant for the previous owner and is
        // refused: with owned_since 700, one stamped 500 fails and one stamped 700 passes.
        // CurrentTime on either side skips the comparison.
        const bool current = req.time == CurrentTime || owned_since == CurrentTime || req.time >= owned_since;
        if (owning && req.selection == clipboard && current) {
            if (req.target == multiple && req.property != None)
                ok = serve_multiple(req.requestor, req.property);
            else
                ok = write(req.requestor, property, req.target);
        }
        // A refusal is sent too, with None as the property, so that the requestor does not wait
        // for an answer that will not come.
        reply.xselection.property = ok ? property : None;
        XSendEvent(dpy, req.requestor, False, NoEventMask, &reply);
        XFlush(dpy);
    }

    // MULTIPLE: the requestor's property lists (target, property) pairs; each unanswered pair's
    // property becomes None.
    bool serve_multiple(Window requestor, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, requestor, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success ||
            format != 32 || !data)
            return false;
        std::vector<Atom> pairs(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        XFree(data);
        // Each pair is answered separately. For {UTF8_STRING, A, image/png, B} the text is written
        // to A, while B is replaced by None because pictures are not offered. The changed list is
        // then written back to tell the requestor which ones succeeded.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (!write(requestor, pairs[i + 1], pairs[i])) pairs[i + 1] = None;
        XChangeProperty(dpy, requestor, property, atom_pair, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
        return true;
    }

    void continue_outgoing(const XPropertyEvent& ev) {
        // The requestor deletes the property once it has read it, which is the signal for the next
        // piece; the event for our own write has the other state and is ignored.
        if (ev.state != PropertyDelete) return;
        for (auto it = outgoing.begin(); it != outgoing.end(); ++it) {
            if (it->requestor != ev.window || it->property != ev.atom) continue;
            // With a chunk of 1 MiB, an answer of 2.5 MiB goes out as 1, 1 and 0.5 MiB and then,
            // at the next deletion, as a piece of 0 bytes.
            const size_t n = std::min(chunk, it->data.size() - it->sent);
            XChangeProperty(dpy, it->requestor, it->property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->data.data() + it->sent), static_cast<int>(n));
            it->sent += n;
            if (n == 0) outgoing.erase(it);  // the zero-length piece ends the transfer
            XFlush(dpy);
            return;
        }
    }

    // ---- reading ----

    void start_read(Read r) {
        // Starts the read, or queues it behind the current one. A read with no forms left is
        // answered with nothing, and the queue moves on.
        if (read) {
            waiting_reads.push_back(std::move(r));
            return;
        }
        if (r.remaining.empty()) {
            r.done(std::nullopt);
            next_read();
            return;
        }
        r.target = r.remaining.front();
        r.remaining.erase(r.remaining.begin());
        r.data.clear();
        r.incremental = false;
        // Clears anything left by an earlier read, so that the answer cannot be confused with old
        // data.
        XDeleteProperty(dpy, win, transfer);
        XConvertSelection(dpy, clipboard, r.target, transfer, win, CurrentTime);
        XFlush(dpy);
        // Storing it after the request loses nothing, since the answer is dispatched later on this
        // same thread.
        read = std::move(r);
    }

    void next_read() {
        if (read || waiting_reads.empty()) return;
        Read r = std::move(waiting_reads.front());
        waiting_reads.pop_front();
        start_read(std::move(r));
    }

    // Ends the current attempt. Without a result the next remaining form is asked for, ahead of
    // the queued reads; otherwise the caller gets the result and the next queued read starts.
    // Requires a current read.
    void finish_read(std::optional<std::string> result) {
        // The read is moved out and cleared first, because start_read would put a retry in the
        // queue if it still found one in progress.
        Read r = std::move(*read);
        read.reset();
        if (!result && !r.remaining.empty()) {
            start_read(std::move(r));
            return;
        }
        r.done(std::move(result));
        next_read();
    }

    // The whole property as bytes, deleting it; none when it cannot be read.
    std::optional<std::pair<Atom, std::string>> take_property() {
        std::string out;
        Atom type = None;
        long offset = 0;
        while (true) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Offset and length count units of four bytes, so one call fetches at most 65536 * 4 =
            // 262144 bytes; the loop goes on while the server reports bytes left.
            if (XGetWindowProperty(dpy, win, transfer, offset, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                                   &after, &data) != Success)
                return std::nullopt;
            // Xlib hands format 32 items over as long, so on a 64-bit system each takes eight
            // bytes in memory although it is four on the wire.
            const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            if (data) {
                out.append(reinterpret_cast<const char*>(data), count * unit);
                XFree(data);
            }
            if (out.size() > kMaxRead) return std::nullopt;
            if (after == 0) break;
            // Format 32 items are one unit each, so the offset grows by count. For bytes it grows
            // by a quarter: a full call of 262144 bytes moves it by 65536.
            offset += static_cast<long>(format == 32 ? count : count * unit / 4);
        }
        // Deleted only when everything has been read. In an incremental transfer this deletion
        // also asks the owner for the next piece.
        XDeleteProperty(dpy, win, transfer);
        XFlush(dpy);
        return std::pair{type, std::move(out)};
    }

    void on_notify(const XSelectionEvent& ev) {
        // The clipboard manager's reply to hand_over arrives as the same kind of event, so it is
        // sorted out before the reads are looked at.
        if (ev.selection == manager && ev.target == save_targets) {
            if (handed) {
                handed->set_value(ev.property != None);
                handed.reset();
            }
            return;
        }
        if (!read || ev.selection != clipboard || ev.requestor != win) return;
        // None as the property means that the owner refuses this form; finish_read then tries the
        // next one.
        if (ev.property == None) return finish_read(std::nullopt);
        auto p = take_property();
        if (!p) return finish_read(std::nullopt);
        // The property held only the size announcement, which is dropped. Taking it has deleted
        // it, and that starts the sender. The new deadline gives the whole transfer ten seconds
        // from here.
        if (p->first == incr) {
            read->incremental = true;  // the pieces follow as property events
            read->deadline = Clock::now() + std::chrono::seconds(10);
            return;
        }
        finish_read(std::move(p->second));
    }

    void on_property(const XPropertyEvent& ev) {
        // Events of other windows come from requestors that write has subscribed to for outgoing
        // transfers.
        if (ev.window != win) return continue_outgoing(ev);
        // Our own deletions raise events on this property as well; only a new value carries a
        // piece.
        if (!read || !read->incremental || ev.atom != transfer || ev.state != PropertyNewValue) return;
        auto p = take_property();
        if (!p) return finish_read(std::nullopt);
        // An empty piece marks the end, and what has been collected is the result.
        if (p->second.empty()) return finish_read(std::move(read->data));
        read->data += p->second;
        // take_property limits a single piece; this limits their sum.
        if (read->data.size() > kMaxRead) finish_read(std::nullopt);
    }

    // The names of the forms the CLIPBOARD's owner offers, from any thread: none when its list
    // cannot be had (no owner, or one that does not answer for it in time).
    std::optional<std::vector<std::string>> offered_forms() {
        using Names = std::optional<std::vector<std::string>>;
        // Shared with the job, so that an answer arriving after the caller has given up still has
        // a promise to go to.
        auto done = std::make_shared<std::promise<Names>>();
        auto result = done->get_future();
        post([this, done] {
            // Our own forms are listed directly, without sending a request to ourselves.
            if (owning && XGetSelectionOwner(dpy, clipboard) == win) {
                std::vector<std::string> names;
                for (Atom a : offered()) names.push_back(atom_name(a));
                return done->set_value(std::move(names));
            }
            Read r;
            r.remaining = {targets};
            r.deadline = Clock::now() + kReadLimit;
            r.done = [this, done](std::optional<std::string> v) {
                if (!v) return done->set_value(std::nullopt);
                std::vector<std::string> names;
                // The list arrives as an array of long: 24 bytes hold three atoms where long has
                // eight. A partial item at the end is ignored, and at most 256 names are taken, as
                // each costs a question to the server.
                for (size_t i = 0; i + sizeof(long) <= v->size() && names.size() < 256; i += sizeof(long)) {
                    unsigned long a = 0;
                    std::memcpy(&a, v->data() + i, sizeof a);
                    names.push_back(atom_name(static_cast<Atom>(a)));
                }
                done->set_value(std::move(names));
            };
            start_read(std::move(r));
        });
        // Twice the read limit, 3 seconds, leaves some time for a read already in progress.
        if (result.wait_for(kReadLimit * 2) != std::future_status::ready) return std::nullopt;
        return result.get();
    }

    // ---- the loop ----

    void dispatch(XEvent& e) {
        switch (e.type) {
        case SelectionRequest:
            serve(e.xselectionrequest);
            break;
        case SelectionClear:
            if (e.xselectionclear.selection == clipboard) {
                // Another program has taken the clipboard, so the content kept for answering
                // requests is released.
                owning = false;
                owned = {};
            }
            break;
        case SelectionNotify:
            on_notify(e.xselection);
            break;
        case PropertyNotify:
            on_property(e.xproperty);
            break;
        default:
            break;
        }
    }

    void run(std::stop_token stop) {
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake[0], POLLIN, 0}};
        while (!stop.stop_requested()) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                dispatch(e);
            }
            std::deque<std::function<void()>> todo;
            {
                std::lock_guard lock(mutex);
                // The jobs are taken out under the lock and run without it, so other threads can
                // post while one of them is running.
                todo.swap(jobs);
                if (stopping) return;
            }
            for (auto& job : todo) job();
            const auto now = Clock::now();
            // No event reports an owner that stays silent, so deadlines are checked on each pass;
            // the 100 ms limit of the poll keeps the passes coming when nothing happens.
            if (read && now >= read->deadline) finish_read(std::nullopt);
            std::erase_if(outgoing, [&](const Outgoing& o) { return now >= o.deadline; });
            // Jobs that ask the server something can pull events into Xlib's own queue. The socket
            // then shows nothing to read, and polling it would leave those events waiting.
            if (XPending(dpy)) continue;
            ::poll(fds, 2, 100);
            if (fds[1].revents & POLLIN) {
                char buf[64];
                // Emptied completely, so that many posts cause one wake-up; the non-blocking end
                // makes the last read fail instead of waiting.
                while (::read(wake[0], buf, sizeof buf) > 0) {}
            }
        }
    }

    // Runs `job` on the pasteboard's thread (any thread).
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        char c = 1;
        // The result may be ignored: a full pipe refuses the byte, but then it already holds
        // enough to wake the loop.
        [[maybe_unused]] ssize_t w = ::write(wake[1], &c, 1);
    }
};

// Returns null when the display or the pipe cannot be opened. The window and the atoms are set up
// before the thread starts, so the thread finds them complete.
std::unique_ptr<X11Pasteboard> X11Pasteboard::open() {
    auto s = std::make_unique<State>();
    s->dpy = XOpenDisplay(nullptr);
    if (!s->dpy) return nullptr;
    if (::pipe2(s->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(s->dpy);
        return nullptr;
    }
    XSetWindowAttributes attrs{};
    // Both server_time and incremental reads depend on property events of this window.
    attrs.event_mask = PropertyChangeMask;
    // A window that is never mapped: it serves only as owner and requestor of selections and as
    // the holder of their properties.
    s->win = XCreateWindow(s->dpy, DefaultRootWindow(s->dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, CWEventMask, &attrs);
    s->clipboard = s->atom("CLIPBOARD");
    s->targets = s->atom("TARGETS");
    s->timestamp = s->atom("TIMESTAMP");
    s->multiple = s->atom("MULTIPLE");
    s->incr = s->atom("INCR");
    s->atom_pair = s->atom("ATOM_PAIR");
    s->utf8 = s->atom("UTF8_STRING");
    s->html = s->atom("text/html");
    s->manager = s->atom("CLIPBOARD_MANAGER");
    s->save_targets = s->atom("SAVE_TARGETS");
    s->transfer = s->atom("QUIREWELL_SELECTION");
    s->stamp = s->atom("QUIREWELL_TIME");
    // The limit counts units of four bytes and is 0 when the server has no extended requests, in
    // which case the ordinary limit applies.
    long max = XExtendedMaxRequestSize(s->dpy);
    if (max == 0) max = XMaxRequestSize(s->dpy);
    // Half the limit in bytes leaves room for the rest of the request: 65535 units give 131070
    // bytes. The result is kept between 4 KiB and 1 MiB.
    s->chunk = std::clamp<size_t>(static_cast<size_t>(max) * 4 / 2, 4096, 1 << 20);
    XFlush(s->dpy);
    // The state stays at this address when its unique_ptr moves into the object, and the
    // destructor joins the thread before the state goes.
    State* raw = s.get();
    s->thread = std::jthread([raw](std::stop_token stop) {
        try {
            raw->run(stop);
        } catch (const std::exception& e) {
            QW_LOG_ERROR(kTarget, "pasteboard thread stopped: {}", e.what());
        }
    });
    return std::unique_ptr<X11Pasteboard>(new X11Pasteboard(std::move(s)));
}

X11Pasteboard::X11Pasteboard(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Pasteboard::~X11Pasteboard() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    // An empty job, posted just to wake the loop so that it sees the flag without waiting for the
    // poll to run out.
    state_->post([] {});
    state_->thread.request_stop();
    if (state_->thread.joinable()) state_->thread.join();
    // Only after the join, since the thread uses the window, the connection and the pipe until it
    // ends.
    XDestroyWindow(state_->dpy, state_->win);
    XCloseDisplay(state_->dpy);
    ::close(state_->wake[0]);
    ::close(state_->wake[1]);
}

// Waits up to the read limit for ownership to be taken. False can also mean that the answer came
// too late, in which case the posted job may still take the clipboard.
bool X11Pasteboard::set(PasteboardContent content) {
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    State* s = state_.get();
    s->post([s, done, c = std::move(content)]() mutable { done->set_value(s->take(std::move(c))); });
    return result.wait_for(kReadLimit) == std::future_status::ready && result.get();
}

std::optional<std::string> X11Pasteboard::read_html() {
    auto html = read(html_forms());
    if (html && html->size() > kMaxHtml) return std::nullopt;
    return html;
}

std::optional<std::string> X11Pasteboard::read(const std::vector<std::string>& forms) {
    // Only the forms the owner says it offers are asked for: some owners answer any form with
    // what they hold (xclip gives its plain text as HTML, RTF or a picture when asked), and text
    // taken as HTML loses its line breaks and tabs. An owner that cannot list its forms is asked
    // for each in turn.
    std::vector<std::string> asked = forms;
    if (auto offered = state_->offered_forms(); offered) {
        // Removing from the caller's list, instead of walking the owner's, keeps the caller's
        // order of preference.
        std::erase_if(asked, [&](const std::string& f) {
            return std::find(offered->begin(), offered->end(), f) == offered->end();
        });
        if (asked.empty()) return std::nullopt;
    }
    auto done = std::make_shared<std::promise<std::optional<std::string>>>();
    auto result = done->get_future();
    State* s = state_.get();
    s->post([s, done, asked] {
        // What this program owns is answered without the server.
        if (s->owning && XGetSelectionOwner(s->dpy, s->clipboard) == s->win) {
            for (const auto& f : asked)
                if (auto a = s->answer(s->atom(f.c_str()))) return done->set_value(std::move(a->second));
            // Our own content lacks the forms asked for, so the answer is none and no request is
            // sent to ourselves.
            return done->set_value(std::nullopt);
        }
        State::Read r;
        for (const auto& f : asked) r.remaining.push_back(s->atom(f.c_str()));
        r.deadline = Clock::now() + kReadLimit;
        r.done = [done](std::optional<std::string> v) { done->set_value(std::move(v)); };
        s->start_read(std::move(r));
    });
    // One read limit per form and two to spare: four forms wait at most 1.5 * 6 = 9 seconds, on
    // top of the time spent on the list of forms.
    if (result.wait_for(kReadLimit * (asked.size() + 2)) != std::future_status::ready) return std::nullopt;
    return result.get();
}

std::optional<interface::paste_picture::ClipboardPicture> X11Pasteboard::picture() {
    namespace pp = interface::paste_picture;
    // Copied files win over picture data; a list that names no local file falls through to the
    // picture.
    if (auto list = read(file_list_forms()))
        if (auto paths = detail::file_paths(*list); !paths.empty()) return pp::Files{std::move(paths)};
    auto data = read(png_forms());
    if (!data || data->empty()) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data->data());
    auto image = picture::decode(std::span(bytes, data->size()));
    // No picture on the clipboard gives an empty result, while one that cannot be decoded gives
    // Failed, so the caller can tell the two apart.
    if (!image) return pp::Failed{std::string(kUndecodable)};
    return pp::Rgba{image->w, image->h, std::move(image->px)};
}

std::vector<std::string> X11Pasteboard::targets() {
    return state_->offered_forms().value_or(std::vector<std::string>{});
}

// Asks the clipboard manager to keep the content after the program ends. The outer future is ready
// once the job has run, the inner one once the manager has answered. Each wait has its own limit,
// so the call can take up to twice that. Meanwhile the thread goes on serving the manager's
// requests for the content.
bool X11Pasteboard::hand_over(std::chrono::milliseconds limit) {
    auto done = std::make_shared<std::promise<std::future<bool>>>();
    auto outer = done->get_future();
    State* s = state_.get();
    s->post([s, done] {
        std::promise<bool> answer;
        // With nothing owned or no manager running, no answer would ever come, so false is given
        // at once.
        if (!s->owning || XGetSelectionOwner(s->dpy, s->manager) == None) {
            answer.set_value(false);
            done->set_value(answer.get_future());
            return;
        }
        done->set_value(answer.get_future());
        // Kept until on_notify sees the manager's reply, so it must be in place before the loop
        // handles further events.
        s->handed = std::move(answer);
        XConvertSelection(s->dpy, s->manager, s->save_targets, None, s->win, s->owned_since);
        XFlush(s->dpy);
    });
    if (outer.wait_for(limit) != std::future_status::ready) return false;
    auto inner = outer.get();
    return inner.wait_for(limit) == std::future_status::ready && inner.get();
}

}  // namespace quirewell::platform
