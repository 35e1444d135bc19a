// Shadow, glow and soft edge of every shape of the selection and of the objects picked with it:
// only the effects the arguments name change, each shape's effects are brought into range and
// the room they take beyond the shape is stored with its placement.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

namespace fx = doc::effects;
namespace obj = doc::para::obj;

// What an argument asks of one effect: absent (keep), or the effect to write (none removes it).
template <class T>
using Change = std::optional<std::optional<T>>;

CmdError bad(std::string text) { return CmdError::bad_params(std::move(text)); }

// Turns an unknown preset name into a parameter error that quotes it.
std::expected<fx::Shadow, CmdError> preset(std::string_view name) {
    if (auto p = fx::Shadow::preset(name)) return *p;
    return std::unexpected(bad("unknown shadow preset `" + std::string(name) + "`"));
}

// Reads `shadow` into three outcomes: absent keeps each shape's shadow, an empty inner value
// removes it, and a filled one replaces it whole.
std::expected<Change<fx::Shadow>, CmdError> shadow_of(const Json& args) {
    const Json* v = p::member(args, "shadow");
    if (!v) return Change<fx::Shadow>{};
    // "none" has to be caught here, or the string branch below would look it up as a preset.
    if (v->is_null() || *v == Json(false) || *v == Json("none")) return Change<fx::Shadow>{std::optional<fx::Shadow>{}};
    if (*v == Json(true)) return Change<fx::Shadow>{fx::Shadow{}};
    if (v->is_string()) return Change<fx::Shadow>{QW_TRY(preset(v->get_ref<const std::string&>()))};
    if (!v->is_object()) return std::unexpected(bad("`shadow`: a preset name, an object or null"));
    fx::Shadow s;
    // The preset comes first, so the members below override it; a member left out keeps the
    // preset's value, or the default shadow's when no preset is named.
    if (auto name = p::str(*v, "preset")) s = QW_TRY(preset(*name));
    if (auto c = p::str(*v, "color"))
        if (auto rgb = doc::props::Rgb::parse(*c)) s.color = *rgb;
    // Out-of-range numbers are clamped, not refused: a transparency of 130 becomes 100.
    s.transparency = std::clamp(p::f32(*v, "transparency").value_or(s.transparency), 0.0f, 100.0f);
    s.blur = std::clamp(p::f32(*v, "blur").value_or(s.blur), 0.0f, 100.0f);
    s.distance = std::clamp(p::f32(*v, "distance").value_or(s.distance), 0.0f, 200.0f);
    s.angle = p::f32(*v, "angle").value_or(s.angle);  // brought into [0, 360) by `sanitized` below
    return Change<fx::Shadow>{s};
}

// Follows the same three outcomes as `shadow_of`, but true, false and any string other than "none"
// are parameter errors here.
std::expected<Change<fx::Glow>, CmdError> glow_of(const Json& args) {
    const Json* v = p::member(args, "glow");
    if (!v) return Change<fx::Glow>{};
    if (v->is_null() || *v == Json("none")) return Change<fx::Glow>{std::optional<fx::Glow>{}};
    fx::Glow g;
    // A bare number sets the size alone, so 200 gives a glow of size 150 with the default colour
    // and transparency.
    if (v->is_number()) {
        g.size = std::clamp(p::f32(args, "glow").value_or(0), 0.0f, 150.0f);
        return Change<fx::Glow>{g};
    }
    if (!v->is_object()) return std::unexpected(bad("`glow`: a size in points, an object or null"));
    if (auto c = p::str(*v, "color"))
        if (auto rgb = doc::props::Rgb::parse(*c)) g.color = *rgb;
    // An empty object is still a request for a glow: size 5, transparency 60.
    g.size = std::clamp(p::f32(*v, "size").value_or(5), 0.0f, 150.0f);
    g.transparency = std::clamp(p::f32(*v, "transparency").value_or(60), 0.0f, 100.0f);
    return Change<fx::Glow>{g};
}

// Only null removes the soft edge; "none" is refused like any other value that isn't a number. The
// radius isn't clamped here but left to `sanitized`.
std::expected<Change<float>, CmdError> soft_edge_of(const Json& args) {
    const Json* v = p::member(args, "softEdge");
    if (!v) return Change<float>{};
    if (v->is_null()) return Change<float>{std::optional<float>{}};
    if (!v->is_number()) return std::unexpected(bad("`softEdge`: a radius in points or null"));
    // A number beyond a float's range is not finite: sanitising drops it.
    return Change<float>{p::f32(args, "softEdge").value_or(std::numeric_limits<float>::infinity())};
}

// False too when the position leads to no paragraph or no object, so such a pick is passed over
// without an error.
bool holds_shape(const doc::Document& d, const doc::Pos& at) {
    const doc::para::Paragraph* para = d.para(at.story, at.path);
    const doc::para::InlineObject* o = para ? para->object_at(static_cast<std::size_t>(at.off)) : nullptr;
    return o && o->is<obj::Shape>();
}

}  // namespace

CmdResult shape_effects(Session& s, const Json& args) {
    Change<fx::Shadow> shadow;
    Change<fx::Glow> glow;
    Change<float> soft;
    // All three arguments are read before any shape is touched, so a bad one fails the command
    // with the document unchanged. Arguments that aren't an object ask for no change.
    if (args.is_object()) {
        shadow = QW_TRY(shadow_of(args));
        glow = QW_TRY(glow_of(args));
        soft = QW_TRY(soft_edge_of(args));
    }
    std::vector<doc::Pos> shapes = shape_positions(selected_all(s, 10000));
    // A shape both selected and picked is added once, so it is edited once and counted once in the
    // reply.
    for (const doc::Pos& at : picked_objects(s))
        if (std::find(shapes.begin(), shapes.end(), at) == shapes.end() && holds_shape(s.doc, at)) shapes.push_back(at);
    if (shapes.empty()) return std::unexpected(CmdError::not_available("no shape selected"));

    fx::ShapeEffects last;
    for (const doc::Pos& at : shapes) {
        const doc::para::InlineObject edited = QW_TRY(edit_obj(s, at, [&](doc::para::InlineObject& o) {
            auto* shape = o.as<obj::Shape>();
            if (!shape) return;
            fx::ShapeEffects e = shape->effects;
            // The outer optional says whether to write, the inner one is what gets written; an
            // empty inner value clears the effect.
            if (shadow) e.shadow = *shadow;
            if (glow) e.glow = *glow;
            if (soft) e.softEdge = *soft;
            // Has to come before the comparison and `extent`, so that the stored effects and the
            // stored room both come from the values in range.
            e = e.sanitized();
            if (e != shape->effects) shape->effects = e;
            // Stored even when the effects stay the same, so a call that names no effect still
            // refreshes the room.
            shape->float_.effect = e.extent();
        }));
        if (const auto* shape = edited.as<obj::Shape>()) last = shape->effects;
    }
    // `effects` describes only the last shape edited; the others may differ in effects the
    // arguments didn't name.
    return Json{{"effects", docjson::to_value(last)}, {"shapes", shapes.size()}};
}

}  // namespace quirewell::engine::cmd::objects
