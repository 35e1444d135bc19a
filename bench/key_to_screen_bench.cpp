// How long a typed character takes to reach the screen, seen from outside as a person sees it:
// the real program on an X server of the benchmark's own (Xvfb), each key pressed through the
// server's XTest extension as a keyboard would press it, and the window's pixels read back from
// the server, a few tenths of a millisecond apart, until the character shows where it is typed.
// Nothing the program says about its own times is used for them. The control channel only sets
// the scene (opens the document, places the caret) and tells where the caret is before each key;
// the program's own times for the same keys (`perf.recentKeyToScreenMs`) are read beside them.
//
// Scenarios, one per argument:
//   0  a short document (bug65649.docx), typed at its start;
//   1  5,000 pages (QW_KEY_BENCH_PAGES, or bench/gen_docx_pages.py 5000, written once into the
//      temporary folder) typed at its start from the moment it opens, while its pages are still
//      being laid out behind the window (`QW_KEY_BENCH_OPENS` opens, 3 by default);
//   2  the same document once every page is laid out;
//   3–5  one paragraph of 4,185,000 characters, typed at its start, its middle and its end.
// Keys come at a person's pace: each some 40 to 240 ms after the one before showed (a fixed
// sequence, the same in every run), once the watched area has stood still (a caret gliding to its
// place, say). Counters: `p50_ms`, `p99_ms` and `max_ms` of the keys, `keys` measured, and `lost`
// for keys whose character never showed within two seconds, `program_p50_ms` the p50 of the
// program's own times for the `program_keys` keys it counted shown meanwhile; in scenario 1
// `laid_out_s`, the median of the opens' time from the open to the last page laid out, keys typed
// all along (or to the 400th key). The iteration time is the p50.
//
// Run as it is (no display needed: it starts its own); QW_BENCH_PROGRAM names another build's
// program for paired runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_driver.hpp"

