// Ink replay: the document's strokes in the order they were drawn, for the interface to draw
// again one after another.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::draw {

namespace detail {

// The listing entry of a stroke on a page: {"order", "page", "points", "pos", "tool"}, the
// points counted over all its paths.
Json replay_entry(std::size_t page, const PlacedInk& stroke) {
    static constexpr std::string_view kTools[] = {"pen", "pencil", "highlighter"};
    const doc::freeform::Freeform& f = *stroke.drawing;
    std::size_t points = 0;
    for (const auto& path : f.paths) points += path.pts.size();
    return Json{{"order", f.order ? Json(*f.order) : Json(nullptr)},
                {"page", page},
                {"points", points},
                {"pos", pos_json(stroke.pos)},
                {"tool", f.ink ? Json(kTools[static_cast<std::size_t>(*f.ink)]) : Json(nullptr)}};
}

}  // namespace detail

std::vector<std::pair<std::size_t, PlacedInk>> strokes_in_drawing_order(Session& s) {
    std::vector<std::pair<std::size_t, PlacedInk>> out;
    if (s.view.hideInk) return out;
    const auto laid = s.layout();
    if (!laid) return out;
    for (std::size_t page = 0; page < laid->pages.size(); ++page)
        for (PlacedInk& k : ink_on(s, page)) out.emplace_back(page, std::move(k));
    // A stroke without a number counts as 0; equal numbers keep their page-by-page order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.second.drawing->order.value_or(0) < b.second.drawing->order.value_or(0);
    });
    return out;
}

CmdResult replay(Session& s, const Json& args) {
    const bool start = p::bool_(args, "value").value_or(!s.view.draw.replay);
    Json strokes = Json::array();
    if (!start) {
        s.view.draw.replay = false;
        return Json{{"replaying", false}, {"strokes", std::move(strokes)}};
    }
    const auto list = strokes_in_drawing_order(s);
    if (list.empty()) return std::unexpected(CmdError::plain("there is no ink to replay"));
    for (const auto& [page, k] : list) strokes.push_back(detail::replay_entry(page, k));
    s.view.draw.replay = true;
    return Json{{"replaying", true}, {"strokes", std::move(strokes)}};
}

}  // namespace quirewell::engine::cmd::draw
