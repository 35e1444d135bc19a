// Sizing the selected picture, shape, group, chart or diagram: by width and height, by a
// percentage, or by one side with its aspect kept. Charts and diagrams are drawn again for their
// new box; a drawing canvas keeps its members' own sizes.
#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/chart/chart.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

constexpr float kLeastSide = 1, kMostSide = 4000;

}  // namespace

CmdResult size(Session& s, const Json& args) {
    const auto first = selected_all(s, 1);
    if (first.empty()) return std::unexpected(CmdError::not_available("no object"));
    const auto [w0, h0] = object_size(first.front().second);
    const auto scale = p::f32(args, "scale");
    const float ws = scale ? w0 * *scale / 100 : w0;
    const float hs = scale ? h0 * *scale / 100 : h0;
    const auto width = p::f32(args, "width");
    const auto height = p::f32(args, "height");
    const bool keep_aspect = p::bool_(args, "lockAspect").value_or(true);
    float w = ws, h = hs;
    if (width && height) {
        w = *width, h = *height;
    } else if (width) {
        w = *width;
        h = keep_aspect && w0 > 0 ? h0 * *width / w0 : hs;
    } else if (height) {
        h = *height;
        w = keep_aspect && h0 > 0 ? w0 * *height / h0 : ws;
    }
    w = std::clamp(w, kLeastSide, kMostSide);
    h = std::clamp(h, kLeastSide, kMostSide);
    const std::vector<doc::props::Rgb> theme = s.doc.settings.themeColors;

    const auto again = selected_all(s, 1);
    if (again.empty()) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const doc::para::InlineObject sized = QW_TRY(edit_obj(s, again.front().first, [&](doc::para::InlineObject& o) {
        set_object_size(o, w, h);
        chart::redraw(o, theme);
        smart_art::redraw(o, theme);
    }));
    return Json{{"object", docjson::to_value(sized)}};
}

}  // namespace quirewell::engine::cmd::objects
