// AutoFormat as you type: list patterns and dashes after a space, border lines and table lines
// on Enter.
#include <algorithm>
#include <array>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/text/text.hpp"
#include "engine/cmd/text/text_internal.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine::cmd::text {
namespace {

using doc::numbering::ListKind;
using doc::props::BorderStyle;

// Turns patterns typed at the caret into formatting. list_autoformat and dash_autoformat test and
// edit in one call, and leave the document alone when nothing matches. Border and table lines are
// handled in two steps: border_line and table_line only read the session and return what they
// recognised, and apply_border_line or apply_table_line then carries it out at the same position.
// The apply functions don't repeat the tests, so they need a position that the matching test has
// just accepted. Each successful edit ends by setting the caret, because the edit shifts the byte
// offsets it relied on.
struct ListPattern {
    std::string_view text;
    ListKind kind;
    // Picks the preference that governs the pattern, bullets or numbering, and decides whether a
    // list already in the document may be reused.
    bool bullet;
};
// Each pattern includes its trailing space and is compared with the whole paragraph text, so the
// order of the entries doesn't matter.
const std::array<ListPattern, 12> kListPatterns{{
    {"* ", {ListKind::bullet}, true},
    {"- ", {ListKind::bulletChar, U'-'}, true},
    {"> ", {ListKind::bulletChar, U'\u27A2'}, true},
    {"-> ", {ListKind::bulletChar, U'\u2794'}, true},
    {"=> ", {ListKind::bulletChar, U'\u21E8'}, true},
    {"1. ", {ListKind::number}, false},
    {"1) ", {ListKind::numberedParen}, false},
    {"a. ", {ListKind::lowerLetterDot}, false},
    {"a) ", {ListKind::lowerLetter}, false},
    {"A. ", {ListKind::upperLetter}, false},
    {"i. ", {ListKind::lowerRoman}, false},
    {"I. ", {ListKind::outline}, false},
}};

struct BorderPattern {
    char ch;
    BorderStyle style;
    float width;
};
constexpr std::array<BorderPattern, 6> kBorderPatterns{{
    {'-', BorderStyle::single, 0.75f},
    {'=', BorderStyle::double_, 0.75f},
    {'*', BorderStyle::dotted, 2.25f},
    {'_', BorderStyle::thick, 1.5f},
    {'#', BorderStyle::triple, 0.75f},
    {'~', BorderStyle::wave, 0.75f},
}};

constexpr std::size_t kMaxTableColumns = 63;
constexpr float kMinColumnWidth = 6;
constexpr float kDefaultTextWidth = 468;

// A reference to list 0 counts as no list; backspace_at_start writes one to take a paragraph out
// of its list.
bool in_list(const doc::para::Paragraph& p) { return p.props->numbering && p.props->numbering->num != 0; }

// Replaces `len` bytes at `from` by `with`, in the properties of the first replaced byte.
std::expected<void, CmdError> replace_bytes(doc::para::Paragraph& p, std::size_t from, std::size_t len,
                                            std::string_view with) {
    // Copied before the deletion, because the byte that carries these properties is gone when the
    // new text goes in.
    const doc::props::CharProps props = p.props_at(from);
    if (auto r = p.delete_(from, from + len); !r) return std::unexpected(CmdError::from(r.error()));
    if (auto r = p.insert_text(from, with, props); !r) return std::unexpected(CmdError::from(r.error()));
    return {};
}

}  // namespace

std::expected<bool, CmdError> list_autoformat(Session& s) {
    const doc::Pos at = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    // The pattern must be the whole paragraph with the caret at its end, so "1. " typed in front
    // of existing text stays text.
    if (!p || in_list(*p) || at.off != p->text.size()) return false;
    const ListPattern* found = nullptr;
    for (const auto& pat : kListPatterns)
        if (p->text == pat.text) found = &pat;
    if (!found) return false;
    if (!(found->bullet ? s.prefs.autocorrect.bullets : s.prefs.autocorrect.numbering)) return false;
    std::optional<uint32_t> num;
    // A bullet joins an existing list of the same kind. A numbered pattern skips the search and
    // gets a new list, so it doesn't continue an earlier count.
    if (found->bullet) num = s.doc.numbering.find_kind(found->kind);
    if (!num) {
        auto added = s.doc.numbering.try_add_levels(doc::numbering::levels_for(found->kind), std::nullopt);
        if (!added) return std::unexpected(CmdError::from(added.error()));
        num = *added;
    }
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    doc::para::Paragraph& q = **para;
    if (auto r = q.delete_(0, q.text.size()); !r) return std::unexpected(CmdError::from(r.error()));
    q.props.mut().numbering = doc::props::NumRef{*num, 0};
    // Backspace at the start of the paragraph looks for this style: it first takes off the label
    // and, on a later press, leaves the list style.
    q.props.mut().style = "ListParagraph";
    q.touch();
    doc::Pos start = at;
    start.off = 0;
    s.selection = Selection::caret(start);
    return true;
}

