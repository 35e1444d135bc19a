// Moving, sizing, copying and nudging the selected drawing object.
#include <algorithm>
#include <cmath>
#include <compare>
#include <string>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/section_props.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

namespace obj = doc::para::obj;
using doc::para::Anchor;
using doc::para::InlineObject;

// Offsets written by clamp_offset stay within ±4000 points.
constexpr float kOffsetLimit = 4000;
constexpr float kKeepVisible = 12;  // points of a moved object that stay on the page

// A value that isn't finite becomes 0 before std::clamp can see it, so no NaN or infinity reaches
// a stored offset.
float clamp_offset(float v) { return std::isfinite(v) ? std::clamp(v, -kOffsetLimit, kOffsetLimit) : 0.0f; }

// A bound applied only when it is a number.
float at_least(float v, float lo) { return std::isfinite(lo) ? std::max(v, lo) : v; }
float at_most(float v, float hi) { return std::isfinite(hi) ? std::min(v, hi) : v; }

CmdError none_selected() { return CmdError::not_available("no picture or shape selected"); }

// Reads the object back from the document rather than from a copy held by the caller, so the reply
// shows it as it stands after the edits. "object" is null when there is no object at the position.
Json reply_at(const Session& s, const doc::Pos& at) {
    const doc::para::Paragraph* para = s.doc.para(at.story, at.path);
    const InlineObject* o = para ? para->object_at(static_cast<std::size_t>(at.off)) : nullptr;
    return Json{{"object", o ? docjson::to_value(*o) : Json(nullptr)}, {"pos", pos_json(at)}};
}

}  // namespace

std::pair<float, float> object_size(const InlineObject& o) {
    if (const auto* i = o.as<obj::Image>()) return {i->w, i->h};
    if (const auto* g = o.as<obj::Graphic>()) return {g->w, g->h};
    if (const auto* s = o.as<obj::Shape>()) return {s->w, s->h};
    if (const auto* g = o.as<obj::Group>()) return {g->w, g->h};
    return {0, 0};
}

// At most one of the casts succeeds, and an object of another kind is left as it is. A group that
// isn't a canvas keeps its child extent, so its members scale with it: halving w while ch_w stays
// halves the ratio between them.
void set_object_size(InlineObject& o, float w, float h) {
    if (auto* i = o.as<obj::Image>()) i->w = w, i->h = h;
    if (auto* g = o.as<obj::Graphic>()) g->w = w, g->h = h;
    if (auto* s = o.as<obj::Shape>()) s->w = w, s->h = h;
    if (auto* g = o.as<obj::Group>()) {
        g->w = w, g->h = h;
        if (g->canvas) g->ch_w = w, g->ch_h = h;  // a drawing canvas grows around its members
    }
}

// What makes a shape a text box is having a story of its own; bounds uses this to choose the
// smallest size allowed.
bool is_text_box(const InlineObject& o) {
    const auto* s = o.as<obj::Shape>();
    return s && s->story.has_value();
}

// Whether the story is the body or a header or footer part.
bool movable_story(const doc::Document& d, doc::StoryRef story) {
    if (story.is_body()) return true;
    // A story id with no entry in the parts counts as not movable, just like a part of another
    // kind.
    auto it = d.parts.find(story.id);
    return it != d.parts.end() &&
           (it->second.kind == doc::PartKind::header || it->second.kind == doc::PartKind::footer);
}

