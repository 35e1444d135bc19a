/*
 * Decides which characters a formatting command works on, and reads or changes their properties.
 * Reading and changing try the same places in the same order: the usable rows of a block
 * selection, then the selection or the word at the caret, then the properties waiting for the next
 * typed text. That shared order lets a toggle judge the formatting it is about to change, so a new
 * kind of target has to be added to both `resolved` and `apply`. A toggle reads first and applies
 * afterwards.
 */
#include "engine/cmd/format/apply.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/chars.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::format {
namespace {

// Bounds the work on huge selections. The count is compared after a whole row or paragraph, so a
// result can be longer than this, and a toggle over a longer selection decides from the runs met
// up to then.
constexpr std::size_t kMaxResolved = 10'000;

// The apostrophe and underscore count as word characters, so a caret next to the apostrophe in
// "don't" still lies inside a word.
bool word_char(char32_t c) { return c == U'\'' || c == U'_' || doc::chars::is_alphanumeric(c); }

// None means either that there is no block selection or that none of its rows can be formatted;
// callers go on to the ordinary target in both cases.
std::optional<std::vector<Range>> kept_rows(const Session& s) {
    auto segs = s.column_segments();
    if (!segs) return std::nullopt;
    auto rows = column_rows(s, *segs, s.cell_range().has_value());
    if (rows.empty()) return std::nullopt;
    return rows;
}

// The view points into the paragraph's own properties, so it must not be kept across a change to
// them.
std::optional<std::string_view> style_of(const doc::para::Paragraph* p) {
    if (!p || !p->props->style) return std::nullopt;
    return std::string_view(*p->props->style);
}

}  // namespace

std::optional<Range> target(const Session& s) {
    auto [start, end] = s.selection.ordered();
    if (!(start == end)) return Range{start, end};
    const doc::para::Paragraph* p = s.doc.para(start.story, start.path);
    if (!p) return std::nullopt;
    const std::string& t = p->text;
    const std::size_t off = static_cast<std::size_t>(start.off);
    // At the very start or end of the text there is no character on one side, so a caret there
    // never picks a word. The boundary test keeps the decoding below from starting in the middle
    // of a character.
    if (off == 0 || off >= t.size() || !base::utf8::is_boundary(t, off)) return std::nullopt;
    char32_t before_c = base::utf8::decode(t, base::utf8::prev_boundary(t, off)).cp;
    char32_t after_c = base::utf8::decode(t, off).cp;
    if (!word_char(before_c) || !word_char(after_c)) return std::nullopt;
    auto [ws, we] = p->zuva_at(off);
    // Trailing white space is left out only of a word range on the text's character boundaries.
    const bool whole = ws <= we && we <= t.size() && base::utf8::is_boundary(t, ws) && base::utf8::is_boundary(t, we);
    // Steps back one character at a time: for a range 0–5 over "word " the end moves to 4. The
    // test against `ws` stops the loop when the range is nothing but white space.
    while (whole && we > ws) {
        std::size_t prev = base::utf8::prev_boundary(t, we);
        if (!base::is_white_space(base::utf8::decode(t, prev).cp)) break;
        we = prev;
    }
    // Copying the caret keeps its story and path, so only the offsets need setting.
    doc::Pos a = start, b = start;
    a.off = ws;
    b.off = we;
    return Range{a, b};
}

std::vector<Range> column_rows(const Session& s, const std::vector<Range>& rows, bool cells) {
    std::vector<Range> out;
    for (const auto& [ra, rb] : rows) {
        // The ends are clamped before they are compared, since clamping can bring two different
        // ends together or change their order.
        doc::Pos a = s.doc.clamp(ra), b = s.doc.clamp(rb);
        if (a.story != b.story || a.path != b.path) continue;
        // An empty row in a cell range stands for an empty cell, whose paragraph mark still has
        // formatting; elsewhere it holds nothing to format.
        if (a == b && !cells) continue;
        if (b < a) std::swap(a, b);
        out.emplace_back(a, b);
    }
    return out;
}

// The change may be called several times for one command, for each row and for both the typing
// properties and the mark, so it must give the same outcome on every call.
CmdResult apply(Session& s, Change change) {
    if (auto rows = kept_rows(s)) {
        for (const auto& [a, b] : *rows) {
            if (auto r = s.doc.format_range(a, b, change); !r)
                return std::unexpected(CmdError::plain(r.error().message()));
            if (a == b) {
                auto p = s.doc.para_mut(a.story, a.path);
                if (!p) return std::unexpected(CmdError::plain(p.error().message()));
                (*p)->touch();
            }
        }
        return sel_result(s);
    }
    if (auto t = target(s)) {
        if (auto r = s.doc.format_range(t->first, t->second, change); !r)
            return std::unexpected(CmdError::plain(r.error().message()));
        return sel_result(s);
    }
    // Starts from the properties already in force at the caret, so bold followed by italic leaves
    // both pending.
    doc::props::CharProps typing = s.typing_props_at();
    change(typing);
    s.typing_props = std::move(typing);
    const doc::Pos& at = s.selection.focus;
    // An empty paragraph has no run to hold the formatting, so its mark takes the change too. The
    // paragraph is looked up read-only first, so one with text is never opened for writing here.
    if (const auto* p = s.doc.para(at.story, at.path); p && p->text.empty()) {
        if (auto pm = s.doc.para_mut(at.story, at.path)) {
            change((*pm)->mark.mut());
            (*pm)->touch();
        }
    }
    return sel_result(s);
}

