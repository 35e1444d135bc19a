/*
 * Turns tracked revisions into the change list and the margin balloons, and answers quickly
 * whether the body holds deletions, format changes or moves. The list builders collect texts and
 * authors, while the yes-or-no tests walk the blocks and stop at the first hit. Marks on runs,
 * paragraph marks and rows are indices into the document's revisions, and one whose revision has a
 * move name counts as part of a move, not as a plain deletion. deletion_balloons visits paragraphs
 * in order, asks covering_row about deleted rows and lets push_deletion join adjoining pieces.
 */
#include "engine/cmd/review/change_list.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/review/moves.hpp"
#include "engine/cmd/review/review_internal.hpp"

namespace quirewell::engine::cmd {

namespace {
// Null for a missing mark and for an index past the end, so callers test one pointer instead of
// two conditions. The pointer is good only while the revision list stays unchanged.
const doc::Revision* revision(const doc::Document& d, const std::optional<uint32_t>& rev) {
    return rev && *rev < d.revisions.size() ? &d.revisions[*rev] : nullptr;
}

// True when `para_test` holds for a paragraph of the blocks, or `cell_test` for a table, row and
// cell around them: a walk over the blocks themselves, cheap enough for every keystroke.
template <class ParaTest, class CellTest>
bool any_block(const doc::Blocks& blocks, const ParaTest& para_test, const CellTest& cell_test, std::size_t depth = 0);

// Calls any_block for the contents of each cell, which calls back here; that is why any_block is
// declared beforehand. cell_test runs once per cell and before the cell's contents, so a row
// without cells is never tested.
template <class ParaTest, class CellTest>
bool block_holds(const doc::Block& b, const ParaTest& para_test, const CellTest& cell_test, std::size_t depth = 0) {
    if (const doc::para::Paragraph* p = b.para()) return para_test(*p);
    const doc::table::Table& t = *b.table();
    for (const auto& row : t.rows)
        for (const auto& cell : row.cells)
            if (cell_test(t, row, cell) || any_block(cell.blocks, para_test, cell_test, depth + 1)) return true;
    return false;
}

template <class ParaTest, class CellTest>
bool any_block(const doc::Blocks& blocks, const ParaTest& para_test, const CellTest& cell_test, std::size_t depth) {
    // Bounds the recursion. Tables nested deeper than the limit are not searched and count as
    // holding nothing.
    if (depth > doc::limits::kTableDepth) return false;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (block_holds(*blocks[i], para_test, cell_test, depth)) return true;
    return false;
}

// Stands in for the cell test when only paragraphs matter.
bool no_cell(const doc::table::Table&, const doc::table::Row&, const doc::table::Cell&) { return false; }

template <class ParaTest>
bool any_body_para(const doc::Document& d, const ParaTest& para_test) {
    const doc::Blocks* body = d.story_blocks(doc::StoryRef::Body());
    return body && any_block(*body, para_test, no_cell);
}

// Gives an empty string when the revision can't be found, so two unknown authors compare as equal
// in push_deletion.
std::string author_of(const doc::Document& d, const std::optional<uint32_t>& rev) {
    const doc::Revision* r = revision(d, rev);
    return r ? r->author : std::string();
}

// A mark with an index out of range is not a move, so `deleted` still treats it as a deletion.
bool in_move(const doc::Document& d, const std::optional<uint32_t>& rev) {
    const doc::Revision* r = revision(d, rev);
    return r && r->move_name.has_value();
}

// A deletion mark that is not the moved-away side of a move.
bool deleted(const doc::Document& d, const std::optional<uint32_t>& del) { return del && !in_move(d, del); }

// Copies the range into a small document of its own and reads the body text of that, so the text
// is put together by the same code as a whole document's.
std::string range_text(const doc::Document& d, const doc::Pos& a, const doc::Pos& b) {
    return d.copy_range(a, b).to_document().story_text(doc::StoryRef::Body(), false);
}
}  // namespace

// Decides whether a mark on content belongs to its row's change. The same index is enough, and so
// is the same author: row revision 3 and run revision 7 by one person match, whatever their dates.
// Moves never match.
bool review::same_change(const doc::Document& d, const std::optional<uint32_t>& row,
                         const std::optional<uint32_t>& mark) {
    if (!row || !mark || in_move(d, mark)) return false;
    if (*row == *mark) return true;
    const doc::Revision* a = revision(d, row);
    const doc::Revision* b = revision(d, mark);
    return a && b && a->author == b->author;
}

std::optional<std::vector<uint32_t>> review::covering_row(const doc::Document& d, doc::StoryRef story,
                                                          const doc::Path& path, bool inserted,
                                                          const std::optional<uint32_t>& mark) {
    if (!mark) return std::nullopt;
    // Cell paragraphs of a table at depth k have paths of 1 + 3k indices, the row of each level
    // right after its table's.
    for (std::size_t n = 2; n + 2 <= path.size(); n += 3) {
        std::vector<uint32_t> row(path.ix.begin(), path.ix.begin() + static_cast<std::ptrdiff_t>(n));
        const doc::table::Table* t = d.table(story, doc::Path(std::vector<uint32_t>(row.begin(), row.end() - 1)));
        // A path that doesn't fit the document ends the search with no row.
        if (!t || row.back() >= t->rows.size()) return std::nullopt;
        const auto& props = t->rows[row.back()].props;
        if (same_change(d, inserted ? props->ins : props->del, mark)) return row;
    }
    return std::nullopt;
}

namespace review::detail {

// The change entry a reader of the list sees: {"author", "date", "description"?, "end", "kind",
// "move"?, "props"?, "start", "text"}.
Json change_entry(const doc::Document& d, const Change& c, Describe describe) {
    const doc::Revision* rev = nullptr;
    if (c.revision && *c.revision < d.revisions.size()) rev = &d.revisions[*c.revision];
    Json e = Json::object();
    e["kind"] = c.kind;
    e["start"] = pos_json(c.start);
    e["end"] = pos_json(c.end);
    e["text"] = range_text(d, c.start, c.end);
    // An unknown revision gives null for author and date, which a reader can tell from an empty
    // name.
    e["author"] = rev ? Json(rev->author) : Json(nullptr);
    e["date"] = rev ? Json(rev->date) : Json(nullptr);
    if (c.kind == "format") {
        // `describe` may be empty; every format change then gets the same general word.
        e["description"] = describe ? describe(c.props) : std::string("Formatted");
        e["props"] = Json(c.props);
    } else if (rev && rev->move_name && c.kind.starts_with("move")) {
        e["move"] = *rev->move_name;
        e["description"] = c.kind == "moveFrom" ? "Moved from" : "Moved to";
    }
    return e;
}

}  // namespace review::detail

// One entry for each change, in the order given.
Json review::change_list(const doc::Document& d, const std::vector<Change>& changes, Describe describe) {
    Json out = Json::array();
    for (const auto& c : changes) out.push_back(detail::change_entry(d, c, describe));
    return out;
}

// Takes the changes by value so that their property lists can be moved into the balloons. Changes
// of other kinds are dropped.
std::vector<review::FormatBalloon> review::format_changes(const doc::Document& d, std::vector<Change> changes) {
    std::vector<FormatBalloon> out;
    for (Change& c : changes)
        if (c.kind == "format") out.push_back({c.start, author_of(d, c.revision), std::move(c.props)});
    return out;
}

// Extends the last entry when the new piece starts where that one ended and has the same author;
// otherwise it starts a new one. Pieces must therefore arrive in document order, as only the last
// entry is compared.
void review::push_deletion(std::vector<DeletionEntry>& entries, const doc::Pos& start, const doc::Pos& end,
                           std::string_view author, std::string_view text) {
    constexpr std::size_t kLimit = 500;
    constexpr uint32_t kShown = 200;
    if (!entries.empty() && std::get<1>(entries.back()) == start && std::get<0>(entries.back()).author == author) {
        std::get<1>(entries.back()) = end;
    } else {
        // Only new entries are refused at the limit, so the last one can still grow. The caller
        // sees a refusal by the unchanged number of entries.
        if (entries.size() >= kLimit) return;
        entries.emplace_back(DeletionBalloon{start, std::string(author), {}}, end, 0);
    }
    auto& [balloon, last_end, count] = entries.back();
    // The count is kept in the entry, so the limit holds across joined pieces. A deletion of 250
    // characters shows 200 and an ellipsis; the count then stands at 201 and later pieces add
    // nothing.
    for (std::size_t i = 0; i < text.size() && count <= kShown;) {
        const auto [cp, len] = base::utf8::decode(text, i);
        // Moves on by at least one byte, so a decoded length of zero can't hold the loop in place.
        i += std::max<std::size_t>(len, 1);
        const bool spaced = cp == 0x09 || cp == 0x0A || cp == 0x0C || cp == 0x0E;
        // Object placeholders and other control characters are left out and not counted.
        if (!spaced && (cp == 0xFFFC || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))) continue;
        ++count;
        if (count > kShown)
            balloon.text += "\u2026";
        else if (spaced)
            balloon.text += ' ';
        else
            base::utf8::append(balloon.text, cp);
    }
}

