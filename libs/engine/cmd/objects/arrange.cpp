// How the selected object sits among the text: in line or floating with a wrapping style, the
// sides text flows on, in front of or behind the text, whether it moves with its paragraph, and
// its place in the margin box by preset spots or horizontal alignment.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/props/section_props.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

using doc::para::Anchor;
using doc::para::Float;
using doc::para::Wrap;

constexpr float kFloatDistance = 9;  // given to an object that starts floating with no distance
constexpr float kOffsetBound = 4000;
constexpr float kLeastRoom = 18;

// Edits the placement of the first selected object; gives {"object"} after the edit.
CmdResult edit_selected_float(Session& s, doc::FunctionRef<void(Float&)> edit) {
    const auto found = selected_all(s, 1);
    if (found.empty()) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const doc::para::InlineObject edited = QW_TRY(edit_float(s, found.front().first, edit));
    return Json{{"object", docjson::to_value(edited)}};
}

// Sets the wrapping style; an object that starts floating with no distance gets 9 pt.
void set_wrap(Float& f, Wrap wrap) {
    const bool was_inline = f.wrap == Wrap::inline_;
    f.wrap = wrap;
    if (was_inline && wrap != Wrap::inline_ && f.dist == 0) f.dist = kFloatDistance;
}

bool follows_text(Anchor a) {
    switch (a) {
    case Anchor::column:
    case Anchor::paragraph:
    case Anchor::leftMargin:
    case Anchor::rightMargin:
    case Anchor::character:
    case Anchor::line:
        return true;
    default:
        return false;
    }
}

// The margin box of the caret's section: (room across, room down), each at least 18 pt.
std::pair<float, float> margin_room(const Session& s) {
    const doc::section::SectionProps sect = page::sect(s);
    return {page::text_width(sect), std::max(sect.pageH - sect.marginTop - sect.marginBottom, kLeastRoom)};
}

// The model size of the first selected object.
std::pair<float, float> first_size(const Session& s) {
    const auto found = selected_all(s, 1);
    return found.empty() ? std::pair<float, float>{0, 0} : object_size(found.front().second);
}

float across(std::string_view word, float room, float w) {
    if (word.ends_with("Left")) return 0;
    if (word.ends_with("Right")) return room - w;
    return (room - w) / 2;
}

}  // namespace

CmdResult wrap(Session& s, const Json& args) {
    Wrap chosen = Wrap::square;
    if (const Json* v = p::member(args, "wrap")) {
        auto read = docjson::from_value<Wrap>(*v);
        if (!read) return std::unexpected(CmdError::bad_params(read.error().text()));
        chosen = *read;
    }
    return edit_selected_float(s, [&](Float& f) { set_wrap(f, chosen); });
}

CmdResult wrap_text(Session& s, const Json& args) {
    doc::para::WrapText side = doc::para::WrapText::bothSides;
    if (const auto given = p::str(args, "side")) {
        const auto known = doc::from_keyword<doc::para::WrapText>(*given);
        if (!known) return std::unexpected(CmdError::bad_params("unknown side \"" + std::string(*given) + "\""));
        side = *known;
    }
    return edit_selected_float(s, [&](Float& f) { f.wrapText = side; });
}

CmdResult bring_forward(Session& s, const Json&) {
    return edit_selected_float(s, [](Float& f) { set_wrap(f, Wrap::inFrontOfText); });
}

CmdResult send_backward(Session& s, const Json&) {
    return edit_selected_float(s, [](Float& f) { set_wrap(f, Wrap::behindText); });
}

CmdResult move_with_text(Session& s, const Json& args) {
    const bool wanted = p::bool_(args, "value").value_or(true);
    const auto found = selected_all(s, 1);
    if (found.empty()) return std::unexpected(CmdError::not_available("no picture or shape selected"));
    const doc::para::Float* now = found.front().second.float_();
    if (!now || follows_text(now->vRel) == wanted) return Json{{"object", docjson::to_value(found.front().second)}};
    const auto laid = s.layout();
    const auto shown = laid ? layout::hit::object(*laid, found.front().first, s.caret_page) : std::nullopt;
    if (!shown) return std::unexpected(CmdError::plain("the object isn't laid out"));
    const float top = wanted ? shown->rect.y - shown->origin.y : shown->rect.y;
    return edit_selected_float(s, [&](Float& f) {
        f.vRel = wanted ? Anchor::paragraph : Anchor::page;
        f.vAlign.reset();
        f.y = std::clamp(top, -kOffsetBound, kOffsetBound);
    });
}

CmdResult position(Session& s, const Json& args) {
    const std::string preset(p::str(args, "preset").value_or("middleCenter"));
    const auto [room_x, room_y] = margin_room(s);
    const auto [w, h] = first_size(s);
    float x = across(preset, room_x, w);
    float y = preset.starts_with("top") ? 0 : preset.starts_with("bottom") ? room_y - h : (room_y - h) / 2;
    if (auto given = p::f32(args, "x")) x = *given;
    if (auto given = p::f32(args, "y")) y = *given;
    return edit_selected_float(s, [&](Float& f) {
        if (f.wrap == Wrap::inline_) set_wrap(f, Wrap::square);
        f.hRel = f.vRel = Anchor::margin;
        f.hAlign.reset();
        f.vAlign.reset();
        f.x = x;
        f.y = y;
    });
}

CmdResult align(Session& s, const Json& args) {
    const std::string value(p::str(args, "value").value_or("center"));
    const auto [room_x, room_y] = margin_room(s);
    const auto [w, h] = first_size(s);
    const float x = value == "left" ? 0 : value == "right" ? room_x - w : (room_x - w) / 2;
    return edit_selected_float(s, [&](Float& f) {
        if (f.wrap == Wrap::inline_) set_wrap(f, Wrap::square);
        f.hRel = Anchor::margin;
        f.hAlign.reset();
        f.x = x;
    });
}

}  // namespace quirewell::engine::cmd::objects
