// The pass context: cached paragraph layouts under their keys, measured widths and labels.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "base/siphash.hpp"
#include "docjson/docjson.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/cache_internal.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/pass_internal.hpp"
#include "layout/para/layout.hpp"

namespace quirewell::layout {
namespace {

using doc::para::obj::Equation;
using doc::para::obj::Field;
using doc::para::obj::NoteRef;

// The rows of a display equation that take an equation number: an equation made of one
// equation array numbers each row that has a number mark, as equation layout does. Only its
// first 1,000 rows are laid out: counting further rows would number the equations after it on
// from numbers that are never shown.
std::uint32_t numbered_rows(const doc::math::Math& m) {
    // An equation array that stands beside another node numbers nothing.
    if (m.nodes.size() != 1) return 0;
    const auto* arr = std::get_if<doc::math::EqArr>(&m.nodes.front().v);
    if (!arr) return 0;
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < arr->rows.size() && i < 1000; ++i)
        if (math::split_number(arr->rows[i])) ++n;
    return n;
}

// Infinities and NaN share one spelling; finite values are written with six decimals, 1.5 as
// 1.500000.
std::string num(float v) { return std::isfinite(v) ? std::to_string(v) : std::string("nan"); }

// One box from 10 to 20 down and 0 to 50 across, with side 0 and no contour, gives
// "10.000000,20.000000,0.000000,50.000000,F0-;". The order of the exclusions counts. A contour
// enters by its address, so equal outlines held apart give different texts.
std::string exclusions_text(std::span<const para::Exclusion> ex) {
    std::string s;
    for (const auto& e : ex) {
        for (float v : {e.top, e.bottom, e.left, e.right}) {
            s += num(v);
            s += ',';
        }
        s += e.top_bottom ? 'T' : 'F';
        s += std::to_string(int(e.side));
        s += e.contour ? 'C' : '-';
        if (e.contour) s += std::to_string(reinterpret_cast<std::uintptr_t>(e.contour.get()));
        s += ';';
    }
    return s;
}

// The key's inputs are gathered as bytes and hashed in one go (the same hash as hashing them
// piece by piece).
void put_u64(std::string& h, std::uint64_t v) {
    // Shifting writes the low byte first whatever the machine's own byte order.
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(v >> (8 * i));
    h.append(b, 8);
}

void put_u32(std::string& h, std::uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
    h.append(b, 4);
}

// A list label as its layout sees it: the text and the level's indents, suffix, alignment,
// tab and the font and size of its characters (their exact bits: a label hashed alike is laid
// out alike).
void put_label(std::string& h, const para::LabelIn& l) {
    const auto& lv = l.level;
    auto put_f = [&](float v) { put_u32(h, std::bit_cast<std::uint32_t>(v)); };
    // The length goes ahead of the text, so the text's end cannot be confused with the values that
    // follow. The optional values below are led by 1 or 0 for the same reason: a missing tab
    // differs from a tab at 0.
    put_u64(h, l.text.size());
    h += l.text;
    put_f(lv.indent);
    put_f(lv.hanging);
    put_u32(h, std::uint32_t(lv.suffix));
    put_u32(h, std::uint32_t(lv.align));
    put_u32(h, lv.tab ? 1 : 0);
    if (lv.tab) put_f(*lv.tab);
    put_u32(h, lv.chr.font ? 1 : 0);
    if (lv.chr.font) {
        put_u64(h, lv.chr.font->size());
        h += *lv.chr.font;
    }
    put_u32(h, lv.chr.size ? 1 : 0);
    if (lv.chr.size) put_f(*lv.chr.size);
}

// What a list label puts into its paragraph's key: two labels with the same lay the paragraph out
// alike. Never empty.
std::string label_key(const para::LabelIn& l) {
    std::string h;
    put_label(h, l);
    return h;
}

}  // namespace

// Never gives 0: a hash that comes out as 0 becomes 1, so the result can be told from an unset
// value.
std::uint64_t label_hash(const para::LabelIn& l) {
    const std::uint64_t h = base::siphash13({}, label_key(l));
    return h != 0 ? h : 1;
}

// At least 18, also when margins leave less or the sum is not finite. A page 612 wide with margins
// of 72 and no gutter gives 468; with margins of 300 the 12 left over become 18.
float text_width(const SectionProps& s) {
    float w = s.pageW - s.marginLeft - s.marginRight - s.gutter;
    return std::isfinite(w) ? std::max(w, 18.0f) : 18.0f;
}