// After the driver: Xlib's macros (Status, None, Bool) would clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace quirewell::testing;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// An X server of the benchmark's own, with a screen the size the program tests use.
class XServer {
public:
    XServer() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);  // the server writes its display number there once it listens
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                    "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        const auto until = Clock::now() + 20s;
        while (Clock::now() < until && ::poll(&pfd, 1, 1000) >= 0) {
            char c;
            if (!(pfd.revents & (POLLIN | POLLHUP))) continue;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    ~XServer() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            // Asked to end, then made to when it has not within three seconds.
            ::kill(pid_, SIGTERM);
            for (int i = 0; i < 300 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
            if (::kill(pid_, 0) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    Display* display() const { return display_; }
    // DISPLAY=… for the program.
    std::string variable() const { return "DISPLAY=" + name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// The program's top-level window: the viewable one whose _NET_WM_PID is the program's.
Window window_of(Display* d, pid_t pid) {
    const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
    Window root_back, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) found = children[i];
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

// Where a typed character shows: a band of the window two lines high (the caret's line and the
// one below it, where a word that no longer fits goes) across the page area, less the caret's
// own column, whose pixels blink. In the window's pixels.
struct Watch {
    int x = 0, y = 0, w = 0, h = 0;
    int caret_x = 0, caret_h = 0;  // the column left out, on the caret's line
};

// The window's pixels in an area, read from the server through shared memory.
class Grab {
public:
    Grab(Display* d, Window w, int width, int height) : d_(d), w_(w) {
        image_ = XShmCreateImage(d_, DefaultVisual(d_, DefaultScreen(d_)),
                                 static_cast<unsigned>(DefaultDepth(d_, DefaultScreen(d_))), ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_) return;
        shm_.shmid =
            ::shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
        if (shm_.shmid < 0) return;
        shm_.shmaddr = image_->data = static_cast<char*>(::shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        attached_ = image_->data != reinterpret_cast<char*>(-1) && XShmAttach(d_, &shm_);
        XSync(d_, False);
        ::shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
    }
    ~Grab() {
        if (attached_) {
            XShmDetach(d_, &shm_);
            XSync(d_, False);
        }
        if (image_ && image_->data != reinterpret_cast<char*>(-1) && image_->data) ::shmdt(image_->data);
        if (image_) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;
    bool usable() const { return attached_; }
    // The area's pixels now, rows one after another (the left-out column is zeroed).
    std::vector<char> take(int x, int y, int caret_x, int caret_h) {
        if (!XShmGetImage(d_, w_, image_, x, y, AllPlanes)) return {};
        const std::size_t px = static_cast<std::size_t>(image_->bits_per_pixel) / 8;
        const std::size_t row = static_cast<std::size_t>(image_->width) * px;
        std::vector<char> out(row * static_cast<std::size_t>(image_->height));
        for (int r = 0; r < image_->height; ++r) {
            char* to = out.data() + row * static_cast<std::size_t>(r);
            std::memcpy(to, image_->data + static_cast<std::ptrdiff_t>(r) * image_->bytes_per_line, row);
            if (r < caret_h)
                for (int c = std::max(0, caret_x - 3 - x); c < std::min(image_->width, caret_x + 3 - x); ++c)
                    std::memset(to + static_cast<std::size_t>(c) * px, 0, px);
        }
        return out;
    }

private:
    Display* d_;
    Window w_;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
};

// The keyboard and the eyes: presses a key on the server and watches the window for it.
class Typist {
public:
    Typist(Display* d, Window w) : d_(d), w_(w) {
        XWindowAttributes a;
        XGetWindowAttributes(d_, w_, &a);
        width_ = a.width;
        height_ = a.height;
        // The keys go to the window, and the pointer rests over its lower right corner, away from
        // the text and from anything that shows a tip when pointed at.
        XSetInputFocus(d_, w_, RevertToParent, CurrentTime);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), width_ - 40, height_ - 60, &x, &y, &child);
        XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
        XSync(d_, False);
    }
    bool usable() const { return XShmQueryExtension(d_) && width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Presses and releases the key of `symbol` once the watched band has stood still, and returns
    // the milliseconds from the press until the band's pixels changed, or none when they did not
    // in two seconds. The key goes up as a person's does, once the character shows or after a
    // tenth of a second: held longer, the server would repeat it.
    std::optional<double> type(KeySym symbol, Watch at) {
        at.x = std::clamp(at.x, 0, width_ - 1);
        at.y = std::clamp(at.y, 0, height_ - 1);
        at.w = std::clamp(at.w, 1, width_ - at.x);
        at.h = std::clamp(at.h, 1, height_ - at.y);
        const KeyCode code = XKeysymToKeycode(d_, symbol);
        Grab grab(d_, w_, at.w, at.h);
        if (!code || !grab.usable()) return std::nullopt;
        const auto take = [&] { return grab.take(at.x, at.y, at.caret_x, at.caret_h); };
        // The band once it has not changed for 30 ms (a caret gliding to its place; at most a
        // second is waited).
        std::vector<char> before = take();
        for (auto since = Clock::now(), start = since; ms_since(since) < 30 && ms_since(start) < 1000;) {
            std::this_thread::sleep_for(2ms);
            if (std::vector<char> now = take(); now != before) {
                before = std::move(now);
                since = Clock::now();
            }
        }
        XTestFakeKeyEvent(d_, code, True, CurrentTime);
        const auto pressed = Clock::now();
        XFlush(d_);
        std::optional<double> shown;
        bool up = false;
        const auto release = [&] {
            XTestFakeKeyEvent(d_, code, False, CurrentTime);
            XFlush(d_);
            up = true;
        };
        while (ms_since(pressed) < 2000) {
            if (take() != before) {
                shown = ms_since(pressed);
                break;
            }
            if (!up && ms_since(pressed) >= 100) release();
            std::this_thread::sleep_for(100us);
        }
        if (!up) release();
        return shown;
    }

private:
    Display* d_;
    Window w_;
    int width_ = 0, height_ = 0;
};

// Where the next character shows, from the window's inspection (in points: one pixel each on this
// server's screen): the caret's line and the next across the page area.
std::optional<Watch> next_character(const Json& inspected) {
    const Json& caret = inspected["caret"];
    const Json& canvas = inspected["canvasRect"];
    if (!caret.is_object() || !canvas.is_array()) return std::nullopt;
    const double x = caret["x"].get<double>(), y = caret["y"].get<double>(), h = caret["h"].get<double>();
    const int line = static_cast<int>(std::ceil(h));
    return Watch{static_cast<int>(canvas[0].get<double>()),
                 static_cast<int>(std::floor(y)),
                 static_cast<int>(canvas[2].get<double>()) - 20,  // less the vertical scroll bar
                 2 * line,
                 static_cast<int>(std::floor(x)),
                 line};
}

// The pause before each key: a fixed sequence between 40 and 240 ms.
class Pace {
public:
    std::chrono::milliseconds next() {
        state_ = state_ * 1103515245u + 12345u;
        return std::chrono::milliseconds(40 + (state_ >> 16) % 201);
    }

private:
    uint32_t state_ = 112;
};

struct Figures {
    std::vector<double> ms;
    std::vector<double> program_ms;  // the program's own times of the keys typed
    int lost = 0;
    std::vector<double> laid_out_s;  // from the open to the last page laid out while typed into
};

// What is typed: words and the spaces between them, over and over.
constexpr std::string_view kWords = "the quick brown fox jumps over the lazy dog ";

// Types keys while `go` says so, at most `most`; each measured key's time goes to `into`.
template <typename Go>
void type_keys(Program& p, Typist& typist, Pace& pace, int most, Figures& into, Go go) {
    // The program's times of the keys it has counted shown since the last look (it keeps its
    // newest 64; a look comes between every two keys).
    uint64_t shown = p.call("ui.inspect")["result"]["perf"].value("keysShown", uint64_t{0});
    const auto program_times = [&](const Json& inspected) {
        const Json& perf = inspected["perf"];
        const uint64_t now = perf.value("keysShown", shown);
        const Json& times = perf["recentKeyToScreenMs"];
        const std::size_t count = times.is_array() ? times.size() : 0;
        for (std::size_t k = count - std::min<std::size_t>(count, now - shown); k < count; ++k)
            into.program_ms.push_back(times[k].get<double>());
        shown = now;
    };
    for (int i = 0; i < most; ++i) {
        const char c = kWords[static_cast<std::size_t>(i) % kWords.size()];
        const KeySym symbol = c == ' ' ? XK_space : XK_a + (c - 'a');
        Json inspected = p.call("ui.inspect")["result"];
        program_times(inspected);
        if (!go(inspected)) break;
        // No caret before the window has drawn the document just opened: it is looked for again
        // (each inspection wakes a frame), for a second at most.
        for (int wait = 0; wait < 500 && inspected["caret"].is_null(); ++wait) {
            std::this_thread::sleep_for(2ms);
            inspected = p.call("ui.inspect")["result"];
        }
        const auto at = next_character(inspected);
        if (!at) {
            ++into.lost;
            continue;
        }
        const auto ms = typist.type(symbol, *at);
        if (ms)
            into.ms.push_back(*ms);
        else
            ++into.lost;
        // QW_KEY_BENCH_TRACE set: each key on standard error, with where it was looked for.
        if (std::getenv("QW_KEY_BENCH_TRACE"))
            std::fprintf(stderr, "key %d at %d,%d %dx%d caret %d: %s ms\n", i, at->x, at->y, at->w, at->h, at->caret_x,
                         ms ? std::to_string(*ms).c_str() : "lost");
        std::this_thread::sleep_for(pace.next());
    }
    program_times(p.inspect_after_frames(kSettleFrames));
}

// The value a share of the sorted times are at or below (0 for none).
double rank(const std::vector<double>& sorted, double share) {
    return sorted.empty()
               ? 0.0
               : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(std::ceil(share * sorted.size())) - 1)];
}

void report(benchmark::State& state, const Figures& f) {
    std::vector<double> v = f.ms, own = f.program_ms;
    std::sort(v.begin(), v.end());
    std::sort(own.begin(), own.end());
    state.counters["p50_ms"] = rank(v, 0.5);
    state.counters["p99_ms"] = rank(v, 0.99);
    state.counters["max_ms"] = v.empty() ? 0.0 : v.back();
    state.counters["keys"] = static_cast<double>(v.size());
    state.counters["lost"] = f.lost;
    state.counters["program_p50_ms"] = rank(own, 0.5);
    state.counters["program_keys"] = static_cast<double>(own.size());
    if (!f.laid_out_s.empty()) {
        std::vector<double> l = f.laid_out_s;
        std::sort(l.begin(), l.end());
        state.counters["laid_out_s"] = l[l.size() / 2];
    }
}

// The 5,000-page document: QW_KEY_BENCH_PAGES, or one written once by gen_docx_pages.py.
std::optional<fs::path> pages_file() {
    if (const char* f = std::getenv("QW_KEY_BENCH_PAGES")) return fs::path(f);
    const fs::path made = fs::temp_directory_path() / "qw-key-bench-5000-pages.docx";
    if (fs::exists(made)) return made;
    const fs::path part = made.string() + ".part";
    const std::string command = "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_pages.py' 5000 '" + part.string() + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::error_code ec;
    fs::rename(part, made, ec);
    return ec ? std::nullopt : std::optional(made);
}

// A paragraph of 4,185,000 characters made as a person would: a fifth of it set, then copied and
// pasted after itself four times.
bool long_paragraph(Program& p) {
    static const std::string sentence = "the quick brown fox jumps over the lazy dog and then sleeps in the sun ";
    std::string part;
    while (part.size() < 837'000) part += sentence;
    bool made = p.call("document.setText", {{"text", part}})["ok"] == true && p.call("select.all")["ok"] == true &&
                p.call("edit.copy")["ok"] == true && p.call("caret.docEnd")["ok"] == true;
    for (int i = 0; i < 4 && made; ++i) made = p.call("edit.paste")["ok"] == true;
    return made;
}

// Until every page is laid out and the window has come to rest (at most two minutes).
void laid_out(Program& p) {
    for (int i = 0; i < 12000 && !p.call("ui.inspect")["result"]["layingOut"].is_null(); ++i)
        std::this_thread::sleep_for(10ms);
    p.inspect_after_frames(kSettleFrames);
}

void BM_KeyToScreen(benchmark::State& state) {
    static const char* const kNames[] = {"short document",        "5,000 pages while laid out", "5,000 pages laid out",
                                         "long paragraph, start", "long paragraph, middle",     "long paragraph, end"};
    const int scenario = static_cast<int>(state.range(0));
    state.SetLabel(kNames[scenario]);
    std::optional<fs::path> pages;
    if (scenario == 1 || scenario == 2) {
        pages = pages_file();
        if (!pages) {
            state.SkipWithError("the 5,000-page document could not be written (python3-docx)");
            return;
        }
    }
    const int opens = scenario == 1 ? std::max(1, std::atoi(std::getenv("QW_KEY_BENCH_OPENS") ?: "3")) : 1;
    Figures figures;
    for (auto _ : state) {
        for (int run = 0; run < opens; ++run) {
            XServer server;
            if (!server.display()) {
                state.SkipWithError("no X server (xvfb is not installed)");
                return;
            }
            Program p({server.variable()});
            if (!p.started() || p.call("ui.keytips")["ok"] != true) {
                state.SkipWithError("the program did not start");
                return;
            }
            p.inspect_after_frames(kSettleFrames);
            Window w = 0;
            for (int i = 0; i < 500 && !w; ++i, std::this_thread::sleep_for(10ms))
                w = window_of(server.display(), p.pid());
            Typist typist(server.display(), w);
            if (!w || !typist.usable()) {
                state.SkipWithError("the program's window was not found");
                return;
            }
            Pace pace;
            const auto always = [](const Json&) { return true; };
            if (scenario == 0) {
                const fs::path file = fs::path(QW_BENCH_TESTDATA) / "docx" / "bug65649.docx";
                if (p.call("file.open", {{"path", file.string()}})["ok"] != true) {
                    state.SkipWithError("the document did not open");
                    return;
                }
                p.inspect_after_frames(kSettleFrames);
                type_keys(p, typist, pace, 200, figures, always);
            } else if (scenario == 1 || scenario == 2) {
                if (p.call("file.open", {{"path", pages->string()}})["ok"] != true) {
                    state.SkipWithError("the document did not open");
                    return;
                }
                if (scenario == 1) {
                    const auto opened = Clock::now();
                    type_keys(p, typist, pace, 400, figures,
                              [](const Json& inspected) { return !inspected["layingOut"].is_null(); });
                    figures.laid_out_s.push_back(ms_since(opened) / 1000.0);
                } else {
                    laid_out(p);
                    type_keys(p, typist, pace, 200, figures, always);
                }
            } else {
                if (!long_paragraph(p)) {
                    state.SkipWithError("the paragraph could not be made");
                    return;
                }
                const uint64_t at = scenario == 3 ? 0 : scenario == 4 ? 4'185'000 / 2 : 4'185'000;
                if (p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", at}}}})["ok"] != true) {
                    state.SkipWithError("the caret could not be placed");
                    return;
                }
                laid_out(p);
                type_keys(p, typist, pace, 200, figures, always);
            }
            // QW_KEY_BENCH_SHOT names a PNG to keep the window's last picture in.
            if (const char* shot = std::getenv("QW_KEY_BENCH_SHOT"))
                p.call("ui.screenshot", {{"path", std::string(shot) + "-" + std::to_string(scenario) + ".png"}});
            p.quit();
        }
        std::vector<double> v = figures.ms;
        std::sort(v.begin(), v.end());
        state.SetIterationTime(v.empty() ? 0.0 : v[v.size() / 2] / 1000.0);
    }
    report(state, figures);
}
BENCHMARK(BM_KeyToScreen)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
