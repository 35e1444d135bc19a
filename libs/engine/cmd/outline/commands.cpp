// The outline commands: heading levels, promote, demote and moves through the paragraph
// commands, expanding and collapsing, selecting a heading with its content, the shown level,
// the display switches, closing the view and the state report.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/outline/outline_internal.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::outline {
namespace {

// Runs another command with an empty argument object, so the outline command's own arguments are
// not passed on. The flag is set first so that it is in place when the nested command starts.
CmdResult delegate(Session& s, const char* id) {
    s.join_previous = true;
    return s.run(id, Json::object());
}

// A level given as a number: read as a 32-bit float, as levels are, and taken when that is a
// whole number from 1 to 9.
std::optional<std::uint8_t> level_number(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const float f = static_cast<float>(v.get<double>());
    // The range is checked before the cast to a byte. 3 and 3.0 pass, while 0, 2.5 and 10 give
    // none.
    if (!std::isfinite(f) || f < 1 || f > 9 || f != std::floor(f)) return std::nullopt;
    return static_cast<std::uint8_t>(f);
}

// A block index is a JSON integer of no sign; a number written with a fraction or an exponent
// is none.
std::optional<std::size_t> block_arg(const Json& a) {
    // Indexing a constant JSON object by a missing key is undefined, so the key's presence has to
    // be tested first.
    if (!a.is_object() || !a.contains("block")) return std::nullopt;
    const Json& v = a["block"];
    if (v.is_number_unsigned()) return v.get<std::size_t>();
    // A JSON value built in code from a signed integer keeps the signed type even when it isn't
    // negative, so that form is accepted too.
    if (v.is_number_integer() && v.get<long long>() >= 0) return static_cast<std::size_t>(v.get<long long>());
    return std::nullopt;
}

// Keeps only the indexes of the collapsed list. The text hashes are dropped here and computed
// afresh when set_collapsed stores a set.
std::set<std::size_t> current_set(const Session& s) {
    std::set<std::size_t> out;
    for (const auto& [i, _] : s.view.outline.collapsed) out.insert(i);
    return out;
}

// Settles the show level, takes each target heading in order through `step` (the collapsed set,
// the level list, the heading, its subtree end) and stores the set.
template <class Step>
CmdResult each_target(Session& s, const Json& a, Step step) {
    // Settling resets the show level to 0, so the set must be stored afterwards even when there
    // are no targets; otherwise blocks the level had hidden would appear again. The levels are
    // read once, since `step` changes only the set. Targets share that set, so a later one sees
    // what an earlier one opened or closed.
    const auto ts = targets(s, a);
    auto set = settle_show_level(s);
    const auto lv = levels(s.doc.body, s.doc);
    for (std::size_t t : ts) step(set, lv, t, subtree_end(lv, t));
    set_collapsed(s, set);
    return sel_result(s);
}

}  // namespace

// The paths are gathered before the first change. The loop stops at the first paragraph that fails
// and returns its error.
CmdResult set_levels(Session& s, bool heading, std::uint8_t level) {
    auto [a, b] = s.selection.ordered();
    const auto paths = s.doc.paths_between(a, b);
    if (paths.empty()) return std::unexpected(CmdError::plain("select paragraphs to change their level"));
    for (const auto& path : paths) QW_TRY(para::set_heading(s, a.story, path, heading, level));
    return sel_result(s);
}