// Picks the paragraph to anchor to for a point on the page. Candidates are top-level paragraphs
// whose first line is on this page (l0 == 0), since the offset is later measured from the
// paragraph's start. Within the column under x it takes the last one starting at or above y, else
// the first one there; if the column has none, the same choice is made over the whole page. No
// candidate, or a page out of range, gives nullopt.
std::optional<doc::Path> anchor_paragraph(const doc::Document& d, const std::vector<layout::Page>& pages,
                                          std::size_t page, doc::StoryRef story, float x, float y) {
    if (page >= pages.size()) return std::nullopt;
    const layout::Page& pg = pages[page];
    struct Candidate {
        const doc::Path* path;
        float left;
        float top;
    };
    // The candidates point into the layout's items, so they live no longer than the pages passed
    // in; choose copies the path it returns.
    std::vector<Candidate> candidates;
    auto scan = [&](const layout::ItemList& list) {
        for (const auto& item : list)
            if (const auto* l = item.get<layout::placed::Lines>();
                l && l->story == story && l->path.size() == 1 && l->l0 == 0)
                candidates.push_back({&l->path, l->x, l->y});
    };
    if (story.is_body()) {
        scan(pg.items);
    } else {
        // Both lists can be scanned because the story test inside scan drops the items of the
        // other part.
        scan(pg.header_items);
        scan(pg.footer_items);
    }
    std::vector<float> columns;  // left edges, sorted
    // For a header or footer the columns stay empty, column_of gives 0 for any x, and the column
    // test below lets all candidates through.
    if (story.is_body()) {
        const auto sections = d.sections();
        if (pg.section < sections.size() && sections[pg.section].second)
            for (const auto& [cx, cw] : sections[pg.section].second->column_boxes()) {
                const float left = pg.body.x + cx, right = left + cw;
                if (std::isfinite(left) && std::isfinite(right)) columns.push_back(left);
            }
        // column_of takes the last edge that fits, so it relies on this ascending order.
        std::stable_sort(columns.begin(), columns.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
    }
    // The last column whose left edge is at or before px, with half a point of slack. With edges
    // 72 and 320, 319.6 already belongs to column 1 and 319 still to column 0. A point left of the
    // first edge, or in the gap after a column, counts to column 0 or to the column before the
    // gap.
    auto column_of = [&](float px) -> std::size_t {
        std::size_t c = 0;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] <= px + 0.5f) c = i;
        return c;
    };
    auto choose = [&](auto&& in) -> std::optional<doc::Path> {
        const Candidate* first = nullptr;
        const Candidate* above = nullptr;
        for (const Candidate& c : candidates) {
            if (!in(c)) continue;
            if (!first) first = &c;
            // Overwritten on each match, so the last paragraph in layout order wins, not the one
            // with the greatest top.
            if (c.top <= y + 0.5f) above = &c;
        }
        if (above) return *above->path;
        if (first) return *first->path;
        return std::nullopt;
    };
    const std::size_t col = column_of(x);
    if (auto p = choose([&](const Candidate& c) { return column_of(c.left) == col; })) return p;
    return choose([](const Candidate&) { return true; });
}

std::optional<doc::Pos> nearest_line(const std::vector<layout::Page>& pages, std::size_t page, doc::StoryRef story,
                                     float y) {
    if (page >= pages.size()) return std::nullopt;
    std::optional<doc::Pos> best;
    float best_d = 0;
    for (const auto& l : layout::hit::page_lines(pages[page], story)) {
        if (!l.path || l.path->size() != 1 || !l.para || l.line >= l.para->lines.size()) continue;
        // Vertical distance to the line, 0 inside it. For a line from 100 to 114, y = 90 gives 10,
        // y = 105 gives 0 and y = 120 gives 6.
        const float d = y < l.top ? l.top - y : std::max(y - l.bottom, 0.0f);
        // On a tie the earlier line stays; written as a negation so that a distance that is NaN
        // can't replace a line already found.
        if (best && !(d < best_d)) continue;
        const auto& line = l.para->lines[l.line];
        // A line without clusters has no start to read, so offset 0 is used.
        const std::size_t off = line.c0 < l.para->clusters.size() ? l.para->clusters[line.c0].start : 0;
        best = doc::Pos{story, *l.path, off};
        best_d = d;
    }
    return best;
}

