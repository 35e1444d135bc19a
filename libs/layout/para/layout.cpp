#include "layout/para/layout.hpp"
#include "layout/para/layout_internal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "layout/para/bidi.hpp"
#include "layout/para/big_buffer.hpp"
#include "layout/para/breaks.hpp"
#include "layout/para/builder_internal.hpp"
#include "layout/para/lines.hpp"
#include "layout/para/lines_internal.hpp"
#include "layout/para/proofing.hpp"
#include "layout/para/proofing_internal.hpp"
#include "layout/para/types_internal.hpp"

namespace quirewell::layout::para {
namespace {

using doc::props::CharProps;
using doc::props::ParaProps;

bool sets_left(const ParaProps& p) { return p.indentLeft || (p.indentLeftChars && *p.indentLeftChars != 0); }
bool sets_first(const ParaProps& p) { return p.indentFirst || (p.indentFirstChars && *p.indentFirstChars != 0); }

void resolve_indents(doc::resolve::ResolvedPara& rp, const doc::para::Paragraph& para, const ParaEnv& env) {
    const auto& sheet = env.doc->styles;
    const CharProps* cell_chr = env.cell ? &env.cell->chr : nullptr;
    auto style = para.props->style ? std::optional<std::string_view>(*para.props->style) : std::nullopt;
    if (env.line_spacing && std::isfinite(*env.line_spacing) && *env.line_spacing >= 1.0f && *env.line_spacing <= 2.0f)
        rp.lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, *env.line_spacing};
    if (rp.indentChars[0] != 0 || rp.indentChars[1] != 0 || rp.indentChars[2] != 0) {
        float size = sheet.resolve_char_in(style, cell_chr, para.mark).size;
        size = std::isfinite(size) ? std::clamp(size, 1.0f, 1638.0f) : 12.0f;
        float* target[3] = {&rp.indentLeft, &rp.indentRight, &rp.indentFirst};
        for (int i = 0; i < 3; ++i)
            if (rp.indentChars[i] != 0) *target[i] = std::clamp(rp.indentChars[i] * size, -1584.0f, 1584.0f);
    }
    bool own_left = sets_left(para.props), own_first = sets_first(para.props);
    if (env.label) {
        if (!para.props->numbering) {
            auto chain = sheet.chain(para.props->style ? std::string_view(*para.props->style) : "Normal");
            std::size_t from = chain.size();
            for (std::size_t i = chain.size(); i > 0; --i)
                if (chain[i - 1]->para.numbering) {
                    from = i - 1;
                    break;
                }
            for (std::size_t i = from; i < chain.size(); ++i) {
                own_left = own_left || sets_left(chain[i]->para);
                own_first = own_first || sets_first(chain[i]->para);
            }
        }
        if (!own_left) rp.indentLeft = env.label->level.indent;
        if (!own_first) rp.indentFirst = -env.label->level.hanging;
    } else if (para.props->numbering && para.props->numbering->num == 0) {
        if (!own_left) rp.indentLeft = 0;
        if (!own_first) rp.indentFirst = 0;
    }
}

bool ends_segment(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x0E || c == 0xFFFC; }

}  // namespace

namespace {

// The records of one kind met lately on this thread, in sets chosen by a hash of the members
// that set them apart, the most recent first in its set: a record is shared only when it equals
// the new one in every member. At most 256 records of a kind stay held.
template <class T>
base::Shared<T> share_recent_record(T value, std::size_t h) {
    constexpr std::size_t kSets = 64, kWays = 4;
    using Held = std::optional<base::Shared<T>>;
    thread_local std::array<std::array<Held, kWays>, kSets> recent;
    auto& set = recent[(h ^ h >> 32) % kSets];
    std::size_t at = 0;
    while (at < kWays && set[at] && !(**set[at] == value)) ++at;
    Held found = at < kWays && set[at] ? std::move(set[at]) : Held(base::Shared<T>(std::move(value)));
    // To the front; a new record drops the least recent.
    for (std::size_t i = std::min(at, kWays - 1); i > 0; --i) set[i] = std::move(set[i - 1]);
    set[0] = std::move(found);
    return *set[0];
}

void mix_record_hash(std::size_t& h, std::size_t v) { h = (h ^ v) * 0x100000001B3u; }

std::uint32_t float_bits(float f) { return std::bit_cast<std::uint32_t>(f); }

bool same_run(const StyleRun& a, const StyleRun& b) {
    return a.face.id == b.face.id && a.face.handle == b.face.handle &&
           std::bit_cast<std::uint64_t>(a.face.upem) == std::bit_cast<std::uint64_t>(b.face.upem) &&
           float_bits(a.face.weight) == float_bits(b.face.weight) && a.face.italic == b.face.italic &&
           a.synth_bold == b.synth_bold && a.synth_italic == b.synth_italic &&
           float_bits(a.size) == float_bits(b.size) && base::Shared<doc::resolve::ResolvedChar>::ptr_eq(a.rc, b.rc) &&
           float_bits(a.ascent) == float_bits(b.ascent) && float_bits(a.descent) == float_bits(b.descent) &&
           float_bits(a.shift) == float_bits(b.shift);
}

}  // namespace

