#include "engine/cmd/review/resolve.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/limits.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/format/revisions.hpp"
#include "engine/cmd/review/review_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {

namespace {

using doc::Path;
using doc::Pos;
using doc::StoryRef;
using doc::para::Paragraph;

bool is_move(const doc::Document& d, const std::optional<uint32_t>& rev) {
    return rev && *rev < d.revisions.size() && d.revisions[*rev].move_name.has_value();
}

const std::string* move_name(const doc::Document& d, const std::optional<uint32_t>& rev) {
    if (!rev || *rev >= d.revisions.size() || !d.revisions[*rev].move_name) return nullptr;
    return &*d.revisions[*rev].move_name;
}

// Whether the paragraph carries anything that accepting or rejecting everything would settle.
bool tracked(const Paragraph& p) {
    if (p.props->numChange || p.props->fmtChange || p.mark->fmt_change || p.mark->ins || p.mark->del) return true;
    if (p.section && p.section->fmtChange) return true;
    return std::any_of(p.runs.begin(), p.runs.end(),
                       [](const doc::para::Run& r) { return r.props->ins || r.props->del || r.props->fmt_change; });
}

// The paths of the tracked paragraphs of `blocks`, in document order, as deep as paths reach.
void tracked_paths(const doc::Blocks& blocks, Path& prefix, std::vector<Path>& out, std::size_t depth) {
    if (depth > doc::limits::kTableDepth) return;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        prefix.ix.push_back(static_cast<std::uint32_t>(i));
        if (const Paragraph* p = blocks[i]->para()) {
            if (tracked(*p)) out.push_back(prefix);
        } else if (const auto* t = blocks[i]->table()) {
            for (std::size_t r = 0; r < t->rows.size(); ++r)
                for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    prefix.ix.push_back(static_cast<std::uint32_t>(r));
                    prefix.ix.push_back(static_cast<std::uint32_t>(c));
                    tracked_paths(t->rows[r].cells[c].blocks, prefix, out, depth + 1);
                    prefix.ix.resize(prefix.ix.size() - 2);
                }
        }
        prefix.ix.pop_back();
    }
}

// A table row by the path of its table and its index: the first indices of the paths of the
// paragraphs in it.
using RowPrefix = std::vector<uint32_t>;

bool in_row(const Path& path, const RowPrefix& row) {
    return path.size() > row.size() && std::equal(row.begin(), row.end(), path.ix.begin());
}

// The rows holding the paragraph at `path`, outermost first (cell paragraphs of a table at
// depth k have paths of 1 + 3k indices, the row of each level right after its table's).
std::vector<RowPrefix> rows_of(const Path& path) {
    std::vector<RowPrefix> out;
    for (std::size_t n = 2; n + 2 <= path.size(); n += 3) out.emplace_back(path.ix.begin(), path.ix.begin() + n);
    return out;
}

const doc::table::Row* row_at(const doc::Document& d, StoryRef story, const RowPrefix& row) {
    const auto* t = d.table(story, Path(RowPrefix(row.begin(), row.end() - 1)));
    return t && row.back() < t->rows.size() ? &t->rows[row.back()] : nullptr;
}

// A row inserted or deleted with changes tracked, from the start of its first paragraph to the
// end of its last; nothing for a row without such a mark or without paragraphs.
std::optional<review::Change> row_change(const doc::Document& d, StoryRef story, const std::vector<Path>& paths,
                                         const RowPrefix& row) {
    const doc::table::Row* r = row_at(d, story, row);
    if (!r || (!r->props->ins && !r->props->del)) return std::nullopt;
    auto first = std::find_if(paths.begin(), paths.end(), [&](const Path& p) { return in_row(p, row); });
    if (first == paths.end()) return std::nullopt;
    auto last = first;
    while (last + 1 != paths.end() && in_row(*(last + 1), row)) ++last;
    const Paragraph* end_para = d.para(story, *last);
    return review::Change{Pos{story, *first, 0},
                          Pos{story, *last, end_para ? end_para->text.size() : 0},
                          {},
                          r->props->ins ? r->props->ins : r->props->del,
                          r->props->ins ? "insert" : "delete"};
}

