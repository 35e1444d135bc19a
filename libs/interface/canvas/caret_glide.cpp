/*
 * Works out, frame by frame, where the caret is drawn and how opaque it is. The caller reduces a
 * frame's events to keyboard and pointer activity and passes them with the caret's rectangle and
 * keys to `CaretGlide::frame`. That compares them with what the last call stored and decides
 * whether the caret glides, fades in, jumps or blinks. The stored state assumes one call a frame:
 * after a gap in frame numbers, the last opacity and activity no longer count.
 */
#include "interface/canvas/caret_glide.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "interface/canvas/canvas_internal.hpp"

namespace quirewell::interface::canvas::caret_glide {

namespace detail {
// The glide time for a value of the variable (none: absent).
double parse_glide_ms(const char* text);
}  // namespace detail
using detail::parse_glide_ms;

namespace {

constexpr double kPhase = 0.53;  // seconds of one blink half

bool finite(const Rect& r) {
    return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y);
}

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// Whether the rectangle overlaps the clip rectangle grown by 48 on every side.
bool near_clip(const Rect& l, const Rect& clip) {
    // The corners may come in either order, so they are sorted before the test.
    const float minx = std::min(l.min_x, l.max_x), maxx = std::max(l.min_x, l.max_x);
    const float miny = std::min(l.min_y, l.max_y), maxy = std::max(l.min_y, l.max_y);
    return maxx >= clip.min_x - 48 && minx <= clip.max_x + 48 && maxy >= clip.min_y - 48 && miny <= clip.max_y + 48;
}

}  // namespace

bool keyboard_activity(const InputQueue& events) {
    for (const InputEvent& e : events)
        if ((e.kind == InputEvent::Kind::key && e.pressed) || e.kind == InputEvent::Kind::text ||
            e.kind == InputEvent::Kind::composition)
            return true;
    return false;
}

bool pointer_activity(const InputQueue& events) {
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::pointer_button) return true;
    return false;
}

// Text that is not wholly a finite number gives the default of 0.1 s: "120ms" fails on its tail.
// Numbers are milliseconds held to 0 to 10 s, so "250" gives 0.25 and "-5" gives 0, which turns
// gliding and fading off.
double detail::parse_glide_ms(const char* text) {
    if (!text || !base::utf8::valid(text)) return 0.1;
    const std::string s(base::trim_white_space(text));
    // A decimal number only: the C reader would also take hexadecimal ("0x1F4").
    if (s.empty() || s.find_first_of("xX") != std::string::npos) return 0.1;
    char* end = nullptr;
    const double ms = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(ms)) return 0.1;
    return std::clamp(ms / 1000.0, 0.0, 10.0);
}

// The environment is read at the first call only; later changes to the variable have no effect.
double glide_secs() {
    static const double secs = parse_glide_ms(std::getenv("QUIREWELL_CARET_GLIDE_MS"));
    return secs;
}

// Opaque for the first 0.53 s, then alternately fading out and in, each over `f` seconds. With `f`
// 0.1, t = 0.58 is 0.05 s into the fade-out and gives 0.5. An `f` of 0 switches abruptly.
float blink(double t, double f) {
    if (!std::isfinite(t) || t < kPhase) return 1.0f;
    const double p = std::fmod(t, 2 * kPhase);
    if (p < kPhase) return f > 0 ? static_cast<float>(std::min(1.0, p / f)) : 1.0f;
    return 1.0f - (f > 0 ? static_cast<float>(std::min(1.0, std::max(0.0, (p - kPhase) / f))) : 1.0f);
}

namespace {

// No caret shown: nothing glides or fades, and the next caret starts from no rectangle.
void drop_caret(CaretGlide& g) {
    g.gliding = false;
    g.fading = false;
    g.caret_rect.reset();
    g.drawn_rect.reset();
    g.opacity = 0;
}

}  // namespace

