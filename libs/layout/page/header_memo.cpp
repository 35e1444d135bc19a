/*
 * Works out which values of the page, pass and document a header or footer story reads, and keeps
 * its laid-out items under a key made of those values. A pass runs begin first, then needs, inputs
 * and find for a story, put when find returns null, and end last. inputs relies on the StoryNeeds
 * that needs stored; without them its key holds only the geometry, grid and equation number. The
 * used flags, cleared by begin and set by needs, find and put, decide what end drops.
 */
#include "layout/page/header_memo.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/siphash.hpp"
#include "doc/edit/edit.hpp"
#include "layout/fields.hpp"
#include "layout/page/reuse.hpp"

namespace quirewell::layout {
namespace {

void mix(std::size_t& h, std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

// Shifts the bytes out lowest first, so the hash does not depend on the machine's byte order.
void put_u64(base::SipHasher13& h, std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    h.write(b, 8);
}

void scan(const doc::Document& d, const doc::Blocks& blocks, doc::BoxBudget& budget, StoryNeeds& n) {
    for (const auto& b : blocks)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            bool styleref = false;
            if (!n.numbered) {
                // The paragraph's own numbering wins over its style's, even when it is 0: a direct
                // num of 0 over a style with num 3 leaves numbered false. Once one paragraph is
                // numbered, the style lookup is skipped for the rest.
                std::optional<doc::props::NumRef> ref = p.props->numbering;
                if (!ref) ref = d.styles.resolve_para_in(p.props).numbering;
                n.numbered = ref && ref->num != 0;
            }
            for (const auto& o : p.objects) {
                if (const auto* f = o.as<doc::para::obj::Field>()) {
                    // A field whose text varies by page has to set a need here that inputs turns
                    // into part of the key, or pages with different values would share one layout.
                    std::string name = field_name(f->instr);
                    if (name == "PAGE" || name == "SECTION" || name == "NUMPAGES" || name == "SECTIONPAGES")
                        n.page = true;
                    else if (name == "PAGEREF")
                        n.pageref = true;
                    else if (name == "STYLEREF")
                        styleref = true;
                    else if (name == "TITLE" || name == "AUTHOR" || name == "FILENAME")
                        n.props = true;
                } else if (o.is<doc::para::obj::NoteRef>()) {
                    n.notes = true;
                }
                for (std::uint32_t id : o.text_boxes()) {
                    auto it = d.parts.find(id);
                    // A successful enter is paired with the pop_back after the recursion, so
                    // nothing between them may leave the loop early.
                    if (it == d.parts.end() || it->second.kind != doc::PartKind::textBox || !budget.enter(id)) continue;
                    if (std::find(n.boxes.begin(), n.boxes.end(), id) == n.boxes.end()) n.boxes.push_back(id);
                    scan(d, it->second.blocks, budget, n);
                    budget.open.pop_back();
                }
            }
            // Added once per paragraph, however many STYLEREF fields it holds.
            if (styleref) n.styleref.push_back(&p);
        });
}

}  // namespace

namespace detail {

StoryNeeds story_needs(const doc::Document& d, const doc::Blocks& blocks) {
    StoryNeeds n;
    doc::BoxBudget budget;
    scan(d, blocks, budget, n);
    return n;
}

}  // namespace detail

using detail::story_needs;

std::size_t StoryInputsHash::operator()(const StoryInputs& k) const noexcept {
    std::size_t h = k.page;
    mix(h, k.width);
    mix(h, k.inherited);
    mix(h, (std::uint64_t(k.x) << 32) | k.y);
    // Different keys may hash alike, here or where an absent pitch adds nothing; the map then
    // tells them apart by StoryInputs equality.
    mix(h, k.sheet + k.odd);
    mix(h, k.eq);
    mix(h, k.pages);
    mix(h, k.section_pages);
    mix(h, (std::uint64_t(k.section) << 32) | k.format);
    mix(h, k.marks);
    mix(h, k.styleref);
    mix(h, k.props);
    mix(h, k.notes);
    mix(h, k.counters);
    if (k.grid.line_pitch) mix(h, std::bit_cast<std::uint32_t>(*k.grid.line_pitch));
    if (k.grid.char_pitch) mix(h, std::bit_cast<std::uint32_t>(*k.grid.char_pitch));
    return h;
}

std::uint64_t counters_hash(const doc::numbering::Counters& c) {
    std::vector<std::uint32_t> ids;
    ids.reserve(c.counts.size());
    for (const auto& e : c.counts) ids.push_back(e.first);
    // Sorted so that equal counters hash alike whatever order their containers iterate in.
    std::sort(ids.begin(), ids.end());
    base::SipHasher13 h;
    put_u64(h, ids.size());
    for (std::uint32_t id : ids) {
        put_u64(h, id);
        // Shifted by one to keep an unset level apart from a count of zero: unset gives 0, 0 gives
        // 1, 4 gives 5.
        for (const auto& v : c.counts.at(id)) put_u64(h, v ? std::uint64_t(*v) + 1 : 0);
    }
    ids.assign(c.started.begin(), c.started.end());
    std::sort(ids.begin(), ids.end());
    put_u64(h, ids.size());
    for (std::uint32_t id : ids) put_u64(h, id);
    return h.finish();
}

