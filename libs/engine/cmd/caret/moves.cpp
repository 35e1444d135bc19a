// Caret moves: by character (logical or visual), word, line, paragraph, page and story, and to
// a position or a point of a page.
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/bidi.hpp"
#include "engine/cmd/caret/caret.hpp"
#include "engine/cmd/caret/caret_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::caret {
namespace {

// Only a JSON true extends: a missing key, a number, a string or arguments that are not an object
// all count as false.
bool extend_of(const Json& args) {
    if (!args.is_object()) return false;
    auto it = args.find("extend");
    return it != args.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// goal_x is left alone here, because vert ends with this call and must keep the x it remembers;
// moves that should forget it reset it themselves.
void apply(Session& s, const doc::Pos& to, bool extend) {
    if (!extend) s.selection.anchor = to;
    s.selection.focus = to;
    s.typing_props.reset();
}

// The step starts from the focus even when text is selected, so a move without "extend" drops the
// selection and goes on from its moving end.
CmdResult mv(Session& s, const Json& args, Step step) {
    const bool extend = extend_of(args);
    s.goal_x.reset();
    apply(s, step(s, s.selection.focus), extend);
    return sel_result(s);
}

namespace {

bool rtl_para(const Session& s, const doc::para::Paragraph& p) { return s.doc.styles.resolve_para_in(p.props).bidi; }

// Whole ranges are tested rather than each character's direction, so digits and marks inside these
// ranges count too.
bool is_rtl_char(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Whether the text holds a right-to-left character. Only the bytes that can begin the UTF-8 form
// of one (the lead bytes of U+0580 to U+08FF, U+FB00 to U+FEFF, U+10000 to U+10FFF and U+1E000 to
// U+1EFFF) are decoded; the rest are passed over as fast as they can be read.
bool holds_rtl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Skips ASCII, continuation bytes and the lead bytes of lower characters. U+05D0, stored
        // as D7 90, passes here, counts as a lead byte and is then decoded and accepted.
        if (b < 0xD6) continue;
        // A lead byte at the very end gets 0 as its successor, so nothing is read past the text.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const bool lead = (b <= 0xDF) || (b == 0xE0 && next >= 0xA0 && next <= 0xA3) ||
                          (b == 0xEF && next >= 0xAC && next <= 0xBB) || (b == 0xF0 && (next == 0x90 || next == 0x9E));
        // The lead-byte test lets through a little too much, for instance U+0580, so the decoded
        // character has the last word.
        if (lead && is_rtl_char(base::utf8::decode(text, i).cp)) return true;
    }
    return false;
}

// Left and Right step in screen order in a right-to-left paragraph and in one whose text holds a
// right-to-left character, on every line of it; elsewhere they step through the text.
bool visual_move(const Session& s, const doc::para::Paragraph& p) { return rtl_para(s, p) || holds_rtl(p.text); }

}  // namespace

CmdResult lr(Session& s, const Json& args, bool leftward) {
    const bool extend = extend_of(args);
    const doc::Pos focus = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(focus.story, focus.path);
    // A plain arrow key on a selection only collapses it and takes no step. The side is chosen by
    // the screen: in a right-to-left paragraph the end of the text lies to the left, so Left goes
    // to the end and Right to the start.
    if (!extend && !s.selection.is_caret()) {
        auto [start, end] = s.selection.ordered();
        bool to_end;
        if (p) {
            const bool rtl = rtl_para(s, *p);
            to_end = (leftward && rtl) || (!leftward && !rtl);
        } else {
            to_end = !leftward;
        }
        s.selection = Selection::caret(to_end ? end : start);
        s.goal_x.reset();
        return sel_result(s);
    }
    // Without a paragraph, or in purely left-to-right text, the logical step is enough and no
    // layout is asked for.
    if (!p || !visual_move(s, *p)) return mv(s, args, leftward ? left : right);

    s.goal_x.reset();
    // The logical step is the fallback; it stands when there is no layout, no visual_step service,
    // or an answer that is neither an offset nor an edge.
    doc::Pos to = leftward ? left(s, focus) : right(s, focus);
    auto laid = s.layout_for({focus, std::nullopt});
    if (laid && s.services.layout.visual_step) {
        const VisualStep v = s.services.layout.visual_step(*laid, focus, leftward, s.caret_page);
        if (v.kind == VisualStep::Kind::offset) {
            to = doc::Pos{focus.story, focus.path, v.off};
        } else if (v.kind == VisualStep::Kind::edge) {
            // Leaving a line on the left goes on in the text if the line runs right to left, and
            // back if it runs left to right. Right is the reverse: with rtl set, Right gives false
            // == true, so it goes back.
            const bool forward = leftward == v.rtl;
            if (forward && !v.line.last) {
                to = doc::Pos{focus.story, focus.path, v.line.end};
            } else if (forward) {
                // Stepping from the paragraph's end, not from the focus, is what crosses into the
                // next shown paragraph; in the last one the caret ends up at the end of the text.
                to = right(s, doc::Pos{focus.story, focus.path, p->text.size()});
            } else if (v.line.start > 0) {
                // One character before the line's start, because the start offset itself belongs
                // to the line being left.
                to = doc::Pos{focus.story, focus.path, p->prev_boundary(static_cast<std::size_t>(v.line.start))};
            } else {
                // From offset 0, left goes to the end of the previous shown paragraph, or stays at
                // 0 if there is none.
                to = left(s, doc::Pos{focus.story, focus.path, 0});
            }
        }
    }
    apply(s, to, extend);
    return sel_result(s);
}

// Without a layout or line bounds the focus stays put, but the common ending still runs, so a
// selection collapses to it unless extending.
CmdResult line(Session& s, const Json& args, bool start) {
    const bool extend = extend_of(args);
    doc::Pos to = s.selection.focus;
    auto laid = s.layout_for({to, std::nullopt});
    if (laid && s.services.layout.line_bounds)
        if (auto b = s.services.layout.line_bounds(*laid, s.selection.focus, s.caret_page))
            to = start ? b->first : b->second;
    s.goal_x.reset();
    apply(s, to, extend);
    return sel_result(s);
}

CmdResult vert(Session& s, const Json& args, int direction) {
    const bool extend = extend_of(args);
    const LayoutService& ls = s.services.layout;
    const doc::Pos focus = s.selection.focus;
    // The pages laid out so far serve while they hold the caret's page and the next.
    auto laid = s.layout_for({focus, std::nullopt});
    std::optional<std::pair<doc::Pos, float>> found;
    // The x that was aimed for goes in and comes back to be stored, so a run of Up or Down through
    // a short line returns to its column on the next long one.
    if (laid && ls.vertical) found = ls.vertical(*laid, focus, s.goal_x, direction, s.caret_page);
    doc::Pos to;
    if (found) {
        to = found->first;
        s.goal_x = found->second;
    } else {
        // With no line to go to, or no layout, the move runs to the start or end of the story.
        to = direction < 0 ? s.doc.start_of(focus.story) : s.doc.end_of(focus.story);
    }
    // The page is looked up for the new position, so that the next move starts from the page where
    // the caret now stands.
    if (laid && ls.caret_on)
        if (auto c = ls.caret_on(*laid, to, s.caret_page)) s.caret_page = c->page;
    apply(s, to, extend);
    return sel_result(s);
}

CmdResult page(Session& s, const Json& args, int direction) {
    const bool extend = extend_of(args);
    const LayoutService& ls = s.services.layout;
    const doc::Pos focus = s.selection.focus;
    auto laid = s.layout_for({focus, std::nullopt});
    // Paging needs the layout; without it, or without a caret box, the selection is returned
    // unchanged.
    if (!laid || !ls.caret_on || !ls.page_count) return sel_result(s);
    auto box = ls.caret_on(*laid, focus, s.caret_page);
    if (!box) return sel_result(s);
    const std::size_t pages = ls.page_count(*laid);
    // The target stays within the pages there are: on the last of 5 pages (index 4), Page Down
    // gives min(5, 4) = 4.
    std::size_t target = box->page;
    if (direction < 0)
        target = target > 0 ? target - 1 : 0;
    else if (pages > 0)
        target = std::min(target + 1, pages - 1);
    // The caret aims for the same x and y on the target page, one unit below the top of its box;
    // if nothing is hit there, the focus keeps its position.
    doc::Pos to = focus;
    if (ls.hit)
        if (auto h = ls.hit(*laid, target, focus.story, box->x, box->y + 1)) to = *h;
    s.caret_page = target;
    apply(s, to, extend);
    return sel_result(s);
}

namespace {

// A page index from JSON: finite and not negative, fractions cut, huge values the largest index.
std::optional<std::size_t> page_index(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    if (v.is_number_unsigned()) return static_cast<std::size_t>(v.get<uint64_t>());
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < 0) return std::nullopt;
        return static_cast<std::size_t>(i);
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0) return std::nullopt;
    // This is 2 to the 64th. The test must precede the cast, since converting a double that size_t
    // can't hold is undefined. 2.7 becomes page 2.
    if (d >= 18446744073709551616.0) return SIZE_MAX;
    return static_cast<std::size_t>(d);
}