// Opens the target headings: with `whole` each one and every collapsed heading inside it;
// otherwise a collapsed one itself, else the highest collapsed headings shown inside it.
CmdResult expand(Session& s, const Json& a, bool whole) {
    return each_target(s, a, [&](std::set<std::size_t>& set, const auto& lv, std::size_t t, std::size_t end) {
        if (whole) {
            expand_all(set, lv, t);
            return;
        }
        // Erasing gives 1 when the heading was collapsed. Opening it is then the whole step, and
        // collapsed headings inside it stay closed until a later use.
        if (set.erase(t)) return;
        // The show level has been settled already, so 0 is passed and the set alone decides what
        // is hidden.
        const auto hid = hidden(lv, set, 0);
        std::vector<std::size_t> inside;
        for (std::size_t i = t + 1; i < end; ++i)
            if (set.contains(i) && !hid[i]) inside.push_back(i);
        if (inside.empty()) return;
        // 10 is one more than the deepest heading level, so any heading found lowers it. With
        // collapsed headings of levels 2, 3 and 2 shown inside, both of level 2 open now and the
        // one of level 3 waits for the next use.
        std::uint8_t top = 10;
        for (std::size_t i : inside) top = std::min(top, lv[i]);
        for (std::size_t i : inside)
            if (lv[i] == top) set.erase(i);
    });
}

// Closes the target headings that have content: with `whole` each one itself; otherwise the
// deepest open headings with content shown inside it, and the heading itself when none is left.
CmdResult collapse(Session& s, const Json& a, bool whole) {
    return each_target(s, a, [&](std::set<std::size_t>& set, const auto& lv, std::size_t t, std::size_t end) {
        // The subtree ends right after the heading, so there is nothing to hide and the heading is
        // not marked.
        if (end == t + 1) return;
        if (whole) {
            set.insert(t);
            return;
        }
        if (set.contains(t)) return;
        const auto hid = hidden(lv, set, 0);
        // Take a level 1 heading over a level 2 over a level 3 that has text. The first use closes
        // the level 3, the second the level 2, and the third finds nothing open inside and closes
        // the level 1 itself.
        std::vector<std::size_t> inside;
        for (std::size_t i = t + 1; i < end; ++i)
            if (lv[i] <= 9 && subtree_end(lv, i) > i + 1 && !set.contains(i) && !hid[i]) inside.push_back(i);
        if (inside.empty()) {
            set.insert(t);
            return;
        }
        std::uint8_t deep = 0;
        for (std::size_t i : inside) deep = std::max(deep, lv[i]);
        for (std::size_t i : inside)
            if (lv[i] == deep) set.insert(i);
    });
}

// Emptying the collapsed list lets the level alone decide what is hidden, until an expand or
// collapse settles it into collapsed headings again.
CmdResult show_level(Session& s, std::uint8_t level) {
    s.view.outline.showLevel = level;
    s.view.outline.collapsed.clear();
    return Json{{"showLevel", level}};
}

std::vector<std::size_t> targets(const Session& s, const Json& a) {
    const auto lv = levels(s.doc.body, s.doc);
    // A block given as an integer decides alone; any other value leaves it to the selection.
    if (const auto b = block_arg(a)) {
        // A block that is body text, a table or past the end gives no targets instead of falling
        // back to the selection.
        if (*b < lv.size() && lv[*b] <= 9) return {*b};
        return {};
    }
    auto [x, y] = s.selection.ordered();
    if (x.story != doc::StoryRef::Body() || y.story != doc::StoryRef::Body() || x.path.empty() || y.path.empty() ||
        lv.empty())
        return {};
    // The first path index is the top-level block, so a position inside a table counts as the
    // table's block.
    std::size_t first = x.path.ix[0], last = y.path.ix[0];
    // A selection that ends at the very start of a block doesn't take that block in: from block 2
    // to offset 0 of block 5 it covers 2 to 4. An end nested deeper, as in a table, keeps its
    // block.
    if (first < last && y.off == 0 && y.path.size() == 1) --last;
    last = std::min(last, lv.size() - 1);
    std::vector<std::size_t> out;
    for (std::size_t i = first; i <= last; ++i)
        if (lv[i] <= 9) out.push_back(i);
    if (!out.empty()) return out;
    // Starts one past the block because the test lowers the index before the body runs: from block
    // 3 it tries 3, 2, 1 and 0, then stops without the unsigned index being used after it wraps.
    for (std::size_t i = std::min(first, lv.size() - 1) + 1; i-- > 0;)
        if (lv[i] <= 9) return {i};
    return {};
}

