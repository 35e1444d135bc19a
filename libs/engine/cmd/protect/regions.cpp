#include "engine/cmd/protect/regions.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/control/content_control.hpp"
#include "doc/control/ranges.hpp"
#include "doc/limits.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/protect/protect_internal.hpp"
#include "engine/cmd/review/change_list.hpp"

namespace quirewell::engine::cmd::protect {

namespace {

constexpr std::string_view kObjectMark = "\xEF\xBF\xBC";  // U+FFFC

bool continuation_byte(const std::string& s, std::size_t at) {
    return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
}

}  // namespace

bool applies_to(std::string_view group, std::string_view editor, std::string_view author) {
    if (group.size() == 8 && base::ascii_iequal(group, "everyone")) return true;
    return !editor.empty() && base::ascii_iequal(editor, base::trim_white_space(author));
}

// Walks the paragraphs of a story in reading order, keeping which editable regions are open,
// and, when given a list, adds the pieces that lie outside them. Without a list it only follows
// the region markers, which is how the blocks both documents share are passed over.
class OutsideWalk {
public:
    // Permission mode: the ids of the ranges that apply to the user, sorted.
    explicit OutsideWalk(const std::vector<std::uint32_t>* ids) : ids_(ids) {}
    // Forms mode: the (path, offset) places of the paired control markers of the story.
    explicit OutsideWalk(const std::set<std::pair<doc::Path, std::uint64_t>>* marks) : marks_(marks) {}

    void blocks(const doc::Blocks& list, std::size_t first, std::size_t end, std::vector<Piece>* out,
                std::size_t depth = 0) {
        if (depth > doc::limits::kTableDepth) return;
        for (std::size_t i = first; i < end; ++i) {
            path_.ix.push_back(static_cast<std::uint32_t>(i));
            const doc::Block& b = *list[i];
            if (const doc::para::Paragraph* p = b.para()) {
                // Without objects a paragraph opens and closes no region.
                if (out || !p->objects.empty()) paragraph(*p, out);
            } else if (const doc::table::Table* t = b.table()) {
                if (out && is_outside()) {
                    doc::table::Table shape = *t;
                    for (auto& row : shape.rows)
                        for (auto& cell : row.cells) cell.blocks = {};
                    Piece piece{Piece::Kind::table, {}, {}, {}, {}, {}, {}};
                    piece.table = doc::Box<doc::table::Table>(std::move(shape));
                    out->push_back(std::move(piece));
                }
                for (std::size_t r = 0; r < t->rows.size(); ++r)
                    for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
                        path_.ix.push_back(static_cast<std::uint32_t>(r));
                        path_.ix.push_back(static_cast<std::uint32_t>(c));
                        const doc::Blocks& cell = t->rows[r].cells[c].blocks;
                        blocks(cell, 0, cell.size(), out, depth + 1);
                        path_.ix.resize(path_.ix.size() - 2);
                    }
            }
            path_.ix.pop_back();
        }
    }

    // What the walk carries from one paragraph to the next.
    bool same_state(const OutsideWalk& o) const { return open_ == o.open_ && stack_ == o.stack_; }
    // Forms mode: starts inside these controls (outermost first; whether each can be filled in).
    void enter(std::vector<bool> open_controls) { stack_ = std::move(open_controls); }

private:
    bool is_outside() const {
        if (marks_) return stack_.empty() || !stack_.back();
        return open_.empty();
    }
    bool collected(std::uint32_t id) const { return std::binary_search(ids_->begin(), ids_->end(), id); }

    // Whether the object bounds a region (and so is not content); updates the open regions.
    bool region_marker(const doc::para::InlineObject* o, std::size_t off, std::string& pending,
                       const doc::Cow<doc::props::CharProps>& chars, std::vector<Piece>* out) {
        if (!o) return false;
        if (marks_) {
            const bool start = o->as<doc::para::obj::ControlStart>() != nullptr;
            if (!start && !o->as<doc::para::obj::ControlEnd>()) return false;
            if (!marks_->contains({path_, off})) return false;
            flush(pending, chars, out);
            if (start)
                stack_.push_back(o->as<doc::para::obj::ControlStart>()->control->contents_editable());
            else if (!stack_.empty())
                stack_.pop_back();
            return true;
        }
        if (const auto* s = o->as<doc::para::obj::PermStart>()) {
            if (!collected(s->id)) return false;
            flush(pending, chars, out);
            open_.push_back(s->id);
            return true;
        }
        if (const auto* e = o->as<doc::para::obj::PermEnd>()) {
            if (!collected(e->id)) return false;
            flush(pending, chars, out);
            if (auto it = std::find(open_.rbegin(), open_.rend(), e->id); it != open_.rend())
                open_.erase(std::next(it).base());
            return true;
        }
        return false;
    }