Look CaretGlide::frame(const FrameInput& in) {
    const Rect& l = in.caret_line;
    const double g = glide_time;
    const bool consecutive = in.frame_number - last_frame < 2;
    const float a0 = caret_rect && consecutive ? opacity : 0.0f;
    const uint64_t old_caret_key = position_key, old_context_key = second_key;
    const bool old_keyboard = last_flags[0], old_pointer = last_flags[1];
    // Stored before the early returns, so a hidden caret's keys still count: shown again under the
    // same key, it does not fade in.
    position_key = in.caret_key;
    second_key = in.context_key;
    last_frame = in.frame_number;
    last_flags = {in.keyboard, in.pointer};

    if (!finite(l) || !std::isfinite(in.time) || !in.shown) {
        drop_caret(*this);
        return Look{l, 0.0f, false};
    }
    if (g <= 0) {
        gliding = fading = false;
        opacity = !std::isfinite(in.blink_time) || in.blink_time < kPhase ? 1.0f
                  : std::fmod(in.blink_time, 2 * kPhase) < kPhase         ? 1.0f
                                                                          : 0.0f;
        caret_rect = drawn_rect = l;
        return Look{l, opacity, false};
    }
    // Activity also counts in the following frame, for a caret that moves one frame after its
    // input.
    const bool keyboard = in.keyboard || (consecutive && old_keyboard);
    const bool pointer = in.pointer || (consecutive && old_pointer);
    const bool same_context = in.context_key == old_context_key;
    const bool same_caret = in.caret_key == old_caret_key;

    // A move is measured from the target of a running glide, else from the last frame's caret.
    std::optional<Rect> reference;
    if (same_context && gliding) {
        reference = to;
    } else {
        gliding = false;
        if (caret_rect && consecutive) reference = caret_rect;
    }
    auto start_fade = [&] {
        fading = true;
        fade_start = in.time;
        fade_from = a0;
    };
    bool moving = false;  // go on with the glide step
    if (reference) {
        const Rect& f = *reference;
        const float d =
            std::max(distance(l.min_x, l.min_y, f.min_x, f.min_y), distance(l.max_x, l.max_y, f.max_x, f.max_y));
        // The same caret position elsewhere on screen, as after a scroll, starts no new glide.
        if (same_caret || d < 0.5f) {
            moving = true;
        } else if (!keyboard && !pointer) {
            // A move without input jumps at once.
            gliding = fading = false;
        } else {
            start_fade();
            // Pointer moves and changes of context only fade in at the new place.
            const bool glide = same_context && keyboard && !pointer && near_clip(f, in.clip) && near_clip(l, in.clip);
            from = f;
            to = l;
            glide_start = in.time;
            gliding = glide;
            moving = true;
        }
    } else if (!same_caret) {
        if (!keyboard && !pointer) {
            gliding = fading = false;
        } else {
            start_fade();
            gliding = false;
            to = l;
            glide_start = in.time;
            moving = true;
        }
    }

    auto fade_now = [&](bool& animating) {
        const double q = (in.time - fade_start) / g;
        if (q >= 0 && q < 1) {
            animating = true;
            return static_cast<float>(fade_from + (1.0 - fade_from) * q);
        }
        fading = false;
        return 1.0f;
    };

    Rect v = l;
    float shown_opacity = 1;
    bool animating = false;
    bool glided = false;
    if (moving && gliding) {
        // The target shifted during the glide: the start shifts equally, so the path follows the
        // page and progress is kept.
        if (!(to == l)) {
            const float dx = l.min_x - to.min_x, dy = l.min_y - to.min_y;
            from = Rect{from.min_x + dx, from.min_y + dy, from.max_x + dx, from.max_y + dy};
            to = l;
        }
        const float p = static_cast<float>((in.time - glide_start) / g);
        if (!(p < 0 || p >= 1)) {
            // Fast at first, slowing to a stop: at p = 0.125 the caret is already halfway (0.75 -
            // 0.25).
            const float e = std::isfinite(p) ? 3.0f * std::pow(p, 2.0f / 3.0f) - 2.0f * p : 1.0f;
            v = Rect{from.min_x + e * (to.min_x - from.min_x), from.min_y + e * (to.min_y - from.min_y),
                     from.max_x + e * (to.max_x - from.max_x), from.max_y + e * (to.max_y - from.max_y)};
            animating = true;
            shown_opacity = fading ? fade_now(animating) : 1.0f;
            glided = true;
        } else {
            gliding = false;
        }
    }
    // Without a glide the caret stands at its true place; a running fade takes precedence over the
    // blink, which does not count as animating.
    if (!glided) {
        v = l;
        if (fading)
            shown_opacity = fade_now(animating);
        else
            shown_opacity = blink(in.blink_time, g);
    }
    if (!std::isfinite(shown_opacity)) shown_opacity = 1;
    opacity = std::clamp(shown_opacity, 0.0f, 1.0f);
    // The true rectangle, not the drawn one, is what the next move is measured from.
    caret_rect = l;
    drawn_rect = v;
    return Look{v, opacity, animating};
}

}  // namespace quirewell::interface::canvas::caret_glide
