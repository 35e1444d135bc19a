/*
 * Adds a picture, graphic, shape or group to the selected drawing canvas and keeps the size rules
 * of canvases. add_member reads the selected canvas, resizes the incoming object through the
 * pointers member_size gives, looks the canvas up again for writing, appends the object and ends
 * with keep_limits. The member is appended and the edit marked only after the last check has
 * passed.
 */
#include "engine/cmd/canvas/members.hpp"

#include <algorithm>

#include "base/numeric.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/canvas/canvas_internal.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::canvas {
namespace {

using doc::para::InlineObject;
namespace obj = doc::para::obj;

constexpr std::size_t kMaxMembers = 1000;

}  // namespace

// The pointers reach into the object itself, so they must not be used once it has been moved from.
std::optional<std::pair<float*, float*>> member_size(InlineObject& o) {
    if (auto* i = o.as<obj::Image>()) return std::pair{&i->w, &i->h};
    if (auto* g = o.as<obj::Graphic>()) return std::pair{&g->w, &g->h};
    if (auto* sh = o.as<obj::Shape>()) return std::pair{&sh->w, &sh->h};
    if (auto* gr = o.as<obj::Group>()) return std::pair{&gr->w, &gr->h};
    return std::nullopt;
}

std::optional<std::pair<float, float>> member_size(const InlineObject& o) {
    if (const auto* i = o.as<obj::Image>()) return std::pair{i->w, i->h};
    if (const auto* g = o.as<obj::Graphic>()) return std::pair{g->w, g->h};
    if (const auto* sh = o.as<obj::Shape>()) return std::pair{sh->w, sh->h};
    if (const auto* gr = o.as<obj::Group>()) return std::pair{gr->w, gr->h};
    return std::nullopt;
}

void keep_limits(obj::Group& canvas) {
    // finite_or_zero has to come first: std::clamp would let a NaN through, while a 0 is raised to
    // kMinFrame.
    canvas.w = std::clamp(base::finite_or_zero(canvas.w), kMinFrame, kMaxFrame);
    canvas.h = std::clamp(base::finite_or_zero(canvas.h), kMinFrame, kMaxFrame);
    canvas.ch_w = canvas.w;
    canvas.ch_h = canvas.h;
}

std::expected<std::optional<std::size_t>, CmdError> add_member(Session& s, InlineObject object) {
    const auto selected = objects::object_selection(s);
    const auto* seen = selected ? selected->second.as<obj::Group>() : nullptr;
    if (!seen || !seen->canvas) return std::nullopt;
    if (seen->children.size() >= kMaxMembers) return std::unexpected(CmdError::plain("the drawing canvas is full"));
    const auto size = member_size(object);
    if (!size) return std::unexpected(CmdError::bad_params("not a picture or shape"));

    const float frame_w = seen->w, frame_h = seen->h;
    auto [w, h] = *size;
    // The 1.0 caps enlargement and the max avoids dividing by zero: an 864 x 216 picture in a 432
    // x 216 frame gets 0.5 and becomes 432 x 108.
    const float fit = std::min({frame_w / std::max(*w, 1.0f), frame_h / std::max(*h, 1.0f), 1.0f});
    *w = std::max(*w * fit, 1.0f);
    *h = std::max(*h * fit, 1.0f);
    if (auto* nested = object.as<obj::Group>(); nested && nested->canvas) {
        nested->ch_w = nested->w;
        nested->ch_h = nested->h;
    }
    *object.float_() = doc::para::Float{};

    // The selection was only read so far; the canvas to change is found anew through para_mut,
    // hence the second check of its kind.
    const doc::Pos at = selected->first;
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    InlineObject* found = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
    if (!found) return std::unexpected(CmdError::plain("object vanished"));
    auto* canvas = found->as<obj::Group>();
    if (!canvas || !canvas->canvas) return std::unexpected(CmdError::not_available("select a drawing canvas first"));

    const std::size_t n = canvas->children.size();
    const float d = 12.0f * static_cast<float>(n % 6);
    // Worked out before the object is moved away, since w and h point into it. With n = 7, d is
    // 12; the clamp keeps the cascade inside the frame.
    const float x = std::clamp((frame_w - *w) / 2 + d, 0.0f, std::max(frame_w - *w, 0.0f));
    const float y = std::clamp((frame_h - *h) / 2 + d, 0.0f, std::max(frame_h - *h, 0.0f));
    canvas->children.push_back(doc::para::GroupChild{x, y, std::move(object)});
    keep_limits(*canvas);
    (*para)->touch();
    ++s.edit_generation;
    s.dirty = true;
    return n;
}

}  // namespace quirewell::engine::cmd::canvas