// Marks as collapsed each shown heading whose content the show level hides completely, so that the
// same blocks stay hidden once the level is gone.
std::set<std::size_t> settle_show_level(Session& s) {
    auto set = current_set(s);
    auto& st = s.view.outline;
    if (st.showLevel >= 1 && st.showLevel <= 9) {
        const auto lv = levels(s.doc.body, s.doc);
        // Computed once, before the set grows. That holds through the loop, because a heading is
        // added only when its whole subtree is hidden already.
        const auto hid = hidden(lv, set, st.showLevel);
        for (std::size_t h = 0; h < lv.size(); ++h) {
            if (lv[h] > 9 || hid[h] || lv[h] > st.showLevel) continue;
            const std::size_t end = subtree_end(lv, h);
            if (end == h + 1) continue;
            // One shown block keeps the heading open. For levels 1, 2 and 10 with only the last
            // block hidden, the level 2 heading is collapsed and the level 1 heading is not.
            bool all = true;
            for (std::size_t i = h + 1; i < end; ++i) all = all && hid[i];
            if (all) set.insert(h);
        }
    }
    st.showLevel = 0;
    return set;
}

// The set must hold indexes into the body as it is now, since each hash is taken from the text at
// that index. The list comes out in ascending order.
void set_collapsed(Session& s, const std::set<std::size_t>& set) {
    auto& list = s.view.outline.collapsed;
    list.clear();
    for (std::size_t i : set)
        if (auto h = text_hash(s.doc.body, i)) list.emplace_back(i, *h);
}

CmdResult promote_to_heading1(Session& s, const Json&) { return set_levels(s, true, 1); }
CmdResult demote_to_body(Session& s, const Json&) { return set_levels(s, false, 0); }

// Body text is asked for by the word, in any letter case; the number 0 is refused.
CmdResult level(Session& s, const Json& a) {
    static constexpr std::string_view kDesc = R"({"level": 1-9 | "body"})";
    if (!a.is_object() || !a.contains("level"))
        return std::unexpected(CmdError::bad_params("`level` is required: " + std::string(kDesc)));
    const Json& v = a["level"];
    if (v.is_string() && base::ascii_iequal(v.get_ref<const std::string&>(), "body")) return set_levels(s, false, 0);
    if (auto n = level_number(v)) return set_levels(s, true, *n);
    return std::unexpected(CmdError::bad_params("`level` must be 1\u20139 or \"body\": " + std::string(kDesc)));
}

CmdResult promote(Session& s, const Json&) { return delegate(s, "para.promote"); }
CmdResult demote(Session& s, const Json&) { return delegate(s, "para.demote"); }
CmdResult move_up(Session& s, const Json&) { return delegate(s, "para.moveUp"); }
CmdResult move_down(Session& s, const Json&) { return delegate(s, "para.moveDown"); }

CmdResult expand(Session& s, const Json& a) { return expand(s, a, false); }
CmdResult collapse(Session& s, const Json& a) { return collapse(s, a, false); }
// The first target decides for all: if it is collapsed, every target is opened whole, otherwise
// every target is closed whole.
CmdResult toggle(Session& s, const Json& a) {
    const auto ts = targets(s, a);
    const bool open = !ts.empty() && current_set(s).contains(ts.front());
    return open ? expand(s, a, true) : collapse(s, a, true);
}