StyleList::StyleList(std::vector<StyleRun> runs) {
    if (runs.empty()) return;
    std::size_t h = runs.size();
    for (const StyleRun& r : runs) {
        mix_record_hash(h, r.face.id);
        mix_record_hash(h, float_bits(r.size));
        mix_record_hash(h, std::size_t(&*r.rc));
    }
    // The lists met lately on this thread, in sets chosen by the hash, the most recent first.
    constexpr std::size_t kSets = 64, kWays = 4;
    thread_local std::array<std::array<StyleList, kWays>, kSets> recent;
    auto& set = recent[(h ^ h >> 32) % kSets];
    auto equal = [&](const StyleList& l) {
        return l.size() == runs.size() && std::equal(runs.begin(), runs.end(), l.begin(), same_run);
    };
    std::size_t at = 0;
    while (at < kWays && !set[at].empty() && !equal(set[at])) ++at;
    StyleList found;
    if (at < kWays && !set[at].empty()) {
        found = std::move(set[at]);
    } else {
        void* room = ::operator new(sizeof(Block) + runs.size() * sizeof(StyleRun));
        Block* b = ::new (room) Block{{1}, std::uint32_t(runs.size())};
        std::uninitialized_move(runs.begin(), runs.end(), b->runs());
        found.b_ = b;
    }
    for (std::size_t i = std::min(at, kWays - 1); i > 0; --i) set[i] = std::move(set[i - 1]);
    set[0] = found;
    *this = std::move(found);
}

void StyleList::destroy(Block* b) noexcept {
    std::destroy_n(b->runs(), b->n);
    b->~Block();
    ::operator delete(b);
}

float line_room(const doc::resolve::ResolvedPara& rp, bool top) {
    if (!rp.borders) return 0;
    const auto& b = top ? rp.borders->top : rp.borders->bottom;
    if (!b || b->style == doc::props::BorderStyle::none || !(b->width > 0)) return 0;
    const float r = b->width + b->space;
    return std::isfinite(r) ? std::clamp(r, 0.0f, 1584.0f) : 0.0f;
}

namespace {

// The resolved properties of a paragraph as one record shared with the other paragraphs laid
// out lately that resolve to equal ones: the record is larger than the layout of a short
// paragraph, and most paragraphs of a document resolve alike. A record in each layout took 15.6
// KiB a page of bench's 5,000-page document where the shared ones take 0.1: half the whole
// process's peak of 33.0 KiB a page.
base::Shared<doc::resolve::ResolvedPara> shared_para_props(doc::resolve::ResolvedPara rp) {
    std::size_t h = std::hash<std::string>{}(rp.style);
    for (float f : {rp.indentLeft, rp.indentRight, rp.indentFirst, rp.spaceBefore, rp.spaceAfter, rp.lineSpacing.value})
        mix_record_hash(h, std::bit_cast<std::uint32_t>(f));
    mix_record_hash(h, std::size_t(rp.align) << 16 | std::size_t(rp.lineSpacing.rule) << 8 | rp.tabs.size());
    mix_record_hash(h, std::size_t(rp.keepNext) | std::size_t(rp.keepLines) << 1 |
                           std::size_t(rp.shading.has_value()) << 2 | std::size_t(rp.borders.has_value()) << 3 |
                           std::size_t(rp.frame.has_value()) << 4 | std::size_t(rp.bidi) << 5);
    if (rp.numbering) mix_record_hash(h, std::size_t(rp.numbering->num) << 8 | rp.numbering->level);
    return share_recent_record(std::move(rp), h);
}

}  // namespace

