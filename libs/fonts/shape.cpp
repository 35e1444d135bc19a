#include "fonts/shape.hpp"
#include "fonts/face_internal.hpp"

#include <algorithm>
#include <string>

#include "base/utf8.hpp"
#include "fonts/hb_face.hpp"
#include "fonts/script.hpp"

namespace quirewell::fonts {

namespace {

struct Buffer {
    hb_buffer_t* b = hb_buffer_create();
    ~Buffer() { hb_buffer_destroy(b); }
};

hb_buffer_t* thread_buffer() {
    thread_local Buffer buf;
    hb_buffer_clear_contents(buf.b);
    return buf.b;
}

// The shaper's language of a BCP 47 tag; none (the default) for an empty tag.
hb_language_t language_of(std::string_view tag) {
    if (tag.empty() || tag.size() > 255) return HB_LANGUAGE_INVALID;
    return hb_language_from_string(tag.data(), int(tag.size()));
}

bool on_boundary(std::string_view text, size_t at) {
    return at == 0 || at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// Shapes text[start, end) as one buffer in the shaper's output order, appending to `out`: each
// character, mapped when it lies in [map_from, map_to), with its byte offset in `text` as its
// cluster; the characters around the range are the shaper's context. `script` 0 lets the shaper
// guess it.
void shape_range(const FontFace& face, std::string_view text, size_t start, size_t end, bool rtl,
                 std::span<const Feature> features, CharMapping mapping, hb_language_t lang,
                 std::vector<ShapedGlyph>& out, uint32_t script = 0, hb_buffer_flags_t flags = HB_BUFFER_FLAG_DEFAULT,
                 std::vector<hb_glyph_flags_t>* glyph_flags = nullptr, size_t map_from = 0, size_t map_to = SIZE_MAX) {
    const FontFace::Shaper* sh = face.shaper_data();
    if (!sh || start >= end || text.size() > 0x7FFFFFFF) return;
    // The shaper looks at no more than this many characters of context on either side.
    constexpr size_t kContext = 5;
    thread_local std::vector<uint32_t> chars;
    thread_local std::vector<uint32_t> offsets;
    chars.clear();
    offsets.clear();
    auto mapped = [&](size_t at, char32_t c) { return at >= map_from && at < map_to ? mapping(c) : c; };
    size_t from = start;
    for (size_t n = 0; n < kContext && from > 0; ++n) from = base::utf8::prev_boundary(text, from);
    size_t pre = 0;
    for (size_t i = from; i < end;) {
        auto d = base::utf8::decode(text, i);
        if (i < start) ++pre;
        chars.push_back(mapped(i, d.cp));
        offsets.push_back(uint32_t(i));
        i += std::max<size_t>(1, d.len);
    }
    const size_t item = chars.size() - pre;
    for (size_t i = end, n = 0; i < text.size() && n < kContext; ++n) {
        auto d = base::utf8::decode(text, i);
        chars.push_back(mapped(i, d.cp));
        i += std::max<size_t>(1, d.len);
    }
    hb_buffer_t* buf = thread_buffer();
    hb_buffer_set_flags(buf, flags);
    hb_buffer_add_utf32(buf, chars.data(), int(chars.size()), unsigned(pre), int(item));
    unsigned len = 0;
    hb_glyph_info_t* added = hb_buffer_get_glyph_infos(buf, &len);
    for (unsigned k = 0; k < len; ++k) added[k].cluster = offsets[pre + k];
    if (lang != HB_LANGUAGE_INVALID) hb_buffer_set_language(buf, lang);
    if (script) hb_buffer_set_script(buf, hb_script_t(script));
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_feature_t stack_feats[16];
    std::vector<hb_feature_t> heap_feats;
    hb_feature_t* feats = stack_feats;
    if (features.size() > 16) {
        heap_feats.resize(features.size());
        feats = heap_feats.data();
    }
    for (size_t i = 0; i < features.size(); ++i) {
        const Feature& f = features[i];
        feats[i] = {HB_TAG(f.tag[0], f.tag[1], f.tag[2], f.tag[3]), f.value, f.start, f.end};
    }
    hb_shape(sh->font, buf, feats, unsigned(features.size()));
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    out.reserve(out.size() + n);
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].cluster, info[i].codepoint, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
    if (glyph_flags)
        for (unsigned i = 0; i < n; ++i) glyph_flags->push_back(hb_glyph_info_get_glyph_flags(&info[i]));
}

// The glyphs of a right-to-left run from the shaper's order into logical order: groups of
// glyphs of equal cluster, sorted by cluster, each keeping the shaper's order inside.
void regroup(std::vector<ShapedGlyph>& glyphs) {
    struct Group {
        uint64_t cluster;
        size_t begin, end;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (!groups.empty() && glyphs[i].cluster == groups.back().cluster)
            groups.back().end = i + 1;
        else
            groups.push_back({glyphs[i].cluster, i, i + 1});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.cluster < b.cluster; });
    std::vector<ShapedGlyph> out;
    out.reserve(glyphs.capacity());
    for (const Group& g : groups)
        out.insert(out.end(), glyphs.begin() + std::ptrdiff_t(g.begin), glyphs.begin() + std::ptrdiff_t(g.end));
    glyphs = std::move(out);
}

// One direction, cut by script runs, in the shaper's order; clusters are offsets into `text`.
void shape_scripts(const FontFace& face, std::string_view text, size_t start, size_t end, bool rtl,
                   std::span<const Feature> features, CharMapping mapping, hb_language_t lang,
                   std::vector<ShapedGlyph>& out) {
    for (const auto& r : script::script_runs(text.substr(start, end - start))) {
        if (!on_boundary(text, start + r.start) || !on_boundary(text, start + r.end)) continue;
        shape_range(face, text, start + r.start, start + r.end, rtl, features, mapping, lang, out);
    }
}

bool has_gpos_kerning(hb_face_t* face) {
    hb_tag_t tags[64];
    for (unsigned start = 0;;) {
        unsigned n = 64;
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GPOS, start, &n, tags);
        if (std::find(tags, tags + n, HB_TAG('k', 'e', 'r', 'n')) != tags + n) return true;
        if (n < 64) return false;
        start += n;
    }
}