std::expected<void, CmdError> dash_autoformat(Session& s) {
    const doc::Pos at = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    const std::size_t o = static_cast<std::size_t>(at.off);
    // Runs only when the byte before the caret is a space, that is, when a word has just been
    // finished.
    if (!p || o == 0 || !p->is_boundary(o) || p->text[o - 1] != ' ') return {};
    // Without the typed space, "a - " becomes "a -" and matches nothing yet; the dash waits until
    // a word follows it.
    const std::string_view before = base::trim_end_if(std::string_view(p->text.data(), o), base::is_white_space);

    std::size_t from = 0, len = 0, moved = 0;
    std::string_view dash;
    // The text after the hyphens must hold no space, so only the word just finished triggers the
    // change: "a - b " is converted, "a - b c " is not.
    if (std::size_t k = before.rfind(" -- "); k != std::string_view::npos && k + 4 < before.size() &&
                                              before.substr(k + 4).find(' ') == std::string_view::npos) {
        // The dash takes three bytes in UTF-8, so replacing two hyphens moves the caret by one and
        // replacing a single hyphen moves it by two. In "a -- b " k is 1, the hyphens start at 2
        // and the caret goes from 7 to 8.
        from = k + 1, len = 2, moved = 1, dash = "\xE2\x80\x93";
    } else if (std::size_t k = before.rfind(" - ");
               k != std::string_view::npos && before.substr(k + 3).find(' ') == std::string_view::npos) {
        from = k + 1, len = 1, moved = 2, dash = "\xE2\x80\x93";
    } else if (std::size_t k = before.rfind("--"); k != std::string_view::npos && k != 0 && before[k - 1] != ' ') {
        // Hyphens directly after a character give the longer dash: in "a--b " k is 1 and the caret
        // goes from 5 to 6. Hyphens at the start of the paragraph or after a space are left alone.
        from = k, len = 2, moved = 1, dash = "\xE2\x80\x94";
    } else {
        return {};
    }
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    if (auto r = replace_bytes(**para, from, len, dash); !r) return r;
    doc::Pos caret = at;
    caret.off = o + moved;
    s.selection = Selection::caret(caret);
    return {};
}

std::optional<doc::props::Border> border_line(const Session& s, const doc::Pos& at) {
    const cmd::tools::AutoCorrectPrefs& ac = s.prefs.autocorrect;
    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    // At least three characters are needed, which also makes reading text[0] below valid.
    if (!p || p->text.size() <= 2 || !ac.enabled || !ac.borderLines || at.off != p->text.size()) return std::nullopt;
    if (std::any_of(p->text.begin(), p->text.end(), [&](char c) { return c != p->text[0]; }) || in_list(*p))
        return std::nullopt;
    for (const auto& b : kBorderPatterns)
        if (b.ch == p->text[0]) return doc::props::Border{b.style, b.width, std::nullopt, 1.0f};
    return std::nullopt;
}

