// Selecting: all, a range, the word, sentence, line or paragraph around the caret, a text by its
// occurrence, whole units while dragging, and collapsing.
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/caret/caret.hpp"
#include "engine/cmd/edit/search_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/unit_rules.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::caret {
namespace {

// An object fills these three bytes of a paragraph's text, so select_text adds them to an object's
// offset to step past it.
constexpr std::size_t kObjectBytes = 3;  // the UTF-8 bytes of U+FFFC that stands for an object

// Names match exactly, case included. A value that isn't a string, or is an unknown name, gives
// none, which drag_unit turns into an error.
std::optional<Unit> unit_of(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string u = v.get<std::string>();
    if (u == "zuva") return Unit::zuva;
    if (u == "sentence") return Unit::sentence;
    if (u == "line") return Unit::line;
    if (u == "paragraph") return Unit::paragraph;
    if (u == "document") return Unit::document;
    return std::nullopt;
}

}  // namespace

// Computes the unit around a position without touching the selection. When the position has no
// paragraph, or a line can't be found, both ends equal the position, so callers get an empty range
// and no error.
std::pair<doc::Pos, doc::Pos> unit_range(Session& s, const doc::Pos& p, Unit unit) {
    const doc::para::Paragraph* para = s.doc.para(p.story, p.path);
    if (!para) return {p, p};
    auto at = [&](std::size_t off) { return doc::Pos{p.story, p.path, off}; };
    const std::size_t off = static_cast<std::size_t>(p.off);
    switch (unit) {
    case Unit::zuva: {
        auto r = para->zuva_at(off);
        return {at(r.start), at(r.end)};
    }
    case Unit::sentence: {
        auto r = para->sentence_at(off);
        return {at(r.start), at(r.end)};
    }
    case Unit::line: {
        auto laid = s.layout();
        // Lines exist only in a laid-out document, so this unit needs both a layout and the
        // line_span service; the other units work from the text alone.
        if (!laid || !s.services.layout.line_span) return {p, p};
        auto span = s.services.layout.line_span(*laid, p, s.caret_page);
        if (!span) return {p, p};
        // The last line ends where the paragraph unit ends, so selecting it and selecting the
        // paragraph agree on their end; earlier lines use the end the layout reports.
        const std::size_t len = para->text.size();
        return {at(static_cast<std::size_t>(span->start)),
                span->last ? paragraph_unit_end(s, p, len) : at(static_cast<std::size_t>(span->end))};
    }
    case Unit::paragraph:
        return {at(0), paragraph_unit_end(s, p, para->text.size())};
    case Unit::document:
        return {s.doc.start_of(p.story), s.doc.end_of(p.story)};
    }
    return {p, p};
}

// Grows from the focus alone; the old anchor is dropped. A focus outside any paragraph leaves the
// selection as it was, while an empty range from unit_range collapses it to a caret at the focus.
CmdResult select_unit(Session& s, Unit unit) {
    const doc::Pos focus = s.selection.focus;
    if (s.doc.para(focus.story, focus.path)) {
        auto [a, b] = unit_range(s, focus, unit);
        s.selection = Selection{a, b};
    }
    return sel_result(s);
}

CmdResult select_all(Session& s, const Json& args) {
    if (!s.selects_whole_story()) {
        // Comparing Json values means that only a literal true counts. Reading the member as a
        // bool would throw when a caller sends a string or a number.
        const bool whole = args.is_object() && args.value("whole", Json(false)) == Json(true);
        if (!whole)
            if (auto grown = table::grow_select_all(s)) return *grown;
        // The story is taken from the focus, so the selection covers that story and not the others
        // of the document.
        const doc::StoryRef story = s.selection.focus.story;
        s.selection = Selection{s.doc.start_of(story), s.doc.end_of(story)};
    }
    s.column_block.reset();
    s.column_mode = false;
    return sel_result(s);
}

CmdResult select_range(Session& s, const Json& args) {
    // Both ends are parsed before the selection is assigned, so a bad argument leaves it
    // unchanged. Finding `anchor` also proves that args is an object, which the reads of `focus`
    // rely on.
    auto anchor = args.is_object() && args.contains("anchor") ? parse_pos(args["anchor"]) : std::nullopt;
    if (!anchor) return std::unexpected(CmdError::bad_params("bad `anchor`"));
    auto focus = args.contains("focus") ? parse_pos(args["focus"]) : std::nullopt;
    if (!focus) return std::unexpected(CmdError::bad_params("bad `focus`"));
    s.selection = Selection{s.doc.clamp(*anchor), s.doc.clamp(*focus)};
    return sel_result(s);
}

CmdResult select_zuva(Session& s) { return select_unit(s, Unit::zuva); }
CmdResult select_sentence(Session& s) { return select_unit(s, Unit::sentence); }
CmdResult select_paragraph(Session& s) { return select_unit(s, Unit::paragraph); }

CmdResult select_line(Session& s, const Json& args) {
    // A `pos` that doesn't parse is ignored, and the line around the current focus is selected.
    if (args.is_object() && args.contains("pos"))
        if (auto p = parse_pos(args["pos"])) s.selection = Selection::caret(s.doc.clamp(*p));
    return select_unit(s, Unit::line);
}

