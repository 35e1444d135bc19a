/*
 * Follows two desktop settings over the user's session bus on one background thread.
 * DesktopTheme::start creates an event counter and the thread; watch reads the current values,
 * subscribes to changes, then alternates between dispatching bus messages and sleeping in wait_bus
 * until the bus or the counter is ready. Colour-scheme answers go through a channel followed by a
 * wake call, while the animation flag goes into the global g_animations, which DesktopSettings
 * reads on its callers' threads. Destroying ThemeWatch signals the counter and joins the thread.
 */
#include "platform/desktop_theme.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/log.hpp"

namespace quirewell::platform {

namespace detail {
// Declared ahead because the unnamed namespace below calls it before its definition.
std::optional<bool> scheme_answer(uint32_t value);
}  // namespace detail

namespace {

constexpr const char* kTarget = "quirewell::desktop_theme";
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";

struct Bus {
    sd_bus* bus = nullptr;
    ~Bus() {
        if (bus) sd_bus_flush_close_unref(bus);
    }
};

// Reads a setting's variant and leaves the message positioned on its value; the older Read
// method wraps the value in one more variant.
bool enter_value(sd_bus_message* reply, const char* type) {
    // Two passes cover both reply shapes. For type "u", ReadOne gives a variant of u and matches
    // on the first pass; Read gives a variant holding a variant of u and matches on the second. A
    // value of another type ends in false, so callers don't read it.
    for (int depth = 0; depth < 2; ++depth) {
        const char* contents = nullptr;
        if (sd_bus_message_peek_type(reply, nullptr, &contents) < 0 || !contents) return false;
        if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_VARIANT, contents) < 0) return false;
        if (std::string_view(contents) == type) return true;
    }
    return false;
}

// Reads one portal setting of D-Bus type `type` ("u" or "b") into `out`.
template <class T>
std::optional<T> read_setting(sd_bus* bus, const char* ns, const char* key, const char* type) {
    // Read is the fallback when ReadOne fails or its reply holds another type.
    for (const char* method : {"ReadOne", "Read"}) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int r = sd_bus_call_method(bus, kPortal, kPath, kSettings, method, &error, &reply, "ss", ns, key);
        sd_bus_error_free(&error);
        if (r < 0) continue;
        T v{};
        bool ok = enter_value(reply, type) && sd_bus_message_read(reply, type, &v) >= 0;
        sd_bus_message_unref(reply);
        if (ok) return v;
    }
    return std::nullopt;
}

std::optional<uint32_t> read_uint(sd_bus* bus, const char* ns, const char* key) {
    return read_setting<uint32_t>(bus, ns, key, "u");
}

std::optional<bool> read_bool(sd_bus* bus, const char* ns, const char* key) {
    // sd-bus stores a D-Bus boolean through an int pointer; a bool here would be overrun.
    auto v = read_setting<int>(bus, ns, key, "b");
    return v ? std::optional<bool>(*v != 0) : std::nullopt;
}

// Written by the watcher thread and read on others, hence atomic. It stays true until a setting is
// read successfully.
std::atomic<bool> g_animations{true};

struct Watch {
    std::shared_ptr<base::Channel<std::optional<bool>>> channel;
    std::function<void()> wake;
};

// Runs inside sd_bus_process, so on the watcher thread. Signals that don't parse or concern
// another setting are ignored, which leaves the last answer in force.
int on_changed(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* w = static_cast<Watch*>(userdata);
    const char* ns = nullptr;
    const char* key = nullptr;
    if (sd_bus_message_read(m, "ss", &ns, &key) < 0) return 0;
    if (std::string_view(ns) == "org.gnome.desktop.interface" && std::string_view(key) == "enable-animations") {
        // An animation change is only stored, without a wake; it shows when DesktopSettings next
        // reloads the flag.
        int on = 1;
        if (enter_value(m, "b") && sd_bus_message_read(m, "b", &on) >= 0) g_animations = on != 0;
        return 0;
    }
    if (std::string_view(ns) != "org.freedesktop.appearance" || std::string_view(key) != "color-scheme") return 0;
    uint32_t v = 0;
    if (!enter_value(m, "u") || sd_bus_message_read(m, "u", &v) < 0) return 0;
    w->channel->send(detail::scheme_answer(v));
    if (w->wake) w->wake();
    return 0;
}