Ctx::Ctx(const doc::Document& d, LayoutCache& c, const LayoutOptions& o) : doc(d), cache(c), opt(o) {
    // Either option hides deletions. `para_key` and `folds_away` read this one flag, so they agree
    // with what `env` hands to layout.
    deleted_hidden = o.hide_deleted || o.screen_balloons;
    mirror = d.settings.mirrorMargins && !screen_view(o);
}

para::ParaEnv Ctx::env(float width) const {
    para::ParaEnv e;
    e.doc = &doc;
    e.ctx = &fields;
    e.grid = grid;
    e.width = width;
    // Once `para_key` has run, `eq` already stands behind this paragraph's numbers, so callers set
    // `eq_base` again to the base it returned. They also fill in the cell, label and exclusions,
    // which are not known here.
    e.eq_base = eq;
    e.show_hidden = opt.hidden_text;
    e.field_codes = opt.field_codes;
    e.hide_deleted = deleted_hidden;
    // The same test enters the key as a flag in `para_key`; the two must change together, or a
    // layout made with fitted objects would be found where none are to be fitted.
    e.fit_objects = !budget.open.empty();
    e.numerals = opt.numerals == NumeralMode::hindi     ? para::NumeralMode::hindi
                 : opt.numerals == NumeralMode::context ? para::NumeralMode::context
                                                        : para::NumeralMode::arabic;
    if (opt.mode == ViewMode::read) e.line_spacing = opt.read_spacing;
    if (opt.proofing) {
        para::ProofSwitches ps;
        ps.grammar = opt.proof_flags[0];
        ps.options.ignore_uppercase = opt.proof_flags[1];
        ps.options.ignore_numbers = opt.proof_flags[2];
        ps.options.ignore_internet = opt.proof_flags[3];
        e.proofing = ps;
    }
    return e;
}

// Gives the key and the first equation number the paragraph may take. This is more than a lookup:
// it moves `eq` on and notes page count fields, so it must run once for each paragraph laid out,
// in order, even when the layout is then found in the cache. With `eq` at 5 and three numbered
// rows it returns base 5 and leaves `eq` at 8.
std::pair<Key, std::uint32_t> Ctx::para_key(const doc::para::Paragraph& p, const para::CellText* cell,
                                            std::span<const para::Exclusion> exclusions, const para::LabelIn* label,
                                            float width) {
    Key k;
    bool page_fields = false, notes = false, props = false;
    std::uint32_t numbered = 0;
    for (const auto& o : p.objects) {
        if (const auto* e = o.as<Equation>()) {
            if (e->display)
                numbered = std::min<std::uint64_t>(std::uint64_t(numbered) + numbered_rows(e->math), 0xFFFFFFFFu);
        } else if (const auto* f = o.as<Field>()) {
            std::string name = field_name(f->instr);
            if (name == "PAGE" || name == "SECTION" || name == "PAGEREF" || name == "NUMPAGES" ||
                name == "SECTIONPAGES")
                page_fields = true;
            else if (name == "TITLE" || name == "AUTHOR" || name == "FILENAME")
                props = true;
            // Noted before any cache lookup, so a paragraph found in the cache counts too. Only
            // body text counts here.
            if (body_text && (name == "NUMPAGES" || name == "SECTIONPAGES")) {
                page_counts_used = true;
                ++count_fields;
            }
        } else if (o.is<NoteRef>()) {
            notes = true;
        }
    }
    // Each input that may be absent enters after a tag of its own.
    std::string& h = key_bytes_;
    h.clear();
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    if (page_fields) {
        put_u32(h, 1);
        for (std::uint32_t v : {fields.page, fields.page_count, fields.section_pages, fields.section,
                                std::uint32_t(fields.page_format.value)})
            put_u32(h, v);
        put_u64(h, fields.bookmarks_hash);
        // The count goes first so that the list's end is fixed before the next tag.
        put_u64(h, fields.page_starts.size());
        for (const auto& [off, page] : fields.page_starts) {
            put_u64(h, off);
            put_u32(h, page);
        }
    }
    if (label) {
        put_u32(h, 2);
        put_label(h, *label);
    }
    if (fields.styleref && has_styleref(p)) {
        put_u32(h, 3);
        put_u64(h, fields.styleref_key(p));
    }
    if (props) {
        put_u32(h, 4);
        put_u64(h, fields.props_key());
    }
    // Without the tag, a cell's id and a notes key of the same value would put the same eight
    // bytes into the hash and could not be told apart.
    if (cell) {
        put_u32(h, 5);
        put_u64(h, cell_text_id(*cell));
    }
    if (notes) {
        put_u32(h, 6);
        put_u64(h, notes_key);
    }
    if (opt.mode == ViewMode::read) {
        // Tags 7 and 8 keep a reading spacing of 0 apart from no spacing at all, since both write
        // the bits of 0 next.
        put_u32(h, opt.read_spacing ? 7 : 8);
        put_u32(h, bits(opt.read_spacing.value_or(0)));
    }
    put_u32(h, 9);
    put_u32(h, bits(grid.line_pitch.value_or(0)));
    put_u32(h, bits(grid.char_pitch.value_or(0)));
    put_u32(h, bits(grid.base_size));
    // Three flags in one number: snapping to the character grid with deletions hidden gives 1 + 4
    // = 5.
    put_u32(h, (grid.snap_chars ? 1u : 0u) | (budget.open.empty() ? 0u : 2u) | (deleted_hidden ? 4u : 0u));
    k.context = base::siphash13({}, h);
    // Without exclusions the field stays 0, the value `para_labelled` also gives it when it looks
    // for shaped text.
    if (!exclusions.empty()) k.exclusions = hash_of(exclusions_text(exclusions));
    k.stamp = p.rev;
    k.width_bits = std::bit_cast<std::uint32_t>(width);
    // Numbered equations take the next numbers of the pass.
    const std::uint32_t base = eq;
    // A paragraph that numbers nothing gets 0, so its layout is still found when equations before
    // it are added or removed.
    k.eq_base = numbered > 0 ? base : 0;
    // Added in 64 bits and held at the largest 32-bit value, so the numbers never wrap round to
    // small ones.
    eq = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(eq) + numbered, 0xFFFFFFFFu));
    return {k, base};
}

