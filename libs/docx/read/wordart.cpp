/*
 * Turns the "w14:" elements of run properties into records of text effects. read() picks a branch
 * by element name and builds one effect from it. Text fills and outlines go through fill(), which
 * calls color() for a solid fill and for each gradient stop it looks at; glow and shadow call
 * color() directly. The small helpers at the top turn attribute text into limited numbers, so the
 * branches need no error path for a bad number. Nothing is kept between calls: the theme is only
 * read, and the caller's effects record is the only thing changed.
 */
#include "docx/read/wordart.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "charts/drawingml/color.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "doc/model/document.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/units.hpp"
#include "docx/read/props.hpp"

namespace quirewell::docx::read::wordart {

using doc::props::Rgb;
namespace {

// A modifier's amount: "w14:val" / 100,000 limited to -10..10; 0 when absent or unreadable.
double amount(const El& el) {
    auto n = units::int_(el.attr("w14:val").value_or(""));
    if (!n) return 0;
    // The limit is applied to the integer before dividing: 75000 gives 0.75, and 5000000 is cut to
    // 1000000 and gives 10.
    return static_cast<double>(std::clamp<std::int64_t>(*n, -1'000'000, 1'000'000)) / 100000.0;
}

// A length in EMU (or with a unit) in points; 0 when absent, unreadable or not finite.
float length(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return 0;
    float pt = units::measure(*v, units::emus).value_or(0);
    return std::isfinite(pt) ? pt : 0;
}

// An angle in 60,000ths of a degree brought into 0..360 degrees; 0 when absent or unreadable.
float angle(const El& el, std::string_view name) {
    auto n = units::int_(el.attr(name).value_or(""));
    if (!n) return 0;
    // The remainder keeps the sign of the dividend, so a negative angle needs one full turn added:
    // -5400000 becomes 16200000, which is 270 degrees.
    std::int64_t r = *n % 21600000;
    if (r < 0) r += 21600000;
    return static_cast<float>(r) / 60000.0f;
}

// std::clamp would hand a NaN straight back, so finiteness is tested first; an infinite value also
// takes the fallback and not the nearer limit.
float percent_or(float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : fallback; }

bool is_fill(std::string_view n) { return n == "w14:noFill" || n == "w14:gradFill" || n == "w14:solidFill"; }

}  // namespace

std::optional<std::pair<Rgb, float>> color(const El& parent, const std::vector<Rgb>& theme) {
    const El* c = nullptr;
    for (const El* k : parent.els())
        if (k->name == "w14:srgbClr" || k->name == "w14:schemeClr") {
            c = k;
            break;
        }
    if (!c) return std::nullopt;
    auto val = c->attr("w14:val");
    if (!val) return std::nullopt;
    std::optional<Rgb> rgb;
    if (c->name == "w14:srgbClr") {
        rgb = Rgb::parse(*val);
    } else if (auto slot = charts::drawing_color::scheme_slot(*val)) {
        // A theme list too short for the slot falls back to the colours of default settings. The
        // list is held by value because the temporary Settings is gone after the initialiser.
        if (*slot < theme.size())
            rgb = theme[*slot];
        else if (auto fallback = doc::Settings{}.themeColors; *slot < fallback.size())
            rgb = fallback[*slot];
    }
    if (!rgb) return std::nullopt;
    float transparency = 0;
    // Modifiers apply in document order, and the order matters: for a luminance of 0.4, lumMod
    // 75000 then lumOff 25000 computes 0.4 * 0.75 + 0.25 = 0.55, while the reverse computes 0.65 *
    // 0.75 = 0.4875. A later alpha replaces an earlier one.
    for (const El* m : c->els()) {
        double v = amount(*m);
        // Unlike DrawingML's a:alpha, w14:alpha holds the transparency, not the opacity.
        if (m->name == "w14:alpha")
            transparency = static_cast<float>(std::clamp(v, 0.0, 1.0) * 100.0);
        else if (m->name == "w14:lumMod")
            rgb = charts::drawing_color::adjust_lum(*rgb, [v](double l) { return l * v; });
        else if (m->name == "w14:lumOff")
            rgb = charts::drawing_color::adjust_lum(*rgb, [v](double l) { return l + v; });
    }
    return std::pair{*rgb, transparency};
}

std::optional<doc::wordart::TextFill> fill(const El& el, const std::vector<Rgb>& theme) {
    using doc::wordart::TextFill;
    // The element may be the fill itself, as the outline branch of read() passes it, or a wrapper
    // around it such as "w14:textFill".
    const El* f = is_fill(el.name) ? &el : nullptr;
    if (!f)
        for (const El* k : el.els())
            if (is_fill(k->name)) {
                f = k;
                break;
            }
    if (!f) return std::nullopt;
    // An explicit none fill is a value of its own, distinct from the empty result that means no
    // readable fill.
    if (f->name == "w14:noFill") return TextFill{};
    if (f->name == "w14:solidFill") {
        auto c = color(*f, theme);
        if (!c) return std::nullopt;
        return TextFill{TextFill::Solid{c->first, c->second}};
    }
    std::vector<doc::wordart::GradStop> stops;
    if (const El* lst = f->child("w14:gsLst")) {
        std::size_t seen = 0;
        for (const El* gs : lst->children("w14:gs")) {
            // Stops are counted before their colour is read, so unreadable ones use up the limit
            // too: of twelve stops with the first two unreadable, eight remain.
            if (++seen > 10) break;
            auto c = color(*gs, theme);
            if (!c) continue;
            auto pos = units::int_(gs->attr("w14:pos").value_or("")).value_or(0);
            stops.push_back(
                {static_cast<float>(std::clamp<std::int64_t>(pos, 0, 100000)) / 1000.0f, c->first, c->second});
        }
    }
    // A gradient without a direction runs from top to bottom.
    float ang = 90;
    // The default of 90 holds only when the element is missing; a "w14:lin" without a readable
    // angle gives 0.
    if (const El* lin = f->child("w14:lin")) ang = angle(*lin, "w14:ang");
    if (stops.empty()) return std::nullopt;
    return TextFill{TextFill::Gradient{std::move(stops), ang}}.sanitized();
}

bool read(const El& el, const std::vector<Rgb>& theme, doc::wordart::TextEffects& fx) {
    using namespace doc::wordart;
    std::string_view n = el.name;
    if (n == "w14:textFill") {
        // Assigned even when nothing was readable, so such an element clears a fill set earlier.
        fx.fill = fill(el, theme);
    } else if (n == "w14:textOutline") {
        TextOutline o;
        // Opaque black stands when the outline has no fill child at all.
        o.color = Rgb{0, 0, 0};
        o.transparency = 0;
        for (const El* k : el.els()) {
            if (!is_fill(k->name)) continue;
            auto f = fill(*k, theme);
            // Once a fill child is found the default black no longer applies, so "w14:noFill" or
            // an unreadable fill leaves the outline without a colour.
            o.color.reset();
            if (const auto* solid = f ? f->as<TextFill::Solid>() : nullptr; k->name == "w14:solidFill" && solid) {
                o.color = solid->color;
                o.transparency = solid->transparency;
            } else if (const auto* g = f ? f->as<TextFill::Gradient>() : nullptr; k->name == "w14:gradFill" && g) {
                // A gradient stroke is drawn in its middle stop's colour (the upper middle one of an
                // even count).
                if (!g->stops.empty()) o.color = g->stops[g->stops.size() / 2].color;
            }
            break;
        }
        o.width = std::clamp(length(el, "w14:w"), 0.0f, 2000.0f);
        fx.outline = o;
    } else if (n == "w14:glow") {
        doc::effects::Glow g;
        // Colour and transparency fall back together: a readable colour without an alpha stays at
        // transparency 0 and does not take the 60.
        if (auto c = color(el, theme)) {
            g.color = c->first;
            g.transparency = c->second;
        } else {
            g.color = Rgb::from_u32(0x156082);
            g.transparency = 60;
        }
        // The tighter limit decides: 2540000 EMU are 200 points and end as 150. A negative radius
        // becomes 0 and so removes the glow below.
        g.size = std::min(std::clamp(length(el, "w14:rad"), 0.0f, 2000.0f), 150.0f);
        g.transparency = percent_or(g.transparency, 60);
        // A glow without a radius takes the run's glow away.
        if (g.size > 0)
            fx.glow = g;
        else
            fx.glow.reset();
    } else if (n == "w14:shadow") {
        doc::effects::Shadow s;
        if (auto c = color(el, theme)) {
            s.color = c->first;
            s.transparency = c->second;
        } else {
            s.color = Rgb{0, 0, 0};
            s.transparency = 60;
        }
        s.blur = std::min(std::clamp(length(el, "w14:blurRad"), 0.0f, 2000.0f), 100.0f);
        s.distance = std::min(std::clamp(length(el, "w14:dist"), 0.0f, 2000.0f), 200.0f);
        float a = std::min(angle(el, "w14:dir"), 1'000'000.0f);
        // angle() can return exactly 360, because 21599999 has no exact float and rounds to
        // 21600000; the remainder turns that into 0.
        a = std::fmod(a, 360.0f);
        if (a < 0) a += 360;
        s.angle = std::isfinite(a) && a < 360 ? a : 0;
        s.transparency = percent_or(s.transparency, 60);
        s.rotWithShape = false;
        fx.shadow = s;
    } else if (n == "w14:reflection") {
        Reflection r;
        // A missing or unreadable attribute counts as 50, so a bare reflection is half transparent
        // with size 50. "w14:stA" holds an opacity, hence the subtraction: 52000 gives 52 and a
        // transparency of 48.
        auto thousandths = [&](std::string_view name) {
            auto v = units::int_(el.attr(name).value_or(""));
            return v ? static_cast<float>(std::clamp<std::int64_t>(*v, 0, 100000)) / 1000.0f : 50.0f;
        };
        r.transparency = 100.0f - thousandths("w14:stA");
        r.size = thousandths("w14:endPos");
        r.distance = std::clamp(length(el, "w14:dist"), 0.0f, 2000.0f);
        r.blur = std::clamp(length(el, "w14:blurRad"), 0.0f, 2000.0f);
        fx.reflection = r;
    } else {
        return false;
    }
    return true;
}

}  // namespace quirewell::docx::read::wordart