// Settles the rows' insertions and deletions, the last row first: accepting takes a deleted row
// away, rejecting an inserted one, and the other mark goes; a table left without rows goes too.
// Settling a row's text alone would leave the row standing, emptied, where its change took it away.
std::expected<void, CmdError> resolve_rows(Session& s, StoryRef story, std::vector<RowPrefix> rows, bool accept) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const RowPrefix& row : rows) {
        const Path table_path(RowPrefix(row.begin(), row.end() - 1));
        auto got = s.doc.table_mut(story, table_path);
        if (!got) return std::unexpected(CmdError::from(got.error()));
        doc::table::Table& t = **got;
        if (row.back() >= t.rows.size()) continue;
        auto& props = t.rows[row.back()].props;
        if (accept ? props->del.has_value() : props->ins.has_value()) {
            t.rows.erase(t.rows.begin() + static_cast<std::ptrdiff_t>(row.back()));
            if (t.rows.empty())
                if (auto r = s.doc.remove_block(story, table_path); !r)
                    return std::unexpected(CmdError::from(r.error()));
        } else {
            props.mut().ins.reset();
            props.mut().del.reset();
        }
    }
    return {};
}

}  // namespace

CmdResult review::track_changes(Session& s, const Json& args) {
    const auto it = args.find("value");
    const bool value = it != args.end() && it->is_boolean() ? it->get<bool>() : !s.doc.settings.trackChanges;
    s.doc.settings.trackChanges = value;
    return Json{{"value", value}};
}

std::optional<review::Change> review::mark_change(const Session& s, StoryRef story, const Path& path) {
    const Paragraph* p = s.doc.para(story, path);
    if (!p || (!p->mark->ins && !p->mark->del)) return std::nullopt;
    const auto& rev = p->mark->ins ? p->mark->ins : p->mark->del;
    const bool move = is_move(s.doc, rev);
    std::string kind = p->mark->ins ? (move ? "moveTo" : "insert") : (move ? "moveFrom" : "delete");
    const Pos start{story, path, p->text.size()};
    const Pos end = has_next_para(s, story, path) ? Pos{story, path.with_last(path.last() + 1), 0} : start;
    return Change{start, end, {}, rev, std::move(kind)};
}