// Returns the number of hyphens in each column: "+--+------+" gives 2 and 6. Only a paragraph
// directly in the body qualifies, so a line inside a table cell makes no nested table.
std::optional<std::vector<std::size_t>> table_line(const Session& s, const doc::Pos& at) {
    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    if (!p || !at.story.is_body() || !s.prefs.autocorrect.enabled || at.path.size() != 1 || at.off != p->text.size() ||
        p->text.empty() || in_list(*p))
        return std::nullopt;
    const std::string& t = p->text;
    if (t.size() <= 1 || t.front() != '+' || t.back() != '+') return std::nullopt;
    std::vector<std::size_t> counts;
    std::size_t start = 1;
    while (start < t.size()) {
        // The last character is known to be '+', so the search succeeds while start is inside the
        // text.
        std::size_t plus = t.find('+', start);
        std::size_t n = plus - start;
        // Refuses an empty column as in "++", anything but hyphens between two plus signs, and a
        // line with a 64th column.
        if (n == 0 || t.find_first_not_of('-', start) < plus || counts.size() == kMaxTableColumns) return std::nullopt;
        counts.push_back(n);
        start = plus + 1;
    }
    return counts;
}

std::expected<void, CmdError> apply_border_line(Session& s, const doc::Pos& at, const doc::props::Border& border) {
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    if (auto r = (*para)->delete_(0, (*para)->text.size()); !r) return std::unexpected(CmdError::from(r.error()));
    doc::Pos start = at;
    start.off = 0;
    const std::uint32_t c = at.path.last();
    // With a paragraph above, the border goes under that one and the emptied line stays as the
    // place to type on. Otherwise the line carries the border itself and a new paragraph is split
    // off below it.
    if (c > 0) {
        const doc::Path prev = at.path.with_last(c - 1);
        if (s.doc.para(at.story, prev)) {
            auto q = s.doc.para_mut(at.story, prev);
            if (!q) return std::unexpected(CmdError::from(q.error()));
            if (!(*q)->props->borders) (*q)->props.mut().borders = doc::props::Borders{};
            (*q)->props.mut().borders->bottom = border;
            (*q)->touch();
            s.selection = Selection::caret(start);
            return {};
        }
    }
    if (!(*para)->props->borders) (*para)->props.mut().borders = doc::props::Borders{};
    (*para)->props.mut().borders->bottom = border;
    (*para)->touch();
    // The paragraph split off has its borders cleared, so that the line isn't drawn again under
    // the text typed next.
    auto next = QW_TRY(split_para_as(s, start, true));
    auto q = s.doc.para_mut(next.story, next.path);
    if (!q) return std::unexpected(CmdError::from(q.error()));
    (*q)->props.mut().borders.reset();
    (*q)->touch();
    s.selection = Selection::caret(next);
    return {};
}

std::expected<void, CmdError> apply_table_line(Session& s, const doc::Pos& at, const std::vector<std::size_t>& counts) {
    std::size_t total = 0;
    for (std::size_t n : counts) total += n;
    float width = kDefaultTextWidth;
    const auto sections = s.doc.sections();
    if (!sections.empty()) {
        const doc::section::SectionProps* sec = sections.front().second;
        // Takes the first section whose last block is at or after this paragraph, so that the
        // table fits the page it stands on.
        for (const auto& [last, props] : sections)
            if (last >= at.path.ix.front()) {
                sec = props;
                break;
            }
        width = std::max(36.0f, sec->pageW - sec->marginLeft - sec->marginRight - sec->gutter);
    }
    doc::table::Table table(1, counts.size(), width);
    for (std::size_t i = 0; i < counts.size() && i < table.grid.size(); ++i) {
        // Columns share the width in proportion to their hyphens: counts 2 and 6 in a width of 468
        // give 117 and 351. The minimum can make a table with many narrow columns wider than the
        // text.
        const float w = std::max(kMinColumnWidth, static_cast<float>(counts[i]) * width / static_cast<float>(total));
        table.grid[i] = w;
        table.rows[0].cells[i].props.mut().width = w;
    }
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    if (auto r = (*para)->delete_(0, (*para)->text.size()); !r) return std::unexpected(CmdError::from(r.error()));
    // The table takes the index of the emptied paragraph, which moves down and remains below it.
    // The path therefore now names the table, and the three zeros added to it lead to the start of
    // its first cell.
    if (auto r = s.doc.insert_block(at.story, at.path, doc::Block(std::move(table))); !r)
        return std::unexpected(CmdError::from(r.error()));
    doc::Path cell = at.path;
    cell.ix.insert(cell.ix.end(), {0, 0, 0});
    s.selection = Selection::caret(doc::Pos{at.story, cell, 0});
    return {};
}

}  // namespace quirewell::engine::cmd::text