std::optional<float> page_point(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    // Finiteness is tested after narrowing, so a double too large for a float, such as 1e300, is
    // refused as well.
    const float f = static_cast<float>(v.get<double>());
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

// Whether the paragraph lies in a table cell that a merge from the row above covers (at any
// depth of nested tables): such a cell shows no text, so the caret passes it by.
bool covered(const Session& s, const doc::StoryRef& story, const doc::Path& path) {
    // Climbs from the innermost cell outwards, since a covered outer cell hides the tables nested
    // in it too.
    for (auto c = path.cell(); c; c = c->table.cell()) {
        const doc::table::Table* t = s.doc.table(story, c->table);
        if (t && c->row < t->rows.size() && c->cell < t->rows[c->row].cells.size() &&
            t->rows[c->row].cells[c->cell].props->vmerge == doc::props::VMerge::continue_)
            return true;
    }
    return false;
}

// The paragraph before or after, passing over those in covered cells.
std::optional<doc::Path> prev_shown(const Session& s, const doc::Pos& p) {
    auto prev = s.doc.prev_para(p.story, p.path);
    while (prev && covered(s, p.story, *prev)) prev = s.doc.prev_para(p.story, *prev);
    return prev;
}
std::optional<doc::Path> next_shown(const Session& s, const doc::Pos& p) {
    auto next = s.doc.next_para(p.story, p.path);
    while (next && covered(s, p.story, *next)) next = s.doc.next_para(p.story, *next);
    return next;
}

}  // namespace