std::vector<StoryRef> review::listed_stories(const doc::Document& d) {
    std::vector<StoryRef> roots{StoryRef::Body()};
    auto add = [&](const std::optional<uint32_t>& id) {
        if (id && d.parts.contains(*id)) roots.push_back(StoryRef::Part(*id));
    };
    for (const auto& [block, section] : d.sections())
        for (const auto* set : {&section->headers, &section->footers})
            add(set->default_), add(set->first), add(set->even);
    for (const auto& [id, comment] : d.comments) add(comment.part);
    // A header or footer that several sections share is named once.
    std::sort(roots.begin() + 1, roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::vector<StoryRef> out = d.reachable(roots, [](const doc::para::InlineObject& o) {
        doc::PartRefs refs;
        if (const auto* n = o.as<doc::para::obj::NoteRef>())
            refs.push_back({n->id, {doc::PartKind::footnote, doc::PartKind::endnote}});
        else
            for (auto id : o.text_boxes()) refs.push_back({id, {doc::PartKind::textBox}});
        return refs;
    });
    std::sort(out.begin() + 1, out.end());
    return out;
}

std::vector<review::Change> review::changes(const Session& s) {
    const doc::Document& d = s.doc;
    const StoryRef story = StoryRef::Body();
    std::vector<Change> out;
    const std::vector<Path> paths = d.para_paths(story);
    for (const Path& path : paths) {
        const Paragraph* p = d.para(story, path);
        if (!p) continue;
        const Pos at0{story, path, 0};
        if (path.size() >= 4 && path.last() == 0) {
            if (auto c = path.cell()) {
                const auto* t = d.table(story, c->table);
                if (t && c->row < t->rows.size() && c->cell < t->rows[c->row].cells.size()) {
                    const auto& row = t->rows[c->row];
                    const auto& cell = row.cells[c->cell];
                    if (c->row == 0 && c->cell == 0 && t->props->fmtChange)
                        out.push_back(
                            {at0, at0, fmt_revisions::table_diff(t->props), t->props->fmtChange->rev, "format"});
                    RowPrefix row_ix = c->table.ix;
                    row_ix.push_back(c->row);
                    if (c->cell == 0)
                        if (auto rc = row_change(d, story, paths, row_ix)) out.push_back(std::move(*rc));
                    if (c->cell == 0 && row.props->fmtChange)
                        out.push_back(
                            {at0, at0, fmt_revisions::row_diff(row.props), row.props->fmtChange->rev, "format"});
                    if (cell.props->fmtChange)
                        out.push_back(
                            {at0, at0, fmt_revisions::cell_diff(cell.props), cell.props->fmtChange->rev, "format"});
                }
            }
        }
        const Pos text_end{story, path, p->text.size()};
        if (p->props->fmtChange)
            out.push_back({at0, text_end, fmt_revisions::para_diff(p->props), p->props->fmtChange->rev, "format"});
        // An insertion and a deletion on the same text are two changes, the insertion first (text
        // inserted and then deleted or moved away again); either is left to the row around it when
        // it is part of that row's own insertion or deletion. Listed as the insertion alone, the
        // deletion would be lost to the list: a move's source made of inserted text would get no
        // margin entry and no pairing with its destination.
        const bool in_table = path.size() >= 4;
        auto listed = [&](const std::optional<uint32_t>& mark, bool inserted) {
            return mark && !(in_table && covering_row(d, story, path, inserted, mark));
        };
        auto push_marks = [&](const Pos& a, const Pos& b, const std::optional<uint32_t>& ins,
                              const std::optional<uint32_t>& del) {
            if (listed(ins, true)) out.push_back({a, b, {}, ins, is_move(d, ins) ? "moveTo" : "insert"});
            if (listed(del, false)) out.push_back({a, b, {}, del, is_move(d, del) ? "moveFrom" : "delete"});
        };
        // Each run is listed in turn: its insertion or deletion, then its format change, which
        // goes on the format change listed just before it when that one ends where the run starts
        // and records the same revision and the same differences.
        std::size_t off = 0;
        for (const auto& run : p->runs) {
            const Pos a{story, path, off}, b{story, path, off + run.len};
            push_marks(a, b, run.props->ins, run.props->del);
            if (run.props->fmt_change) {
                std::vector<Json> diff = fmt_revisions::char_diff(run.props);
                const uint32_t rev = run.props->fmt_change->rev;
                review::Change* last = out.empty() ? nullptr : &out.back();
                if (last && last->kind == "format" && last->revision == rev && last->end == a && last->props == diff)
                    last->end = b;
                else
                    out.push_back({a, b, std::move(diff), rev, "format"});
            }
            off += run.len;
        }
        if (p->mark->fmt_change)
            out.push_back({text_end, text_end, fmt_revisions::char_diff(p->mark), p->mark->fmt_change->rev, "format"});
        if (auto m = mark_change(s, story, path)) push_marks(m->start, m->end, p->mark->ins, p->mark->del);
        if (p->section && p->section->fmtChange)
            out.push_back(
                {text_end, text_end, fmt_revisions::section_diff(*p->section), p->section->fmtChange->rev, "format"});
    }
    if (d.lastSection.fmtChange) {
        const Pos end = d.end_of(story);
        out.push_back({end, end, fmt_revisions::section_diff(d.lastSection), d.lastSection.fmtChange->rev, "format"});
    }
    return out;
}

std::vector<review::MoveEntry> review::move_changes(const Session& s) {
    std::vector<MoveEntry> out;
    std::set<std::pair<std::string, bool>> seen;
    for (const Change& c : changes(s)) {
        if (c.kind != "moveTo" && c.kind != "moveFrom") continue;
        const bool from = c.kind == "moveFrom";
        const doc::Revision* rev =
            c.revision && *c.revision < s.doc.revisions.size() ? &s.doc.revisions[*c.revision] : nullptr;
        std::string name = rev && rev->move_name ? *rev->move_name : std::string();
        if (seen.emplace(name, from).second) out.push_back({c.start, std::move(name), rev ? rev->author : "", from});
    }
    return out;
}

CmdResult review::list_changes(Session& s, const Json&) {
    return change_list(s.doc, changes(s), &fmt_revisions::describe);
}

Json review::nav_change(Session& s, int direction) {
    const auto list = changes(s);
    if (!list.empty()) {
        const auto [a, e] = s.selection.ordered();
        const Change* chosen = nullptr;
        if (direction > 0) {
            for (const auto& c : list)
                if (!(c.start < e) && (a < c.start || e < c.end)) {
                    chosen = &c;
                    break;
                }
            if (!chosen) chosen = &list.front();
        } else {
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (!(a < it->end) && (it->end < e || it->start < a)) {
                    chosen = &*it;
                    break;
                }
            if (!chosen) chosen = &list.back();
        }
        s.selection = Selection{chosen->start, chosen->end};
    }
    return sel_result(s);
}

std::expected<void, CmdError> review::resolve_para(Session& s, StoryRef story, const Path& path, std::size_t from,
                                                   std::size_t to, bool mark, bool props, bool accept) {
    auto got = s.doc.para_mut(story, path);
    if (!got) return std::unexpected(CmdError::from(got.error()));
    Paragraph& p = **got;
    if (props && (p.props->numChange || p.props->fmtChange)) {
        fmt_revisions::resolve_para(p.props.mut(), accept);
        p.touch();
    }
    // The tracked segments of [from, to), settled from the last so that removing text moves no
    // offset still to be handled.
    struct Segment {
        std::size_t a, b;
        bool ins, del, fmt;
    };
    std::vector<Segment> segments;
    std::size_t off = 0;
    for (const auto& run : p.runs) {
        const std::size_t a = std::max(off, from), b = std::min(off + run.len, to);
        if (off + run.len > from && off < to && a < b)
            segments.push_back(
                {a, b, run.props->ins.has_value(), run.props->del.has_value(), bool(run.props->fmt_change)});
        off += run.len;
    }
    auto run_step = [&](const Segment& seg) -> std::expected<void, CmdError> {
        auto r = p.format(seg.a, seg.b, [accept](doc::props::CharProps& c) {
            c.ins.reset();
            c.del.reset();
            fmt_revisions::resolve_char(c, accept);
        });
        if (!r) return std::unexpected(CmdError::from(r.error()));
        return {};
    };
    auto remove = [&](const Segment& seg) -> std::expected<void, CmdError> {
        if (auto r = p.delete_(seg.a, seg.b); !r) return std::unexpected(CmdError::from(r.error()));
        return {};
    };
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->del) {
            if (accept || it->ins)
                QW_TRY(remove(*it));
            else
                QW_TRY(run_step(*it));
        } else if (it->ins) {
            if (accept)
                QW_TRY(run_step(*it));
            else
                QW_TRY(remove(*it));
        } else if (it->fmt) {
            QW_TRY(run_step(*it));
        }
    }
    if (!mark) return {};
    if (p.mark->fmt_change || (p.section && p.section->fmtChange)) {
        fmt_revisions::resolve_char(p.mark.mut(), accept);
        if (p.section) fmt_revisions::resolve_section(*p.section, accept);
        p.touch();
    }
    if (!p.mark->ins && !p.mark->del) return {};
    const bool goes = p.mark->ins && p.mark->del ? true : accept ? p.mark->del.has_value() : p.mark->ins.has_value();
    if (goes) {
        if (QW_TRY(remove_empty_para(s, story, path))) return {};
        if (QW_TRY(join_next_para(s, story, path))) return {};
    }
    auto again = s.doc.para_mut(story, path);
    if (!again) return std::unexpected(CmdError::from(again.error()));
    (*again)->mark.mut().ins.reset();
    (*again)->mark.mut().del.reset();
    (*again)->touch();
    return {};
}

