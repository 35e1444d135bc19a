// Sorting the selected paragraphs by a natural key and moving them up or down past their
// neighbour: whole blocks move, with their properties, list membership and objects.
#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/text/collate.hpp"
#include "engine/cmd/languages.hpp"
#include "engine/cmd/outline/outline.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::para {
namespace {

bool same_list(const doc::Path& a, const doc::Path& b) {
    return a.size() == b.size() && std::equal(a.ix.begin(), a.ix.end() - 1, b.ix.begin());
}

const doc::para::Paragraph* para_of(const doc::SharedBlock& b) { return b->para(); }

}  // namespace

namespace detail {

// The sort entry of a block: the natural key of its plain text (a table's text is empty), with
// the block itself, shared so that sorted blocks go back without being copied.
struct SortEntry {
    NaturalKey key;
    doc::SharedBlock block;
};

SortEntry sort_entry(const doc::SharedBlock& block, const std::optional<std::string>& lang) {
    std::string text;
    if (const auto* p = block->para()) text = p->plain_text();
    std::optional<std::string_view> tag;
    if (lang) tag = *lang;
    return SortEntry{natural_key(text, tag), block};
}

}  // namespace detail

using detail::SortEntry;

NaturalKey natural_key(std::string_view text, std::optional<std::string_view> lang) {
    NaturalKey k;
    std::string_view t = base::trim_white_space(text);
    std::size_t n = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
    if (n > 0) {
        // Read as a decimal number, rounded once; a run too long for a finite number is infinite.
        const std::string digits(t.substr(0, n));
        k.number = std::strtod(digits.c_str(), nullptr);
    }
    k.key = doc::collate::sort_key(text, lang);
    return k;
}

std::strong_ordering natural_cmp(const NaturalKey& a, const NaturalKey& b) {
    if (a.number.has_value() != b.number.has_value())
        return a.number ? std::strong_ordering::less : std::strong_ordering::greater;
    if (a.number) {
        if (auto c = std::strong_order(*a.number, *b.number); c != 0) return c;
    }
    return a.key <=> b.key;
}

CmdResult sort(Session& s, const Json& a) {
    const bool descending = p::bool_(a, "descending") == true;
    auto [start, end] = s.selection.ordered();
    if (start.story != end.story || !same_list(start.path, end.path) || start.path.empty())
        return std::unexpected(CmdError::plain("select paragraphs in one place to sort"));
    const std::size_t first = start.path.last(), last = end.path.last();
    std::optional<std::string> lang;
    if (const auto* p = s.doc.para(start.story, start.path)) lang = para_lang(s.doc, *p);
    if (!lang) lang = doc_lang(s.doc);
    if (!lang) lang = s.editing_language;
    auto list = s.doc.container_mut(start.story, start.path);
    if (!list) return std::unexpected(CmdError::plain(list.error().message()));
    doc::Blocks& blocks = **list;
    if (last >= blocks.size() || last + 1 < first) return std::unexpected(CmdError::plain("bad range"));
    for (std::size_t i = first; i <= last; ++i)
        if (blocks[i]->is_table())
            return std::unexpected(CmdError::plain("sorting tables isn't supported here; use Table › Sort"));
    std::vector<SortEntry> entries;
    for (std::size_t i = first; i <= last; ++i) entries.push_back(detail::sort_entry(blocks[i], lang));
    std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& x, const SortEntry& y) {
        return descending ? natural_cmp(y.key, x.key) < 0 : natural_cmp(x.key, y.key) < 0;
    });
    // A section break sorted onto the last paragraph of the body would leave the final section
    // empty, a blank page after the text, and the session then takes that break and its section
    // setup away; in that case every break of the range stays at its place.
    const bool break_to_end = start.story == doc::StoryRef::Body() && start.path.size() == 1 &&
                              last + 1 == blocks.size() && !para_of(blocks[last])->section &&
                              para_of(entries.back().block)->section;
    std::vector<doc::Box<doc::section::SectionProps>> sections;
    if (break_to_end)
        for (std::size_t i = first; i <= last; ++i) sections.push_back(para_of(blocks[i])->section);
    for (std::size_t i = first; i <= last; ++i) {
        blocks[i] = std::move(entries[i - first].block);
        if (break_to_end && para_of(blocks[i])->section != sections[i - first]) {
            auto* p = doc::unshare(blocks[i]).para();
            p->section = sections[i - first];
            p->touch();
        }
    }
    doc::Pos anchor = start, focus = end;
    anchor.off = 0;
    s.selection = Selection{anchor, focus};
    return sel_result(s);
}

CmdResult move_paras(Session& s, bool up) {
    // In the outline view shown paragraphs move with the content hidden under them.
    if (auto moved = outline::move_shown(s, up)) return std::move(*moved);
    auto [start, end] = s.selection.ordered();
    if (start.story != end.story || !same_list(start.path, end.path) || start.path.empty())
        return std::unexpected(CmdError::plain("select paragraphs in one place (not across table cells) to move them"));
    const std::size_t first = start.path.last();
    std::size_t last = end.path.last();
    if (end.off == 0 && first < last) --last;
    auto list = s.doc.container_mut(start.story, start.path);
    if (!list) return std::unexpected(CmdError::plain(list.error().message()));
    doc::Blocks& blocks = **list;
    std::size_t lo, hi, neighbour;
    if (up) {
        if (first == 0) return std::unexpected(CmdError::plain("already at the top"));
        neighbour = first - 1, lo = first - 1, hi = last;
    } else {
        if (last + 1 >= blocks.size()) return std::unexpected(CmdError::plain("already at the bottom"));
        neighbour = last + 1, lo = first, hi = last + 1;
    }
    if (blocks[neighbour]->is_table()) return std::unexpected(CmdError::plain("a table is in the way"));
    if (hi >= blocks.size() || hi + 1 < lo) return std::unexpected(CmdError::plain("bad range"));
    for (std::size_t i = lo; i <= hi; ++i)
        if (const auto* p = para_of(blocks[i]); p && p->section)
            return std::unexpected(CmdError::plain("paragraphs don't move across a section break"));
    if (up)
        std::rotate(blocks.begin() + lo, blocks.begin() + lo + 1, blocks.begin() + hi + 1);
    else
        std::rotate(blocks.begin() + lo, blocks.begin() + hi, blocks.begin() + hi + 1);
    const std::size_t count = blocks.size();
    auto map = [&](doc::Pos pos) {
        if (pos.story != start.story || !same_list(pos.path, start.path)) return pos;
        const std::size_t i = pos.path.last();
        if (i >= first && i <= last) {
            pos.path = pos.path.with_last(static_cast<std::uint32_t>(up ? i - 1 : i + 1));
        } else if (!up && i == last + 1) {
            if (last + 2 < count)
                pos.path = pos.path.with_last(static_cast<std::uint32_t>(last + 2)), pos.off = 0;
            else
                pos.off = para_of(blocks[last + 1]) ? para_of(blocks[last + 1])->text.size() : 0;
        }
        return s.doc.clamp(pos);
    };
    s.selection = Selection{map(s.selection.anchor), map(s.selection.focus)};
    s.goal_x.reset();
    return sel_result(s);
}

CmdResult move_up(Session& s, const Json&) { return move_paras(s, true); }
CmdResult move_down(Session& s, const Json&) { return move_paras(s, false); }

}  // namespace quirewell::engine::cmd::para
