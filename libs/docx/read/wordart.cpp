#include "docx/read/wordart.hpp"

#include <algorithm>
#include <cmath>

#include "doc/model/document.hpp"
#include "docx/common/units.hpp"
#include "docx/read/props.hpp"

namespace quirewell::docx::read::wordart {

using doc::props::Rgb;
namespace {

std::optional<Rgb> scheme(std::string_view name, const std::vector<Rgb>& theme) {
    static constexpr std::pair<std::string_view, std::size_t> slots[] = {
        {"dk1", 0},     {"tx1", 0},     {"lt1", 1},     {"bg1", 1},      {"dk2", 2},     {"tx2", 2},
        {"lt2", 3},     {"bg2", 3},     {"accent1", 4}, {"accent2", 5},  {"accent3", 6}, {"accent4", 7},
        {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11}};
    std::vector<Rgb> fallback = doc::Settings::default_theme_colors();
    for (auto [n, i] : slots)
        if (n == name) {
            if (i < theme.size()) return theme[i];
            return i < fallback.size() ? std::optional<Rgb>(fallback[i]) : std::nullopt;
        }
    return std::nullopt;
}

std::optional<double> pct(const El& el) {
    auto v = el.attr("w14:val");
    if (!v) return std::nullopt;
    auto n = units::int_(*v);
    if (!n) return std::nullopt;
    return std::clamp<double>(static_cast<double>(*n), 0, 1'000'000) / 100000.0;
}

float emu_pt(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return 0;
    return units::measure(*v, units::emus).value_or(0);
}

float angle(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return 0;
    auto n = units::int_(*v);
    if (!n) return 0;
    std::int64_t r = *n % 21600000;
    if (r < 0) r += 21600000;
    return static_cast<float>(r) / 60000.0f;
}

}  // namespace

std::optional<std::pair<Rgb, float>> color(const El& parent, const std::vector<Rgb>& theme) {
    for (const El* c : parent.els()) {
        std::optional<Rgb> rgb;
        if (c->name == "w14:srgbClr")
            rgb = Rgb::parse(c->attr("w14:val").value_or(""));
        else if (c->name == "w14:schemeClr")
            rgb = scheme(c->attr("w14:val").value_or(""), theme);
        else
            continue;
        if (!rgb) return std::nullopt;
        float transparency = 0;
        auto hsl = drawing_color::to_hsl(*rgb);
        bool changed = false;
        for (const El* m : c->els()) {
            auto v = pct(*m);
            if (!v) continue;
            // Unlike DrawingML's a:alpha, w14:alpha holds the transparency, not the opacity.
            if (m->name == "w14:alpha")
                transparency = static_cast<float>(std::clamp(*v, 0.0, 1.0) * 100.0);
            else if (m->name == "w14:lumMod")
                hsl[2] = std::clamp(hsl[2] * *v, 0.0, 1.0), changed = true;
            else if (m->name == "w14:lumOff")
                hsl[2] = std::clamp(hsl[2] + *v, 0.0, 1.0), changed = true;
            else if (m->name == "w14:tint")
                hsl[2] = std::clamp(hsl[2] * *v + (1 - *v), 0.0, 1.0), changed = true;
            else if (m->name == "w14:shade")
                hsl[2] = std::clamp(hsl[2] * *v, 0.0, 1.0), changed = true;
        }
        if (changed) rgb = drawing_color::from_hsl(hsl[0], hsl[1], hsl[2]);
        return std::pair{*rgb, transparency};
    }
    return std::nullopt;
}

void read(const El& el, const std::vector<Rgb>& theme, doc::wordart::TextEffects& fx) {
    using namespace doc::wordart;
    std::string_view n = el.name;
    if (n == "w14:textFill") {
        if (el.child("w14:noFill"))
            fx.fill = TextFill::none_fill();
        else if (const El* s = el.child("w14:solidFill")) {
            if (auto c = color(*s, theme)) fx.fill = TextFill::solid(c->first, c->second);
        } else if (const El* g = el.child("w14:gradFill")) {
            std::vector<GradStop> stops;
            if (const El* lst = g->child("w14:gsLst"))
                for (const El* gs : lst->children("w14:gs")) {
                    auto c = color(*gs, theme);
                    if (!c) continue;
                    auto pos = units::int_(gs->attr("w14:pos").value_or(""));
                    stops.push_back({static_cast<float>(std::clamp<std::int64_t>(pos.value_or(0), 0, 100000)) / 1000.0f,
                                     c->first, c->second});
                    if (stops.size() >= 64) break;
                }
            float ang = 0;
            if (const El* lin = g->child("w14:lin")) ang = angle(*lin, "w14:ang");
            if (!stops.empty()) fx.fill = TextFill::gradient(std::move(stops), ang);
        }
    } else if (n == "w14:textOutline") {
        TextOutline o;
        if (auto w = el.attr("w14:w"))
            o.width = std::clamp(units::measure(*w, units::emus).value_or(0.75f), 0.0f, 20.0f);
        if (const El* s = el.child("w14:solidFill")) {
            if (auto c = color(*s, theme)) o.color = c->first, o.transparency = c->second;
        }
        fx.outline = o;
    } else if (n == "w14:shadow") {
        doc::effects::Shadow s;
        if (auto c = color(el, theme)) s.color = c->first, s.transparency = c->second;
        s.blur = emu_pt(el, "w14:blurRad");
        s.distance = emu_pt(el, "w14:dist");
        s.angle = angle(el, "w14:dir");
        fx.shadow = s;
    } else if (n == "w14:glow") {
        doc::effects::Glow g;
        if (auto c = color(el, theme)) g.color = c->first, g.transparency = c->second;
        g.size = emu_pt(el, "w14:rad");
        fx.glow = g;
    } else if (n == "w14:reflection") {
        Reflection r;
        r.blur = emu_pt(el, "w14:blurRad");
        r.distance = emu_pt(el, "w14:dist");
        if (auto v = el.attr("w14:stA"))
            r.transparency =
                100.0f - std::clamp(units::int_(*v).value_or(50000), std::int64_t{0}, std::int64_t{100000}) / 1000.0f;
        if (auto v = el.attr("w14:endPos"))
            r.size = std::clamp(units::int_(*v).value_or(50000), std::int64_t{0}, std::int64_t{100000}) / 1000.0f;
        fx.reflection = r;
    }
}

}  // namespace quirewell::docx::read::wordart