// Tries the cheapest source first: the settled layout, then an unsettled one if the pass may leave
// lines so, then settling that one, then text already shaped by measuring, then a relayout from
// the paragraph before its edit, and last a full layout. New results go into the cache, except
// when settling was given up.
SharedPara Ctx::para_labelled(const doc::para::Paragraph& p, const para::CellText* cell,
                              std::span<const para::Exclusion> exclusions, const para::LabelIn* label, float width) {
    auto [key, base] = para_key(p, cell, exclusions, label, width);
    const KeyUse use = KeyUse::of(key);
    // Noted before the lookup, so hits count as used as well; otherwise pruning could drop the
    // very layouts that keep being found.
    if (!cache.one_layout) cache.used.push_back(use);  // only pruning reads it; a cache of one layout is not pruned
    if (segment_keys) segment_keys->push_back(use);
    if (auto it = cache.paragraphs.find(key); it != cache.paragraphs.end()) {
        ++cache.hits;
        return it->second;
    }
    // This local hides the member `budget`, which `env` and `para_key` read. At 0 every line has
    // to be settled.
    const std::size_t budget = cache.watch ? cache.watch->unsettled_budget : 0;
    const std::atomic<bool>* stop = cache.watch ? cache.watch->stop : nullptr;
    const Key ukey = unsettled_key(key);
    auto left = cache.paragraphs.find(ukey);
    auto left_at = cache.unsettled.find(ukey);
    // Both entries are needed: the layout, and the line from which it is unsettled.
    if (left != cache.paragraphs.end() && left_at != cache.unsettled.end() && budget > 0) {
        ++cache.hits;
        unsettled = true;
        return left->second;
    }
    ++cache.misses;
    para::ParaEnv e = env(width);
    e.cell = cell;
    e.exclusions = exclusions;
    e.label = label;
    e.eq_base = base;
    // Keeps a layout under its key; one with unsettled lines under the unsettled key while the
    // pass may leave them, else settled first (given up meanwhile, the pass is dropped: what
    // settling left unfinished is not kept).
    // `from`: the first unsettled line, npos when every line is settled.
    constexpr std::size_t npos = std::size_t(-1);
    const auto keep = [&](para::ParaLayout pl, std::size_t from, std::uint32_t mark) -> SharedPara {
        if (from != npos && budget == 0) {
            auto settled = para::settle_para(std::move(pl), e, from, mark, stop);
            if (!settled) {
                // The empty layout only gives the caller something to hold. It enters no table, so
                // a later pass cannot take it for the paragraph's real layout.
                settling_given_up = true;
                return SharedPara(para::ParaLayout{});
            }
            pl = std::move(*settled);
            from = npos;
        }
        SharedPara laid(std::move(pl));
        cache.added_bytes += laid->bytes();
        if (from != npos) {
            unsettled = true;
            // The two tables are written together under the same key, because a layout without its
            // first unsettled line cannot be settled later. Assigning replaces what an earlier
            // edit left there.
            cache.paragraphs.insert_or_assign(ukey, laid);
            cache.unsettled.insert_or_assign(ukey, std::pair{std::uint32_t(from), mark});
        } else {
            cache.paragraphs.emplace(key, laid);
        }
        return laid;
    };
    // Only reached with a budget of 0, since the test above has returned otherwise, so `keep`
    // settles the lines. It works on a copy: others may still hold the shared layout.
    if (left != cache.paragraphs.end() && left_at != cache.unsettled.end())
        return keep(*left->second, left_at->second.first, left_at->second.second);
    std::optional<para::Shaped> measured;
    // `para_measured` stores shaped text with the width cleared, so it is found here whatever the
    // width. Extracting takes it out of the table, as breaking lines uses it up; a second layout
    // at another width shapes again. Paragraphs with objects are never stored there.
    if (p.objects.empty() && !shaped.empty()) {
        Key k0 = key;
        k0.width_bits = 0;
        k0.exclusions = 0;
        if (auto node = shaped.extract(k0)) measured = std::move(node.mapped());
    }
    std::optional<para::ParaLayout> again;
    // Shaped text at hand goes before a relayout. Only the stamp is exchanged for the old one, so
    // the former layout is found only if width, exclusions and context are unchanged.
    if (auto was = earlier.find(&p); !measured && was != earlier.end()) {
        Key k = key;
        k.stamp = was->second->rev;
        // From the layout of the paragraph before the edit, settled or not.
        para::LineBudget lines;
        lines.lines = budget;
        const para::ParaLayout* before = nullptr;
        if (auto it = cache.paragraphs.find(k); it != cache.paragraphs.end()) {
            before = &*it->second;
        } else if (auto u = cache.paragraphs.find(unsettled_key(k)); u != cache.paragraphs.end()) {
            if (auto at = cache.unsettled.find(unsettled_key(k)); at != cache.unsettled.end()) {
                before = &*u->second;
                // Tells the relayout from which line on the old layout cannot be relied on as
                // settled.
                lines.before_unsettled = at->second.first;
            }
        }
        if (before) again = para::relayout_para(*before, *was->second, p, e, &lines);
        // When the relayout gives nothing, the full layout below takes over.
        if (again) return keep(std::move(*again), lines.unsettled.value_or(npos), lines.mark_style);
    }
    // Both ways settle every line, so the result goes under the plain key even when the pass has a
    // budget.
    SharedPara laid(measured ? para::lines_of(std::move(*measured), e) : para::layout_para(p, e));
    cache.added_bytes += laid->bytes();
    cache.paragraphs.emplace(std::move(key), laid);
    return laid;
}

