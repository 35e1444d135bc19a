/*
 * Builds rectangular text selections and copies or deletes them row by row. select_column turns
 * two positions, two page points or a mode switch into corners with x values, and make asks the
 * layout service for the segments between them and stores selection and block together. copy and
 * delete_ take the rows as an argument and clamp each one to the document before use. The shared
 * state is in the session: selection, column_block, column_mode, caret_page and the clipboard.
 */
#include "engine/cmd/column/column.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd/text_edit_internal.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::column {
namespace {

// Upper limit on rows that make hands to the layout service for one block.
constexpr std::size_t kMaxRows = 100000;

using base::finite_or_zero;

// The x of a position's caret, when it is laid out.
std::optional<float> caret_x(Session& s, const doc::Pos& p) {
    auto laid = s.layout();
    if (!laid || !s.services.layout.caret_on) return std::nullopt;
    auto box = s.services.layout.caret_on(*laid, p, s.caret_page);
    if (!box) return std::nullopt;
    return box->x;
}

// A page point {"page", "x", "y"}: the page a finite non-negative number (fractions cut, huge
// values the largest index), x and y finite as single-precision numbers.
struct PagePoint {
    std::size_t page = 0;
    float x = 0, y = 0;
};
// Checks all three members before reading any, so a missing or non-numeric one gives none instead
// of a JSON exception.
std::optional<PagePoint> page_point(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    auto page = v.find("page"), x = v.find("x"), y = v.find("y");
    if (page == v.end() || x == v.end() || y == v.end() || !page->is_number() || !x->is_number() || !y->is_number())
        return std::nullopt;
    PagePoint p;
    // Unsigned comes first because is_number_integer is also true for unsigned values; read as
    // int64_t, one above INT64_MAX would look negative and be refused.
    if (page->is_number_unsigned()) {
        p.page = page->get<std::size_t>();
    } else if (page->is_number_integer()) {
        if (page->get<int64_t>() < 0) return std::nullopt;
        p.page = static_cast<std::size_t>(page->get<int64_t>());
    } else {
        const double d = page->get<double>();
        if (!std::isfinite(d) || d < 0) return std::nullopt;
        // The limit is 2^64. Converting a double that large to an integer is undefined, so it is
        // replaced by SIZE_MAX before the cast.
        p.page = d >= 18446744073709551616.0 ? SIZE_MAX : static_cast<std::size_t>(d);
    }
    p.x = static_cast<float>(x->get<double>());
    p.y = static_cast<float>(y->get<double>());
    // Tested after narrowing, since a finite double such as 1e39 is too large for a float and ends
    // up infinite.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

bool same_para(const doc::Pos& a, const doc::Pos& b) { return a.story == b.story && a.path == b.path; }

}  // namespace

void make(Session& s, const doc::Pos& anchor, const doc::Pos& focus, float anchor_x, float focus_x) {
    // A NaN would make the std::min and std::max below depend on argument order, so non-finite
    // values become 0 first.
    anchor_x = finite_or_zero(anchor_x);
    focus_x = finite_or_zero(focus_x);
    Rows rows;
    auto laid = s.layout();
    // The layout gets the x values sorted, because the focus may lie left of the anchor. The block
    // keeps them unsorted, so a later move can still tell the fixed corner from the moving one.
    // Without a layout the rows stay empty, but the selection is still set.
    if (laid && s.services.layout.column_segments)
        rows = s.services.layout.column_segments(*laid, s.doc, anchor, focus, s.caret_page, std::min(anchor_x, focus_x),
                                                 std::max(anchor_x, focus_x), kMaxRows);
    s.selection = Selection{anchor, focus};
    // Takes its copy of the selection after the line above has set it. dispatch drops a block
    // whose made_for differs from the session's selection, so the two must be set together.
    s.column_block = ColumnBlock{s.selection, std::move(rows), std::nullopt, anchor_x, focus_x};
    s.typing_props.reset();
}

std::string row_text(const Session& s, const doc::Pos& start, const doc::Pos& end) {
    const doc::Pos a = s.doc.clamp(start), b = s.doc.clamp(end);
    if (!same_para(a, b)) return {};
    const doc::para::Paragraph* p = s.doc.para(a.story, a.path);
    if (!p) return {};
    // The ends may come in either order; an empty range gives an empty text.
    const auto lo = static_cast<std::size_t>(std::min(a.off, b.off));
    const auto hi = static_cast<std::size_t>(std::max(a.off, b.off));
    return p->text.substr(lo, hi - lo);
}

Json result(const Session& s) {
    Json rows = Json::array();
    if (auto segments = s.column_segments())
        for (const auto& [start, end] : *segments) rows.push_back(row_text(s, start, end));
    return Json{{"anchor", pos_json(s.selection.anchor)},
                {"columnMode", s.column_mode},
                {"focus", pos_json(s.selection.focus)},
                {"rows", std::move(rows)}};
}

// Tries anchor and focus first, then from and to. When neither pair is complete, the call sets or
// toggles column selection mode.
CmdResult select_column(Session& s, const Json& args) {
    const bool obj = args.is_object();
    if (obj && args.contains("anchor") && args.contains("focus")) {
        auto anchor = parse_pos(args["anchor"]);
        if (!anchor) return std::unexpected(CmdError::bad_params("bad `anchor`"));
        auto focus = parse_pos(args["focus"]);
        if (!focus) return std::unexpected(CmdError::bad_params("bad `focus`"));
        const doc::Pos a = s.doc.clamp(*anchor), f = s.doc.clamp(*focus);
        if (!(a.story == f.story))
            return std::unexpected(CmdError::bad_params("`anchor` and `focus` must be in the same story"));
        // Explicit positions must have a caret x, or the call fails; the mode switch below falls
        // back to 0 instead.
        auto ax = caret_x(s, a);
        if (!ax) return std::unexpected(CmdError::plain("`anchor` isn't laid out"));
        auto fx = caret_x(s, f);
        if (!fx) return std::unexpected(CmdError::plain("`focus` isn't laid out"));
        make(s, a, f, *ax, *fx);
        return result(s);
    }
    if (obj && args.contains("from") && args.contains("to")) {
        auto from = page_point(args["from"]);
        if (!from) return std::unexpected(CmdError::bad_params("`from` needs `page`, `x` and `y`"));
        auto to = page_point(args["to"]);
        if (!to) return std::unexpected(CmdError::bad_params("`to` needs `page`, `x` and `y`"));
        const doc::StoryRef story = story_param(s, args);
        auto laid = s.layout();
        // A missing layout or hit service gives none too, and is reported like a point with no
        // text.
        auto hit = [&](const PagePoint& p) -> std::optional<doc::Pos> {
            if (!laid || !s.services.layout.hit) return std::nullopt;
            return s.services.layout.hit(*laid, p.page, story, p.x, p.y);
        };
        auto a = hit(*from);
        if (!a) return std::unexpected(CmdError::bad_params("no text at `from`"));
        auto f = hit(*to);
        if (!f) return std::unexpected(CmdError::bad_params("no text at `to`"));
        // Set before make, which passes caret_page to the layout, and only once both points have
        // hit text, so a failed call keeps the old page.
        s.caret_page = to->page;
        // Uses the x of the points, not of the carets they hit: a point to the right of a short
        // line still gives the block its full width on longer lines.
        make(s, *a, *f, from->x, to->x);
        return result(s);
    }
    auto on = obj ? args.find("on") : args.end();
    s.column_mode = (obj && on != args.end() && on->is_boolean()) ? on->get<bool>() : !s.column_mode;
    if (s.column_mode) {
        const doc::Pos focus = s.selection.focus;
        const float x = caret_x(s, focus).value_or(0.0f);
        // The block starts with both corners at the focus and no width; column_move in
        // dispatch.cpp then grows it.
        make(s, focus, focus, x, x);
        s.status_note = "Column selection: the arrow keys extend the block, Esc ends it";
    } else {
        s.status_note.clear();
    }
    return result(s);
}

// Every row adds exactly one paragraph and one text line. A row that is empty or spans two
// paragraphs adds a blank one, so the rows keep their vertical positions.
CmdResult copy(Session& s, const Rows& rows) {
    doc::edit::Fragment out;
    std::vector<std::string> texts;
    for (const auto& [start, end] : rows) {
        const doc::Pos a = s.doc.clamp(start), b = s.doc.clamp(end);
        std::optional<doc::para::Paragraph> para;
        if (same_para(a, b) && a.off != b.off) {
            doc::edit::Fragment f = s.doc.copy_range(a, b);
            drop_own_note_mark(s.doc, a.story, f);
            // Parts of all rows are merged by id; for an id that occurs twice, the later row's
            // part replaces the earlier one.
            for (auto& [id, part] : f.parts) out.parts.insert_or_assign(id, std::move(part));
            for (auto& block : f.blocks)
                if (auto* p = block.para()) {
                    para = std::move(*p);
                    para->section.reset();
                    break;
                }
        }
        out.blocks.emplace_back(para ? std::move(*para) : doc::para::Paragraph::with_text("", {}));
        texts.push_back(row_text(s, start, end));
    }
    std::string text;
    // The line break goes between rows, not after the last: "ab", "" and "c" give "ab\n\nc".
    for (std::size_t i = 0; i < texts.size(); ++i) text += (i ? "\n" : "") + texts[i];
    s.clip_text = std::move(text);
    s.clipboard = std::move(out);
    s.clip_document = s.document_generation;
    s.clip_source.reset();
    return edit::copy_result(s);
}

std::expected<void, CmdError> delete_(Session& s, const Rows& rows) {
    // Bottom first, because rows can be wrapped lines of one paragraph. With rows 2-5 and 12-15,
    // deleting 2-5 first would move the other text to 9-12 and leave its stored offsets wrong.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const doc::Pos a = s.doc.clamp(it->first), b = s.doc.clamp(it->second);
        if (a == b || !same_para(a, b)) continue;
        if (s.doc.settings.trackChanges) {
            const uint32_t rev = new_revision(s, doc::RevisionKind::delete_);
            auto r = QW_TRY(track_delete_as(s, std::min(a, b), std::max(a, b), rev));
        } else if (auto r = delete_text(s, std::min(a, b), std::max(a, b)); !r) {
            return std::unexpected(CmdError::plain(r.error().message()));
        }
    }
    // Deletions happen at or after the first row's start, so that position still marks the place;
    // with no rows the caret goes to the focus.
    const doc::Pos caret = rows.empty() ? s.selection.focus : s.doc.clamp(rows.front().first);
    s.selection = Selection::caret(caret);
    s.column_block.reset();
    s.column_mode = false;
    s.goal_x.reset();
    s.typing_props.reset();
    return {};
}

}  // namespace quirewell::engine::cmd::column