bool HeaderMemo::Basis::matches(const doc::Document& d, std::uint64_t fp) const {
    return fingerprint == fp && settings == d.settings && core == d.core && customProps == d.customProps &&
           media == d.media && comments == d.comments && revisions == d.revisions;
}

void HeaderMemo::begin(const doc::Document& d, std::uint64_t fingerprint) {
    if (!basis_ || !basis_->matches(d, fingerprint)) {
        stories_.clear();
        // Filled by position, so the values must follow the order of Basis's members.
        basis_ = Basis{fingerprint, d.settings, d.core, d.customProps, d.comments, d.revisions, d.media};
    }
    for (auto& [id, s] : stories_) {
        s.used = false;
        for (auto& [in, laid] : s.laid) laid.used = false;
    }
}

const StoryNeeds* HeaderMemo::needs(const doc::Document& d, std::uint32_t id) {
    auto part = d.parts.find(id);
    if (part == d.parts.end()) return nullptr;
    auto it = stories_.find(id);
    if (it != stories_.end()) {
        Story& s = it->second;
        bool same = unchanged(s.part, part->second);
        // A box that is gone from the document counts as a change, just like an edited one.
        for (std::size_t i = 0; same && i < s.boxes.size(); ++i) {
            auto box = d.parts.find(s.boxes[i].first);
            same = box != d.parts.end() && unchanged(s.boxes[i].second, box->second);
        }
        if (same) {
            s.used = true;
            return &s.needs;
        }
        stories_.erase(it);
    }
    Story s;
    s.part = part->second;
    // Reads the memo's own copy of the part, because styleref keeps pointers to paragraphs that
    // inputs follows later.
    s.needs = story_needs(d, s.part.blocks);
    for (std::uint32_t box : s.needs.boxes) s.boxes.emplace_back(box, d.parts.at(box));
    s.used = true;
    return &stories_.insert_or_assign(id, std::move(s)).first->second.needs;
}

StoryInputs HeaderMemo::inputs(std::uint32_t id, const FieldCtx& fields, std::uint64_t counters, std::uint32_t eq,
                               float width, std::optional<float> inherited, const para::Grid& grid, float x,
                               float y) const {
    StoryInputs in;
    in.width = std::bit_cast<std::uint32_t>(width);
    if (inherited) {
        // Tells an inherited width of 0.0, whose bits are also 0, from none at all.
        in.has_inherited = true;
        in.inherited = std::bit_cast<std::uint32_t>(*inherited);
    }
    in.x = std::bit_cast<std::uint32_t>(x);
    in.y = std::bit_cast<std::uint32_t>(y);
    in.grid = grid;
    in.eq = eq;
    auto it = stories_.find(id);
    if (it == stories_.end()) return in;
    const StoryNeeds& n = it->second.needs;
    // One flag brings in all five values, so a story with just a SECTION field still gets separate
    // keys for pages 3 and 4. Without the flag they stay 0 and both pages can share a layout.
    if (n.page) {
        in.page = fields.page;
        in.pages = fields.page_count;
        in.section_pages = fields.section_pages;
        in.section = fields.section;
        in.format = fields.page_format.value;
    }
    if (n.pageref) in.marks = fields.bookmarks_hash;
    if (!n.styleref.empty()) {
        base::SipHasher13 h;
        for (const auto* p : n.styleref) put_u64(h, fields.styleref_key(*p));
        in.styleref = h.finish();
    }
    if (n.props) in.props = fields.props_key();
    if (n.notes) {
        base::SipHasher13 h;
        // Takes in every numbered note, not just those the story refers to, so renumbering any of
        // them changes the key. fields.notes must not be null here.
        for (const auto& [note, num] : *fields.notes) {
            put_u64(h, note);
            put_u64(h, num.number);
            put_u64(h, num.format.value);
        }
        in.notes = h.finish();
    }
    if (n.numbered) in.counters = counters;
    return in;
}

HeaderMemo::Laid* HeaderMemo::find(std::uint32_t id, const StoryInputs& in) {
    auto it = stories_.find(id);
    if (it == stories_.end()) return nullptr;
    auto e = it->second.laid.find(in);
    if (e == it->second.laid.end()) return nullptr;
    e->second.used = true;
    ++reused;
    return &e->second;
}

HeaderMemo::Laid& HeaderMemo::put(std::uint32_t id, const StoryInputs& in, Laid laid) {
    laid.used = true;
    // Marks the layout but not its story: a story created here, without needs having been called,
    // stays unused and end drops it.
    return stories_[id].laid.insert_or_assign(in, std::move(laid)).first->second;
}

void HeaderMemo::end() {
    std::erase_if(stories_, [](const auto& e) { return !e.second.used; });
    // A story that was used still loses the layouts this pass did not touch: of five, two found
    // and one put leave three.
    for (auto& [id, s] : stories_) std::erase_if(s.laid, [](const auto& e) { return !e.second.used; });
}

std::size_t HeaderMemo::entries() const {
    std::size_t n = 0;
    for (const auto& [id, s] : stories_) n += s.laid.size();
    return n;
}

}  // namespace quirewell::layout
