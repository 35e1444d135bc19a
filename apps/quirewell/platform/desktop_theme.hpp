#pragma once
// The desktop's appearance and animation settings, read from the desktop portal's Settings
// interface over the session bus. Without a portal the interface stays light with animations on.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/channel.hpp"

namespace quirewell::platform {

struct ThemeWatch;

// The watcher thread and its answers: the colour scheme (true dark, false light, none for no
// preference) now and after every change.
struct DesktopTheme {
    std::shared_ptr<base::Channel<std::optional<bool>>> answers;
    std::shared_ptr<ThemeWatch> watch;
    // Starts the watcher thread "quirewell-desktop-theme", which calls `on_report` after each
    // answer it sends; none when the thread cannot be started.
    static std::optional<DesktopTheme> start(std::function<void()> on_report);
    // Ends the watcher and joins it; at quit.
    void stop();
};

// Whether animations are wanted, asked at most once a second and remembered in between.
class DesktopSettings {
public:
    bool animations_enabled();

private:
    std::mutex mutex_;
    std::optional<std::chrono::steady_clock::time_point> asked_;
    bool answer_ = true;
};

}  // namespace quirewell::platform
