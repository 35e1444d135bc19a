// The look of the selected shape: its fill, its outline and the outline's width (on a drawing
// canvas, the background and the border), and its preset geometry.
#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/drawing/shape_look.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

namespace obj = doc::para::obj;
constexpr float kWidestOutline = 72;

// The "color" member when it is a text of six hexadecimal digits; none for anything else.
std::optional<doc::props::Rgb> colour_of(const Json& args) {
    const auto text = p::str(args, "color");
    return text ? doc::props::Rgb::parse(*text) : std::nullopt;
}

// Edits the first selected object in place; gives {"object"} after the edit.
CmdResult edit_first(Session& s, doc::FunctionRef<void(doc::para::InlineObject&)> edit) {
    const auto found = selected_all(s, 1);
    if (found.empty()) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const doc::para::InlineObject edited = QW_TRY(edit_obj(s, found.front().first, edit));
    return Json{{"object", docjson::to_value(edited)}};
}

}  // namespace

CmdResult shape_fill(Session& s, const Json& args) {
    const auto colour = colour_of(args);
    return edit_first(s, [&](doc::para::InlineObject& o) {
        if (auto* shape = o.as<obj::Shape>()) {
            shape->fill = colour;
            // A plain colour takes the place of a gradient, which would otherwise be painted over it.
            if (shape->gradient) shape->gradient.reset();
        } else if (auto* group = o.as<obj::Group>(); group && group->canvas) {
            group->canvas->fill = colour;
        }
    });
}

CmdResult shape_outline(Session& s, const Json& args) {
    const auto colour = colour_of(args);
    std::optional<float> width;
    if (const Json* w = p::member(args, "width"); w && w->is_number()) {
        const double v = w->get<double>();
        if (std::isfinite(v) && std::isfinite(static_cast<float>(v)))
            width = std::clamp(static_cast<float>(v), 0.0f, kWidestOutline);
    }
    return edit_first(s, [&](doc::para::InlineObject& o) {
        if (auto* shape = o.as<obj::Shape>()) {
            shape->stroke = colour;
            if (width) shape->stroke_width = *width;
        } else if (auto* group = o.as<obj::Group>(); group && group->canvas) {
            group->canvas->stroke = colour;
            if (width) group->canvas->strokeWidth = *width;
        }
    });
}

CmdResult change_shape(Session& s, const Json& args) {
    doc::para::ShapeKind kind = doc::para::ShapeKind::rectangle;
    if (const Json* given = p::member(args, "kind")) {
        auto read = docjson::from_value<doc::para::ShapeKind>(*given);
        if (!read) return std::unexpected(CmdError::bad_params(read.error().text()));
        kind = *read;
    }
    return edit_first(s, [&](doc::para::InlineObject& o) {
        if (auto* shape = o.as<obj::Shape>()) shape->kind = kind;
    });
}

}  // namespace quirewell::engine::cmd::objects