CmdResult select_subtree(Session& s, const Json& a) {
    std::size_t block;
    if (auto b = block_arg(a)) {
        block = *b;
    } else {
        auto [x, y] = s.selection.ordered();
        if (x.story != doc::StoryRef::Body() || y.story != doc::StoryRef::Body() || x.path.empty() || y.path.empty())
            return std::unexpected(CmdError::plain("put the caret in the body text"));
        block = x.path.ix[0];
    }
    const auto lv = levels(s.doc.body, s.doc);
    if (block >= lv.size()) return std::unexpected(CmdError::bad_params("`block` is past the end of the document"));
    // The subtree end is one past the last block. For levels 1, 2, 10, 1 and block 0 it is 3, so
    // the selection ends in block 2. A block that is no heading is selected alone.
    const std::size_t last = lv[block] <= 9 ? subtree_end(lv, block) - 1 : block;
    doc::Pos focus;
    if (const auto* p = s.doc.body[last]->para())
        focus = doc::Pos::body(static_cast<std::uint32_t>(last), p->text.size());
    else
        focus = s.doc.clamp(doc::Pos::body(static_cast<std::uint32_t>(last + 1), 0));
    s.selection = Selection{s.doc.clamp(doc::Pos::body(static_cast<std::uint32_t>(block), 0)), focus};
    s.goal_x.reset();
    return sel_result(s);
}

// The word "all" becomes level 0, which a number can't ask for.
CmdResult show_level_cmd(Session& s, const Json& a) {
    if (!a.is_object() || !a.contains("level"))
        return std::unexpected(CmdError::bad_params("`level` is required: 1\u20139 or \"all\""));
    const Json& v = a["level"];
    if (v.is_string() && base::ascii_iequal(v.get_ref<const std::string&>(), "all")) return show_level(s, 0);
    if (auto n = level_number(v)) return show_level(s, *n);
    return std::unexpected(CmdError::bad_params("`level` must be 1\u20139 or \"all\""));
}

// Defines one handler for each fixed level, since a handler takes only the session and its
// arguments.
#define QW_SHOW_LEVEL(n) \
    CmdResult show_level##n(Session& s, const Json&) { return show_level(s, n); }
QW_SHOW_LEVEL(1)
QW_SHOW_LEVEL(2)
QW_SHOW_LEVEL(3)
QW_SHOW_LEVEL(4)
QW_SHOW_LEVEL(5)
QW_SHOW_LEVEL(6)
QW_SHOW_LEVEL(7)
QW_SHOW_LEVEL(8)
QW_SHOW_LEVEL(9)
#undef QW_SHOW_LEVEL
CmdResult show_all(Session& s, const Json&) { return show_level(s, 0); }

// Without a `value` the switch flips. The right side is worked out from the old flag before the
// reference is written.
CmdResult first_line_only(Session& s, const Json& a) {
    auto& f = s.view.outline.firstLineOnly;
    f = p::bool_(a, "value").value_or(!f);
    return Json{{"value", f}};
}

// The stored flag says hide, while the argument and the reply say show, so both are inverted: a
// `value` of true stores false and replies true.
CmdResult show_formatting(Session& s, const Json& a) {
    auto& hide = s.view.outline.hideFormatting;
    if (auto v = p::bool_(a, "value"))
        hide = !*v;
    else
        hide = !hide;
    return Json{{"value", !hide}};
}

CmdResult close(Session& s, const Json&) { return s.run("view.printLayout", Json::object()); }

// Only reads: the show level goes to `hidden` as stored instead of being settled, so asking for
// the state changes nothing in the view.
CmdResult state(Session& s, const Json&) {
    const auto& st = s.view.outline;
    const auto lv = levels(s.doc.body, s.doc);
    const auto hid = hidden(lv, current_set(s), st.showLevel);
    Json collapsed = Json::array(), shown = Json::array();
    for (const auto& [i, _] : st.collapsed) collapsed.push_back(i);
    for (std::size_t i = 0; i < hid.size(); ++i)
        if (!hid[i]) shown.push_back(i);
    Json out = Json::object();
    out["collapsed"] = collapsed;
    out["firstLineOnly"] = st.firstLineOnly;
    out["levels"] = lv;
    out["showFormatting"] = !st.hideFormatting;
    out["showLevel"] = st.showLevel;
    out["shown"] = shown;
    return out;
}

}  // namespace quirewell::engine::cmd::outline
