/*
 * Makes content from another document fit to insert into the session's document. Media, lists,
 * styles and revisions are added to the destination first, and the maps from old to new ids built
 * on the way then rewrite the references in the paragraphs and tables. That order matters, since a
 * reference can be rewritten only once its map is filled. The result is a fragment that still has
 * to be inserted, though the destination has by then already gained the added entries. A separate
 * step can give a fragment the formatting found at the selection instead of its own.
 */
#include "engine/cmd/edit/adopt.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "doc/model/block.hpp"
#include "engine/io/fit_pictures.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/limits.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::paste {
namespace {

constexpr std::size_t kMaxDepth = limits::kPasteTableDepth;
constexpr uint32_t kMaxId = std::numeric_limits<uint32_t>::max();

// The sum is made in 64 bits, so it is capped at the largest id instead of wrapping to a small one
// already in use.
uint32_t saturating_add(uint64_t a, uint64_t b) { return static_cast<uint32_t>(std::min<uint64_t>(a + b, kMaxId)); }

// Revision references of the foreign document moved behind the destination's own revisions;
// a reference outside the foreign list, or one that would not fit, goes.
struct RevisionMap {
    uint64_t count = 0;   // the foreign document's revisions
    uint64_t offset = 0;  // the destination's revisions before the adoption

    std::optional<uint32_t> map(uint32_t rev) const {
        // With 3 foreign revisions and 10 of the destination's, 2 becomes 12 and 3 is refused,
        // since it lies outside the foreign list.
        if (rev >= count || rev + offset > kMaxId) return std::nullopt;
        return static_cast<uint32_t>(rev + offset);
    }
    void mark(std::optional<uint32_t>& m) const {
        if (m) m = map(*m);
    }
    template <class T>
    void record(doc::Box<T>& r) const {
        // A change record whose revision can't be mapped is removed whole, as its number would
        // otherwise name an unrelated revision here.
        if (!r) return;
        if (auto to = map(r->rev))
            r->rev = *to;
        else
            r.reset();
    }
    void chars(doc::props::CharProps& c) const {
        mark(c.ins);
        mark(c.del);
        record(c.fmt_change);
    }
};

void visit_blocks(std::vector<doc::Block>& blocks, const ParaVisitor& visit) {
    for (doc::Block& b : blocks) each_para(b, 0, visit);
}

}  // namespace

// Covers the change records of tables, rows and cells, which each_para doesn't reach because it
// visits paragraphs only. `revisions` holds the foreign count, then the offset.
void remap_table_changes(doc::Block& block, std::size_t depth, std::pair<uint64_t, uint64_t> revisions) {
    if (depth > kMaxDepth) return;
    auto* t = block.table();
    if (!t) return;
    const RevisionMap revs{revisions.first, revisions.second};
    // Looks before calling mut(), so properties without a change record aren't opened for writing.
    if (t->props->fmtChange) revs.record(t->props.mut().fmtChange);
    for (auto& row : t->rows) {
        if (row.props->fmtChange) revs.record(row.props.mut().fmtChange);
        for (auto& cell : row.cells) {
            if (cell.props->fmtChange) revs.record(cell.props.mut().fmtChange);
            for (auto& shared : cell.blocks)
                if (shared->is_table()) remap_table_changes(doc::unshare(shared), depth + 1, revisions);
        }
    }
}

// The section itself stays, but its headers and footers name parts of the foreign document that
// don't come along.
void unlink_sections(doc::para::Paragraph& p) {
    if (!p.section) return;
    p.section->headers = {};
    p.section->footers = {};
    p.section->titlePage = false;
}

// The block passed in is at depth 0 and a cell's blocks are one deeper than their table; whatever
// lies beyond the limit is not visited.
void each_para(doc::Block& block, std::size_t depth, const ParaVisitor& visit) {
    if (depth > kMaxDepth) return;
    if (auto* p = block.para()) {
        visit(*p);
        return;
    }
    if (auto* t = block.table())
        for (auto& row : t->rows)
            for (auto& cell : row.cells)
                for (auto& shared : cell.blocks) each_para(doc::unshare(shared), depth + 1, visit);
}

