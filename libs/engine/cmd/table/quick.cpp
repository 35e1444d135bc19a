// Quick tables and splitting a table in two.
#include "engine/cmd/table/quick.hpp"
#include "engine/cmd/page/page.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

using SampleRows = std::vector<std::vector<std::string_view>>;

// The texts are views and the style a bare pointer, so both must refer to storage that outlives
// the sample; the string literals below do.
struct Sample {
    const char* style;
    SampleRows rows;
};

// Whatever is neither "matrix" nor "calendar" gets the last list, which is also where the
// "tabular" default of quick_table ends up. The calendar's closing {} is a full row of blank
// cells, because sample_table makes every row as wide as the longest.
Sample sample_named(std::string_view kind) {
    if (kind == "matrix")
        return {"GridTable4AccentBlue",
                {{"", "Column A", "Column B", "Column C"},
                 {"Row 1", "1", "2", "3"},
                 {"Row 2", "4", "5", "6"},
                 {"Row 3", "7", "8", "9"}}};
    if (kind == "calendar")
        return {"GridTable1Light",
                {{"M", "T", "W", "T", "F", "S", "S"},
                 {"", "", "1", "2", "3", "4", "5"},
                 {"6", "7", "8", "9", "10", "11", "12"},
                 {"13", "14", "15", "16", "17", "18", "19"},
                 {"20", "21", "22", "23", "24", "25", "26"},
                 {"27", "28", "29", "30", "31", "", ""},
                 {}}};
    return {"GridTable4AccentBlue",
            {{"Item", "Needed"},
             {"Books", "1"},
             {"Magazines", "3"},
             {"Notebooks", "1"},
             {"Paper pads", "1"},
             {"Pens", "3"},
             {"Pencils", "2"}}};
}

doc::table::Table sample_table(const Sample& sample, float width) {
    std::size_t columns = 0;
    for (const auto& row : sample.rows) columns = std::max(columns, row.size());
    doc::table::Table t(sample.rows.size(), columns, width);
    t.props.mut().style = sample.style;
    for (std::size_t r = 0; r < sample.rows.size() && r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < sample.rows[r].size() && c < t.rows[r].cells.size(); ++c)
            if (!sample.rows[r][c].empty())
                t.rows[r].cells[c].blocks = {doc::para_block(doc::para::Paragraph::with_text(sample.rows[r][c], {}))};
    if (!t.rows.empty()) t.rows[0].props.mut().header = true;
    return t;
}

// With changes tracked, the sample's rows, text and paragraph marks are a tracked insertion (else
// the table would be a change the review neither shows nor can reject).
void mark_inserted(doc::table::Table& t, uint32_t revision) {
    for (auto& row : t.rows) {
        row.props.mut().ins = revision;
        for (auto& cell : row.cells)
            for (auto& block : cell.blocks) {
                // Only paragraphs are stamped. The mark gets the revision as well as the runs, so
                // a blank cell's paragraph carries it too.
                if (!block->para()) continue;
                doc::para::Paragraph* p = doc::unshare(block).para();
                for (auto& run : p->runs) run.props.mut().ins = revision;
                p->mark.mut().ins = revision;
                p->touch();
            }
    }
}

}  // namespace

CmdResult quick_table(Session& s, const Json& args) {
    const auto kind = p::str(args, "kind");
    doc::table::Table t = sample_table(sample_named(kind ? *kind : "tabular"), page::text_width(page::sect(s)));
    // The selection goes first, leaving a single position to split at. With the caret between "ab"
    // and "cd", the table takes the index of the "cd" paragraph and pushes it down, giving "ab",
    // table, "cd".
    const doc::Pos caret = QW_TRY(delete_selection(s));
    auto second = s.doc.split_paragraph(caret);
    if (!second) return std::unexpected(CmdError::from(second.error()));
    if (s.doc.settings.trackChanges) {
        // One revision covers the table and the paragraph break before it, so they belong to the
        // same tracked insertion.
        const uint32_t revision = new_revision(s, doc::RevisionKind::insert);
        mark_inserted(t, revision);
        // The paragraph break the table went in at is part of the insertion.
        if (auto before = s.doc.para_mut(caret.story, caret.path)) {
            (*before)->mark.mut().ins = revision;
            (*before)->touch();
        }
    }
    const doc::Path at = second->path;
    if (auto put = s.doc.insert_block(second->story, at, std::move(t)); !put)
        return std::unexpected(CmdError::from(put.error()));
    doc::Path first = at;
    // Row 0, cell 0, block 0: a table at block 5 puts the caret at 5, 0, 0, 0, the start of its
    // first cell.
    first.ix.insert(first.ix.end(), {0, 0, 0});
    s.selection = Selection::caret(doc::Pos{second->story, first, 0});
    return sel_result(s);
}

CmdResult split_table(Session& s, const Json&) {
    const auto at = s.selection.focus.path.cell();
    if (!at) return std::unexpected(not_in_table_error());
    // The caret's row becomes the first row of the second table, so splitting at row 0 would leave
    // the first table without rows.
    if (at->row == 0) return std::unexpected(CmdError::plain("can't split at the first row"));
    const doc::StoryRef story = s.selection.focus.story;
    auto opened = s.doc.table_mut(story, at->table);
    if (!opened) return std::unexpected(CmdError::from(opened.error()));
    // Refers into the document, so the work on it is finished before insert_block changes the
    // blocks around it.
    doc::table::Table& first = **opened;
    doc::table::Table second;
    second.grid = first.grid;
    second.props = first.props;
    // Limited to the row count so that the iterator cannot pass the end.
    const auto cut = first.rows.begin() + std::min<std::ptrdiff_t>(at->row, std::ssize(first.rows));
    second.rows.assign(std::make_move_iterator(cut), std::make_move_iterator(first.rows.end()));
    first.rows.erase(cut, first.rows.end());
    // The second table now holds the original's end, so the closing value moves there and the
    // first one's is set to 0.
    second.controls.close = first.controls.close;
    first.controls.close = 0;
    // A paragraph goes between the halves to keep them apart: for a table at block 4 it becomes
    // block 5 and the second table block 6. It must go in first, since index 6 counts on it being
    // there.
    const doc::Path gap = at->table.with_last(at->table.last() + 1);
    if (auto put = s.doc.insert_block(story, gap, doc::para::Paragraph()); !put)
        return std::unexpected(CmdError::from(put.error()));
    if (auto put = s.doc.insert_block(story, at->table.with_last(at->table.last() + 2), std::move(second)); !put)
        return std::unexpected(CmdError::from(put.error()));
    s.selection = Selection::caret(doc::Pos{story, gap, 0});
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::table