    void flush(std::string& pending, const doc::Cow<doc::props::CharProps>& chars, std::vector<Piece>* out) {
        if (pending.empty()) return;
        if (out && is_outside()) out->push_back(Piece{Piece::Kind::text, std::move(pending), chars, {}, {}, {}, {}});
        pending.clear();
    }

    void paragraph(const doc::para::Paragraph& p, std::vector<Piece>* out) {
        // Without a list only the markers count: each object is visited at its placeholder.
        std::size_t next_object = 0;
        std::size_t run_start = 0;
        std::string pending;
        for (const doc::para::Run& run : p.runs) {
            const std::size_t start = run_start, end = run_start + run.len;
            run_start = end;
            if (end > p.text.size() || continuation_byte(p.text, start) || continuation_byte(p.text, end)) continue;
            std::size_t at = start;
            while (at < end) {
                std::size_t mark = p.text.find(kObjectMark, at);
                if (mark == std::string::npos || mark + kObjectMark.size() > end) mark = end;
                if (out && mark > at && is_outside()) pending.append(p.text, at, mark - at);
                if (mark == end) break;
                const doc::para::InlineObject* o = next_object < p.objects.size() ? &p.objects[next_object] : nullptr;
                ++next_object;
                if (!region_marker(o, mark, pending, run.props, out) && out && is_outside()) {
                    flush(pending, run.props, out);
                    out->push_back(
                        Piece{Piece::Kind::object, {}, {}, o ? std::optional(*o) : std::nullopt, {}, {}, {}});
                }
                at = mark + kObjectMark.size();
            }
            flush(pending, run.props, out);
        }
        if (out && is_outside())
            out->push_back(Piece{Piece::Kind::paragraphEnd, {}, p.mark, {}, p.props, p.section, {}});
    }

    const std::vector<std::uint32_t>* ids_ = nullptr;
    const std::set<std::pair<doc::Path, std::uint64_t>>* marks_ = nullptr;
    std::vector<std::uint32_t> open_;
    std::vector<bool> stack_;
    doc::Path path_;
};

