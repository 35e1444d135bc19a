// Tab and Shift+Tab: between table cells, list levels, paragraph indents or a tab character.
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text/text.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::text {
namespace {

constexpr uint8_t kMaxLevel = 8;

struct CellAt {
    doc::Path table;
    std::size_t row, cell;
};
// The table cell of the focus, when the focus lies in a table.
std::optional<CellAt> cell_of_focus(const Session& s) {
    const doc::Path& p = s.selection.focus.path;
    if (p.size() <= 3) return std::nullopt;
    const std::size_t n = p.size();
    return CellAt{doc::Path(std::vector<uint32_t>(p.ix.begin(), p.ix.end() - 3)), p.ix[n - 3], p.ix[n - 2]};
}

doc::Path cell_block(const doc::Path& table, std::size_t row, std::size_t cell) {
    doc::Path p = table;
    p.ix.insert(p.ix.end(), {static_cast<uint32_t>(row), static_cast<uint32_t>(cell), 0});
    return p;
}

// Whether the cell is covered by a merge from the row above: it shows no text of its own, so a
// caret put there would take typed text that never shows. Tab and Shift+Tab pass over it.
bool covered(const doc::table::Table& t, std::size_t row, std::size_t cell) {
    return row < t.rows.size() && cell < t.rows[row].cells.size() &&
           t.rows[row].cells[cell].props->vmerge == doc::props::VMerge::continue_;
}

// The first cell from (row, cell) on, in reading order, that a merge from above does not cover.
std::optional<std::pair<std::size_t, std::size_t>> next_open_cell(const doc::table::Table& t, std::size_t row,
                                                                  std::size_t cell) {
    for (; row < t.rows.size(); ++row, cell = 0)
        for (; cell < t.rows[row].cells.size(); ++cell)
            if (!covered(t, row, cell)) return std::pair{row, cell};
    return std::nullopt;
}

bool is_list_item(const doc::para::Paragraph* p) { return p && p->props->numbering && p->props->numbering->num != 0; }

}  // namespace

CmdResult tab(Session& s, const Json&) {
    const doc::StoryRef story = s.selection.focus.story;
    if (auto at = cell_of_focus(s)) {
        if (const doc::table::Table* table = s.doc.table(story, at->table)) {
            auto next = next_open_cell(*table, at->row, at->cell + 1);
            if (!next) {
                auto t = s.doc.table_mut(story, at->table);
                if (!t) return std::unexpected(CmdError::from(t.error()));
                const std::size_t added = (*t)->rows.size();
                (*t)->insert_row(added, at->row);
                // The new row takes none of the model row's change marks (copied from a row marked
                // deleted, the typed text would show struck through), and is a tracked insertion
                // while changes are tracked (else Reject All would keep it).
                table::mark_new_rows(s, **t, added, (*t)->rows.size() - added);
                next = next_open_cell(**t, added, 0);
                if (!next || next->first != added) next = std::pair{added, std::size_t{0}};
            }
            const auto [row, cell] = *next;
            const doc::Pos anchor{story, cell_block(at->table, row, cell), 0};
            doc::Pos focus = anchor;
            doc::Path prefix = at->table;
            prefix.ix.insert(prefix.ix.end(), {static_cast<uint32_t>(row), static_cast<uint32_t>(cell)});
            for (const doc::Path& p : s.doc.para_paths(story))
                if (p.size() > prefix.size() && std::equal(prefix.ix.begin(), prefix.ix.end(), p.ix.begin()))
                    focus = doc::Pos{story, p, s.doc.para(story, p)->text.size()};
            s.selection = Selection{anchor, focus};
            return sel_result(s);
        }
    } else {
        const doc::Pos focus = s.selection.focus;
        if (s.selection.is_caret() && focus.off == 0 && is_list_item(s.doc.para(story, focus.path))) {
            auto p = s.doc.para_mut(story, focus.path);
            if (!p) return std::unexpected(CmdError::from(p.error()));
            auto& level = (*p)->props.mut().numbering->level;
            level = std::min<uint8_t>(kMaxLevel, level + 1);
            (*p)->touch();
            return sel_result(s);
        }
        if (s.selection.anchor.path != s.selection.focus.path || s.selection.anchor.story != story)
            return para::indent(s, Json());
    }
    QW_TRY(insert_text(s, "\t", true));
    return sel_result(s);
}

CmdResult back_tab(Session& s, const Json&) {
    const doc::StoryRef story = s.selection.focus.story;
    if (auto at = cell_of_focus(s)) {
        if (const doc::table::Table* table = s.doc.table(story, at->table)) {
            // The cell before, passing over the cells a merge from above covers.
            std::size_t row = at->row, cell = at->cell;
            do {
                if (cell > 0) {
                    --cell;
                } else if (row > 0) {
                    --row;
                    cell = row < table->rows.size() && !table->rows[row].cells.empty()
                               ? table->rows[row].cells.size() - 1
                               : 0;
                } else {
                    return sel_result(s);
                }
            } while (covered(*table, row, cell));
            s.selection = Selection::caret(doc::Pos{story, cell_block(at->table, row, cell), 0});
            return sel_result(s);
        }
    }
    const doc::Path& path = s.selection.focus.path;
    if (is_list_item(s.doc.para(story, path))) {
        auto p = s.doc.para_mut(story, path);
        if (!p) return std::unexpected(CmdError::from(p.error()));
        auto& level = (*p)->props.mut().numbering->level;
        if (level > 0) --level;
        (*p)->touch();
        return sel_result(s);
    }
    return para::outdent(s, Json());
}

}  // namespace quirewell::engine::cmd::text