// Works like `para_labelled` but keeps two numbers in `sizes` instead of a layout. The key does
// not record `measure`, so callers must pass one that gives the same result for the same key.
std::pair<float, float> Ctx::para_measured(const doc::para::Paragraph& p, const para::CellText* cell,
                                           const para::LabelIn* label, float width, MeasureFn measure) {
    // Measuring numbers no equations.
    const std::uint32_t eq0 = eq;
    auto [key, base] = para_key(p, cell, {}, label, width);
    // The key and `base` were made with the numbers as they stand; putting `eq` back lets the real
    // layout take the same numbers again.
    eq = eq0;
    const KeyUse use = KeyUse::of(key);
    if (!cache.one_layout) cache.used.push_back(use);  // only pruning reads it; a cache of one layout is not pruned
    if (segment_keys) segment_keys->push_back(use);
    if (auto it = cache.sizes.find(key); it != cache.sizes.end()) {
        ++cache.hits;
        return it->second;
    }
    ++cache.misses;
    para::ParaEnv e = env(width);
    e.cell = cell;
    e.label = label;
    e.eq_base = base;
    // The list counters are put back after shaping and line breaking, so measuring a paragraph
    // leaves the numbering where it was.
    auto saved = counters;
    para::Shaped s = para::shape_para(p, e);
    // Only tabs take their advances from line breaking: other paragraphs measure as shaped.
    const bool tabs = std::any_of(s.layout.clusters.begin(), s.layout.clusters.end(),
                                  [](const para::Cluster& c) { return c.kind == para::ClKind::Tab; });
    std::optional<para::ParaLayout> broken;
    // Breaks a copy, because the shaped text itself is stored below for the real layout.
    if (tabs) broken = para::lines_of(s, e);
    const para::ParaLayout& pl = broken ? *broken : s.layout;
    counters = std::move(saved);
    // `pl` may refer into `s`, so this has to come before `s` is moved into the table.
    std::pair<float, float> out = measure(pl);
    if (p.objects.empty()) {
        Key k0 = key;
        k0.width_bits = 0;
        // A full table is emptied whole; this costs no more than shaping those paragraphs again.
        if (shaped.size() >= 4096) shaped.clear();
        shaped.insert_or_assign(std::move(k0), std::move(s));
    }
    cache.sizes.emplace(std::move(key), out);
    return out;
}