// At offset 0 the step crosses to the end of the previous shown paragraph; at the start of the
// story the position comes back unchanged, which callers rely on instead of an error.
doc::Pos left(const Session& s, const doc::Pos& p) {
    const doc::para::Paragraph* para = s.doc.para(p.story, p.path);
    if (para && p.off > 0) return doc::Pos{p.story, p.path, para->prev_boundary(static_cast<std::size_t>(p.off))};
    if (auto prev = prev_shown(s, p)) return doc::Pos{p.story, *prev, s.doc.para(p.story, *prev)->text.size()};
    return p;
}

doc::Pos right(const Session& s, const doc::Pos& p) {
    const doc::para::Paragraph* para = s.doc.para(p.story, p.path);
    if (para && p.off < para->text.size())
        return doc::Pos{p.story, p.path, para->next_boundary(static_cast<std::size_t>(p.off))};
    if (auto next = next_shown(s, p)) return doc::Pos{p.story, *next, 0};
    return p;
}

// At the end of a paragraph the step is a plain right, so crossing into the next paragraph is a
// stop of its own.
doc::Pos zuva_right(const Session& s, const doc::Pos& p) {
    const doc::para::Paragraph* para = s.doc.para(p.story, p.path);
    if (para && p.off < para->text.size())
        return doc::Pos{p.story, p.path, para->zuva_end(static_cast<std::size_t>(p.off))};
    return right(s, p);
}

