/*
 * Supports table commands before and after they change a table: it decides whether a deletion may
 * remove content or must be recorded as a tracked change, stamps changed paragraphs, marks new
 * rows and puts the caret back in a cell. For a deletion, text_spans turns paths into text ranges,
 * which guard_delete then checks and, with tracking on, marks. touch_cells and fix_caret take the
 * story from the current focus, so the focus must still be in the table's story when they run.
 * Cell indices become grid columns through cell_columns, which the selection code relies on too.
 */
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/languages.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

constexpr const char* kAlreadyDeleted =
    "The table's text is already marked deleted; accept or reject the change first.";

bool begins_with(const doc::Path& path, const doc::Path& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.ix.begin(), prefix.ix.end(), path.ix.begin());
}

}  // namespace

void mark_new_rows(Session& s, doc::table::Table& t, std::size_t first, std::size_t count) {
    // Leaves before a revision is made, so a call without rows doesn't create an unused one.
    if (first >= t.rows.size() || count == 0) return;
    const std::optional<uint32_t> revision = s.doc.settings.trackChanges
                                                 ? std::optional<uint32_t>(new_revision(s, doc::RevisionKind::insert))
                                                 : std::nullopt;
    // All the rows share one revision. With tracking off the empty value clears an insertion mark
    // the row already carries. The range is cut to the table: first 3 and count 4 in five rows
    // mark rows 3 and 4.
    for (std::size_t r = first; r < std::min(t.rows.size(), first + count); ++r) {
        auto& props = t.rows[r].props.mut();
        props.ins = revision;
        props.del.reset();
        props.fmtChange = {};
    }
}

CmdError not_in_table_error() { return CmdError::not_available("the cursor isn't in a table"); }

// A stored span above 63 counts as 63, the same limit that regrid puts on a table's columns.
std::size_t clamped_span(const doc::table::Cell& cell) { return std::min<std::size_t>(cell.props->columns(), 63); }

// Returns the first grid column and the span. A row or cell that doesn't exist gets span 1, so the
// first + span - 1 that callers compute can't drop below zero.
std::pair<std::size_t, std::size_t> cell_columns(const doc::table::Table& t, std::size_t row, std::size_t cell) {
    if (row >= t.rows.size()) return {0, 1};
    const auto& cells = t.rows[row].cells;
    return {t.grid_col(row, cell), cell < cells.size() ? clamped_span(cells[cell]) : 1};
}

std::expected<void, CmdError> touch_cells(Session& s, const doc::Path& table) {
    // Only the stamps: the command that changed the table counts its edit when it ends.
    const doc::StoryRef story = s.selection.focus.story;
    for (const doc::Path& path : table_resize::paragraphs_inside(s.doc.para_paths(story), table)) {
        auto para = s.doc.para_mut(story, path);
        if (!para) return std::unexpected(CmdError::from(para.error()));
        (*para)->touch();
    }
    return {};
}

// Puts the caret at the start of the given cell, or of the nearest one left: after the last of
// five rows is deleted, row 4 becomes row 3. If the table itself is gone, the document picks a
// valid position.
Json fix_caret(Session& s, const doc::Path& table, std::size_t row, std::size_t cell) {
    const doc::StoryRef story = s.selection.focus.story;
    doc::Pos at{story, table, 0};
    if (const doc::table::Table* t = s.doc.table(story, table)) {
        const std::size_t r = t->rows.empty() ? 0 : std::min(row, t->rows.size() - 1);
        std::size_t c = 0;
        if (r < t->rows.size() && !t->rows[r].cells.empty()) c = std::min(cell, t->rows[r].cells.size() - 1);
        at.path.ix.insert(at.path.ix.end(), {static_cast<uint32_t>(r), static_cast<uint32_t>(c), 0});
    } else {
        at = s.doc.clamp(at);
    }
    s.selection = Selection::caret(at);
    return sel_result(s);
}

// Each span runs from the first to the last paragraph below a path, nested tables included. A path
// without paragraphs adds no span, so results can't be matched to paths by index.
std::vector<TextSpan> text_spans(const Session& s, doc::StoryRef story, const std::vector<doc::Path>& paths) {
    const std::vector<doc::Path> paras = s.doc.para_paths(story);
    std::vector<TextSpan> out;
    for (const doc::Path& p : paths) {
        const doc::Path* first = nullptr;
        const doc::Path* last = nullptr;
        for (const doc::Path& q : paras) {
            if (!begins_with(q, p)) continue;
            if (!first) first = &q;
            last = &q;
        }
        if (!first) continue;
        const doc::para::Paragraph* end_para = s.doc.para(story, *last);
        out.emplace_back(doc::Pos{story, *first, 0}, doc::Pos{story, *last, end_para ? end_para->text.size() : 0});
    }
    return out;
}

bool has_text(const Session& s, const doc::Pos& start, const doc::Pos& end, bool live_only) {
    for (const doc::Path& path : s.doc.paths_between(start, end)) {
        const doc::para::Paragraph* p = s.doc.para(start.story, path);
        if (!p) continue;
        const uint64_t from = path == start.path ? start.off : 0;
        const uint64_t to = path == end.path ? end.off : p->text.size();
        uint64_t at = 0;
        for (const auto& run : p->runs) {
            const uint64_t run_end = at + run.len;
            // Touching isn't overlapping: a run over 0 to 5 doesn't count for a range that starts
            // at 5. With live_only, runs marked deleted are passed over.
            if (run.len > 0 && at < to && run_end > from && !(live_only && run.props->del)) return true;
            at = run_end;
        }
    }
    return false;
}

// An error stops the deletion; a result means that the text was marked deleted instead and the
// command is done; none tells the caller to go on and remove the content.
std::expected<std::optional<Json>, CmdError> guard_delete(Session& s, const std::vector<TextSpan>& spans) {
    // Checks every span before the first is marked, so a refusal leaves the text as it was.
    for (const auto& [start, end] : spans) QW_TRY(controls::check_delete(s, start, end));
    if (!s.doc.settings.trackChanges || spans.empty()) return std::nullopt;
    const auto holds = [&](bool live_only) {
        return std::any_of(spans.begin(), spans.end(),
                           [&](const TextSpan& span) { return has_text(s, span.first, span.second, live_only); });
    };
    if (holds(true)) {
        const uint32_t revision = new_revision(s, doc::RevisionKind::delete_);
        // Goes from last to first so that a change in a later span can't shift the positions of an
        // earlier one.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it)
            QW_TRY(track_delete_as(s, it->first, it->second, revision));
        s.selection = Selection::caret(s.doc.clamp(spans.front().first));
        return sel_result(s);
    }
    if (holds(false)) {
        s.message = kAlreadyDeleted;
        return std::unexpected(CmdError::plain(kAlreadyDeleted));
    }
    // With tracking on, this is reached only when the spans hold no text at all.
    return std::nullopt;
}

// Takes the language of the first paragraph with visible text. Just the cell's own blocks are
// searched, not tables nested in it.
std::optional<std::string> cell_lang(const Session& s, const doc::table::Cell& cell) {
    for (const auto& b : cell.blocks) {
        const auto* p = b->para();
        if (p && !base::trim_white_space(p->plain_text()).empty()) return para_lang(s.doc, *p);
    }
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd::table