std::vector<doc::resolve::ResolvedChar> resolved(const Session& s) {
    std::vector<doc::resolve::ResolvedChar> out;
    const auto& sheet = s.doc.styles;
    // One entry per run touched; a run formatted like the run resolved just before it (the
    // common case in long passages) takes a copy of that entry rather than being resolved again:
    // the same entries, but resolving every run costs the formatting state of a whole 500-page
    // selection 0.82 ms instead of 0.57 ms (+44 %, bench_formatting BM_StateWholeDocument).
    std::optional<std::string_view> last_style;
    // Points at properties held by the document or paragraph, not a copy. That holds because
    // nothing in this function modifies the session.
    const doc::props::CharProps* last_props = nullptr;
    auto add = [&](std::optional<std::string_view> style, const doc::props::CharProps& props) {
        if (last_props && last_style == style && *last_props == props) {
            out.push_back(out.back());
            return;
        }
        out.push_back(sheet.resolve_char_in(style, nullptr, props));
        last_style = style;
        last_props = &props;
    };
    // The runs whose byte span overlaps [from, to); runs of no length only with `empty_runs`.
    auto add_runs = [&](const doc::para::Paragraph& p, std::size_t from, std::size_t to, bool empty_runs) {
        std::size_t start = 0;
        for (const auto& run : p.runs) {
            std::size_t end = start + run.len;
            // Both spans are half-open: a run 0–5 is not touched by a range 5–8, since 5 < 5
            // fails. With both ends at 3 the same run does count, as 0 < 3 and 3 < 5.
            if (start < to && from < end && (empty_runs || run.len > 0)) add(style_of(&p), *run.props);
            start = end;
        }
    };
    if (auto rows = kept_rows(s)) {
        for (const auto& [a, b] : *rows) {
            const auto* p = s.doc.para(a.story, a.path);
            if (!p) continue;
            if (a == b) add(style_of(p), *p->mark);
            add_runs(*p, static_cast<std::size_t>(a.off), static_cast<std::size_t>(b.off), true);
            if (out.size() > kMaxResolved) break;
        }
        // Rows can yield no entry, for instance when their paragraphs aren't found; the search
        // then goes on with the ordinary target.
        if (!out.empty()) return out;
    }
    auto t = target(s);
    if (!t) {
        const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
        out.push_back(sheet.resolve_char_in(style_of(p), nullptr, s.typing_props_at()));
        return out;
    }
    const auto& [a, b] = *t;
    for (const auto& path : s.doc.paths_between(a, b)) {
        const auto* p = s.doc.para(a.story, path);
        if (!p) continue;
        // Only the first and last paragraphs are cut at the selection's ends; those between count
        // in full.
        std::size_t from = path == a.path ? static_cast<std::size_t>(a.off) : 0;
        std::size_t to = path == b.path ? static_cast<std::size_t>(b.off) : p->text.size();
        add_runs(*p, from, to, false);
        if (out.size() > kMaxResolved) break;
    }
    // A selection of empty paragraphs touches no run. One entry from the typing properties stands
    // in, because an "all on" test over an empty list would be true and a toggle would then always
    // switch off.
    if (out.empty()) {
        const auto* p = s.doc.para(a.story, a.path);
        out.push_back(sheet.resolve_char_in(style_of(p), nullptr, s.typing_props_at()));
    }
    return out;
}

CmdResult toggle(Session& s, const Json& args, void (*set)(doc::props::CharProps&, bool),
                 bool (*is_on)(const doc::resolve::ResolvedChar&)) {
    bool on;
    if (args.is_object() && args.contains("value") && args["value"].is_boolean()) {
        on = args["value"].get<bool>();
    } else {
        auto all = resolved(s);
        // Mixed formatting switches on first: with one bold and one plain run the test fails and
        // all become bold, and the next toggle finds all bold and switches off. A "value" that is
        // not a boolean is ignored and also ends up here.
        on = !std::all_of(all.begin(), all.end(), is_on);
    }
    return apply(s, [&](doc::props::CharProps& c) { set(c, on); });
}

}  // namespace quirewell::engine::cmd::format
