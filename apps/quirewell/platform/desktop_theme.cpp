#include "platform/desktop_theme.hpp"

#include <systemd/sd-bus.h>

#include <atomic>
#include <thread>

#include "base/log.hpp"

namespace quirewell::platform {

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
    auto v = read_setting<int>(bus, ns, key, "b");
    return v ? std::optional<bool>(*v != 0) : std::nullopt;
}

std::atomic<bool> g_animations{true};

struct Watch {
    std::shared_ptr<base::Channel<std::optional<bool>>> channel;
    std::function<void()> wake;
};

int on_changed(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* w = static_cast<Watch*>(userdata);
    const char* ns = nullptr;
    const char* key = nullptr;
    if (sd_bus_message_read(m, "ss", &ns, &key) < 0) return 0;
    if (std::string_view(ns) == "org.gnome.desktop.interface" && std::string_view(key) == "enable-animations") {
        int on = 1;
        if (enter_value(m, "b") && sd_bus_message_read(m, "b", &on) >= 0) g_animations = on != 0;
        return 0;
    }
    if (std::string_view(ns) != "org.freedesktop.appearance" || std::string_view(key) != "color-scheme") return 0;
    uint32_t v = 0;
    if (!enter_value(m, "u") || sd_bus_message_read(m, "u", &v) < 0) return 0;
    w->channel->send(scheme_answer(v));
    if (w->wake) w->wake();
    return 0;
}

void watch(Watch w) {
    logging::set_thread_name("quirewell-desktop-theme");
    Bus b;
    if (sd_bus_open_user(&b.bus) < 0) {
        QW_LOG_DEBUG(kTarget, "no session bus: the interface stays light");
        return;
    }
    if (auto v = read_uint(b.bus, "org.freedesktop.appearance", "color-scheme")) {
        w.channel->send(scheme_answer(*v));
        if (w.wake) w.wake();
    } else {
        QW_LOG_DEBUG(kTarget, "no desktop portal answered: the interface stays light");
    }
    if (auto a = read_bool(b.bus, "org.gnome.desktop.interface", "enable-animations")) g_animations = *a;
    if (sd_bus_match_signal(b.bus, nullptr, kPortal, kPath, kSettings, "SettingChanged", on_changed, &w) < 0) return;
    while (true) {
        int r = sd_bus_process(b.bus, nullptr);
        if (r < 0) return;
        if (r > 0) continue;
        if (sd_bus_wait(b.bus, UINT64_MAX) < 0) return;
    }
}

}  // namespace

std::optional<bool> scheme_answer(uint32_t value) {
    if (value == 1) return true;
    if (value == 2) return false;
    return std::nullopt;
}

std::shared_ptr<base::Channel<std::optional<bool>>> start_desktop_theme(std::function<void()> wake) {
    auto channel = std::make_shared<base::Channel<std::optional<bool>>>();
    try {
        std::thread([w = Watch{channel, std::move(wake)}]() mutable {
            try {
                watch(std::move(w));
            } catch (const std::exception& e) {
                QW_LOG_ERROR(kTarget, "panic at desktop theme watcher: {}", e.what());
            }
        }).detach();
    } catch (const std::exception& e) {
        QW_LOG_WARN(kTarget, "desktop theme watcher not started: {}", e.what());
    }
    return channel;
}

bool DesktopSettings::animations_enabled() {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    if (asked_ && now - *asked_ < std::chrono::seconds(1)) return answer_;
    asked_ = now;
    answer_ = g_animations.load();
    return answer_;
}

}  // namespace quirewell::platform
