// The outline view's state: levels, hidden blocks, text hashes and keeping collapsed headings
// attached to their headings after every command.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/siphash.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/outline/after.hpp"
#include "engine/cmd/outline/outline_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "layout/hit/hit.hpp"
#include "layout/outline/outline.hpp"

namespace quirewell::engine::cmd::outline {

// Works out which body blocks the outline view shows, moves a selection past its visible
// neighbours, and repairs the view's state after a command. Nearly everything starts from one
// level per block, where 1 to 9 is a heading and anything above is body text; `hidden` turns these
// levels, the collapsed headings and the shown level into one flag per block. Collapsed headings
// are kept as pairs of block index and text hash, so `after_command` can find a heading again once
// edits have shifted the indexes. Levels and flags describe the body at one moment and must be
// computed anew after blocks change.
std::vector<std::uint8_t> levels(const doc::Blocks& body, const doc::Document& d) {
    return layout::outline::levels(body, d);
}

std::vector<bool> hidden(const std::vector<std::uint8_t>& levels, const std::set<std::size_t>& collapsed,
                         std::uint8_t show_level) {
    // The layout's own rule decides what is hidden, so commands and the drawn view agree; only the
    // two fields that matter here are filled in.
    layout::OutlineView view;
    view.collapsed = collapsed;
    view.show_level = show_level;
    return layout::outline::hidden(levels, view);
}

std::optional<std::uint64_t> text_hash(const doc::Blocks& body, std::size_t index) {
    // An index past the end and a block that isn't a paragraph, such as a table, both give no
    // hash.
    if (index >= body.size()) return std::nullopt;
    const auto* p = body[index]->para();
    if (!p) return std::nullopt;
    std::string bytes = p->text;
    // The byte 0xFF can't occur in UTF-8 text, so it marks the end of the text unambiguously. Only
    // the text is hashed: a change of level keeps the hash, and two headings with the same words
    // share it.
    bytes += '\xFF';
    return base::siphash13(base::SipKey{0, 0}, bytes);
}

std::size_t subtree_end(const std::vector<std::uint8_t>& levels, std::size_t heading) {
    // The subtree runs to the next block of the same or a higher rank. With levels 1, 2, 3, 2, 1
    // and heading 1, block 2 (level 3) belongs to it and block 3 (level 2) ends it, so the result
    // is 3. Body text counts as deeper than any heading. The end is exclusive.
    std::size_t i = heading + 1;
    while (i < levels.size() && levels[i] > levels[heading]) ++i;
    return i;
}

void expand_all(std::set<std::size_t>& collapsed, const std::vector<std::uint8_t>& levels, std::size_t heading) {
    if (heading >= levels.size()) return;
    // A heading opens together with every collapsed heading below it, not just itself; a body text
    // block covers only its own index.
    const std::size_t end = levels[heading] < 10 ? subtree_end(levels, heading) : heading + 1;
    for (std::size_t i = heading; i < end; ++i) collapsed.erase(i);
}

std::optional<std::size_t> best_heading(const std::vector<uint8_t>& levels, const std::set<std::size_t>& claimed,
                                        const std::vector<std::optional<uint64_t>>& hashes,
                                        std::size_t remembered_index, uint64_t remembered_hash, std::size_t first,
                                        std::size_t end) {
    // Two headings may share a text, so the one nearest to the remembered index wins. The
    // comparison is strict, so on a tie the earlier one stays: remembered at 5 with matches at 3
    // and 7, the result is 3.
    std::optional<std::size_t> best;
    std::size_t best_d = 0;
    for (std::size_t i = first; i < end && i < levels.size(); ++i) {
        if (levels[i] < 1 || levels[i] > 9 || claimed.contains(i)) continue;
        if (i >= hashes.size() || hashes[i] != remembered_hash) continue;
        // Subtracts the smaller from the larger, since the indexes are unsigned and a negative
        // difference would wrap.
        std::size_t d = i > remembered_index ? i - remembered_index : remembered_index - i;
        if (!best || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

doc::Pos block_end(const doc::Document& d, std::size_t index) {
    if (index < d.body.size())
        if (const auto* p = d.body[index]->para())
            return doc::Pos::body(static_cast<std::uint32_t>(index), p->text.size());
    // A block without text of its own, such as a table, has no end offset, so the start of the
    // block after it is used, clamped to a position the document has.
    return d.clamp(doc::Pos::body(static_cast<std::uint32_t>(index + 1), 0));
}

namespace {

std::set<std::size_t> collapsed_set(const OutlineState& st) {
    std::set<std::size_t> out;
    for (const auto& [i, _] : st.collapsed) out.insert(i);
    return out;
}

// The selected block range: the end's paragraph left out when the selection only reaches its
// start.
std::optional<std::pair<std::size_t, std::size_t>> selected_blocks(const Session& s) {
    auto [a, b] = s.selection.ordered();
    if (a.story != doc::StoryRef::Body() || b.story != doc::StoryRef::Body() || a.path.empty() || b.path.empty())
        return std::nullopt;
    std::size_t first = a.path.ix[0], last = b.path.ix[0];
    // Applies only to a top-level end position; offset 0 inside a table cell still means the
    // selection has entered that table.
    if (first < last && b.off == 0 && b.path.size() == 1) --last;
    // Must come before the next line, where size() - 1 would wrap on an empty body.
    if (s.doc.body.empty()) return std::nullopt;
    last = std::min<std::size_t>(last, s.doc.body.size() - 1);
    return std::pair{first, last};
}

bool in_view(const Session& s) { return s.view.mode == ViewMode::outline; }

}  // namespace

std::vector<std::pair<std::size_t, std::uint8_t>> hidden_subheadings(const Session& s) {
    std::vector<std::pair<std::size_t, std::uint8_t>> out;
    const auto& st = s.view.outline;
    if (!in_view(s) || st.collapsed.empty()) return out;
    auto range = selected_blocks(s);
    if (!range) return out;
    const auto lv = levels(s.doc.body, s.doc);
    const auto hid = hidden(lv, collapsed_set(st), st.showLevel);
    // Collapsed headings can be nested, so one hidden subheading may lie in two subtrees; the set
    // reports it once.
    std::set<std::size_t> seen;
    for (const auto& [h, _] : st.collapsed) {
        if (h < range->first || h > range->second || h >= lv.size() || lv[h] > 9) continue;
        for (std::size_t i = h + 1; i < subtree_end(lv, h); ++i)
            if (lv[i] <= 9 && hid[i] && seen.insert(i).second) out.emplace_back(i, lv[i]);
    }
    return out;
}

std::optional<CmdResult> move_shown(Session& s, bool up) {
    if (!in_view(s)) return std::nullopt;
    const auto& sel = s.selection;
    // Both ends must be in top-level body paragraphs, because the mapping below replaces the whole
    // path with a single block index. A selection in a table or another story is left to the
    // caller.
    for (const doc::Pos* p : {&sel.anchor, &sel.focus})
        if (p->story != doc::StoryRef::Body() || p->path.size() != 1) return std::nullopt;
    auto range = selected_blocks(s);
    if (!range) return std::nullopt;
    const auto lv = levels(s.doc.body, s.doc);
    const auto hid = hidden(lv, collapsed_set(s.view.outline), s.view.outline.showLevel);
    const std::size_t n = lv.size();
    const std::size_t first = range->first;
    std::size_t g = range->second;
    while (g + 1 < n && hid[g + 1]) ++g;
    // Moving down, the neighbour is the next visible block with the hidden ones after it.
    // Selecting 1..2 with neighbour 3..4 rotates 1..4 around 3: A B C D E becomes A D E B C, and
    // the shift is +2.
    std::size_t lo, hi, mid;  // the span lo..hi rotated so that `mid` comes first
    std::ptrdiff_t shift;
    if (!up) {
        if (g + 1 >= n) return CmdResult(std::unexpected(CmdError::plain("already at the bottom")));
        std::size_t l = g + 1;
        while (l + 1 < n && hid[l + 1]) ++l;
        lo = first, hi = l, mid = g + 1, shift = static_cast<std::ptrdiff_t>(l - g);
    } else {
        // Moving up, the neighbour is the nearest visible block above; hidden blocks between it
        // and the selection travel with it.
        std::optional<std::size_t> p;
        for (std::size_t i = first; i-- > 0;)
            if (!hid[i]) {
                p = i;
                break;
            }
        if (!p) return CmdResult(std::unexpected(CmdError::plain("already at the top")));
        lo = *p, hi = g, mid = first, shift = static_cast<std::ptrdiff_t>(*p) - static_cast<std::ptrdiff_t>(first);
    }
    auto list = s.doc.container_mut(doc::StoryRef::Body(), doc::Path::top(0));
    if (!list) return CmdResult(std::unexpected(CmdError::plain(list.error().message())));
    auto& blocks = **list;
    if (g >= blocks.size() || hi >= blocks.size() || lo > hi)
        return CmdResult(std::unexpected(CmdError::plain("bad range")));
    // Checked over the whole span before anything moves, so a refusal leaves the order as it was.
    for (std::size_t i = lo; i <= hi; ++i)
        if (const auto* p = blocks[i]->para(); p && p->section)
            return CmdResult(std::unexpected(CmdError::plain("paragraphs don't move across a section break")));
    std::rotate(blocks.begin() + lo, blocks.begin() + mid, blocks.begin() + hi + 1);
    const std::size_t new_last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(g) + shift);
    auto map = [&](doc::Pos pos) {
        const std::size_t i = pos.path.last();
        // A moved position keeps its offset and shifts with its block. Any other end was the one
        // touching only the start of the paragraph after the selection; it goes to the start of
        // the block after the moved ones, or to the end of the last moved block at the bottom.
        if (i >= first && i <= g)
            pos.path = doc::Path::top(static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(i) + shift));
        else if (new_last + 1 < blocks.size())
            pos = doc::Pos::body(static_cast<std::uint32_t>(new_last + 1), 0);
        else
            pos = block_end(s.doc, new_last);
        return s.doc.clamp(pos);
    };
    s.selection = Selection{map(sel.anchor), map(sel.focus)};
    s.goal_x.reset();
    return CmdResult(sel_result(s));
}

void after_command(Session& s, const Selection& before) {
    auto& st = s.view.outline;
    // Runs in every view mode, so the stored indexes stay right while the outline is not
    // displayed.
    if (!st.collapsed.empty()) {
        const auto lv = levels(s.doc.body, s.doc);
        std::vector<std::optional<std::uint64_t>> hashes;
        for (std::size_t i = 0; i < s.doc.body.size(); ++i) hashes.push_back(text_hash(s.doc.body, i));
        auto old = std::move(st.collapsed);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        st.collapsed.clear();
        std::set<std::size_t> taken;
        auto heading = [&](std::size_t i) { return i < lv.size() && lv[i] <= 9; };
        for (const auto& [index, hash] : old) {
            // Three tries in order: same index and same text; the nearest unclaimed heading with
            // the same text, for headings that moved; then the same index with different text, for
            // headings that were edited. If a paragraph is inserted above a collapsed heading at
            // 2, the second try finds it at 3. A heading no try can place loses its collapsed
            // state.
            std::optional<std::size_t> chosen;
            if (heading(index) && !taken.contains(index) && hashes[index] == hash)
                chosen = index;
            else if (auto near = best_heading(lv, taken, hashes, index, hash, 0, lv.size()))
                chosen = near;
            else if (heading(index) && !taken.contains(index))
                chosen = index;
            if (!chosen) continue;
            taken.insert(*chosen);
            // Stores the current hash, so an edited heading is recognised by its new text next
            // time.
            st.collapsed.emplace_back(*chosen, hashes[*chosen].value_or(hash));
        }
        std::sort(st.collapsed.begin(), st.collapsed.end());
    }
    // Keep the caret out of hidden paragraphs.
    const auto& sel = s.selection;
    if (!in_view(s) || !(sel.anchor == sel.focus) || sel.focus.story != doc::StoryRef::Body() || sel.focus.path.empty())
        return;
    const auto lv = levels(s.doc.body, s.doc);
    const auto hid = hidden(lv, collapsed_set(st), st.showLevel);
    const std::size_t c = sel.focus.path.ix[0];
    if (c >= hid.size()) return;
    // A place the view draws: besides hidden paragraphs, the lines after the first of body text
    // shown with its first line only have no caret place.
    const auto laid = s.layout();
    auto drawn = [&](const doc::Pos& p) { return !laid || layout::hit::caret_on(*laid, p, s.caret_page).has_value(); };
    // A session without a layout (no layout service) decides by the hidden flags alone; with one,
    // a hidden paragraph is never on a laid-out line, so the flag only saves the lookup.
    if (!hid[c] && drawn(sel.focus)) return;
    auto shown_para = [&](std::size_t i) { return !hid[i] && s.doc.body[i]->para(); };
    std::optional<doc::Pos> forward, backward;
    for (std::size_t i = c + 1; i < hid.size(); ++i)
        if (shown_para(i)) {
            forward = doc::Pos::body(static_cast<std::uint32_t>(i), 0);
            break;
        }
    // If the caret's own paragraph is visible, only its line isn't drawn, and the start of the
    // paragraph is the nearest place behind it.
    if (shown_para(c)) {
        backward = doc::Pos::body(static_cast<std::uint32_t>(c), 0);
    } else {
        for (std::size_t i = c; i-- > 0;)
            if (shown_para(i)) {
                const doc::Pos end = block_end(s.doc, i);
                backward = drawn(end) ? end : doc::Pos::body(static_cast<std::uint32_t>(i), 0);
                break;
            }
    }
    // A caret that ended up earlier than before was travelling backwards and continues that way;
    // sending it forward would trap it in front of the hidden blocks. The other direction serves
    // as fallback, and with nothing visible on either side the caret stays.
    const bool went_back = sel.focus < before.focus;
    auto target = went_back ? (backward ? backward : forward) : (forward ? forward : backward);
    if (target) s.selection = Selection::caret(s.doc.clamp(*target));
}

}  // namespace quirewell::engine::cmd::outline
