/*
 * A once-flag lets a single call write the tag, and an atomic flag then publishes it to readers,
 * which take no lock.
 */
#include "engine/session/system_locale.hpp"

#include <atomic>
#include <mutex>

namespace quirewell::engine::session {
namespace {
std::once_flag g_once;
std::string g_tag;
std::atomic<bool> g_set{false};
}  // namespace

void set_system_locale(std::string_view tag) {
    std::call_once(g_once, [&] {
        g_tag = std::string(tag);
        // Stored last: a reader that sees true also sees the finished string.
        g_set.store(true, std::memory_order_release);
    });
}

std::optional<std::string> system_locale() {
    if (!g_set.load(std::memory_order_acquire)) return std::nullopt;
    return g_tag;
}

}  // namespace quirewell::engine::session
