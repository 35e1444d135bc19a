// Text columns of sections, and the breaks: page, column and text-wrapping breaks through the
// typing commands, section breaks by splitting the paragraph at the selection.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/page/page_internal.hpp"
#include "engine/cmd/records.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::page {
namespace {

using doc::section::Columns;
using doc::section::SectionProps;
using doc::section::SectionStart;

// Sets the text columns of sections, names the column preset in force, and inserts breaks.
// `columns` first builds a complete Columns value from either explicit widths or a count with an
// optional preset, and only then applies it to the current section, to all sections, or to a new
// section that starts at the selection. `section_break` does that split and serves both `columns`
// and `breaks`; page, column and line breaks go to the typing commands' handlers instead. Widths
// and gaps are in points.
constexpr std::string_view kBadWidths = "widths: [[width, space after], …] in points, 1–12 columns";

std::string whole_points(float v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// The unequal columns of "widths", checked against the text width.
std::expected<Columns, CmdError> unequal_columns(const Json& widths, float space, float tw) {
    auto bad = [] { return std::unexpected(CmdError::bad_params(std::string(kBadWidths))); };
    if (!widths.is_array() || widths.empty() || widths.size() > 12) return bad();
    std::vector<std::pair<float, float>> pairs;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const Json& e = widths[i];
        if (!e.is_array() || e.empty() || !e[0].is_number()) return bad();
        const float w = static_cast<float>(e[0].get<double>());
        if (!std::isfinite(w)) return bad();
        float after = 0;
        // The gap is read only when another column follows, so a space given after the last column
        // is ignored. A missing or non-numeric gap counts as 0.
        if (i + 1 < widths.size() && e.size() > 1 && e[1].is_number()) {
            after = static_cast<float>(e[1].get<double>());
            if (!std::isfinite(after)) after = 0;
        }
        pairs.emplace_back(w, after);
    }
    float sum = 0;
    for (const auto& [w, after] : pairs) {
        if (!(w >= 18) || !(after >= 0 && after <= 300))
            return std::unexpected(
                CmdError::bad_params("each column must be at least 0.25\" wide, with 0–300 pt after it"));
        sum += w + after;
    }
    // One point of slack absorbs rounding: with a text width of 468, columns and gaps adding up to
    // 468.6 pass and 470 is refused.
    if (sum > tw + 1)
        return std::unexpected(CmdError::bad_params("the columns (" + whole_points(sum) +
                                                    " pt) are wider than the text (" + whole_points(tw) + " pt)"));
    Columns c;
    // A single column fills the text, so its given width is dropped after the checks.
    if (pairs.size() == 1) {
        c.space = space;
        return c;
    }
    c.count = static_cast<std::uint32_t>(pairs.size());
    c.space = pairs.front().second;
    c.widths = std::move(pairs);
    return c;
}

// Inserts a section break at the start of the selection; the new section starts as `start`.
CmdResult section_break(Session& s, SectionStart start) {
    auto [from, to] = s.selection.ordered();
    // A path longer than three steps lies inside a table cell, where a paragraph can't end a
    // section.
    if (!from.story.is_body() || from.path.size() > 3)
        return std::unexpected(CmdError::plain("section breaks go in the main text"));
    // Remembered before the selection is collapsed, so that the anchor and focus can be put back
    // in their original order.
    const bool forward = s.selection.anchor <= s.selection.focus;
    s.selection = Selection::caret(from);
    // Copied before the split, because both halves get these properties: the first half ends the
    // old section with them, and the section after it differs only in how it starts.
    const SectionProps old = sect(s);

    auto next = s.doc.split_paragraph(from);
    if (!next) return std::unexpected(CmdError::from(next.error()));
    auto first = s.doc.para_mut(from.story, from.path);
    if (!first) return std::unexpected(CmdError::from(first.error()));
    (*first)->section = old;
    SectionProps& fresh = s.doc.section_mut(next->path.ix.front());
    fresh = old;
    fresh.start = start;

    // The selection's end was measured before the split and has to be carried over to the new
    // paragraph numbering.
    const doc::Pos moved = shifted_by_split(to, from, *next);
    s.selection = forward ? Selection{*next, moved} : Selection{moved, *next};
    return sel_result(s);
}

// The handler of a typing command by id; none when the typing list lacks it.
Handler typing_handler(std::string_view id) {
    for (const CommandSpec& c : text::specs())
        if (c.id == id) return c.handler;
    return nullptr;
}

}  // namespace

