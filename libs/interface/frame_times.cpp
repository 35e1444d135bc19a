/*
 * Turns readings of the system clocks and of the calling thread's counters into times and spans. A
 * span clock holds a wall reading and a processor-time reading: `restart` sets both, `elapsed`
 * subtracts them from fresh ones, and `lap` also moves them forward. The processor time belongs to
 * the calling thread, so a clock must be started and read on the same thread.
 */
#include "interface/frame_times.hpp"

#include <sys/resource.h>

#include <chrono>
#include <ctime>

namespace quirewell::interface {

namespace detail {

// `now_ms` for a reading of the clock: (whole seconds + nanoseconds / 10^9) × 1000 since the
// epoch, 0 for a reading before it.
double ms_since_epoch(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(at.time_since_epoch());
    if (since.count() < 0) return 0.0;
    // Split so that both parts convert to double exactly; today's count of nanoseconds is beyond
    // 2^53. 1.5 s gives 1 and 500000000 ns, hence 1500.
    const auto whole = duration_cast<seconds>(since);
    return (static_cast<double>(whole.count()) + static_cast<double>((since - whole).count()) / 1e9) * 1000;
}

}  // namespace detail

double now_ms() { return detail::ms_since_epoch(std::chrono::system_clock::now()); }

namespace {

double wall_ms() {
    // The steady clock does not jump when the system time is set; only differences of its readings
    // mean anything.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double thread_cpu_ms() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

Switches thread_switches() {
    rusage r{};
    if (getrusage(RUSAGE_THREAD, &r) != 0) return {};
    return {static_cast<int64_t>(r.ru_nvcsw), static_cast<int64_t>(r.ru_nivcsw)};
}

void SpanClock::restart() {
    wall_start_ = wall_ms();
    cpu_start_ = thread_cpu_ms();
}

Span SpanClock::elapsed() const { return {wall_ms() - wall_start_, thread_cpu_ms() - cpu_start_}; }

Span SpanClock::lap() {
    // One reading ends this span and starts the next: from 100, laps at 130 and 150 give 30 and
    // 20, together the full 50.
    const double wall = wall_ms(), cpu = thread_cpu_ms();
    const Span span{wall - wall_start_, cpu - cpu_start_};
    wall_start_ = wall;
    cpu_start_ = cpu;
    return span;
}

std::string_view part_name(FramePart p) {
    switch (p) {
    case FramePart::logic:
        return "logic";
    case FramePart::keys:
        return "keys";
    case FramePart::layout:
        return "layout";
    case FramePart::pages:
        return "pages";
    case FramePart::upload:
        return "upload";
    case FramePart::ui:
        return "ui";
    case FramePart::render:
        return "render";
    case FramePart::swap:
        return "swap";
    case FramePart::count:
        break;
    }
    return "?";
}

}  // namespace quirewell::interface