// Takes the foreign document by value because it moves styles, revisions, parts and comments out
// of it.
doc::edit::Fragment adopt(Session& s, doc::Document foreign, Carry carry) {
    doc::Document& d = s.doc;

    // 1. Media, in name order (identical bytes reuse the destination's entry).
    std::map<std::string, std::string> media;
    for (const auto& [name, bytes] : foreign.media) {
        // The extension is what follows the last dot, so "a.b.jpeg" gives "jpeg"; a name without a
        // dot counts as "png".
        const std::size_t dot = name.rfind('.');
        const std::string ext = dot == std::string::npos ? "png" : name.substr(dot + 1);
        media[name] = d.add_media(*bytes, ext);
    }

    // 2. Abstract list definitions, numbered after the destination's.
    std::map<uint32_t, uint32_t> abstracts;
    {
        // One past the largest id in use: destination ids 0 and 4 give base 5, and foreign
        // definitions 2 and 7 become 5 and 6. The map keeps those pairs for the list instances
        // below.
        uint64_t base = 0;
        for (const auto& a : d.numbering.abstracts) base = std::max<uint64_t>(base, uint64_t(a.id) + 1);
        uint64_t i = 0;
        for (auto a : foreign.numbering.abstracts) {
            const uint32_t id = saturating_add(base, i++);
            abstracts.emplace(a.id, id);
            a.id = id;
            d.numbering.abstracts.push_back(std::move(a));
        }
    }
    // 3. List instances.
    std::map<uint32_t, uint32_t> nums;
    {
        // Starts at 1 in an empty destination, because `references` below treats list number 0 as
        // no list.
        uint64_t base = 1;
        if (!d.numbering.nums.empty()) {
            base = 0;
            for (const auto& n : d.numbering.nums) base = std::max<uint64_t>(base, uint64_t(n.id) + 1);
        }
        uint64_t i = 0;
        for (auto n : foreign.numbering.nums) {
            const uint32_t id = saturating_add(base, i++);
            nums.emplace(n.id, id);
            n.id = id;
            if (auto it = abstracts.find(n.abstractId); it != abstracts.end()) n.abstractId = it->second;
            d.numbering.nums.push_back(std::move(n));
        }
    }
    // 4. Styles: the destination's win.
    for (auto& style : foreign.styles.styles)
        if (!d.styles.get(style.id)) d.styles.upsert(std::move(style));
    // 5. Revisions.
    const RevisionMap revs{foreign.revisions.size(), std::min<uint64_t>(d.revisions.size(), kMaxId)};
    // Must follow the making of `revs`, whose offset is the number of revisions before this
    // append.
    for (auto& r : foreign.revisions) d.revisions.push_back(std::move(r));

    // 6. Blocks.
    doc::edit::Fragment f;
    f.blocks.reserve(foreign.body.size());
    // Copies each block, so the rewriting below works on the fragment's own blocks.
    for (auto& shared : foreign.body) f.blocks.push_back(*shared);

    // 7. Pictures in line with the text are fitted to the narrowest text width.
    const float limit = io::picture_width_limit(d);

    // 8. The parts that come along: text boxes under their ids (the insertion renumbers them);
    // with `carry`, footnotes, endnotes and comments too, added here under new ids.
    std::map<uint32_t, doc::Part> boxes;
    // Both maps lead from foreign ids to new ones and stay empty when nothing is carried.
    std::map<uint32_t, uint32_t> part_ids, comments;
    for (auto& [id, part] : foreign.parts)
        if (part.kind == doc::PartKind::textBox) boxes.emplace(id, std::move(part));
    std::vector<std::pair<uint32_t, doc::Part>> carried;
    if (carry == Carry::notes_and_comments)
        for (auto& [id, part] : foreign.parts)
            if (part.kind == doc::PartKind::footnote || part.kind == doc::PartKind::endnote ||
                part.kind == doc::PartKind::comment)
                carried.emplace_back(id, std::move(part));

    // 9. Four passes over the body and the parts that come along.
    auto references = [&](doc::para::Paragraph& p) {
        if (auto& n = p.props.mut().numbering; n && n->num != 0) {
            auto it = nums.find(n->num);
            // A paragraph whose list didn't come along leaves its list rather than joining one of
            // the destination's that has the same number.
            n->num = it == nums.end() ? 0 : it->second;
        }
        for (auto& run : p.runs) revs.chars(run.props.mut());
        revs.chars(p.mark.mut());
        revs.record(p.props.mut().fmtChange);
        revs.record(p.props.mut().numChange);
        for (auto& o : p.objects) {
            if (auto* img = o.as<doc::para::obj::Image>()) {
                if (auto it = media.find(img->media); it != media.end()) img->media = it->second;
            } else if (auto* note = o.as<doc::para::obj::NoteRef>()) {
                if (auto it = part_ids.find(note->id); it != part_ids.end()) note->id = it->second;
            } else if (auto* start = o.as<doc::para::obj::CommentStart>()) {
                if (auto it = comments.find(start->id); it != comments.end()) start->id = it->second;
            } else if (auto* end = o.as<doc::para::obj::CommentEnd>()) {
                if (auto it = comments.find(end->id); it != comments.end()) end->id = it->second;
            }
        }
    };
    auto adapt_part = [&](doc::Part& part) {
        for (auto& shared : part.blocks) {
            doc::Block& b = doc::unshare(shared);
            each_para(b, 0, references);
            remap_table_changes(b, 0, {revs.count, revs.offset});
        }
    };
    // Parts are created empty first, so that part_ids is complete before any content is rewritten.
    // When one can't be added the loop stops, and the parts left without an id are skipped further
    // down.
    for (auto& [id, part] : carried) {
        auto added = d.try_add_part(part.kind, {});
        if (!added) break;
        part_ids.emplace(id, *added);
    }
    if (!part_ids.empty()) {
        uint64_t next = 0;
        for (const auto& [id, c] : d.comments) next = std::max<uint64_t>(next, uint64_t(id) + 1);
        // New ids are given out in a pass of their own, so a reply finds its parent's new id
        // whatever their order in the map. Only comments whose part was added take part, which is
        // why the at() below finds its key.
        for (const auto& [id, c] : foreign.comments)
            if (part_ids.contains(c.part))
                comments.emplace(id, static_cast<uint32_t>(std::min<uint64_t>(next++, kMaxId)));
        for (auto& [id, c] : foreign.comments) {
            auto to = comments.find(id);
            if (to == comments.end()) continue;
            c.part = part_ids.at(c.part);
            if (c.parent) {
                auto parent = comments.find(*c.parent);
                // A reply whose parent wasn't carried becomes a comment without a parent.
                c.parent = parent == comments.end() ? std::nullopt : std::optional(parent->second);
            }
            d.comments.insert_or_assign(to->second, std::move(c));
        }
    }
    // The text boxes' own pictures, list items and marks are remapped like the body's: carried
    // unmapped, they named the foreign document's media, lists and revisions, here another's.
    for (auto& [id, part] : boxes) adapt_part(part);
    // A carried note or comment shows copies of its text boxes under new ids, as the inserted
    // body does: the foreign ids name other parts here, or none.
    for (auto& [id, part] : carried) {
        auto to = part_ids.find(id);
        if (to == part_ids.end()) continue;
        adapt_part(part);
        std::vector<doc::Block> blocks;
        blocks.reserve(part.blocks.size());
        for (const auto& b : part.blocks) blocks.push_back(*b);
        // The boxes have been adapted by now, so the copies made for this story already hold
        // mapped references.
        d.adopt_text_boxes(blocks, boxes);
        doc::Blocks story;
        story.reserve(blocks.size());
        for (auto& b : blocks) story.push_back(doc::SharedBlock(std::move(b)));
        d.parts.at(to->second).blocks = std::move(story);
    }

    visit_blocks(f.blocks, [&](doc::para::Paragraph& p) { io::fit_inline_pictures(p, limit); });
    // The mapping must run just once on a paragraph; carried parts and text boxes had theirs in
    // adapt_part. With 20 foreign revisions and offset 10, revision 2 becomes 12, and a second
    // pass would make it 22.
    visit_blocks(f.blocks, references);
    for (doc::Block& b : f.blocks) remap_table_changes(b, 0, {revs.count, revs.offset});
    visit_blocks(f.blocks, unlink_sections);

    // 10. Headers and footers stay behind, and without `carry` notes and comments too.
    f.parts = std::move(boxes);
    return f;
}

