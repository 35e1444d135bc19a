#pragma once
// The entry of every thread the program starts. The thread takes its name (the kernel keeps the
// first 15 bytes, log records the whole name), and an exception that escapes the thread's work
// is reported through the panic hook instead of ending the whole process. `on_failure` runs
// after such a report, still on the thread, so that the work can tell whoever waits for it that
// it ended (close its channels, clear its running flag); it must not throw.
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace quirewell::base {

template <class Work, class OnFailure>
void thread_entry(const char* name, Work&& work, OnFailure&& on_failure) noexcept {
    try {
        logging::set_thread_name(name);
    } catch (...) {  // no memory for the name: the thread runs without one
    }
    try {
        std::forward<Work>(work)();
        return;
    } catch (const std::exception& e) {
        try {
            report_panic({}, std::string(name) + " thread: " + e.what());
        } catch (...) {}
    } catch (...) {
        try {
            report_panic({}, std::string(name) + " thread: an unknown exception");
        } catch (...) {}
    }
    std::forward<OnFailure>(on_failure)();
}

template <class Work>
void thread_entry(const char* name, Work&& work) noexcept {
    thread_entry(name, std::forward<Work>(work), [] {});
}

// Helper threads of one computation (bands of a picture painted side by side): each catches what
// its work throws, and the computation rethrows the first of them on its own thread once every
// helper is joined, as if it had done the work alone.
class HelperFailure {
public:
    template <class Work>
    void run(Work&& work) noexcept {
        try {
            std::forward<Work>(work)();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!first_) first_ = std::current_exception();
        }
    }
    // After the helpers are joined.
    void rethrow() {
        if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
    }

private:
    std::mutex mutex_;
    std::exception_ptr first_;
};

}  // namespace quirewell::base