RcRef shared_char_props(doc::resolve::ResolvedChar rc) {
    std::size_t h = std::hash<std::string>{}(rc.font);
    for (float f : {rc.size, rc.spacing, rc.position, rc.scale}) mix_record_hash(h, std::bit_cast<std::uint32_t>(f));
    mix_record_hash(h, std::size_t(rc.bold) | std::size_t(rc.italic) << 1 | std::size_t(rc.underline) << 2 |
                           std::size_t(rc.vertAlign) << 10 | std::size_t(rc.hidden) << 18 |
                           std::size_t(rc.link.has_value()) << 19 | std::size_t(rc.highlight.has_value()) << 20);
    if (rc.lang) mix_record_hash(h, std::hash<std::string>{}(*rc.lang));
    if (rc.ins) mix_record_hash(h, *rc.ins);
    if (rc.del) mix_record_hash(h, std::size_t(*rc.del) << 32);
    return share_recent_record(std::move(rc), h);
}

namespace detail {

const base::Shared<doc::resolve::ResolvedPara>& default_para_props() {
    static const base::Shared<doc::resolve::ResolvedPara> none;
    return none;
}

}  // namespace detail

void shape_span(Builder& b, std::string_view text, std::size_t from, std::size_t to, const RcRef& rc,
                doc::FunctionRef<void(std::size_t)> object) {
    std::size_t seg = from;
    auto flush = [&](std::size_t end) {
        if (end > seg) b.shape_with(text.substr(seg, end - seg), seg, rc, true);
    };
    for (std::size_t i = from; i < to;) {
        // Only tabs, breaks and U+FFFC (EF BF BC) end a segment: other bytes need no decoding.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead > 0x0E && lead != 0xEF) {
            ++i;
            continue;
        }
        auto d = base::utf8::decode(text, i);
        std::size_t len = std::max<std::size_t>(d.len, 1);
        if (!ends_segment(d.cp)) {
            i += len;
            continue;
        }
        flush(i);
        if (d.cp == 0xFFFC) {
            object(i);
        } else {
            Cluster c;
            c.start = i;
            c.end = i + len;
            c.kind = d.cp == 0x09                   ? ClKind::Tab
                     : d.cp == 0x0A || d.cp == 0x0D ? ClKind::LineBreak
                     : d.cp == 0x0C                 ? ClKind::PageBreak
                                                    : ClKind::ColumnBreak;
            c.style = b.style(rc, std::nullopt, false);
            c.g0 = c.g1 = static_cast<std::uint32_t>(b.glyphs.size());
            b.clusters.push_back(c);
        }
        i += len;
        seg = i;
    }
    flush(to);
}

namespace {

// The paragraph laid out up to its lines, its clusters and glyphs in `clusters` and `glyphs`
// (its own lists stay empty).
Shaped shape_unpacked(const doc::para::Paragraph& para, const ParaEnv& env, std::vector<Cluster>& clusters,
                      std::vector<Glyph>& glyphs);

}  // namespace

ParaLayout layout_para(const doc::para::Paragraph& para, const ParaEnv& env) {
    // The lines are broken over the clusters as shaping made them; packed afterwards, each
    // cluster is packed once. Shaping makes them in the room the last paragraph on this thread
    // left (a paragraph laid out inside finds it taken and makes its own).
    thread_local std::vector<Cluster> kept_clusters;
    thread_local std::vector<Glyph> kept_glyphs;
    std::vector<Cluster> clusters = std::move(kept_clusters);
    std::vector<Glyph> glyphs = std::move(kept_glyphs);
    Shaped shaped = shape_unpacked(para, env, clusters, glyphs);
    const Unpacked unpacked{clusters, glyphs};
    break_lines(shaped.layout, env, shaped.mark_style, env.label ? &env.label->level : nullptr, unpacked);
    shaped.layout.glyphs.assign(glyphs);
    shaped.layout.clusters.assign(clusters);
    // Packing keeps every advance as it was: the edges are checked against the clusters unpacked.
    compact_lines(shaped.layout, clusters);
    // The room of a long paragraph is not kept.
    constexpr std::size_t kKept = std::size_t{1} << 14;
    if (clusters.capacity() <= kKept) kept_clusters = std::move(clusters);
    if (glyphs.capacity() <= kKept) kept_glyphs = std::move(glyphs);
    return std::move(shaped.layout);
}