namespace review::detail {

// Every balloon of the gathered entries, in order, without what gathering them needed.
std::vector<DeletionBalloon> deletion_balloons(std::vector<DeletionEntry> found) {
    // Keeps the balloons and lets go of the end position and character count, which served only
    // for joining.
    std::vector<DeletionBalloon> out;
    out.reserve(found.size());
    for (auto& entry : found) out.push_back(std::move(std::get<0>(entry)));
    return out;
}

}  // namespace review::detail

std::vector<review::DeletionBalloon> review::deletion_balloons(const doc::Document& d) {
    const doc::StoryRef body = doc::StoryRef::Body();
    std::vector<DeletionEntry> entries;
    // The deleted row whose text the last entry gathers, and the paragraph it took last: the
    // deletions of a row deleted as a whole make one balloon, its cells' texts apart by a space.
    std::optional<std::vector<uint32_t>> entry_row;
    doc::Path entry_path;
    // Wraps push_deletion with the row rule. The captured entry_row and entry_path describe the
    // latest entry, so the calls have to follow reading order.
    auto push = [&](const doc::Path& path, doc::Pos start, const doc::Pos& end, const std::optional<uint32_t>& del,
                    std::string_view text) {
        // Paths shorter than four indices can't lie in a cell, so the search for a row is skipped.
        auto row = path.size() >= 4 ? covering_row(d, body, path, false, del) : std::nullopt;
        std::string joined;
        if (row && row == entry_row && !entries.empty()) {
            // Pretends that the piece starts where the last one ended, as cells of a row don't
            // adjoin. Without this push_deletion would start a balloon for each cell.
            start = std::get<1>(entries.back());
            if (path != entry_path) {
                // The tab comes out as a space in the balloon. `joined` is declared outside this
                // block because `text` then points into it and is still read by push_deletion.
                joined = "\t";
                joined += text;
                text = joined;
            }
        }
        const std::size_t before = entries.size();
        push_deletion(entries, start, end, author_of(d, del), text);
        // A piece that was joined to an earlier entry or refused leaves the remembered row alone,
        // since the last entry is still the same one.
        if (entries.size() != before || row == entry_row) entry_row = std::move(row);
        entry_path = path;
    };
    for (const doc::Path& path : d.para_paths(body)) {
        const doc::para::Paragraph* p = d.para(body, path);
        if (!p) continue;
        std::size_t off = 0;
        for (const doc::para::Run& run : p->runs) {
            const std::size_t end = off + run.len;
            if (deleted(d, run.props->del)) {
                // substr would throw for a start past the end, and a cut inside a character would
                // give broken text. If the run's range doesn't fit, the balloon is made without
                // text.
                const bool whole = end <= p->text.size() && base::utf8::is_boundary(p->text, off) &&
                                   base::utf8::is_boundary(p->text, end);
                push(path, {body, path, off}, {body, path, end}, run.props->del,
                     whole ? std::string_view(p->text).substr(off, run.len) : std::string_view());
            }
            // Runs that are kept move the offset too; otherwise later positions would be too
            // small.
            off = end;
        }
        if (deleted(d, p->mark->del)) {
            const doc::Pos text_end{body, path, p->text.size()};
            const doc::Blocks* list = d.container(body, path);
            // A deleted paragraph mark reaches to the start of the next paragraph in the same
            // container. A deletion beginning there by the same author then joins it, with the
            // pilcrow between. Before a table or at the end of the container the range stays
            // empty.
            const std::size_t next = static_cast<std::size_t>(path.last()) + 1;
            const bool followed = list && next < list->size() && (*list)[next]->is_para();
            push(path, text_end, followed ? doc::Pos{body, path.with_last(path.last() + 1), 0} : text_end, p->mark->del,
                 "\u00B6");
        }
    }
    return detail::deletion_balloons(std::move(entries));
}