// Moves the object so that its top left corner lies at x, y on the page, and returns its position
// in the text, which differs from `at` when it gets a new anchor. Each attempt picks an anchor,
// carries the object there if needed, sets its offsets to zero to measure where they count from,
// then writes the real offsets. w and h serve the limits and the choice of column; they don't
// resize anything.
std::expected<doc::Pos, CmdError> move_object(Session& s, const doc::Pos& at, std::optional<std::size_t> page, float x,
                                              float y, float w, float h) {
    if (at.path.size() != 1 || !movable_story(s.doc, at.story))
        return std::unexpected(
            CmdError::not_available("only objects in the body text, headers and footers can be moved"));
    std::shared_ptr<const layout::DocLayout> laid = s.layout();
    const auto shown = laid ? layout::hit::object(*laid, at, s.caret_page) : std::nullopt;
    if (!shown) return std::unexpected(CmdError::plain("the object isn't laid out"));
    // Without a page the object stays on the one it is shown on.
    const std::size_t pg = page.value_or(shown->page);
    if (pg >= laid->pages.size()) return std::unexpected(CmdError::bad_params("no page " + std::to_string(pg)));
    const float page_w = laid->pages[pg].w, page_h = laid->pages[pg].h;
    // For an object 100 wide on a page 612 wide, x is held between -88 and 600, which leaves 12
    // points showing at either side. The upper bound is applied last and wins if the two conflict.
    x = at_most(at_least(x, kKeepVisible - w), page_w - kKeepVisible);
    y = at_most(at_least(y, kKeepVisible - h), std::min(page_h, 4000.0f) - kKeepVisible);

    // Floating the object can reflow the text so that the paragraph it was anchored to starts on
    // another page; anchoring again to the layout it made settles it on the wanted page. Anchored
    // only once, such a move would put the object on another page than the one it was dropped on.
    doc::Pos now = at;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A later attempt first lays out the result of the one before and stops if the object is
        // on the wanted page; otherwise it anchors again using the new layout. After three
        // attempts the last result stands.
        if (attempt > 0) {
            ++s.edit_generation;
            laid = s.layout();
            const auto placed = laid ? layout::hit::object(*laid, now, pg) : std::nullopt;
            if (!placed) return std::unexpected(CmdError::plain("the object isn't laid out"));
            if (placed->page == pg) break;
        }
        doc::Pos target;
        bool fallback = false;
        // The middle of the object decides the column: with edges 72 and 320, an object 200 wide
        // at x = 250 has its middle at 350 and goes to the second column.
        if (auto path = anchor_paragraph(s.doc, laid->pages, pg, now.story, x + w / 2, y)) {
            target = doc::Pos{now.story, *path, 0};
        } else if (auto line = nearest_line(laid->pages, pg, now.story, y)) {
            target = *line;
            fallback = true;
        } else {
            return std::unexpected(CmdError::bad_params("no text on that page to anchor to"));
        }

        // When the object already sits in the chosen paragraph, its place in the text is left
        // alone and just its offsets change. The fallback always carries it over, because there
        // the line matters and not just the paragraph.
        if (fallback || target.story != now.story || target.path != now.path) {
            const doc::para::Paragraph* para = s.doc.para(now.story, now.path);
            const InlineObject* o = para ? para->object_at(static_cast<std::size_t>(now.off)) : nullptr;
            if (!o || !is_drawing(*o)) return std::unexpected(CmdError::plain("object vanished"));
            // The copy must be made before the deletion, as `o` points into the paragraph that is
            // about to change.
            InlineObject copy = *o;
            if (auto d = s.doc.delete_range(now, doc::Pos{now.story, now.path, now.off + 3}); !d)
                return std::unexpected(CmdError::from(d.error()));
            // Removing the object pulls later text in the same paragraph back by the three offsets
            // it took: with the object at 4, a target of 20 becomes 17. A target within the
            // removed span isn't shifted and is left to clamp.
            if (target.story == now.story && target.path == now.path && target.off >= now.off + 3) target.off -= 3;
            target = s.doc.clamp(target);
            if (auto r = s.doc.insert_object(target, std::move(copy), doc::props::CharProps{}); !r)
                return std::unexpected(CmdError::from(r.error()));
            // From here on the old position is void; the edits below and the next attempt must use
            // the new one.
            now = target;
        }

        // Prepares the float for measuring: alignments are cleared and offsets zeroed, and an
        // inline object starts to float with square wrapping. Normally it is placed relative to
        // column and paragraph; in the fallback relative to the page, since the paragraph's start
        // lies elsewhere.
        QW_TRY(edit_float(s, now, [&](doc::para::Float& f) {
            if (f.wrap == doc::para::Wrap::inline_) f.wrap = doc::para::Wrap::square;
            f.hRel = fallback ? Anchor::page : Anchor::column;
            f.vRel = fallback ? Anchor::page : Anchor::paragraph;
            f.hAlign.reset();
            f.vAlign.reset();
            f.x = 0;
            f.y = 0;
        }));

        // Relative to the page, the offsets are the page coordinates themselves, so the origin
        // stays 0, 0 and no new layout is needed.
        layout::Point origin{0, 0};
        if (!fallback) {
            // The new anchor and wrapping can shift the text, so the origin has to come from a
            // layout made after those edits, not from `laid`.
            ++s.edit_generation;
            auto again = s.layout();
            const auto placed = again ? layout::hit::object(*again, now, pg) : std::nullopt;
            if (!placed) return std::unexpected(CmdError::plain("the object isn't laid out"));
            origin = placed->origin;
        }
        QW_TRY(edit_float(s, now, [&](doc::para::Float& f) {
            // Turns page coordinates into offsets from the anchor: a wanted x of 300 with the
            // origin at 72 is stored as 228.
            f.x = clamp_offset(x - origin.x);
            f.y = clamp_offset(y - origin.y);
        }));
    }
    return now;
}

