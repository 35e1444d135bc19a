#pragma once
// The logging facade every library logs through. Records carry a level, a target (the
// module path, such as "quirewell::control_server") and a message; the facade hands them
// to the one installed logger. Until a logger is installed, records are dropped.
//
//   QW_LOG_WARN("quirewell::docx", "skipped part `{}`", name);
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace quirewell::logging {

// Ordered from least to most verbose; a record has one of error..trace.
enum class Level : uint8_t { off = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
};

class Logger {
public:
    virtual ~Logger() = default;
    virtual bool enabled(Level level, std::string_view target) const = 0;
    virtual void log(const Record& record) = 0;
    virtual void flush() = 0;
};

// Installs the process logger; only the first call takes effect (false afterwards).
// The logger must live until the process ends.
bool set_logger(Logger* logger);
Logger* logger();

// Records more verbose than this never reach the logger.
void set_max_level(Level level);
inline std::atomic<uint8_t> g_max_level{0};
inline Level max_level() { return static_cast<Level>(g_max_level.load(std::memory_order_relaxed)); }
inline bool level_passes(Level level) {
    return static_cast<uint8_t>(level) <= g_max_level.load(std::memory_order_relaxed);
}

void log(Level level, std::string_view target, std::string_view message);

// The calling thread's name as log records show it: "main" for the main thread once named,
// "?" for a thread without a name.
void set_thread_name(std::string name);
const std::string& thread_name();

// Level names: "off", "error", ... (lower case); parsing ignores letter case.
std::string_view level_name(Level level);
bool parse_level(std::string_view text, Level* out);

}  // namespace quirewell::logging

#define QW_LOG(level, target, ...)                                                \
    do {                                                                          \
        if (::quirewell::logging::level_passes(level))                            \
            ::quirewell::logging::log(level, target, ::fmt::format(__VA_ARGS__)); \
    } while (0)
#define QW_LOG_ERROR(target, ...) QW_LOG(::quirewell::logging::Level::error, target, __VA_ARGS__)
#define QW_LOG_WARN(target, ...) QW_LOG(::quirewell::logging::Level::warn, target, __VA_ARGS__)
#define QW_LOG_INFO(target, ...) QW_LOG(::quirewell::logging::Level::info, target, __VA_ARGS__)
#define QW_LOG_DEBUG(target, ...) QW_LOG(::quirewell::logging::Level::debug, target, __VA_ARGS__)
#define QW_LOG_TRACE(target, ...) QW_LOG(::quirewell::logging::Level::trace, target, __VA_ARGS__)