// Maps a position from before a split to its place after it. With a split in paragraph 2 at offset
// 5, offset 3 there stays, offset 8 becomes offset 3 of the new paragraph, and paragraph 4 becomes
// 5. Offset 5 itself goes to the start of the new paragraph. Only the first path step shifts, so a
// position in a later table keeps its row and cell. Other stories are untouched.
doc::Pos shifted_by_split(const doc::Pos& p, const doc::Pos& split, const doc::Pos& next) {
    if (p.story != split.story) return p;
    if (p.path == split.path) {
        if (p.off < split.off) return p;
        return doc::Pos{next.story, next.path, p.off - split.off};
    }
    doc::Pos out = p;
    if (!p.path.empty() && !split.path.empty() && split.path.ix.front() < p.path.ix.front() &&
        out.path.ix.front() < std::numeric_limits<std::uint32_t>::max())
        ++out.path.ix.front();
    return out;
}

std::optional<std::string_view> columns_preset_at(const Session& s) {
    const Columns c = sect(s).columns;
    // Columns without explicit widths count as equal, since the loop then has nothing to compare.
    // Half a point of difference is tolerated.
    bool equal = true;
    for (const auto& [w, _] : c.widths)
        if (std::fabs(w - c.widths.front().first) > 0.5f) equal = false;
    switch (c.count) {
    case 1:
        return "one";
    case 2:
        if (c.widths.size() == 2) {
            const float a = c.widths[0].first, b = c.widths[1].first;
            // "left" means that the left column is the narrower one: 144 and 288 give "left", 288
            // and 144 give "right".
            if (b - a > 0.5f) return "left";
            if (a - b > 0.5f) return "right";
            return "two";
        }
        return equal ? std::optional<std::string_view>("two") : std::nullopt;
    case 3:
        return equal ? std::optional<std::string_view>("three") : std::nullopt;
    default:
        return std::nullopt;
    }
}

CmdResult columns(Session& s, const Json& args) {
    const auto space_arg = p::f32(args, "space");
    const float space = space_arg ? std::clamp(*space_arg, 0.0f, 300.0f) : 36.0f;
    const bool separator = p::bool_(args, "separator").value_or(false);
    const std::string_view preset = p::str(args, "preset").value_or("");
    const bool left = preset == "left", right = preset == "right";
    const float tw = text_width(sect(s));

    Columns c;
    if (const Json* widths = p::member(args, "widths"); widths && !widths->is_null()) {
        c = QW_TRY(unequal_columns(*widths, space, tw));
    } else {
        // The left and right presets imply two columns when no count is given.
        const std::uint64_t count = p::u64(args, "count").value_or(left || right ? 2 : 1);
        if (count < 1 || count > 12) return std::unexpected(CmdError::bad_params("columns must be 1–12"));
        c.count = static_cast<std::uint32_t>(count);
        c.space = space;
        // Splits what remains after the gap in the ratio 1 to 2. A text width of 468 with a space
        // of 36 gives a third of 144, so "left" becomes 144, a gap of 36, and 288, which add up to
        // 468 again.
        const float third = (tw - space) / 3;
        if (left) c.widths = {{third, space}, {2 * third, 0}};
        if (right) c.widths = {{2 * third, space}, {third, 0}};
    }
    // Set here because both branches above build their value from scratch.
    c.separator = separator;

    const std::string_view apply = p::str(args, "apply").value_or("section");
    if (apply == "document") {
        for (std::size_t end : all_section_ends(s)) s.doc.section_mut(end).columns = c;
        return section_result(s);
    }
    if (apply == "forward") {
        QW_TRY(section_break(s, SectionStart::continuous));
        // The break leaves the old selection in place after it; collapsing to its start makes the
        // update below work from the new section, not from wherever the selection ends.
        s.selection = Selection::caret(s.selection.ordered().first);
    } else if (apply != "section") {
        return std::unexpected(
            CmdError::bad_params("unknown apply `" + std::string(apply) + "` (section, document or forward)"));
    }
    return with_sect(s, [&](SectionProps& sp) { sp.columns = c; });
}

CmdResult breaks(Session& s, const Json& args) {
    const std::string_view kind = p::str(args, "kind").value_or("page");
    // An empty name marks the kinds that aren't typed characters and are handled below as section
    // breaks.
    const std::string_view typing = kind == "page"           ? "text.pageBreak"
                                    : kind == "column"       ? "text.columnBreak"
                                    : kind == "textWrapping" ? "text.lineBreak"
                                                             : "";
    if (!typing.empty()) {
        if (Handler h = typing_handler(typing)) return h(s, args);
        // Without a matching typing command nothing is inserted and the current selection is
        // reported.
        return sel_result(s);
    }
    if (kind == "nextPage") return section_break(s, SectionStart::nextPage);
    if (kind == "continuous") return section_break(s, SectionStart::continuous);
    if (kind == "evenPage") return section_break(s, SectionStart::evenPage);
    if (kind == "oddPage") return section_break(s, SectionStart::oddPage);
    return std::unexpected(CmdError::bad_params("unknown break `" + std::string(kind) + "`"));
}

}  // namespace quirewell::engine::cmd::page
