/*
 * Works out how text box parts link into chains, how large their shapes are and where they are
 * anchored, and removes the boxes that nothing uses. Links live in the parts themselves, while
 * sizes and anchors come from the shapes and groups standing in paragraphs. Removing boxes
 * therefore also has to clear the links that pointed to them.
 */
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"
#include "doc/model/placed_objects.hpp"

namespace quirewell::doc {

std::vector<std::vector<std::uint32_t>> Document::text_box_chains() const {
    std::map<std::uint32_t, std::uint32_t> claimant;  // box -> the box that links to it
    for (const auto& [p, part] : parts) {
        if (part.kind != PartKind::textBox || !part.body.next) continue;
        const std::uint32_t n = *part.body.next;
        auto it = parts.find(n);
        // A box can be claimed once: if boxes 2 and 5 both link to 7, the one visited first gets
        // it and the other's link is ignored. Links to itself, to an absent part or to a part that
        // is no text box are ignored too.
        if (n == p || it == parts.end() || it->second.kind != PartKind::textBox || claimant.count(n)) continue;
        claimant[n] = p;
    }
    std::vector<std::vector<std::uint32_t>> chains;
    for (const auto& [h, part] : parts) {
        // A chain starts at a box that no other claims and whose own link was granted. A closed
        // ring has no such box and gives no chain.
        if (part.kind != PartKind::textBox || claimant.count(h) || !part.body.next) continue;
        auto c = claimant.find(*part.body.next);
        if (c == claimant.end() || c->second != h) continue;
        std::vector<std::uint32_t> chain{h};
        std::uint32_t cur = h;
        while (true) {
            auto it = parts.find(cur);
            if (it == parts.end() || !it->second.body.next) break;
            const std::uint32_t v = *it->second.body.next;
            auto cl = claimant.find(v);
            // Stops at a link granted to another box, and at 256 boxes.
            if (cl == claimant.end() || cl->second != cur || chain.size() >= 256) break;
            if (std::find(chain.begin(), chain.end(), v) != chain.end()) break;
            chain.push_back(v);
            cur = v;
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// Rebuilds every chain on each call. A box standing alone, with no granted link to or from it,
// belongs to none and gives nothing.
std::optional<std::vector<std::uint32_t>> Document::text_box_chain(std::uint32_t id) const {
    for (auto& c : text_box_chains())
        if (std::find(c.begin(), c.end(), id) != c.end()) return c;
    return std::nullopt;
}

std::map<std::uint32_t, std::pair<float, float>> Document::text_box_sizes(const std::set<std::uint32_t>& ids) const {
    std::map<std::uint32_t, std::pair<float, float>> out;
    auto visit = [&](const Blocks& blocks) {
        for (const auto& b : blocks) {
            edit::each_para(*b, [&](const para::Paragraph& p) {
                for (const auto& o : p.objects) {
                    if (const auto* s = o.as<para::obj::Shape>()) {
                        // The first shape found for a box decides its size, with the body visited
                        // before the parts; a later shape for the same box is ignored.
                        if (s->story && ids.count(*s->story) && !out.count(*s->story)) out[*s->story] = {s->w, s->h};
                    } else if (const auto* g = o.as<para::obj::Group>()) {
                        // Children are measured in the group's own coordinates: a group 200 wide
                        // with a child extent of 400 scales by 0.5, so a child 100 wide comes out
                        // as 50. An extent that is zero, negative or not finite leaves the scale
                        // at 1.
                        const float sx =
                            std::isfinite(g->ch_w) && g->ch_w > 0 ? base::finite_or_zero(g->w) / g->ch_w : 1.0f;
                        const float sy =
                            std::isfinite(g->ch_h) && g->ch_h > 0 ? base::finite_or_zero(g->h) / g->ch_h : 1.0f;
                        // Only the first 1000 direct children are looked at, and a group nested
                        // among them is not entered.
                        const std::size_t n = std::min<std::size_t>(g->children.size(), 1000);
                        for (std::size_t i = 0; i < n; ++i) {
                            const auto* cs = g->children[i].obj.as<para::obj::Shape>();
                            if (!cs || !cs->story || !ids.count(*cs->story) || out.count(*cs->story)) continue;
                            // Scaling by a tiny extent can give huge values, so the result is held
                            // to 0 to 4000; a shape outside a group keeps its size as it is.
                            out[*cs->story] = {std::min(4000.0f, std::max(0.0f, base::finite_or_zero(cs->w) * sx)),
                                               std::min(4000.0f, std::max(0.0f, base::finite_or_zero(cs->h) * sy))};
                        }
                    }
                }
            });
        }
    };
    visit(body);
    for (const auto& [_, part] : parts) visit(part.blocks);
    return out;
}

std::optional<Pos> Document::text_box_anchor(std::uint32_t id) const {
    std::vector<StoryRef> stories{StoryRef::Body()};
    // The box's own story is left out, so a box is not reported as anchored inside itself.
    for (const auto& [pid, _] : parts)
        if (pid != id) stories.push_back(StoryRef::Part(pid));
    for (auto s : stories) {
        for (const auto& path : para_paths(s)) {
            const auto* p = para(s, path);
            for (const auto& [off, o] : placed_objects(*p)) {
                auto boxes = o->text_boxes();
                bool match = (o->is<para::obj::Shape>() || o->is<para::obj::Group>()) &&
                             std::find(boxes.begin(), boxes.end(), id) != boxes.end();
                // U+FFFC takes three bytes in UTF-8, so the position is just after the object: an
                // object at offset 5 gives 8.
                if (match) return Pos{s, path, off + 3};
            }
        }
    }
    return std::nullopt;
}

std::size_t Document::prune_text_boxes() {
    bool any =
        std::any_of(parts.begin(), parts.end(), [](const auto& e) { return e.second.kind == PartKind::textBox; });
    if (!any) return 0;
    std::vector<StoryRef> roots{StoryRef::Body()};
    // Text boxes are not roots themselves; otherwise each would keep itself, and boxes that refer
    // only to one another would stay.
    for (const auto& [id, part] : parts)
        if (part.kind != PartKind::textBox) roots.push_back(StoryRef::Part(id));
    auto reach = reachable(roots, [](const para::InlineObject& o) {
        PartRefs refs;
        for (auto id : o.text_boxes()) refs.push_back({id, {PartKind::textBox}});
        return refs;
    });
    std::set<std::uint32_t> keep;
    for (auto s : reach)
        if (!s.is_body()) keep.insert(s.id);
    std::size_t removed =
        std::erase_if(parts, [&](const auto& e) { return e.second.kind == PartKind::textBox && !keep.count(e.first); });
    // A box that stays may still link to one just removed; clearing that link keeps `next` from
    // naming an absent part.
    if (removed)
        for (auto& [_, part] : parts)
            if (part.body.next && !parts.count(*part.body.next)) part.body.next.reset();
    return removed;
}

// Ids come in the order the walk meets the references, and a note referenced twice appears twice.
// An unknown id, or a part that is no text box, gives an empty list.
std::vector<std::uint32_t> Document::notes_in_text_box(std::uint32_t id) const {
    std::vector<std::uint32_t> out;
    auto it = parts.find(id);
    if (it == parts.end() || it->second.kind != PartKind::textBox) return out;
    // Made once, outside the loop, so that all blocks of the box draw on the same budget.
    BoxBudget budget;
    budget.enter(id);
    for (const auto& b : it->second.blocks) {
        walk_objects(*b, budget, [&](const para::Paragraph& p, std::size_t j) {
            if (const auto* n = p.objects[j].as<para::obj::NoteRef>()) out.push_back(n->id);
            return true;
        });
    }
    return out;
}

}  // namespace quirewell::doc
