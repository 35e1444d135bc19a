/*
 * Keeps the process's one logger and a name for each thread. A record passes the level limit first
 * and then goes to the logger on the calling thread. The limit starts at 0, below error, so
 * records from error to trace appear only after both set_logger and set_max_level have been
 * called.
 */
#include "base/log.hpp"

#include <pthread.h>

#include "base/ascii.hpp"

namespace quirewell::logging {
namespace {

std::atomic<Logger*> g_logger{nullptr};

std::string& thread_name_slot() {
    thread_local std::string name = "?";
    return name;
}

}  // namespace

bool set_logger(Logger* l) {
    Logger* expected = nullptr;
    // The swap succeeds only from null, so a later logger never replaces the first. Its release
    // pairs with the acquire in logger(): a thread that sees the pointer also sees the logger
    // fully built.
    return g_logger.compare_exchange_strong(expected, l, std::memory_order_acq_rel);
}

Logger* logger() { return g_logger.load(std::memory_order_acquire); }

void set_max_level(Level level) { g_max_level.store(static_cast<uint8_t>(level), std::memory_order_relaxed); }

void log(Level level, std::string_view target, std::string_view message) {
    if (!level_passes(level)) return;
    if (Logger* l = logger()) l->log(Record{level, target, message});
}

void set_thread_name(std::string name) {
    // The kernel keeps at most 15 bytes; debuggers show that much.
    std::string shortened = name.substr(0, 15);
    pthread_setname_np(pthread_self(), shortened.c_str());
    // Records keep the full name, not the 15 bytes.
    thread_name_slot() = std::move(name);
}

const std::string& thread_name() { return thread_name_slot(); }

std::string_view level_name(Level level) {
    switch (level) {
    case Level::off:
        return "off";
    case Level::error:
        return "error";
    case Level::warn:
        return "warn";
    case Level::info:
        return "info";
    case Level::debug:
        return "debug";
    case Level::trace:
        return "trace";
    }
    return "off";
}

bool parse_level(std::string_view text, Level* out) {
    static constexpr Level all[] = {Level::off, Level::error, Level::warn, Level::info, Level::debug, Level::trace};
    for (Level l : all) {
        if (base::ascii_iequal(text, level_name(l))) {
            *out = l;
            return true;
        }
    }
    return false;
}

}  // namespace quirewell::logging
