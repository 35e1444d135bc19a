// Cropping the selected picture: the fractions cut from each side and, in the same step, its new
// display size. A floating picture placed by offsets moves by what a left or top crop trims, so
// what stays visible keeps its place on the page.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

constexpr float kMaxCrop = 0.45f;
constexpr float kMinSide = 1, kMaxSide = 4000;
constexpr float kMinVisible = 0.1f;  // the least share of the source the offset shift divides by

std::optional<float> side(const Json& args, std::string_view name, float lo, float hi) {
    const auto v = p::f32(args, name);
    return v ? std::optional<float>(std::clamp(*v, lo, hi)) : std::nullopt;
}

}  // namespace

CmdResult crop(Session& s, const Json& args) {
    std::array<float, 4> next{};
    const char* names[4] = {"left", "top", "right", "bottom"};
    for (std::size_t i = 0; i < 4; ++i) next[i] = side(args, names[i], 0, kMaxCrop).value_or(0);
    const auto width = side(args, "width", kMinSide, kMaxSide);
    const auto height = side(args, "height", kMinSide, kMaxSide);
    const auto found = selected_all(s, 1);
    if (found.empty()) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const doc::para::InlineObject cropped = QW_TRY(edit_obj(s, found.front().first, [&](doc::para::InlineObject& o) {
        auto* pic = o.as<doc::para::obj::Image>();
        if (!pic) return;
        doc::para::Float& f = pic->float_;
        const bool floats = f.wrap != doc::para::Wrap::inline_;
        const std::array<float, 4> old = pic->crop;
        // The trimmed share of the side that shows on the left (top), at the new display scale.
        auto shift = [&](float size, std::size_t near_side, std::size_t far_side, bool flipped) {
            const std::size_t shown = flipped ? far_side : near_side;
            const float whole = size / std::max(1 - next[near_side] - next[far_side], kMinVisible);
            return whole * (next[shown] - old[shown]);
        };
        if (width) {
            if (floats && !f.hAlign) f.x += shift(*width, 0, 2, f.flipH);
            pic->w = *width;
        }
        if (height) {
            if (floats && !f.vAlign) f.y += shift(*height, 1, 3, f.flipV);
            pic->h = *height;
        }
        pic->crop = next;
    }));
    return Json{{"object", docjson::to_value(cropped)}};
}

}  // namespace quirewell::engine::cmd::objects