namespace {

// The returned test refers to the document, so it mustn't outlive it. It looks at the paragraph
// mark first and then at the runs.
auto deletion_test(const doc::Document& d) {
    return [&d](const doc::para::Paragraph& p) {
        if (deleted(d, p.mark->del)) return true;
        for (const doc::para::Run& run : p.runs)
            if (deleted(d, run.props->del)) return true;
        return false;
    };
}

// A format change can sit in four places: the paragraph's properties, its mark, its section and
// its runs.
bool format_change_para(const doc::para::Paragraph& p) {
    if (p.props->fmtChange || p.mark->fmt_change || (p.section && p.section->fmtChange)) return true;
    for (const doc::para::Run& run : p.runs)
        if (run.props->fmt_change) return true;
    return false;
}

// Tables, rows and cells each record their own change. The table and row are tested again for each
// cell, which costs little and keeps the walk simple.
bool format_change_cell(const doc::table::Table& t, const doc::table::Row& row, const doc::table::Cell& cell) {
    return t.props->fmtChange || row.props->fmtChange || cell.props->fmtChange;
}

// Either side of a move counts, so both the place the text left and the place it went to are
// found.
auto move_test(const doc::Document& d) {
    return [&d](const doc::para::Paragraph& p) {
        if (in_move(d, p.mark->ins) || in_move(d, p.mark->del)) return true;
        for (const doc::para::Run& run : p.runs)
            if (in_move(d, run.props->ins) || in_move(d, run.props->del)) return true;
        return false;
    };
}

}  // namespace

