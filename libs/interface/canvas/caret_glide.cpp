#include "interface/canvas/caret_glide.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::interface::canvas::caret_glide {

namespace {

constexpr double kPhase = 0.53;  // seconds of one blink half

bool finite(const Line& l) {
    return std::isfinite(l.x0) && std::isfinite(l.y0) && std::isfinite(l.x1) && std::isfinite(l.y1);
}

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// Whether the line's extent overlaps the clip rectangle grown by 48 on every side.
bool near_clip(const Line& l, const Line& clip) {
    const float minx = std::min(l.x0, l.x1), maxx = std::max(l.x0, l.x1);
    const float miny = std::min(l.y0, l.y1), maxy = std::max(l.y0, l.y1);
    return maxx >= clip.x0 - 48 && minx <= clip.x1 + 48 && maxy >= clip.y0 - 48 && miny <= clip.y1 + 48;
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

double parse_glide_ms(const char* text) {
    if (!text || !base::utf8::valid(text)) return 0.1;
    const std::string s(base::trim_white_space(text));
    // A decimal number only: the C reader would also take hexadecimal ("0x1F4").
    if (s.empty() || s.find_first_of("xX") != std::string::npos) return 0.1;
    char* end = nullptr;
    const double ms = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(ms)) return 0.1;
    return std::clamp(ms / 1000.0, 0.0, 10.0);
}

double glide_secs() {
    static const double secs = parse_glide_ms(std::getenv("QUIREWELL_CARET_GLIDE_MS"));
    return secs;
}

float blink(double t, double f) {
    if (!std::isfinite(t) || t < kPhase) return 1.0f;
    const double p = std::fmod(t, 2 * kPhase);
    if (p < kPhase) return f > 0 ? static_cast<float>(std::min(1.0, p / f)) : 1.0f;
    return 1.0f - (f > 0 ? static_cast<float>(std::min(1.0, std::max(0.0, (p - kPhase) / f))) : 1.0f);
}

void CaretGlide::reset() {
    gliding = false;
    fading = false;
    last_caret.reset();
    last_drawn.reset();
    last_opacity = 0;
}

Look CaretGlide::frame(const FrameInput& in) {
    const Line& l = in.caret;
    const double g = glide_time;
    const bool consecutive = in.frame - last_frame < 2;
    const float a0 = last_caret && consecutive ? last_opacity : 0.0f;
    const uint64_t old_caret_key = last_caret_key, old_context_key = last_context_key;
    const bool old_keyboard = last_keyboard, old_pointer = last_pointer;
    last_caret_key = in.caret_key;
    last_context_key = in.context_key;
    last_frame = in.frame;
    last_keyboard = in.keyboard;
    last_pointer = in.pointer;

    if (!finite(l) || !std::isfinite(in.time) || !in.shown) {
        reset();
        return Look{l, 0.0f, false};
    }
    if (g <= 0) {
        gliding = fading = false;
        float opacity = !std::isfinite(in.blink_time) || in.blink_time < kPhase ? 1.0f
                        : std::fmod(in.blink_time, 2 * kPhase) < kPhase         ? 1.0f
                                                                                : 0.0f;
        last_caret = last_drawn = l;
        last_opacity = opacity;
        return Look{l, opacity, false};
    }
    const bool keyboard = in.keyboard || (consecutive && old_keyboard);
    const bool pointer = in.pointer || (consecutive && old_pointer);
    const bool same_context = in.context_key == old_context_key;
    const bool same_caret = in.caret_key == old_caret_key;

    std::optional<Line> reference;
    if (same_context && gliding) {
        reference = to;
    } else {
        gliding = false;
        if (last_caret && consecutive) reference = last_caret;
    }
    auto start_fade = [&] {
        fading = true;
        fade_start = in.time;
        fade_opacity = a0;
    };
    bool moving = false;  // go on with the glide step
    if (reference) {
        const Line& f = *reference;
        const float d = std::max(distance(l.x0, l.y0, f.x0, f.y0), distance(l.x1, l.y1, f.x1, f.y1));
        if (same_caret || d < 0.5f) {
            moving = true;
        } else if (!keyboard && !pointer) {
            gliding = fading = false;
        } else {
            start_fade();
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
            return static_cast<float>(fade_opacity + (1.0 - fade_opacity) * q);
        }
        fading = false;
        return 1.0f;
    };

    Line v = l;
    float opacity = 1;
    bool animating = false;
    bool glided = false;
    if (moving && gliding) {
        if (!(to == l)) {
            const float dx = l.x0 - to.x0, dy = l.y0 - to.y0;
            from = Line{from.x0 + dx, from.y0 + dy, from.x1 + dx, from.y1 + dy};
            to = l;
        }
        const float p = static_cast<float>((in.time - glide_start) / g);
        if (!(p < 0 || p >= 1)) {
            const float e = std::isfinite(p) ? 3.0f * std::pow(p, 2.0f / 3.0f) - 2.0f * p : 1.0f;
            v = Line{from.x0 + e * (to.x0 - from.x0), from.y0 + e * (to.y0 - from.y0), from.x1 + e * (to.x1 - from.x1),
                     from.y1 + e * (to.y1 - from.y1)};
            animating = true;
            opacity = fading ? fade_now(animating) : 1.0f;
            glided = true;
        } else {
            gliding = false;
        }
    }
    if (!glided) {
        v = l;
        if (fading)
            opacity = fade_now(animating);
        else
            opacity = blink(in.blink_time, g);
    }
    if (!std::isfinite(opacity)) opacity = 1;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    last_caret = l;
    last_drawn = v;
    last_opacity = opacity;
    return Look{v, opacity, animating};
}

}  // namespace quirewell::interface::canvas::caret_glide