namespace {

// Visits the paragraphs until `f` answers true; whether it did.
template <class F>
bool each_paragraph(const doc::Blocks& list, F&& f, std::size_t depth = 0) {
    if (depth > doc::limits::kTableDepth) return false;
    for (const auto& b : list) {
        if (const doc::para::Paragraph* p = b->para()) {
            if (f(*p)) return true;
        } else if (const doc::table::Table* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    if (each_paragraph(cell.blocks, f, depth + 1)) return true;
        }
    }
    return false;
}

// Adds the ids of the start markers in blocks [first, end) whose ranges apply to the user.
void add_own_ids(const doc::Blocks& blocks, std::size_t first, std::size_t end, std::string_view author,
                 std::vector<std::uint32_t>& ids) {
    auto visit = [&](const doc::para::Paragraph& p) {
        for (const auto& o : p.objects)
            if (const auto* s = o.as<doc::para::obj::PermStart>())
                if (applies_to(s->group, s->editor, author)) ids.push_back(s->id);
        return false;
    };
    for (std::size_t i = first; i < end; ++i) {
        const doc::Block& b = *blocks[i];
        if (const doc::para::Paragraph* p = b.para())
            visit(*p);
        else if (const doc::table::Table* t = b.table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) each_paragraph(cell.blocks, visit, 1);
    }
}

std::vector<std::uint32_t> sorted_unique(std::vector<std::uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The ids of the permission ranges of the document that apply to the user, sorted: a range
// exists for every start marker (one without an end runs to the end of its story).
std::vector<std::uint32_t> own_ids(const doc::Document& d, std::string_view author) {
    std::vector<std::uint32_t> ids;
    add_own_ids(d.body, 0, d.body.size(), author, ids);
    for (const auto& [id, part] : d.parts) add_own_ids(part.blocks, 0, part.blocks.size(), author, ids);
    return sorted_unique(std::move(ids));
}

void story_pieces(const doc::Document& d, doc::StoryRef story, const doc::Blocks& blocks,
                  const std::vector<std::uint32_t>* ids, std::vector<Piece>& out) {
    if (ids) {
        OutsideWalk walk(ids);
        walk.blocks(blocks, 0, blocks.size(), &out);
    } else {
        const auto marks = paired_control_markers(d.control_ranges(story));
        OutsideWalk walk(&marks);
        walk.blocks(blocks, 0, blocks.size(), &out);
    }
}

std::vector<Piece> all_pieces(const doc::Document& d, const std::vector<std::uint32_t>* ids) {
    std::vector<Piece> out;
    story_pieces(d, doc::StoryRef::Body(), d.body, ids, out);
    for (const auto& [id, part] : d.parts) story_pieces(d, doc::StoryRef::Part(id), part.blocks, ids, out);
    return out;
}

// Whether the pieces of one story agree, in permission mode, passing over the blocks both
// lists share: their pieces agree when the walk enters them in the same state. Comparing the
// whole piece lists instead costs every command on 5,000 pages 254–263 ms, against 1.0–1.5 ms
// this way (bench_protect, ...5000Pages), so the check walks only the blocks that differ. False too when
// the changed blocks hold other start markers of the user's ranges, so that the ids of the
// ranges may differ between the documents.
bool story_unchanged(const doc::Blocks& before, const doc::Blocks& after, const std::vector<std::uint32_t>& ids,
                     std::string_view author) {
    if (doc::BlockList::same_chunks(before, after)) return true;
    const auto [first, end] = doc::BlockList::changed(after, before);
    if (first >= end && before.size() == after.size()) return true;
    const std::size_t tail = after.size() - end;
    std::vector<std::uint32_t> starts_before, starts_after;
    add_own_ids(before, first, before.size() - tail, author, starts_before);
    add_own_ids(after, first, end, author, starts_after);
    std::sort(starts_before.begin(), starts_before.end());
    std::sort(starts_after.begin(), starts_after.end());
    if (starts_before != starts_after) return false;
    OutsideWalk lead(&ids);
    lead.blocks(after, 0, first, nullptr);
    OutsideWalk a = lead, b = lead;
    std::vector<Piece> pa, pb;
    a.blocks(before, first, before.size() - tail, &pa);
    b.blocks(after, first, end, &pb);
    if (pa != pb) return false;
    if (a.same_state(b)) return true;
    pa.clear();
    pb.clear();
    a.blocks(before, before.size() - tail, before.size(), &pa);
    b.blocks(after, end, after.size(), &pb);
    return pa == pb;
}

using MarkerPlaces = std::set<std::pair<doc::Path, std::uint64_t>>;

// Forms mode, one story: whether its pieces agree, proven from the blocks that changed alone.
// The pairing of control markers runs over the whole story like brackets, so when the changed
// blocks hold the same sequence of starts and ends (and the same fillable ones) in both
// documents, every marker the documents share pairs alike, the walk enters the changed blocks
// in the same state, and leaves them in the same state when their pieces agree. False when it
// can't be shown; the whole lists decide then.
bool forms_story_same(const doc::Document& after, doc::StoryRef story, const doc::Blocks& bb, const doc::Blocks& ab) {
    if (doc::BlockList::same_chunks(bb, ab)) return true;
    const auto [first, end] = doc::BlockList::changed(ab, bb);
    if (first >= end && bb.size() == ab.size()) return true;
    const std::size_t tail = ab.size() - end;
    if (bb.size() < tail || bb.size() - tail < first) return false;
    const std::size_t bend = bb.size() - tail;
    const doc::Blocks changed_before(bb.begin() + static_cast<std::ptrdiff_t>(first),
                                     bb.begin() + static_cast<std::ptrdiff_t>(bend));
    const doc::Blocks changed_after(ab.begin() + static_cast<std::ptrdiff_t>(first),
                                    ab.begin() + static_cast<std::ptrdiff_t>(end));
    const auto eb = doc::control::control_events(changed_before), ea = doc::control::control_events(changed_after);
    if (eb.size() != ea.size()) return false;
    for (std::size_t k = 0; k < eb.size(); ++k) {
        if (eb[k].start != ea[k].start || eb[k].wrapper != ea[k].wrapper) return false;
        if (eb[k].start && !eb[k].wrapper && eb[k].control->contents_editable() != ea[k].control->contents_editable())
            return false;
    }
    const auto ranges = after.control_ranges(story);
    const MarkerPlaces marks_after = paired_control_markers(ranges);
    // The changed blocks of the document before: their own markers pair as those of the
    // document after do, one for one; markers in table cells pair within their cell.
    MarkerPlaces marks_before;
    for (std::size_t k = 0; k < ea.size(); ++k) {
        if (ea[k].wrapper) continue;
        const auto place = std::pair(doc::Path::top(static_cast<std::uint32_t>(first + ea[k].block)),
                                     static_cast<std::uint64_t>(ea[k].offset));
        if (marks_after.contains(place))
            marks_before.emplace(doc::Path::top(static_cast<std::uint32_t>(first + eb[k].block)), eb[k].offset);
    }
    std::vector<doc::control::ControlRange> in_cells;
    doc::control::scan(story, changed_before, doc::Path{}, 0, in_cells);
    for (auto& r : in_cells) {
        if (r.start.path.size() < 2) continue;
        r.start.path.ix[0] += static_cast<std::uint32_t>(first);
        r.end.path.ix[0] += static_cast<std::uint32_t>(first);
        marks_before.emplace(r.start.path, r.start.off);
        marks_before.emplace(r.end.path, r.end.off);
    }
    // The controls open where the changed blocks start, outermost first.
    std::vector<const doc::control::ControlRange*> around;
    for (const auto& r : ranges)
        if (r.start.path.size() == 1 && r.start.path.ix[0] < first && r.end.path.ix[0] >= first) around.push_back(&r);
    std::sort(around.begin(), around.end(), [](const auto* x, const auto* y) {
        return std::tie(x->start.path, x->start.off) < std::tie(y->start.path, y->start.off);
    });
    std::vector<bool> open_controls;
    for (const auto* r : around) open_controls.push_back(r->control.contents_editable());

    OutsideWalk walk_before(&marks_before), walk_after(&marks_after);
    walk_before.enter(open_controls);
    walk_after.enter(open_controls);
    std::vector<Piece> pb, pa;
    walk_before.blocks(bb, first, bend, &pb);
    walk_after.blocks(ab, first, end, &pa);
    return pa == pb && walk_after.same_state(walk_before);
}

}  // namespace

bool has_own_region(const doc::Document& d, std::string_view author) {
    auto visit = [&](const doc::para::Paragraph& p) {
        for (const auto& o : p.objects)
            if (const auto* s = o.as<doc::para::obj::PermStart>())
                if (applies_to(s->group, s->editor, author)) return true;
        return false;
    };
    if (each_paragraph(d.body, visit)) return true;
    for (const auto& [id, part] : d.parts)
        if (each_paragraph(part.blocks, visit)) return true;
    return false;
}

std::vector<Piece> outside(const doc::Document& d, std::optional<std::string_view> user) {
    if (!user) return all_pieces(d, nullptr);
    const std::vector<std::uint32_t> ids = own_ids(d, *user);
    return all_pieces(d, &ids);
}

bool outside_unchanged(const doc::Document& before, const doc::Document& after, std::string_view author) {
    // What belongs to no region: the last section's page setup, the styles and the lists. Left
    // uncompared (with the tables' shape and the section breaks), they could be changed by any
    // command run from inside a region, and the protection would not hold.
    if (!(before.lastSection == after.lastSection) || !(before.styles == after.styles) ||
        !(before.numbering == after.numbering))
        return false;
    if (before.settings.protection && *before.settings.protection == "forms") {
        if (before.parts.size() == after.parts.size() &&
            forms_story_same(after, doc::StoryRef::Body(), before.body, after.body)) {
            bool same = true;
            for (auto a = before.parts.begin(), b = after.parts.begin(); same && a != before.parts.end(); ++a, ++b)
                same = a->first == b->first &&
                       forms_story_same(after, doc::StoryRef::Part(a->first), a->second.blocks, b->second.blocks);
            if (same) return true;
        }
        return outside(before, std::nullopt) == outside(after, std::nullopt);
    }
    const std::vector<std::uint32_t> ids = own_ids(before, author);
    // The quick way proves agreement story by story, the blocks both share passed over; when it
    // can't (other ranges may apply, the parts differ, a story's pieces differ), the whole lists
    // decide. On 5,000 pages a typed character costs 1.1 ms this way against 266 ms for the two
    // whole lists (bench_protect), which every keystroke in a protected document would pay.
    if (before.parts.size() == after.parts.size() && story_unchanged(before.body, after.body, ids, author)) {
        bool same = true;
        for (auto a = before.parts.begin(), b = after.parts.begin(); same && a != before.parts.end(); ++a, ++b)
            same = a->first == b->first && story_unchanged(a->second.blocks, b->second.blocks, ids, author);
        if (same) return true;
    }
    const std::vector<std::uint32_t> ids_after = own_ids(after, author);
    return all_pieces(before, &ids) == all_pieces(after, &ids_after);
}

}  // namespace quirewell::engine::cmd::protect