// Searches one story paragraph by paragraph, so a match can't span two paragraphs, and selects the
// match whose running count reaches `occurrence`. The selection changes only on success.
CmdResult select_text(Session& s, const Json& args) {
    if (!args.is_object() || !args.contains("text") || !args["text"].is_string())
        return std::unexpected(CmdError::bad_params("`text` (string) is required"));
    const std::string text = args["text"].get<std::string>();
    if (text.empty()) return std::unexpected(CmdError::bad_params("`text` is empty"));
    uint64_t occurrence = 1;
    if (auto it = args.find("occurrence"); it != args.end() && it->is_number()) {
        if (it->is_number_unsigned()) {
            occurrence = it->get<uint64_t>();
        } else if (it->is_number_integer()) {
            occurrence = it->get<int64_t>() > 0 ? static_cast<uint64_t>(it->get<int64_t>()) : 1;
        } else {
            // Converting a double outside the range of uint64_t is undefined, so the limits are
            // tested first: NaN, infinities and values under 1 become 1, values from 2^64 up
            // become the maximum, and 2.9 becomes 2.
            const double d = it->get<double>();
            occurrence = !std::isfinite(d) || d < 1    ? 1
                         : d >= 18446744073709551616.0 ? UINT64_MAX
                                                       : static_cast<uint64_t>(d);
        }
        // The count is raised before it is compared, so an occurrence of 0 could never match; it
        // is read as the first.
        if (occurrence == 0) occurrence = 1;
    }
    const doc::StoryRef story = story_param(s, args);
    uint64_t seen = 0;
    std::string shown;
    std::vector<std::size_t> from;
    for (const doc::Path& path : s.doc.para_paths(story)) {
        const doc::para::Paragraph& p = *s.doc.para(story, path);
        // The text as the reader sees it: markers that show nothing (bookmarks, comment ranges,
        // editing permissions) are looked past, as Find does, and `from` maps each byte of what
        // is left back to the paragraph's text. Matched against the raw text, a word that reads
        // whole on the page but holds such a marker would not be found at all.
        const std::string* t = &p.text;
        bool mapped = false;
        if (!p.objects.empty()) {
            shown.clear();
            from.clear();
            std::size_t taken = 0;
            for (const auto& placed : doc::para::placed_objects(p)) {
                // Objects that do show keep their three bytes in `shown`, so they still interrupt
                // a match. With "ab", an unseen marker and "cd", the raw text has 7 bytes, `shown`
                // is "abcd" and `from` is 0, 1, 5, 6.
                if (!edit::unseen_marker(*placed.object)) continue;
                for (; taken < placed.offset; ++taken) shown += p.text[taken], from.push_back(taken);
                taken = placed.offset + kObjectBytes;
            }
            // Still 0 when no marker was skipped: the raw text is then searched directly, with no
            // copy or mapping.
            if (taken != 0) {
                for (; taken < p.text.size(); ++taken) shown += p.text[taken], from.push_back(taken);
                t = &shown;
                mapped = true;
            }
        }
        // The search resumes after the whole match, so matches don't overlap: "aa" in "aaaa" is
        // found at 0 and 2. The refusal of an empty text above is what guarantees progress.
        for (std::size_t at = t->find(text); at != std::string::npos; at = t->find(text, at + text.size()))
            if (++seen == occurrence) {
                const std::size_t a = mapped ? from[at] : at;
                // Maps the last matched byte and adds 1, as the entry after the match may not
                // exist or may lie beyond a marker. For "bc" in "abcd" above, the range is 1 to 6,
                // marker included.
                const std::size_t b = mapped ? from[at + text.size() - 1] + 1 : at + text.size();
                s.selection = Selection{doc::Pos{story, path, a}, doc::Pos{story, path, b}};
                return sel_result(s);
            }
    }
    return std::unexpected(CmdError::plain("`" + text + "` not found"));
}

CmdResult drag_unit(Session& s, const Json& args) {
    auto unit = args.is_object() && args.contains("unit") ? unit_of(args["unit"]) : std::nullopt;
    if (!unit)
        return std::unexpected(CmdError::bad_params("`unit` must be word, sentence, line, paragraph or document"));
    doc::Pos pts[3];
    const char* names[3] = {"pos", "start", "end"};
    for (int i = 0; i < 3; ++i) {
        auto p = args.contains(names[i]) ? parse_pos(args[names[i]]) : std::nullopt;
        if (!p) return std::unexpected(CmdError::bad_params(std::string("bad `") + names[i] + "`"));
        // The array holds the dragged position first, then the two ends of the range the drag
        // began with, which may come in either order.
        pts[i] = s.doc.clamp(*p);
    }
    const doc::Pos& pos = pts[0];
    const doc::Pos lo = std::min(pts[1], pts[2]), hi = std::max(pts[1], pts[2]);
    // A range can't cross stories, so dragging into another one keeps the selection reached so
    // far.
    if (pos.story != lo.story || pos.story != hi.story) return sel_result(s);
    auto [ustart, uend] = unit_range(s, pos, *unit);
    // The anchor stays on the far side of the starting range, which therefore remains selected.
    // With a start of 10 to 15, dragging into a unit 0 to 5 gives anchor 15 and focus 0; dragging
    // into 20 to 25 gives anchor 10 and focus 25.
    if (*unit == Unit::document)
        s.selection = Selection{ustart, uend};
    else if (pos < lo)
        s.selection = Selection{hi, std::min(ustart, lo)};
    else
        s.selection = Selection{lo, std::max(uend, hi)};
    s.goal_x.reset();
    s.typing_props.reset();
    return sel_result(s);
}

CmdResult collapse(Session& s, const Json& args) {
    const bool to_end = args.is_object() && args.value("end", Json(false)) == Json(true);
    // Ordered ends make start the earlier one, even for a selection made backwards.
    auto [start, end] = s.selection.ordered();
    s.selection = Selection::caret(to_end ? end : start);
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::caret
