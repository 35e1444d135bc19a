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

bool finite(const Rect& r) {
    return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y);
}

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// Whether the rectangle overlaps the clip rectangle grown by 48 on every side.
bool near_clip(const Rect& l, const Rect& clip) {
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

CaretGlide CaretGlide::created() {
    CaretGlide fresh;
    const double secs = glide_secs();
    fresh.glide_time = std::isfinite(secs) ? std::clamp(secs, 0.0, 10.0) : 0.1;
    return fresh;
}

void CaretGlide::reset() {
    glide_active = false;
    fade_active = false;
    last_caret_line.reset();
    last_drawn_line.reset();
    last_opacity = 0;
}

Look CaretGlide::frame(const FrameInput& in) {
    const Rect& l = in.caret_line;
    const double g = glide_time;
    const bool consecutive = in.frame_number - last_frame_number < 2;
    const float a0 = last_caret_line && consecutive ? last_opacity : 0.0f;
    const uint64_t old_caret_key = last_caret_key, old_context_key = last_context_key;
    const bool old_keyboard = last_keyboard, old_pointer = last_pointer;
    last_caret_key = in.caret_key;
    last_context_key = in.context_key;
    last_frame_number = in.frame_number;
    last_keyboard = in.keyboard;
    last_pointer = in.pointer;

    if (!finite(l) || !std::isfinite(in.time) || !in.shown) {
        reset();
        return Look{l, 0.0f, false};
    }
    if (g <= 0) {
        glide_active = fade_active = false;
        last_opacity = !std::isfinite(in.blink_time) || in.blink_time < kPhase ? 1.0f
                       : std::fmod(in.blink_time, 2 * kPhase) < kPhase         ? 1.0f
                                                                               : 0.0f;
        last_caret_line = last_drawn_line = l;
        return Look{l, last_opacity, false};
    }
    const bool keyboard = in.keyboard || (consecutive && old_keyboard);
    const bool pointer = in.pointer || (consecutive && old_pointer);
    const bool same_context = in.context_key == old_context_key;
    const bool same_caret = in.caret_key == old_caret_key;

    std::optional<Rect> reference;
    if (same_context && glide_active) {
        reference = glide_to;
    } else {
        glide_active = false;
        if (last_caret_line && consecutive) reference = last_caret_line;
    }
    auto start_fade = [&] {
        fade_active = true;
        fade_start = in.time;
        fade_start_opacity = a0;
    };
    bool moving = false;  // go on with the glide step
    if (reference) {
        const Rect& f = *reference;
        const float d =
            std::max(distance(l.min_x, l.min_y, f.min_x, f.min_y), distance(l.max_x, l.max_y, f.max_x, f.max_y));
        if (same_caret || d < 0.5f) {
            moving = true;
        } else if (!keyboard && !pointer) {
            glide_active = fade_active = false;
        } else {
            start_fade();
            const bool glide = same_context && keyboard && !pointer && near_clip(f, in.clip) && near_clip(l, in.clip);
            glide_from = f;
            glide_to = l;
            glide_start = in.time;
            glide_active = glide;
            moving = true;
        }
    } else if (!same_caret) {
        if (!keyboard && !pointer) {
            glide_active = fade_active = false;
        } else {
            start_fade();
            glide_active = false;
            glide_to = l;
            glide_start = in.time;
            moving = true;
        }
    }

    auto fade_now = [&](bool& animating) {
        const double q = (in.time - fade_start) / g;
        if (q >= 0 && q < 1) {
            animating = true;
            return static_cast<float>(fade_start_opacity + (1.0 - fade_start_opacity) * q);
        }
        fade_active = false;
        return 1.0f;
    };

    Rect v = l;
    float shown_opacity = 1;
    bool animating = false;
    bool glided = false;
    if (moving && glide_active) {
        if (!(glide_to == l)) {
            const float dx = l.min_x - glide_to.min_x, dy = l.min_y - glide_to.min_y;
            glide_from =
                Rect{glide_from.min_x + dx, glide_from.min_y + dy, glide_from.max_x + dx, glide_from.max_y + dy};
            glide_to = l;
        }
        const float p = static_cast<float>((in.time - glide_start) / g);
        if (!(p < 0 || p >= 1)) {
            const float e = std::isfinite(p) ? 3.0f * std::pow(p, 2.0f / 3.0f) - 2.0f * p : 1.0f;
            v = Rect{glide_from.min_x + e * (glide_to.min_x - glide_from.min_x),
                     glide_from.min_y + e * (glide_to.min_y - glide_from.min_y),
                     glide_from.max_x + e * (glide_to.max_x - glide_from.max_x),
                     glide_from.max_y + e * (glide_to.max_y - glide_from.max_y)};
            animating = true;
            shown_opacity = fade_active ? fade_now(animating) : 1.0f;
            glided = true;
        } else {
            glide_active = false;
        }
    }
    if (!glided) {
        v = l;
        if (fade_active)
            shown_opacity = fade_now(animating);
        else
            shown_opacity = blink(in.blink_time, g);
    }
    if (!std::isfinite(shown_opacity)) shown_opacity = 1;
    last_opacity = std::clamp(shown_opacity, 0.0f, 1.0f);
    last_caret_line = l;
    last_drawn_line = v;
    return Look{v, last_opacity, animating};
}

}  // namespace quirewell::interface::canvas::caret_glide
