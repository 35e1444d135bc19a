/*
 * Reads JSON arguments into one request and merges that request into the character properties of
 * the target text. All reading ends before the document is touched, so a refused argument changes
 * nothing. The merge runs as a callback, either over the whole story of a text box or through the
 * general formatting path for the selection. The commands for style, fill and outline reshape
 * their arguments and call text_effects(), so they obey the same rules.
 */
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/wordart/wordart.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::wordart {
namespace {

using doc::effects::Glow;
using doc::effects::Shadow;
using doc::props::Rgb;
using doc::wordart::GradStop;
using doc::wordart::Reflection;
using doc::wordart::TextEffects;
using doc::wordart::TextFill;
using doc::wordart::TextOutline;

// Not given (outer empty), given as absent (inner empty) or given with a value.
template <class T>
using Given = std::optional<std::optional<T>>;

// Given as absent: the effect is removed from the run.
template <class T>
Given<T> absent() {
    // Needs in_place: Given<T>{std::nullopt} would empty the outer optional, which means "not
    // given" and would keep the effect.
    return Given<T>{std::in_place, std::nullopt};
}

// What one call asks for, before it meets any run. A field left empty keeps the run's present
// effect, which is why removal needs a state of its own.
struct Request {
    bool clear = false;
    std::optional<TextEffects> style;
    Given<TextFill> fill;
    Given<TextOutline> outline;
    Given<Shadow> shadow;
    Given<Glow> glow;
    Given<Reflection> reflection;
};

// A missing key, a non-number and a number too large for a float all read as not given, so the
// caller's default applies instead of an error.
std::optional<float> finite(const Json& o, const char* name) {
    if (!o.is_object() || !o.contains(name) || !o[name].is_number()) return std::nullopt;
    float v = static_cast<float>(o[name].get<double>());
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

std::optional<Rgb> colour(const Json& v) {
    return v.is_string() ? Rgb::parse(v.get_ref<const std::string&>()) : std::nullopt;
}

CmdError bad(std::string text) { return CmdError::bad_params(std::move(text)); }

std::expected<Given<TextFill>, CmdError> read_fill(const Json& v) {
    const auto fail = bad("`fill`: a colour, \"none\", an object or null");
    if (v.is_null()) return absent<TextFill>();
    if (v.is_string()) {
        // "none" is a fill value that is stored with the run, whereas null above takes the fill
        // setting away.
        if (v == "none") return Given<TextFill>{TextFill{}};
        if (auto c = colour(v)) return Given<TextFill>{TextFill{TextFill::Solid{*c}}};
        return std::unexpected(fail);
    }
    if (!v.is_object()) return std::unexpected(fail);
    // Looked at before "color", so an object with both becomes a gradient.
    if (v.contains("gradient") && v["gradient"].is_array()) {
        std::vector<Rgb> colours;
        for (const auto& m : v["gradient"])
            if (auto c = colour(m); c && colours.size() < 10) colours.push_back(*c);
        std::vector<GradStop> stops;
        // Taking at least 2 keeps the divisor at 1 or more: a single colour lands at 0 without a
        // division by zero, and an empty list does not wrap below zero.
        const float span = static_cast<float>(std::max<std::size_t>(colours.size(), 2) - 1);
        // Spreads the stops evenly over 0–100: three colours have a span of 2 and land at 0, 50
        // and 100.
        for (std::size_t i = 0; i < colours.size(); ++i) stops.push_back({100.0f * i / span, colours[i], 0});
        return Given<TextFill>{
            TextFill{TextFill::Gradient{std::move(stops), finite(v, "angle").value_or(90)}}.sanitized()};
    }
    if (auto c = v.contains("color") ? colour(v["color"]) : std::nullopt)
        return Given<TextFill>{TextFill{TextFill::Solid{*c, finite(v, "transparency").value_or(0)}}};
    return std::unexpected(fail);
}

std::expected<Given<TextOutline>, CmdError> read_outline(const Json& v) {
    if (v.is_null()) return absent<TextOutline>();
    if (v.is_string()) {
        // "none" is an outline without a colour, again different from null, which removes the
        // outline setting.
        if (v == "none") return Given<TextOutline>{TextOutline{std::nullopt, 0.75f, 0}};
        if (auto c = colour(v)) return Given<TextOutline>{TextOutline{*c, 0.75f, 0}};
        return std::unexpected(bad("`outline`: a colour"));
    }
    if (!v.is_object()) return std::unexpected(bad("`outline`: a colour, \"none\", an object or null"));
    // An object starts from black at width 0.75, so {"width": 2} alone gives a black outline. A
    // null colour clears it, and one that does not parse leaves black in place.
    TextOutline o{Rgb{0, 0, 0}, finite(v, "width").value_or(0.75f), finite(v, "transparency").value_or(0)};
    if (v.contains("color")) {
        if (v["color"].is_null())
            o.color.reset();
        else if (auto c = colour(v["color"]))
            o.color = *c;
    }
    return Given<TextOutline>{o};
}

std::expected<Given<Shadow>, CmdError> read_shadow(const Json& v) {
    // "none" has to be caught before the preset lookup, which would otherwise be given it as a
    // name.
    if (v.is_null() || v == false || v == "none") return absent<Shadow>();
    if (v == true) return Given<Shadow>{Shadow{}};
    auto preset = [](const std::string& name) -> std::expected<Shadow, CmdError> {
        if (auto p = Shadow::preset(name)) return *p;
        return std::unexpected(bad("unknown shadow preset `" + name + "`"));
    };
    if (v.is_string()) {
        auto p = QW_TRY(preset(v.get<std::string>()));
        return Given<Shadow>{p};
    }
    if (!v.is_object()) return std::unexpected(bad("`shadow`: a preset name, an object or null"));
    Shadow sh;
    // The preset is taken first and single fields then override it: a preset with "blur": 4 keeps
    // its own colour, distance and angle.
    if (v.contains("preset") && v["preset"].is_string()) {
        auto p = QW_TRY(preset(v["preset"].get<std::string>()));
        sh = p;
    }
    if (v.contains("color"))
        if (auto c = colour(v["color"])) sh.color = *c;
    if (auto x = finite(v, "transparency")) sh.transparency = *x;
    if (auto x = finite(v, "blur")) sh.blur = *x;
    if (auto x = finite(v, "distance")) sh.distance = *x;
    if (auto x = finite(v, "angle")) sh.angle = *x;
    float a = std::clamp(sh.angle, -1e6f, 1e6f);
    // fmod keeps the sign, so -90 stays -90 and becomes 270 with the next line, while 725 becomes
    // 5. A tiny negative angle plus 360 can round to exactly 360, which the last test turns into
    // 0.
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360;
    if (a >= 360) a = 0;
    sh.angle = a;
    sh.transparency = std::clamp(sh.transparency, 0.0f, 100.0f);
    sh.blur = std::clamp(sh.blur, 0.0f, 100.0f);
    sh.distance = std::clamp(sh.distance, 0.0f, 200.0f);
    return Given<Shadow>{sh};
}

std::expected<Given<Glow>, CmdError> read_glow(const Json& v, Rgb accent) {
    if (v.is_null() || v == "none") return absent<Glow>();
    // Shared by the number and object forms, so in both a size of zero or less removes the glow
    // instead of storing an invisible one.
    auto glow = [&](Rgb c, float size, float transparency) -> Given<Glow> {
        size = std::clamp(size, 0.0f, 150.0f);
        if (size <= 0) return absent<Glow>();
        return Given<Glow>{Glow{c, size, std::clamp(transparency, 0.0f, 100.0f)}};
    };
    if (v.is_number()) {
        // Bounded before it is narrowed, so that a number past the range of a float is the
        // largest size rather than none.
        const double size = v.get<double>();
        return glow(accent, std::isnan(size) ? 0.0f : static_cast<float>(std::clamp(size, 0.0, 150.0)), 60);
    }
    if (!v.is_object()) return std::unexpected(bad("`glow`: a size in points, an object or null"));
    Rgb c = accent;
    if (v.contains("color"))
        if (auto x = colour(v["color"])) c = *x;
    return glow(c, finite(v, "size").value_or(5), finite(v, "transparency").value_or(60));
}

std::expected<Given<Reflection>, CmdError> read_reflection(const Json& v) {
    if (v.is_null() || v == false) return absent<Reflection>();
    if (v == true) return Given<Reflection>{Reflection{}};
    if (!v.is_object()) return std::unexpected(bad("`reflection`: true, an object or null"));
    // Starts from the type's defaults and sets no limits here; compose() passes the finished
    // effects through sanitized().
    Reflection r;
    if (auto x = finite(v, "transparency")) r.transparency = *x;
    if (auto x = finite(v, "size")) r.size = *x;
    if (auto x = finite(v, "distance")) r.distance = *x;
    if (auto x = finite(v, "blur")) r.blur = *x;
    return Given<Reflection>{r};
}

std::expected<Request, CmdError> read(const Session& s, const Json& a) {
    Request r;
    // Arguments that are not an object give an empty request rather than an error.
    if (!a.is_object()) return r;
    const auto& theme = s.doc.settings.themeColors;
    // The accent is the fifth theme colour, hence the size test before index 4; a shorter theme
    // gets the fixed colour.
    const Rgb accent = theme.size() >= 5 ? theme[4] : Rgb::from_u32(0x156082);
    if (auto name = p::str(a, "style")) {
        r.style = doc::wordart::art_style(*name, theme);
        if (!r.style) return std::unexpected(bad("unknown ZuvaArt style `" + std::string(*name) + "`"));
    }
    r.clear = p::bool_(a, "clear") == true;
// One name serves as JSON key, reader suffix and request field, so these must stay alike.
// QW_READ(glow, accent) becomes read_glow(a["glow"], accent); without extra arguments __VA_OPT__
// drops the comma.
#define QW_READ(member, ...)                                                     \
    if (a.contains(#member)) {                                                   \
        r.member = QW_TRY(read_##member(a[#member] __VA_OPT__(, ) __VA_ARGS__)); \
    }
    QW_READ(fill)
    QW_READ(outline)
    QW_READ(shadow)
    QW_READ(glow, accent)
    QW_READ(reflection)
#undef QW_READ
    return r;
}

// Later lines win: the run's own effects or, with `clear`, none; then a style, which replaces the
// whole set; then the single effects. So a style given with "glow": null yields that style without
// its glow.
void compose(const Request& r, doc::props::CharProps& c) {
    TextEffects e = r.clear || !c.text_effects ? TextEffects{} : *c.text_effects;
    if (r.style) e = *r.style;
    // The outer optional says whether to assign, and the inner one is what is assigned, so an
    // absent effect empties the field.
    if (r.fill) e.fill = *r.fill;
    if (r.outline) e.outline = *r.outline;
    if (r.shadow) e.shadow = *r.shadow;
    if (r.glow) e.glow = *r.glow;
    if (r.reflection) e.reflection = *r.reflection;
    e = e.sanitized();
    // Tested after sanitized(), so that what is left decides; an empty set is stored as null.
    if (e.is_empty())
        c.text_effects = nullptr;
    else
        c.text_effects = std::move(e);
}

// The text box whose whole text the effects go to: the one selected shape's box, or the box
// holding a caret.
std::optional<std::uint32_t> text_box_target(const Session& s) {
    const auto& sel = s.selection;
    // A selected shape comes before the caret. One without text of its own falls through to the
    // caret test.
    if (auto selected = objects::object_selection(s))
        if (const auto* shape = selected->second.as<doc::para::obj::Shape>(); shape && shape->story)
            return shape->story;
    // A caret is a selection whose ends coincide. A range inside a text box gives no box here, so
    // the effects go to that range alone.
    if (sel.anchor == sel.focus && !sel.focus.story.is_body()) {
        auto it = s.doc.parts.find(sel.focus.story.id);
        // Other kinds of part can hold the caret too, so the kind is checked before the whole
        // story is taken.
        if (it != s.doc.parts.end() && it->second.kind == doc::PartKind::textBox) return sel.focus.story.id;
    }
    return std::nullopt;
}

}  // namespace

CmdResult text_effects(Session& s, const Json& a) {
    // `change` captures the request by reference, so `req` has to outlive the formatting calls
    // below.
    auto req = QW_TRY(read(s, a));
    auto change = [&](doc::props::CharProps& c) { compose(req, c); };
    if (auto box = text_box_target(s)) {
        const doc::StoryRef story = doc::StoryRef::Part(*box);
        if (auto r = s.doc.format_range(s.doc.start_of(story), s.doc.end_of(story), change); !r)
            return std::unexpected(CmdError::plain(r.error().message()));
        return sel_result(s);
    }
    return format::apply(s, change);
}

CmdResult style(Session& s, const Json& a) {
    auto name = QW_TRY(p::req_str(a, "style"));
    // Passes on the style alone; other keys in the arguments have no effect here.
    return text_effects(s, Json{{"style", std::string(name)}});
}

CmdResult text_fill(Session& s, const Json& a) {
    // `fill` wins over `color`. With neither, null is sent on, which removes the fill.
    Json fill = nullptr;
    if (a.is_object() && a.contains("fill"))
        fill = a["fill"];
    else if (a.is_object() && a.contains("color"))
        fill = a["color"];
    return text_effects(s, Json{{"fill", fill}});
}

CmdResult text_outline(Session& s, const Json& a) {
    // Without an "outline" key the arguments themselves are the outline, so {"width": 2} works
    // directly and {} gives the default black one.
    const Json outline = a.is_object() && a.contains("outline") ? a["outline"] : a;
    return text_effects(s, Json{{"outline", outline}});
}

}  // namespace quirewell::engine::cmd::wordart