ParaLayout lines_of(Shaped shaped, const ParaEnv& env) {
    // 11. Lines.
    break_lines(shaped.layout, env, shaped.mark_style, env.label ? &env.label->level : nullptr);
    return std::move(shaped.layout);
}

Shaped shape_para(const doc::para::Paragraph& para, const ParaEnv& env) {
    std::vector<Cluster> clusters;
    std::vector<Glyph> glyphs;
    Shaped shaped = shape_unpacked(para, env, clusters, glyphs);
    shaped.layout.glyphs.assign(glyphs);
    shaped.layout.clusters.assign(clusters);
    return shaped;
}

namespace {

Shaped shape_unpacked(const doc::para::Paragraph& para, const ParaEnv& env, std::vector<Cluster>& clusters,
                      std::vector<Glyph>& glyphs) {
    Shaped shaped;
    ParaLayout& out = shaped.layout;
    const std::string& text = para.text;
    const auto& sheet = env.doc->styles;
    const CharProps* cell_chr = env.cell ? &env.cell->chr : nullptr;
    auto style = para.props->style ? std::optional<std::string_view>(*para.props->style) : std::nullopt;

    // 1. Properties.
    {
        auto resolved = sheet.resolve_para_in(para.props, env.cell ? &env.cell->para : nullptr);
        resolve_indents(resolved, para, env);
        // A line above or below the text takes its width and its distance from the text out of
        // the room the paragraph's spacing leaves: the line is drawn that distance above (below)
        // the text, and without its room it is drawn over the neighbouring paragraph's text
        // wherever the spacing between the two is smaller than that distance.
        resolved.spaceBefore += line_room(resolved, true);
        resolved.spaceAfter += line_room(resolved, false);
        out.rp = shared_para_props(std::move(resolved));
    }
    const auto& rp = *out.rp;

    // 2-3. Levels, builder, mark style.
    Builder b(env);
    // Made in the room the caller's lists have.
    b.clusters.swap(clusters);
    b.glyphs.swap(glyphs);
    b.clusters.clear();
    b.glyphs.clear();
    {
        // Most characters make one cluster of one glyph.
        auto chars = static_cast<std::size_t>(std::count_if(
            text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
        reserve_big(b.clusters, chars + 1);
        reserve_big(b.glyphs, chars + 1);
    }
    b.bidi_levels = bidi_levels(text, rp.bidi);
    // The runs of a paragraph share a few records of formatting (bold, italic, plain): each
    // record is resolved once, the style and the cell's formatting being the same for all.
    struct Resolved {
        const doc::props::CharProps* record = nullptr;
        std::optional<RcRef> rc;
    };
    std::array<Resolved, 8> resolved_records;
    std::size_t resolved_count = 0;
    auto resolve_char = [&](const doc::Cow<CharProps>& props) -> RcRef {
        const CharProps* record = &*props;
        for (std::size_t i = 0; i < resolved_count; ++i)
            if (resolved_records[i].record == record) return *resolved_records[i].rc;
        RcRef rc = shared_char_props(sheet.resolve_char_in(style, cell_chr, props));
        if (resolved_count < resolved_records.size()) resolved_records[resolved_count++] = {record, rc};
        return rc;
    };
    RcRef mark_rc = resolve_char(para.mark);
    const std::uint32_t mark_style = b.style(mark_rc, std::nullopt, false);
    shaped.mark_style = mark_style;

    // 4. Drop-cap character.
    std::optional<std::size_t> drop_end;
    if (rp.dropCap != 0 && !text.empty()) {
        auto d = base::utf8::decode(text, 0);
        char32_t c = d.cp;
        bool excluded = c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x0E || c == ' ' || c == 0xFFFC;
        if (!excluded && d.len < text.size()) drop_end = d.len;
    }

    // 5. Runs.
    const auto object_offsets = para.object_offsets();
    auto object_index = [&](std::size_t at) {
        return static_cast<std::size_t>(std::lower_bound(object_offsets.begin(), object_offsets.end(), at) -
                                        object_offsets.begin());
    };
    std::vector<ProofRun> proof;
    std::size_t off = 0;
    for (const auto& run : para.runs) {
        const std::size_t start = off, end = off + run.len;
        off = end;
        RcRef rc = resolve_char(run.props);
        const auto tag = rc->lang ? std::optional<std::string_view>(*rc->lang) : std::nullopt;
        proof.push_back(
            ProofRun{start, end, proof::lang_from_tag(tag), rc->hidden || rc->noProof || rc->link.has_value()});
        if (end < start || end > text.size() || !base::utf8::is_boundary(text, start) ||
            !base::utf8::is_boundary(text, end))
            continue;
        const bool hidden_out = rc->hidden && !env.show_hidden;
        const bool deleted_out = rc->del.has_value() && env.hide_deleted;
        if (hidden_out || deleted_out) {
            if (start < end) {
                if (!out.extras().left_out.empty() && out.extras().left_out.back().second == start)
                    out.extras_mut().left_out.back().second = end;
                else
                    out.extras_mut().left_out.emplace_back(start, end);
            }
            std::uint32_t si = b.style(rc, std::nullopt, false);
            for (std::size_t i = start; i < end;) {
                auto d = base::utf8::decode(text, i);
                std::size_t len = std::max<std::size_t>(d.len, 1);
                Cluster c;
                c.start = i;
                c.end = std::min(end, i + len);
                c.kind = ClKind::Marker;
                c.style = si;
                c.g0 = c.g1 = static_cast<std::uint32_t>(b.glyphs.size());
                b.clusters.push_back(c);
                if (d.cp == 0xFFFC && !deleted_out) {
                    std::size_t oi = object_index(i);
                    if (oi < para.objects.size())
                        if (const auto* nr = para.objects[oi].as<doc::para::obj::NoteRef>())
                            out.extras_mut().notes.emplace_back(b.clusters.size() - 1, nr->id);
                }
                i += len;
            }
            continue;
        }
        b.style(rc, std::nullopt, false);
        std::size_t pos = start;
        if (start == 0 && drop_end && *drop_end <= end) {
            const std::uint32_t n = rp.dropCap;
            const float s = rc->size;
            auto big = *rc;
            big.size = doc::props::drop_cap_letter_size(s, n);
            std::size_t c0 = b.clusters.size();
            b.shape_with(std::string_view(text).substr(0, *drop_end), 0, RcRef(big), true);
            float w = 0;
            for (std::size_t k = c0; k < b.clusters.size(); ++k) {
                w += b.clusters[k].adv;
                b.clusters[k].adv = 0;
            }
            out.extras_mut().drop_cap = DropCap{b.clusters.size() - c0, static_cast<std::uint8_t>(n), w + 0.3f * s};
            out.extras_mut().drop_cap_w = w;
            pos = *drop_end;
        }
        shape_span(b, text, pos, end, rc,
                   [&](std::size_t at) { object_clusters(b, out, para, object_index(at), at, run.props, rc); });
    }

    // 6. Character grid.
    if (rp.snapToGrid && env.grid.char_pitch) snap_to_char_grid(b.clusters, b.glyphs, b.styles, text, env.grid);
    // 7. Break opportunities.
    set_break_flags(b.clusters, out.extras().left_out.get(), text, rp.kinsoku, rp.zuvaWrap);

    // 8. List label; its clusters and glyphs leave the paragraph again, so it is shaped here
    // with the same builder (its styles are shared with the text's).
    if (env.label) build_label(b, out, para, *env.label, mark_style);

    out.styles = std::move(b.styles);
    glyphs = std::move(b.glyphs);
    clusters = std::move(b.clusters);
    if (!b.shown.empty()) out.extras_mut().shown = std::move(b.shown);
    if (!b.bidi_levels.empty()) out.extras_mut().bidi_levels = std::move(b.bidi_levels);
    out.text_len = text.size();
    // 9. Proofing.
    if (env.proofing)
        if (auto marks = marks_of(paragraph_issues(para, proof, env.proofing->options, env.proofing->grammar));
            !marks.empty())
            out.issues = std::move(marks);
    // 10. Hyphenation points.
    const auto& st = env.doc->settings;
    auto hyph = hyphenation_points(clusters, out.extras().left_out.get(), text, proof,
                                   st.autoHyphenation && !rp.suppressHyphens, st.hyphenateCaps);
    if (!hyph.empty()) out.extras_mut().hyph_after = std::move(hyph);
    out.drop_empty_extras();
    return shaped;
}

}  // namespace

}  // namespace quirewell::layout::para
