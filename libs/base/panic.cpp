/*
 * Reports a fatal error and ends the process. panic joins file, line and column into one place
 * text and hands it to report_panic, which calls the hook or else writes to standard error. The
 * abort comes after that, so a hook that returns does not keep the process running.
 */
#include "base/panic.hpp"

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <string>

namespace quirewell::base {
namespace {

std::atomic<PanicHook> g_hook{nullptr};

void write_stderr(std::string_view text) {
    while (!text.empty()) {
        // A short write continues with the rest; an error ends the attempt.
        ssize_t n = ::write(2, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

void set_panic_hook(PanicHook hook) { g_hook.store(hook); }

void report_panic(std::string_view place, std::string_view message) {
    if (PanicHook hook = g_hook.load()) {
        hook(place, message);
        return;
    }
    std::string text = "quirewell: panic at ";
    text += place.empty() ? std::string_view("an unknown place") : place;
    text += ": ";
    text += message;
    text += "\n";
    write_stderr(text);
}

void panic(std::string_view message, SourcePlace where) {
    std::string place = std::string(where.file) + ":" + std::to_string(where.line) + ":" + std::to_string(where.column);
    report_panic(place, message);
    std::abort();
}

}  // namespace quirewell::base