// Waits for the bus or for `stop`; false once `stop` is signalled or the wait fails.
bool wait_bus(sd_bus* bus, int stop) {
    // Asked anew for each wait, since the events sd-bus wants depend on whether it has output
    // pending.
    const int fd = sd_bus_get_fd(bus), events = sd_bus_get_events(bus);
    if (fd < 0 || events < 0) return false;
    uint64_t until = 0;
    int timeout = -1;
    if (sd_bus_get_timeout(bus, &until) >= 0 && until != UINT64_MAX) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t at = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
        // The deadline is absolute, in microseconds, and rounds up to whole milliseconds: 1500
        // left gives 2 ms, not 1, so the poll doesn't end just short of it. A deadline already
        // past gives 0, and a wait lasts at most a minute.
        timeout = until > at ? static_cast<int>(std::min<uint64_t>((until - at + 999) / 1000, 60000)) : 0;
    }
    pollfd fds[2] = {{fd, static_cast<short>(events), 0}, {stop, POLLIN, 0}};
    while (true) {
        const int r = ::poll(fds, 2, timeout);
        if (r < 0 && errno == EINTR) continue;
        // A timeout (0) also returns true, so that the caller lets sd-bus handle its deadline.
        // Stop wins even when the bus is ready too.
        return r >= 0 && !(fds[1].revents & POLLIN);
    }
}

// Reports the desktop portal's light/dark setting and each change of it: a single "unknown"
// would leave an interface set to follow the system light, whatever the Linux desktop shows.
void watch(Watch w, int stop) {
    logging::set_thread_name("quirewell-desktop-theme");
    Bus b;
    if (sd_bus_open_user(&b.bus) < 0) {
        QW_LOG_DEBUG(kTarget, "no session bus: the interface stays light");
        return;
    }
    if (auto v = read_uint(b.bus, "org.freedesktop.appearance", "color-scheme")) {
        w.channel->send(detail::scheme_answer(*v));
        if (w.wake) w.wake();
    } else {
        QW_LOG_DEBUG(kTarget, "no desktop portal answered: the interface stays light");
    }
    if (auto a = read_bool(b.bus, "org.gnome.desktop.interface", "enable-animations")) g_animations = *a;
    // The callback keeps a pointer to w, which is valid throughout: the local b closes the
    // connection before the parameter w is destroyed.
    if (sd_bus_match_signal(b.bus, nullptr, kPortal, kPath, kSettings, "SettingChanged", on_changed, &w) < 0) return;
    while (true) {
        int r = sd_bus_process(b.bus, nullptr);
        if (r < 0) return;
        // One call handles at most one message, so it repeats until nothing is left. Sleeping
        // earlier could strand a message already read from the socket.
        if (r > 0) continue;
        if (!wait_bus(b.bus, stop)) return;
    }
}

}  // namespace

namespace detail {

// The portal's colour-scheme value as an answer: 1 dark, 2 light, anything else none.
std::optional<bool> scheme_answer(uint32_t value) {
    if (value == 1) return true;
    if (value == 2) return false;
    return std::nullopt;
}

}  // namespace detail

// The watcher polls the event counter `stop` besides the bus; its owner counts on it to end it.
struct ThemeWatch {
    int stop = -1;
    std::thread thread;
    ~ThemeWatch() {
        if (thread.joinable()) {
            // Makes the counter readable, which ends wait_bus. The join comes before the close
            // because the thread polls this descriptor until it returns.
            const uint64_t one = 1;
            (void)!::write(stop, &one, sizeof one);
            thread.join();
        }
        if (stop >= 0) ::close(stop);
    }
};

std::optional<DesktopTheme> DesktopTheme::start(std::function<void()> on_report) {
    DesktopTheme theme;
    theme.answers = std::make_shared<base::Channel<std::optional<bool>>>();
    auto w = std::make_shared<ThemeWatch>();
    w->stop = ::eventfd(0, EFD_CLOEXEC);
    if (w->stop < 0) return std::nullopt;
    try {
        // The thread gets the descriptor's number, not the ThemeWatch: a reference to that would
        // keep it alive, and the destructor that ends the thread would not run.
        w->thread = std::thread([watcher = Watch{theme.answers, std::move(on_report)}, stop = w->stop]() mutable {
            try {
                platform::watch(std::move(watcher), stop);
            } catch (const std::exception& e) {
                QW_LOG_ERROR(kTarget, "panic at desktop theme watcher: {}", e.what());
            }
        });
    } catch (const std::exception&) {
        // No thread is joinable here, so w's destructor only closes the counter.
        return std::nullopt;
    }
    theme.watch = std::move(w);
    return theme;
}

// The join happens when the last reference goes, so a copy of this DesktopTheme keeps the watcher
// running. Not to be called from on_report, which runs on the thread to be joined.
void DesktopTheme::stop() { watch.reset(); }

bool DesktopSettings::animations_enabled() {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    // After a load at 0 s, a call at 0.4 s returns the remembered answer and one at 1 s loads
    // again.
    if (asked_ && now - *asked_ < std::chrono::seconds(1)) return answer_;
    asked_ = now;
    answer_ = g_animations.load();
    return answer_;
}

}  // namespace quirewell::platform