std::expected<bool, CmdError> review::resolve_cell(Session& s, StoryRef story, const Path& path, bool accept) {
    if (path.size() <= 3) return false;
    const Path table_path{std::vector<uint32_t>(path.ix.begin(), path.ix.end() - 3)};
    const std::size_t row = path.ix[path.size() - 3], cell = path.ix[path.size() - 2];
    const auto* t = s.doc.table(story, table_path);
    if (!t) return false;
    const bool has_row = row < t->rows.size();
    const bool has_cell = has_row && cell < t->rows[row].cells.size();
    if (!t->props->fmtChange && !(has_row && t->rows[row].props->fmtChange) &&
        !(has_cell && t->rows[row].cells[cell].props->fmtChange))
        return false;
    auto got = s.doc.table_mut(story, table_path);
    if (!got) return std::unexpected(CmdError::from(got.error()));
    doc::table::Table& tm = **got;
    fmt_revisions::resolve_table(tm, accept);
    if (has_row) fmt_revisions::resolve_row(tm.rows[row], accept);
    if (has_cell) fmt_revisions::resolve_cell(tm.rows[row].cells[cell], accept);
    return true;
}

CmdResult review::resolve_all(Session& s, bool accept) {
    std::vector<StoryRef> stories{StoryRef::Body()};
    for (const auto& [id, part] : s.doc.parts) stories.push_back(StoryRef::Part(id));
    // Tracked rows and tables go first: a paragraph mark split around a rejected table can only
    // join its halves once the table between them is gone.
    for (const StoryRef& story : stories)
        if (doc::Blocks* blocks = s.doc.story_blocks_mut(story)) fmt_revisions::resolve_containers(*blocks, accept, 0);
    // Paragraphs without anything tracked are left alone (and so stay shared with the undo step):
    // on 500 pages with ten tracked words, 0.44 ms and 25.8 MiB resident, against 4.1 ms and
    // 28.6 MiB settling every paragraph (bench/review_bench.cpp).
    // Settling a paragraph changes only it and the ones after it in its list, so from the last
    // tracked one back every path found before still leads to its paragraph.
    for (const StoryRef& story : stories) {
        std::vector<Path> paths;
        if (const doc::Blocks* blocks = s.doc.story_blocks(story)) {
            Path prefix;
            tracked_paths(*blocks, prefix, paths, 0);
        }
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            const Paragraph* p = s.doc.para(story, *it);
            if (!p) continue;
            QW_TRY(resolve_para(s, story, *it, 0, p->text.size(), true, true, accept));
        }
    }
    fmt_revisions::resolve_section(s.doc.lastSection, accept);
    s.doc.revisions.clear();
    s.clamp_selection();
    return sel_result(s);
}