// Gives the fragment the typing formatting and the paragraph properties found at the start of the
// selection, keeping only some emphasis, links and revision marks of its runs.
void merge_formatting(Session& s, doc::edit::Fragment& fragment) {
    doc::props::CharProps typing = s.typing_props_at();
    // The typing position's own change record describes other text and mustn't spread to the
    // fragment.
    typing.fmt_change.reset();
    const doc::Pos start = s.selection.ordered().first;
    doc::props::ParaProps para;
    if (const auto* p = s.doc.para(start.story, start.path)) para = p->props;
    visit_blocks(fragment.blocks, [&](doc::para::Paragraph& p) {
        // Replaces the properties whole, so the fragment's own lists, alignment and the like go;
        // without a paragraph at the start, defaults are used.
        p.props = para;
        for (auto& run : p.runs) {
            doc::props::CharProps c = typing;
            const auto& own = run.props;
            // Emphasis is only ever added: a bold run stays bold in plain surroundings, but a run
            // with bold off turns bold where the typing format is bold.
            if (own->bold == true) c.bold = true;
            if (own->italic == true) c.italic = true;
            if (own->strike == true) c.strike = true;
            if (own->underline && *own->underline != doc::props::Underline::none) c.underline = own->underline;
            // Copied even when empty, so a link or revision mark at the typing position doesn't
            // extend over the fragment.
            c.link = own->link;
            c.ins = own->ins;
            c.del = own->del;
            run.props = std::move(c);
        }
        p.touch();
    });
}

}  // namespace quirewell::engine::cmd::paste
