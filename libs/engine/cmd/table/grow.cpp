/*
 * Selects the whole content of the focus's cell, or answers none when that is already the
 * selection, so that a repeated Select All moves on.
 */
#include "engine/cmd/table/grow.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/target.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {

std::optional<CmdResult> grow_select_all(Session& s) {
    const doc::Pos& focus = s.selection.focus;
    if (focus.path.size() <= 3) return std::nullopt;
    const doc::Path cell(std::vector<uint32_t>(focus.path.ix.begin(), focus.path.ix.end() - 1));
    doc::Pos start{focus.story, cell, 0};
    start.path.ix.push_back(0);
    doc::Pos last = start;
    // Paragraphs of nested tables share the cell's prefix and count too; the last match sets the
    // end.
    for (const doc::Path& p : s.doc.para_paths(focus.story))
        if (p.size() > cell.size() && std::equal(cell.ix.begin(), cell.ix.end(), p.ix.begin()))
            last = doc::Pos{focus.story, p, s.doc.para(focus.story, p)->text.size()};
    if (s.selection.ordered() == std::pair{start, last}) return std::nullopt;
    s.selection = Selection{start, last};
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::table