CmdResult review::resolve_sel(Session& s, bool accept) {
    auto [start, end] = s.selection.ordered();
    bool caret = start.story == end.story && start.path == end.path && start.off == end.off;
    bool mark_chosen = false, props_chosen = false;
    // The tracked rows the selection covers whole, or the innermost one holding the caret.
    std::vector<RowPrefix> rows_chosen;
    const std::vector<Path> story_paths = s.doc.para_paths(start.story);
    // A caret in a row inserted or deleted as a whole, on its text of that same change or on no
    // tracked text: the row is settled with all of its text, as a selection over it would be
    // (settling the text at the caret alone would leave the row, emptied, in the table).
    if (caret)
        if (const Paragraph* p = s.doc.para(start.story, start.path)) {
            const auto rows = rows_of(start.path);
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                const auto rc = row_change(s.doc, start.story, story_paths, *it);
                if (!rc) continue;
                std::optional<uint32_t> at_caret;
                bool tracked_here = false;
                std::size_t off = 0;
                for (const auto& run : p->runs) {
                    if (off <= start.off && start.off <= off + run.len && (run.props->ins || run.props->del)) {
                        tracked_here = true;
                        at_caret = run.props->ins ? run.props->ins : run.props->del;
                        break;
                    }
                    off += run.len;
                }
                if (!tracked_here || at_caret == rc->revision || review::same_change(s.doc, rc->revision, at_caret)) {
                    start = rc->start;
                    end = rc->end;
                    caret = false;
                }
                break;
            }
        }
    if (caret) {
        const Paragraph* p = s.doc.para(start.story, start.path);
        if (!p) return std::unexpected(CmdError::plain("no paragraph at " + start.path.text()));
        const std::size_t at = static_cast<std::size_t>(start.off);
        // 1. A tracked run at the caret.
        std::vector<std::size_t> starts;
        std::size_t off = 0;
        for (const auto& run : p->runs) starts.push_back(off), off += run.len;
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < p->runs.size() && !found; ++i) {
            const auto& c = p->runs[i].props;
            if (starts[i] <= at && starts[i] + p->runs[i].len >= at && (c->ins || c->del || c->fmt_change)) found = i;
        }
        if (found) {
            std::size_t first = *found, last = *found;
            const auto& f = p->runs[*found].props;
            if (f->ins || f->del) {
                auto same = [&](std::size_t i) {
                    return p->runs[i].props->ins == f->ins && p->runs[i].props->del == f->del;
                };
                auto comment_marker = [&](std::size_t i) {
                    const auto* o = p->object_at(starts[i]);
                    return o && (o->is<doc::para::obj::CommentStart>() || o->is<doc::para::obj::CommentEnd>());
                };
                while (first > 0) {
                    if (same(first - 1))
                        --first;
                    else if (first > 1 && comment_marker(first - 1) && same(first - 2))
                        first -= 2;
                    else
                        break;
                }
                while (last + 1 < p->runs.size()) {
                    if (same(last + 1))
                        ++last;
                    else if (last + 2 < p->runs.size() && comment_marker(last + 1) && same(last + 2))
                        last += 2;
                    else
                        break;
                }
            }
            start = Pos{start.story, start.path, starts[first]};
            end = Pos{start.story, start.path, starts[last] + p->runs[last].len};
        } else if (at == p->text.size() && p->mark->fmt_change) {
            mark_chosen = true;  // 2. the mark's formatting
        } else if (auto m = review::mark_change(s, start.story, start.path); m && m->start == start) {
            mark_chosen = true;  // 3. the mark's insertion or deletion
        } else if (p->props->numChange || p->props->fmtChange) {
            props_chosen = true;  // 4. the paragraph's properties
        } else if (auto rows = rows_of(start.path); std::any_of(rows.begin(), rows.end(), [&](const RowPrefix& r) {
                       return row_change(s.doc, start.story, story_paths, r).has_value();
                   })) {
            // 5. The insertion or deletion of the innermost tracked row holding the caret.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                if (row_change(s.doc, start.story, story_paths, *it)) {
                    rows_chosen.push_back(*it);
                    break;
                }
        } else {
            // 6. The cell's properties, else on to the next change.
            if (QW_TRY(review::resolve_cell(s, start.story, start.path, accept))) return sel_result(s);
            return review::nav_change(s, 1);
        }
    }
    const auto names = moves::names_in(s, start, end, mark_chosen ? std::optional<Path>(start.path) : std::nullopt);
    const auto paths = s.doc.paths_between(start, end);
    if (!caret) {
        std::set<RowPrefix> seen;
        for (const Path& path : paths)
            for (RowPrefix& row : rows_of(path)) {
                if (!seen.insert(row).second) continue;
                auto rc = row_change(s.doc, start.story, story_paths, row);
                if (rc && !(rc->start < start) && !(end < rc->end)) rows_chosen.push_back(std::move(row));
            }
    }
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const Paragraph* p = s.doc.para(start.story, *it);
        const std::size_t from = *it == start.path ? static_cast<std::size_t>(start.off) : 0;
        const std::size_t to = *it == end.path ? static_cast<std::size_t>(end.off) : (p ? p->text.size() : 0);
        const bool on_end = *it == end.path;
        const bool mark = on_end ? mark_chosen : true;
        const bool props = caret ? props_chosen : !(on_end && to <= from);
        QW_TRY(review::resolve_para(s, start.story, *it, from, to, mark, props, accept));
        if (!caret) QW_TRY(review::resolve_cell(s, start.story, *it, accept));
    }
    QW_TRY(resolve_rows(s, start.story, std::move(rows_chosen), accept));
    QW_TRY(moves::resolve(s, names, accept));
    s.selection = Selection::caret(start);
    s.clamp_selection();
    return sel_result(s);
}

