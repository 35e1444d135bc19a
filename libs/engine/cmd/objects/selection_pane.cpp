// The entries of the Selection Pane: one JSON object for each object of a list.
#include <cctype>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/keywords.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/position_json.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

// A keyword in upper camel case: "roundedRectangle" → "RoundedRectangle".
std::string upper_camel(std::string_view keyword) {
    std::string out(keyword);
    if (!out.empty()) out[0] = base::ascii_upper(out[0]);
    return out;
}

}  // namespace

namespace detail {

// For each (position, object), numbered n = index + 1 over the whole list: {"index", "kind"
// ("picture", "graphic", "shape", "group", else "object"), "name" (a picture's alt
// text, else "Picture n"; "Chart n", "Diagram n", "Ink n"; the shape's kind, as "Rectangle n";
// "Group n"; "Object n"), "pos", "size" ([w, h], [0, 0] for other objects), "hidden"}.
nlohmann::json pane_entries(std::vector<std::pair<doc::Pos, doc::para::InlineObject>> objects) {
    namespace obj = doc::para::obj;
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const auto& [pos, object] = objects[index];
        const std::string n = std::to_string(index + 1);
        std::string name = "Object " + n;
        const char* kind = "object";
        float w = 0, h = 0;
        if (const auto* image = object.as<obj::Image>()) {
            kind = "picture";
            name = image->alt.empty() ? "Picture " + n : image->alt;
            w = image->w, h = image->h;
        } else if (const auto* graphic = object.as<obj::Graphic>()) {
            kind = "graphic";
            name = upper_camel(doc::keyword(graphic->graphic->kind)) + " " + n;
            w = graphic->w, h = graphic->h;
        } else if (const auto* shape = object.as<obj::Shape>()) {
            kind = "shape";
            name = upper_camel(doc::keyword(shape->kind)) + " " + n;
            w = shape->w, h = shape->h;
        } else if (const auto* group = object.as<obj::Group>()) {
            kind = "group";
            name = "Group " + n;
            w = group->w, h = group->h;
        }
        const doc::para::Float* placement = object.float_();
        out.push_back(nlohmann::json{{"index", index},
                                     {"kind", kind},
                                     {"name", std::move(name)},
                                     {"pos", pos_json(pos)},
                                     {"size", {w, h}},
                                     {"hidden", placement && placement->hidden}});
    }
    return out;
}

}  // namespace detail

CmdResult objects_list(Session& s, const Json&) { return detail::pane_entries(all_objects(s)); }

}  // namespace quirewell::engine::cmd::objects
