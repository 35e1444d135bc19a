#pragma once
// The time a frame and its parts take: as time passed and as the processor time of the thread that
// ran them. A part whose wall time is far above its processor time was waiting: for the
// processor, for a lock, or in a blocking call.
#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace quirewell::interface {

// The calling thread's processor time, in milliseconds since the thread began.
double thread_cpu_ms();

// The calling thread's context switches so far: those it asked for by waiting (a lock, a join,
// a blocking call) and those the scheduler forced on it (preempted by other work).
struct Switches {
    int64_t waited = 0;
    int64_t preempted = 0;
};
Switches thread_switches();

// Wall-clock milliseconds since the epoch; a clock set before the epoch gives 0.
double now_ms();

// A stretch of time measured both ways.
struct Span {
    double wall_ms = 0;
    double cpu_ms = 0;
    Span& operator+=(const Span& o) {
        wall_ms += o.wall_ms;
        cpu_ms += o.cpu_ms;
        return *this;
    }
};

// Measures from its making (or the last `restart`) to `elapsed`, on the calling thread.
class SpanClock {
public:
    SpanClock() { restart(); }
    void restart();
    Span elapsed() const;
    // The span so far, the clock starting again from the same reading: spans taken one after
    // another this way leave no time between them uncounted.
    Span lap();
    // From `earlier`'s start to this clock's start (its last lap's end): a whole measured up to
    // the very reading that ended a lap, so that the parts and the whole agree.
    Span since(const SpanClock& earlier) const {
        return {wall_start_ - earlier.wall_start_, cpu_start_ - earlier.cpu_start_};
    }

private:
    double wall_start_ = 0;
    double cpu_start_ = 0;
};

// The parts of a frame, in the order they run.
enum class FramePart : uint8_t {
    logic,   // input, scripting requests and the frame's own logic before the interface is drawn
    keys,    // the keys and text the pages took, with the commands they ran
    layout,  // laying the document out
    pages,   // handing the new layout to the page images (their lock and the release of the old ones)
    upload,  // turning finished page images into textures
    ui,      // the rest of the interface
    render,  // the draw list made and handed to the graphics driver
    swap,    // the driver's part: reading back for screenshots and the swap
    count
};
inline constexpr std::size_t kFrameParts = static_cast<std::size_t>(FramePart::count);
std::string_view part_name(FramePart p);

struct FrameTimes {
    Span whole;          // from the frame's start to its presentation
    Span before_driver;  // the same up to the drawing handed to the driver
    std::array<Span, kFrameParts> parts{};
    Switches switches;  // the context switches of the main thread in the frame
    Span& operator[](FramePart p) { return parts[static_cast<std::size_t>(p)]; }
    const Span& operator[](FramePart p) const { return parts[static_cast<std::size_t>(p)]; }
};

}  // namespace quirewell::interface