bool compute_in_pieces(const FontFace& face, bool kerning) {
    const FontFace::Shaper* sh = face.shaper_data();
    if (!sh) return false;
    for (const char* tag : {"morx", "mort", "kerx"})
        if (!face_table(face, tag).empty()) return false;
    // The shaper applies a legacy kerning table only where the positioning table does not kern.
    return !kerning || face_table(face, "kern").empty() || has_gpos_kerning(sh->face);
}

}  // namespace

std::vector<ShapedGlyph> shape_dir(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   CharMapping mapping, bool rtl, std::string_view language) {
    std::vector<ShapedGlyph> out;
    if (text.empty()) return out;
    out.reserve(text.size());
    shape_scripts(face, text, 0, text.size(), rtl, features, mapping, language_of(language), out);
    return out;
}

std::vector<ShapedGlyph> shape_run(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   CharMapping mapping, bool rtl, std::string_view language) {
    auto out = shape_dir(face, text, features, mapping, rtl, language);
    if (rtl) regroup(out);
    return out;
}

std::vector<ShapedGlyph> shape(const FontFace& face, std::string_view text, std::span<const Feature> features,
                               CharMapping mapping, std::string_view language) {
    if (!has_rtl(text)) return shape_run(face, text, features, mapping, false, language);
    std::vector<ShapedGlyph> out;
    out.reserve(text.size());
    const hb_language_t lang = language_of(language);
    std::vector<ShapedGlyph> run;
    for (const auto& d : direction_runs(text)) {
        if (d.start >= d.end || !on_boundary(text, d.start) || !on_boundary(text, d.end)) continue;
        // Shaped with the rest of the text as context, so that letters either side of a run
        // boundary keep their joining (a left-to-right mark inside an Arabic word).
        run.clear();
        shape_scripts(face, text, d.start, d.end, d.rtl, features, mapping, lang, run);
        if (d.rtl) regroup(run);
        out.insert(out.end(), run.begin(), run.end());
    }
    return out;
}

uint32_t run_script(std::string_view text) {
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    for (size_t o = 0; o < text.size();) {
        auto d = base::utf8::decode(text, o);
        hb_script_t s = hb_unicode_script(uf, d.cp);
        if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) return uint32_t(s);
        o += std::max<size_t>(1, d.len);
    }
    return 0;
}