// Resolves each block of paragraph properties once, however many paragraphs share it. The map is
// keyed by the block's address, and the entry holds the block too, so that the address cannot pass
// to other properties while the entry lives.
const doc::resolve::ResolvedPara& Ctx::resolved(const doc::para::Paragraph& p) {
    const doc::props::ParaProps* own = &*p.props;
    auto it = resolved_.find(own);
    if (it == resolved_.end()) it = resolved_.emplace(own, Resolved{p.props, doc.styles.resolve_para_in(*own)}).first;
    return it->second.props;
}

std::size_t Ctx::FoldKeyHash::operator()(const FoldKey& k) const noexcept {
    std::size_t v = std::hash<const void*>{}(k.para);
    auto mix = [&](std::size_t x) { v ^= x + 0x9e3779b97f4a7c15ull + (v << 6) + (v >> 2); };
    mix(std::hash<const void*>{}(k.chr));
    mix(std::size_t(k.cell));
    mix(k.in_cell ? 1 : 0);
    return v;
}

// Moves the list counters on, so it must be called once for each paragraph in document order. The
// paragraph's own numbering goes before its style's, and an own number of 0 switches the style's
// list off. Levels stop at 8: a level of 12 counts as 8.
std::optional<para::LabelIn> Ctx::label_of(const doc::para::Paragraph& p) {
    std::optional<doc::props::NumRef> ref = p.props->numbering;
    if (!ref) ref = resolved(p).numbering;
    if (!ref || ref->num == 0) return std::nullopt;
    auto l = counters.next_label(doc.numbering, ref->num, std::min<std::uint8_t>(ref->level, 8));
    if (!l) return std::nullopt;
    ++labels;
    return para::LabelIn{std::move(l->text), std::move(l->level)};
}

std::uint64_t Ctx::cell_text_id(const para::CellText& cell) {
    for (const auto& [text, id] : cell_texts)
        if (text == cell) return id;
    // Emptying the list changes no ids: an id is the hash of the cell's properties, so a cell met
    // again gets the one that cached keys already hold.
    if (cell_texts.size() >= 64) cell_texts.clear();
    const std::uint64_t id = hash_of(docjson::props_key_text(cell.para, cell.chr));
    cell_texts.emplace_back(cell, id);
    return id;
}

// True when the paragraph mark and every run with text are left out, so nothing of it is to be
// shown. One that carries a section never folds, and one without runs folds by its mark alone.
bool Ctx::folds_away(const doc::para::Paragraph& p, const para::CellText* cell) {
    if (p.section) return false;
    const auto& sheet = doc.styles;
    const doc::props::CharProps* cell_chr = cell ? &cell->chr : nullptr;
    auto style = p.props->style ? std::optional<std::string_view>(*p.props->style) : std::nullopt;
    auto out = [&](const doc::Cow<doc::props::CharProps>& props) {
        // The same character properties can resolve differently under another paragraph style or
        // in another cell, so all of these are in the key. The last member tells no cell, whose id
        // is given as 0, from a cell.
        const FoldKey key{&*p.props, &*props, cell ? cell_text_id(*cell) : 0, cell != nullptr};
        if (auto it = left_out_.find(key); it != left_out_.end()) return it->second.gone;
        auto rc = sheet.resolve_char_in(style, cell_chr, props);
        const bool gone = (rc.hidden && !opt.hidden_text) || (rc.del.has_value() && deleted_hidden);
        // Holds both property blocks, since the key has only their addresses.
        left_out_.emplace(key, Fold{p.props, props, gone});
        return gone;
    };
    if (!out(p.mark)) return false;
    // Runs of length 0 show nothing, so they do not keep the paragraph from folding.
    return std::all_of(p.runs.begin(), p.runs.end(), [&](const auto& r) { return r.len == 0 || out(r.props); });
}

}  // namespace quirewell::layout