doc::Pos zuva_left(const Session& s, const doc::Pos& p) {
    const doc::para::Paragraph* para = s.doc.para(p.story, p.path);
    if (!para || p.off == 0) return left(s, p);
    const std::string& t = para->text;
    // The offset may lie past the text or inside a character; it is brought back to a boundary
    // before anything is decoded.
    std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(p.off), t.size());
    while (i > 0 && !base::utf8::is_boundary(t, i)) --i;
    // Two passes backwards: first over the characters that don't count as zuva, then over those
    // that do. If only letters count, "foo, bar" from offset 5 goes to 3 and then to 0.
    auto before = [&](std::size_t at) { return base::utf8::decode(t, base::utf8::prev_boundary(t, at)).cp; };
    while (i > 0 && !doc::bidi::is_zuva_char(before(i))) i = base::utf8::prev_boundary(t, i);
    while (i > 0 && doc::bidi::is_zuva_char(before(i))) i = base::utf8::prev_boundary(t, i);
    return doc::Pos{p.story, p.path, i};
}

// From inside a paragraph the first step goes to its own start; only from there does the next
// reach the paragraph before.
doc::Pos para_up(const Session& s, const doc::Pos& p) {
    if (p.off > 0) return doc::Pos{p.story, p.path, 0};
    if (auto prev = prev_shown(s, p)) return doc::Pos{p.story, *prev, 0};
    return doc::Pos{p.story, p.path, 0};
}

// In the last paragraph there is no next start, so the caret goes to the end of the text.
doc::Pos para_down(const Session& s, const doc::Pos& p) {
    if (auto next = next_shown(s, p)) return doc::Pos{p.story, *next, 0};
    const doc::para::Paragraph* para = s.doc.para(p.story, p.path);
    return doc::Pos{p.story, p.path, para ? para->text.size() : 0};
}

bool rtl_para(const Session& s, const doc::Pos& p) {
    const doc::para::Paragraph* para = s.doc.para(p.story, p.path);
    return para && rtl_para(s, *para);
}

CmdResult set(Session& s, const Json& args) {
    std::optional<doc::Pos> at;
    // "pos" wins if both forms are given, and a malformed one fails at once without trying the
    // page point.
    if (args.is_object() && args.contains("pos")) {
        at = parse_pos(args["pos"]);
        if (!at) return std::unexpected(CmdError::bad_params("bad `pos`"));
    } else if (args.is_object() && args.contains("page") && args.contains("x") && args.contains("y")) {
        auto pg = page_index(args["page"]);
        auto x = page_point(args["x"]), y = page_point(args["y"]);
        if (pg && x && y) {
            const doc::StoryRef story = story_param(s, args);
            s.caret_page = *pg;
            auto laid = s.layout();
            if (laid && s.services.layout.hit) at = s.services.layout.hit(*laid, *pg, story, *x, *y);
            if (!at) return std::unexpected(CmdError::bad_params("no text on that page"));
        }
    }
    // Also reached when page, x and y are all present but one of them is not a usable number.
    if (!at) return std::unexpected(CmdError::bad_params("`pos` or `page`/`x`/`y` required"));
    s.goal_x.reset();
    // The position may come straight from the caller's JSON and point outside the document, so it
    // is clamped before it becomes the selection.
    apply(s, s.doc.clamp(*at), extend_of(args));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::caret