std::vector<ShapedGlyph> shape_in_script(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                         CharMapping mapping, bool rtl, uint32_t script, std::string_view language) {
    std::vector<ShapedGlyph> out;
    if (text.empty()) return out;
    out.reserve(text.size());
    shape_range(face, text, 0, text.size(), rtl, features, mapping, language_of(language), out, script);
    if (rtl) regroup(out);
    return out;
}

ShapedPiece shape_piece(const FontFace& face, std::string_view text, std::span<const Feature> features,
                        CharMapping mapping, bool rtl, uint32_t script, std::string_view language, bool before,
                        bool after) {
    ShapedPiece out;
    if (text.empty()) return out;
    thread_local std::string padded;
    padded.clear();
    if (before) padded += ' ';
    padded += text;
    if (after) padded += ' ';
    const uint64_t lo = before ? 1 : 0, hi = lo + text.size();
    thread_local std::vector<ShapedGlyph> glyphs;
    thread_local std::vector<hb_glyph_flags_t> flags;
    glyphs.clear();
    flags.clear();
    shape_range(face, padded, 0, padded.size(), rtl, features, mapping, language_of(language), glyphs, script,
                HB_BUFFER_FLAG_PRODUCE_UNSAFE_TO_CONCAT, &flags, lo, hi);
    thread_local std::vector<uint32_t> order;  // logical order of the glyphs, which come in visual order
    order.resize(glyphs.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    if (rtl)
        std::stable_sort(order.begin(), order.end(),
                         [](uint32_t a, uint32_t b) { return glyphs[a].cluster < glyphs[b].cluster; });
    // Each stand-in must stay one glyph of its own, and the boundary at its inner side (the first
    // cluster of the text, the stand-in after it) must not be marked.
    size_t n_before = 0, n_after = 0;
    uint64_t first = UINT64_MAX;
    for (const ShapedGlyph& g : glyphs)
        if (g.cluster >= lo && g.cluster < hi) first = std::min(first, g.cluster);
    out.glyphs.reserve(glyphs.size());
    for (uint32_t i : order) {
        ShapedGlyph g = glyphs[i];
        const bool marked = flags[i] & (HB_GLYPH_FLAG_UNSAFE_TO_CONCAT | HB_GLYPH_FLAG_UNSAFE_TO_BREAK);
        if (g.cluster < lo) {
            ++n_before;
        } else if (g.cluster >= hi) {
            ++n_after;
            if (marked || g.cluster != hi) out.open_after = true;
        } else {
            if (marked && g.cluster == first) out.open_before = before;
            g.cluster -= lo;
            out.glyphs.push_back(g);
        }
    }
    if (before && n_before != 1) out.open_before = true;
    if (after && n_after != 1) out.open_after = true;
    if (const FontFace::Shaper* sh = face.shaper_data(); sh && (before || after)) {
        bool kerning = true;
        for (const Feature& f : features)
            if (f.tag == std::array<char, 4>{'k', 'e', 'r', 'n'}) kerning = f.value != 0;
        auto& count = out.open_before || out.open_after ? sh->pieces_open : sh->pieces_closed;
        count[kerning ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
    }
    return out;
}

bool shapes_in_pieces(const FontFace& face, bool kerning) {
    const FontFace::Shaper* sh = face.shaper_data();
    if (!sh) return false;
    const int k = kerning ? 1 : 0;
    uint8_t memo = sh->in_pieces[k].load(std::memory_order_relaxed);
    if (!memo) {
        memo = uint8_t(1 | (compute_in_pieces(face, kerning) ? 2 : 0));
        sh->in_pieces[k].store(memo, std::memory_order_relaxed);
    }
    if (!(memo & 2)) return false;
    // A face whose lookups look past most pieces (a kerned or contextual space, say) gains
    // nothing from pieces: once enough have been shaped, most must have closed.
    const uint32_t open = sh->pieces_open[k].load(std::memory_order_relaxed);
    return open < 64 || open <= sh->pieces_closed[k].load(std::memory_order_relaxed);
}

}  // namespace quirewell::fonts
