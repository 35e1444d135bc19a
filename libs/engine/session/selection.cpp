// The selection: order, clamping, selected text, typing properties, cell ranges and go-back.
#include <algorithm>
#include <optional>

#include "doc/edit/edit.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph_internal.hpp"
#include "engine/cmd/equation/editing.hpp"
#include "engine/session.hpp"

namespace quirewell::engine {

std::pair<doc::Pos, doc::Pos> Selection::ordered() const {
    if (!(focus < anchor)) return {anchor, focus};
    return {focus, anchor};
}

std::vector<std::pair<std::size_t, std::size_t>> CellRange::cells(const doc::table::Table& table) const {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t r = first_row; r <= last_row && r < table.rows.size(); ++r) {
        uint64_t start = 0;
        const auto& cells = table.rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            uint64_t span = std::min<uint32_t>(cells[c].props->columns(), 63);
            if (start <= last_col && start + span > first_col) out.emplace_back(r, c);
            start += span;
        }
    }
    return out;
}

Selection Session::sel_ends() const {
    if (widened && widened->widened == selection) return widened->from;
    return selection;
}

void Session::clamp_selection() {
    selection.anchor = doc.clamp(selection.anchor);
    selection.focus = doc.clamp(selection.focus);
    if (math) {
        const doc::para::Paragraph* p = doc.para(math->at.story, math->at.path);
        const doc::para::InlineObject* o = p ? p->object_at(static_cast<std::size_t>(math->at.off)) : nullptr;
        if (const auto* eq = o ? o->as<doc::para::obj::Equation>() : nullptr) {
            namespace eqn = cmd::equation;
            math->caret = doc::math_edit::clamp(eqn::nodes_of(*eq), math->caret);
        } else {
            math.reset();
        }
    }
}

namespace {

// The body text of the content between two positions.
std::string range_text(const doc::Document& d, const doc::Pos& a, const doc::Pos& b) {
    return d.copy_range(a, b).to_document().story_text(doc::StoryRef::Body(), false);
}

}  // namespace

std::string Session::selected_text() const {
    if (auto segs = column_segments()) {
        std::string out;
        for (std::size_t i = 0; i < segs->size(); ++i) {
            if (i) out += '\n';
            auto [a, b] = (*segs)[i];
            if (b < a) std::swap(a, b);
            out += range_text(doc, a, b);
        }
        return out;
    }
    auto [start, end] = selection.ordered();
    return range_text(doc, start, end);
}

namespace {

// Moves the ends along over `bytes` of content put in at `at`, so that the selection covers
// the same text: an end after the place moves; an end at it moves when it is the caret or
// the selection's start, and stays when it is the selection's end (what goes in there
// stays outside the selection).
void follow_insertion(Selection& sel, const doc::Pos& at, std::uint64_t bytes) {
    doc::Pos& anchor = sel.anchor;
    doc::Pos& focus = sel.focus;
    const bool caret = sel.is_caret();
    const bool anchor_first = !(focus < anchor);
    auto follow = [&](doc::Pos& end, bool first) {
        if (end.story != at.story || end.path != at.path || end.off < at.off) return;
        if (end.off > at.off || caret || first) end.off += bytes;
    };
    follow(anchor, anchor_first);
    follow(focus, !anchor_first);
}

}  // namespace

std::expected<doc::Pos, doc::DocError> Session::insert_mark(const doc::Pos& at, doc::para::InlineObject mark,
                                                            const doc::props::CharProps& props) {
    auto after = doc.insert_object(at, std::move(mark), props);
    if (after && after->story == at.story && after->path == at.path && after->off > at.off)
        follow_insertion(selection, at, after->off - at.off);
    return after;
}

bool Session::selects_whole_story() const {
    auto [start, end] = selection.ordered();
    doc::StoryRef story = selection.focus.story;
    return start == doc.start_of(story) && end == doc.end_of(story);
}

std::optional<CellRange> Session::cell_range() const {
    if (!column_block || column_block->made_for != selection || !column_block->cells) return std::nullopt;
    return column_block->cells;
}

std::optional<std::vector<std::pair<doc::Pos, doc::Pos>>> Session::column_segments() const {
    if (!column_block || column_block->made_for != selection) return std::nullopt;
    if (column_block->cells && column_block->cells->rows) return std::nullopt;
    return column_block->segments;
}

doc::props::CharProps Session::typing_props_at() const {
    if (typing_props) return *typing_props;
    const doc::para::Paragraph* p = doc.para(selection.focus.story, selection.focus.path);
    if (!p) return {};
    const std::size_t off = static_cast<std::size_t>(selection.focus.off);
    // The reference run: the first run at offset 0, else the run holding the character before
    // the caret (an empty run exactly at the caret is skipped); the mark when there is none.
    // A run of range markers only has no look to pass on: the text's run next to them does,
    // the one before them first unless the caret is at the paragraph's start.
    const auto& runs = p->runs;
    const std::size_t count = runs.size();
    // Whether run i, starting at byte `start`, holds only range markers (bookmarks, comment
    // ranges, editing permissions): marks of no look of their own, which files give no formatting
    // (a heading's bookmark, the suite's last-edit mark before a title's first letter).
    const auto only_markers = [&](std::size_t i, std::size_t start) {
        return runs[i].len > 0 &&
               doc::para::only_objects(*p, start, start + runs[i].len,
                                       [](const doc::para::InlineObject* o) { return o && o->is_range_marker(); });
    };
    const auto has_look = [&](std::size_t i, std::size_t start) { return runs[i].len > 0 && !only_markers(i, start); };
    std::optional<std::size_t> chosen;
    std::size_t chosen_start = 0;
    if (off == 0) {
        if (count > 0) chosen = 0;
    } else {
        for (std::size_t i = 0, start = 0; i < count; start += runs[i].len, ++i)
            if (start + runs[i].len >= off && !(runs[i].len == 0 && start == off)) {
                chosen = i;
                chosen_start = start;
                break;
            }
    }
    if (chosen && only_markers(*chosen, chosen_start)) {
        const std::size_t at = *chosen;
        chosen.reset();
        for (std::size_t i = at, start = chosen_start; off > 0 && i > 0 && !chosen;) {
            --i;
            start -= runs[i].len;
            if (has_look(i, start)) chosen = i;
        }
        for (std::size_t i = at + 1, start = chosen_start + runs[at].len; i < count && !chosen;
             start += runs[i].len, ++i)
            if (has_look(i, start)) chosen = i;
    }
    const doc::props::CharProps* ref = chosen ? &*runs[*chosen].props : &*p->mark;
    doc::props::CharProps out = *ref;
    if (!out.link) return out;
    if (off > 0 && off < p->text.size()) {
        // Typing inside a link continues it when the character after the caret has the same link.
        std::size_t start = 0;
        for (const auto& run : p->runs) {
            std::size_t end = start + run.len;
            if (start <= off && off < end) {
                if (run.props->link == out.link) return out;
                break;
            }
            start = end;
        }
    }
    out.link.reset();
    if (out.style && *out.style == "Hyperlink") out.style.reset();
    return out;
}

std::optional<doc::Pos> Session::go_back() {
    if (go_back_list.empty()) return std::nullopt;
    if (go_back_list.size() == 1) {
        ++go_back_cursor;
        return doc.clamp(go_back_list.front());
    }
    std::size_t n = go_back_list.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t back = go_back_cursor % n;
        ++go_back_cursor;
        doc::Pos p = doc.clamp(go_back_list[n - 1 - back]);
        if (p != selection.focus) return p;
    }
    return doc.clamp(go_back_list.back());
}

}  // namespace quirewell::engine