// Replaces alignment by the offsets that match where the object is shown, so that it can then be
// moved by plain numbers. Each axis is converted on its own; one that has no alignment keeps its
// base and offset. An object without a float or without alignment is left alone, and that is a
// success.
std::expected<void, CmdError> unalign(Session& s) {
    const auto found = first_selected(s);
    if (!found) return std::unexpected(none_selected());
    const doc::para::Float* f = found->second.float_();
    if (!f || (!f->hAlign && !f->vAlign)) return {};
    auto laid = s.layout();
    const auto shown = laid ? layout::hit::object(*laid, found->first, s.caret_page) : std::nullopt;
    if (!shown) return std::unexpected(CmdError::plain("the object isn't laid out"));
    QW_TRY(edit_float(s, found->first, [&](doc::para::Float& g) {
        if (g.hAlign) {
            g.hAlign.reset();
            g.hRel = Anchor::column;
            g.x = clamp_offset(shown->rect.x - shown->origin.x);
        }
        if (g.vAlign) {
            g.vAlign.reset();
            g.vRel = Anchor::paragraph;
            g.y = clamp_offset(shown->rect.y - shown->origin.y);
        }
    }));
    return {};
}

// Resizes first and moves afterwards, so the move works with the final size. A missing width or
// height keeps the current one, and without x and y the object stays where it is.
CmdResult bounds(Session& s, const Json& args) {
    const auto found = first_selected(s);
    if (!found) return std::unexpected(none_selected());
    const auto x = p::f32(args, "x");
    const auto y = p::f32(args, "y");
    if (x.has_value() != y.has_value()) return std::unexpected(CmdError::bad_params("`x` and `y` go together"));
    const auto& [at, object] = *found;
    const float least = is_text_box(object) ? 18.0f : 4.0f;
    auto [cw, ch] = object_size(object);
    // The limits also apply to a current size that wasn't given: a picture 2 wide comes out 4
    // wide. A size that isn't finite becomes the least one.
    auto fit = [&](std::optional<float> given, float current) {
        const float v = given.value_or(current);
        return std::isfinite(v) ? std::clamp(v, least, 4000.0f) : least;
    };
    const float w = fit(p::f32(args, "width"), cw);
    const float h = fit(p::f32(args, "height"), ch);
    // Skipped when nothing changes, so a plain move makes no size edit.
    if (w != cw || h != ch) QW_TRY(edit_obj(s, at, [&](InlineObject& o) { set_object_size(o, w, h); }));
    doc::Pos now = at;
    if (x) {
        std::optional<std::size_t> page;
        if (const Json* p = p::member(args, "page"); p && p->is_number()) page = p::u64(args, "page");
        now = QW_TRY(move_object(s, at, page, *x, *y, w, h));
    }
    // The move may have put the object elsewhere in the text, so the selection is set anew around
    // the three offsets it takes.
    s.selection = Selection{now, doc::Pos{now.story, now.path, now.off + 3}};
    return reply_at(s, now);
}

// Inserts a copy right behind the original, selects the copy and lets bounds place it, so width,
// height and page in the arguments apply to the copy. x and y are checked first so that a bad call
// inserts nothing.
CmdResult copy_to(Session& s, const Json& args) {
    const auto found = first_selected(s);
    if (!found) return std::unexpected(none_selected());
    if (!p::f32(args, "x") || !p::f32(args, "y"))
        return std::unexpected(CmdError::bad_params("`x` and `y` are required"));
    const doc::Pos at = found->first;
    const doc::Pos after{at.story, at.path, at.off + 3};
    // Put in as a paste is: tracked while changes are tracked, with notes, comments and
    // bookmarks of its own.
    s.selection = Selection::caret(after);
    QW_TRY(paste::insert(s, s.doc.copy_range(at, after)));
    // bounds needs a layout that already contains the copy, or the move wouldn't find it.
    ++s.edit_generation;
    // With the original at offset 10, the original spans 10 to 13 and the copy 13 to 16.
    s.selection = Selection{after, doc::Pos{at.story, at.path, at.off + 6}};
    return bounds(s, args);
}

// Moves by a distance instead of to a place, without choosing a new anchor. A missing dx or dy
// counts as 0.
CmdResult nudge(Session& s, const Json& args) {
    const float dx = clamp_offset(p::f32(args, "dx").value_or(0));
    const float dy = clamp_offset(p::f32(args, "dy").value_or(0));
    // Has to come first: it turns an alignment into offsets, which dx and dy can then be added to.
    QW_TRY(unalign(s));
    const auto found = first_selected(s);
    if (!found) return std::unexpected(none_selected());
    const InlineObject moved = QW_TRY(edit_float(s, found->first, [&](doc::para::Float& g) {
        // The sum is limited again, as two values in range can leave it: 3990 + 20 is stored as
        // 4000.
        g.x = clamp_offset(g.x + dx);
        g.y = clamp_offset(g.y + dy);
    }));
    return Json{{"object", docjson::to_value(moved)}};
}

}  // namespace quirewell::engine::cmd::objects