bool review::has_deletions(const doc::Document& d) { return any_body_para(d, deletion_test(d)); }

// The last section belongs to the document and not to a block, so it needs a test of its own.
// any_body_para won't do here, because it ignores the cells.
bool review::has_format_changes(const doc::Document& d) {
    if (d.lastSection.fmtChange) return true;
    const doc::Blocks* body = d.story_blocks(doc::StoryRef::Body());
    if (!body) return false;
    return any_block(*body, format_change_para, format_change_cell);
}

// Three separate walks over one block: format changes, moves and deletions. The values are given
// by position, so they must keep the order of the fields in MarginChanges.
review::MarginChanges review::margin_changes(const doc::Document& d, const doc::Block& block) {
    return MarginChanges{block_holds(block, format_change_para, format_change_cell),
                         block_holds(block, move_test(d), no_cell), block_holds(block, deletion_test(d), no_cell)};
}

// One entry for each moved run, without joining neighbours. With runs of 5, 3 and 4 bytes and only
// the second moved, the result is 5 to 8. Only moves whose name is in `names` count.
std::vector<moves::MovedText> moves::moved_text(const doc::para::Paragraph& p, const std::set<std::string>& names,
                                                const std::vector<doc::Revision>& revisions) {
    auto in_move = [&](const std::optional<uint32_t>& mark) {
        if (!mark || *mark >= revisions.size()) return false;
        const auto& name = revisions[*mark].move_name;
        return name && names.contains(*name);
    };
    std::vector<MovedText> out;
    std::size_t off = 0;
    for (const auto& run : p.runs) {
        bool ins = in_move(run.props->ins), del = in_move(run.props->del);
        if (ins || del) out.push_back(MovedText{off, off + run.len, ins, del});
        off += run.len;
    }
    return out;
}

// Orders by `first` alone; regions with the same start keep their earlier order.
void protect::sort_regions(std::vector<Region>& regions) {
    std::stable_sort(regions.begin(), regions.end(),
                     [](const Region& a, const Region& b) { return a.first < b.first; });
}

bool moves::has_moves(const doc::Document& d) { return any_body_para(d, move_test(d)); }

// The start and end of every range as path and offset, ready for lookup. Being a set, it holds a
// position shared by several ranges, or by both ends of an empty one, just once.
std::set<std::pair<doc::Path, uint64_t>> protect::paired_control_markers(
    const std::vector<doc::control::ControlRange>& ranges) {
    std::set<std::pair<doc::Path, uint64_t>> out;
    for (const auto& r : ranges) {
        out.emplace(r.start.path, r.start.off);
        out.emplace(r.end.path, r.end.off);
    }
    return out;
}

}  // namespace quirewell::engine::cmd