std::set<std::string> moves::names_in(const Session& s, const Pos& start, const Pos& end,
                                      const std::optional<Path>& mark_path) {
    std::set<std::string> out;
    auto add = [&](const std::optional<uint32_t>& rev) {
        if (const auto* name = move_name(s.doc, rev)) out.insert(*name);
    };
    const auto paths = s.doc.paths_between(start, end);
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const Paragraph* p = s.doc.para(start.story, paths[k]);
        if (!p) continue;
        const std::size_t from = paths[k] == start.path ? static_cast<std::size_t>(start.off) : 0;
        const std::size_t to = paths[k] == end.path ? static_cast<std::size_t>(end.off) : p->text.size();
        std::size_t off = 0;
        for (const auto& run : p->runs) {
            const std::size_t run_end = off + run.len;
            const bool takes = from == to ? off <= from && from <= run_end : run_end > from && off < to;
            if (takes) add(run.props->ins), add(run.props->del);
            off = run_end;
        }
        const bool last = k + 1 == paths.size();
        if (!last || (mark_path && *mark_path == paths[k])) add(p->mark->ins), add(p->mark->del);
    }
    return out;
}

std::expected<void, CmdError> moves::resolve(Session& s, const std::set<std::string>& names, bool accept) {
    if (names.empty()) return {};
    std::vector<StoryRef> stories{StoryRef::Body()};
    for (const auto& [id, part] : s.doc.parts) stories.push_back(StoryRef::Part(id));
    auto named = [&](const std::optional<uint32_t>& rev) {
        const auto* name = move_name(s.doc, rev);
        return name && names.contains(*name);
    };
    for (const StoryRef& story : stories) {
        const auto paths = s.doc.para_paths(story);
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            const Paragraph* seen = s.doc.para(story, *it);
            if (!seen) continue;
            const auto items = moved_text(*seen, names, s.doc.revisions);
            const bool mark_inserted = named(seen->mark->ins), mark_deleted = named(seen->mark->del);
            if (items.empty() && !mark_inserted && !mark_deleted) continue;
            auto got = s.doc.para_mut(story, *it);
            if (!got) return std::unexpected(CmdError::from(got.error()));
            Paragraph& p = **got;
            // Only the move's own marks are settled: an ordinary insertion or deletion on the
            // same text (the moved text typed while tracked, or partly deleted after the move)
            // stays a tracked change of its own.
            for (auto m = items.rbegin(); m != items.rend(); ++m) {
                const bool goes = accept ? m->deleted : m->inserted;
                if (goes) {
                    if (auto r = p.delete_(m->start, m->end); !r) return std::unexpected(CmdError::from(r.error()));
                } else {
                    auto r = p.format(m->start, m->end, [accept](doc::props::CharProps& c) {
                        if (accept)
                            c.ins.reset();
                        else
                            c.del.reset();
                    });
                    if (!r) return std::unexpected(CmdError::from(r.error()));
                }
            }
            if (!mark_inserted && !mark_deleted) continue;
            const bool joins = accept ? mark_deleted : mark_inserted;
            if (joins && QW_TRY(join_next_para(s, story, *it))) continue;
            auto again = s.doc.para_mut(story, *it);
            if (!again) return std::unexpected(CmdError::from(again.error()));
            if (mark_inserted) (*again)->mark.mut().ins.reset();
            if (mark_deleted) (*again)->mark.mut().del.reset();
            (*again)->touch();
        }
    }
    return {};
}

}  // namespace quirewell::engine::cmd
