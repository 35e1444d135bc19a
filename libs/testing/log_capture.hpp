#pragma once
// Collects the warnings a test provokes, as "<target> <message>" lines.
//
//   testing::watch_warnings();            // start collecting
//   ...                                   // code that warns
//   auto lines = testing::warnings();     // what was logged since, then forgotten
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.hpp"

namespace quirewell::testing {

// Collects warnings; installed once for the whole test binary.
class Warnings : public logging::Logger {
public:
    static Warnings& get() {
        static Warnings* w = [] {
            auto* x = new Warnings();
            logging::set_logger(x);
            logging::set_max_level(logging::Level::warn);
            return x;
        }();
        return *w;
    }
    bool enabled(logging::Level, std::string_view) const override { return true; }
    void log(const logging::Record& r) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(r.target) + " " + std::string(r.message));
    }
    void flush() override {}
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Starts collecting (and forgets what was collected before).
inline void watch_warnings() { Warnings::get().take(); }
inline std::vector<std::string> warnings() { return Warnings::get().take(); }

}  // namespace quirewell::testing
