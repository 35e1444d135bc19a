#include "fonts/shape.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/utf8.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/hb_face.hpp"
#include "fonts/script.hpp"

namespace quirewell::fonts {

Feature Feature::on(std::string_view four, uint32_t value) {
    Feature f;
    for (size_t i = 0; i < 4; ++i) f.tag[i] = i < four.size() ? four[i] : ' ';
    f.value = value;
    return f;
}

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

// Shapes text[start, end) with the whole text as context; clusters are offsets into the text.
void shape_range(const FontFace& face, std::string_view text, size_t start, size_t end, bool rtl,
                 std::span<const Feature> features, hb_language_t lang, std::vector<ShapedGlyph>& out,
                 uint32_t script = 0) {
    const FontFace::Shaper* sh = face.shaper();
    if (!sh || start >= end || text.size() > 0x7FFFFFFF) return;
    hb_buffer_t* buf = thread_buffer();
    hb_buffer_add_utf8(buf, text.data(), int(text.size()), unsigned(start), int(end - start));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (lang != HB_LANGUAGE_INVALID) hb_buffer_set_language(buf, lang);
    if (script) hb_buffer_set_script(buf, hb_script_t(script));
    hb_buffer_guess_segment_properties(buf);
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
    size_t first = out.size();
    out.reserve(first + n);
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].cluster, info[i].codepoint, pos[i].x_advance, pos[i].y_advance, pos[i].x_offset,
                       pos[i].y_offset});
    if (rtl)
        std::stable_sort(out.begin() + std::ptrdiff_t(first), out.end(),
                         [](const ShapedGlyph& a, const ShapedGlyph& b) { return a.cluster < b.cluster; });
}

void shape_scripts(const FontFace& face, std::string_view text, size_t start, size_t end, bool rtl,
                   std::span<const Feature> features, hb_language_t lang, std::vector<ShapedGlyph>& out) {
    for (const auto& r : script::script_runs(text.substr(start, end - start)))
        shape_range(face, text, start + r.start, start + r.end, rtl, features, lang, out);
}

// Characters that stay with the face of the character before them.
bool sticks_to_previous(char32_t c, char32_t prev) {
    if (prev == 0x200D) return true;  // the character after a zero-width joiner
    if (c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3)
        return true;
    int8_t t = u_charType(UChar32(c));
    return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Whether a lookup of the table, in a feature other than kerning unless `kerning`, has the
// glyph in its input or context.
bool glyph_in_lookups(hb_face_t* face, hb_tag_t table, hb_codepoint_t glyph, bool kerning) {
    unsigned n = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(n);
    hb_ot_layout_table_get_feature_tags(face, table, 0, &n, tags.data());
    tags.resize(n);
    if (!kerning) std::erase(tags, HB_TAG('k', 'e', 'r', 'n'));
    if (tags.empty()) return false;
    tags.push_back(HB_TAG_NONE);
    hb_set_t* lookups = hb_set_create();
    hb_set_t* before = hb_set_create();
    hb_set_t* input = hb_set_create();
    hb_set_t* after = hb_set_create();
    hb_ot_layout_collect_lookups(face, table, nullptr, nullptr, tags.data(), lookups);
    bool found = false;
    for (hb_codepoint_t l = HB_SET_VALUE_INVALID; !found && hb_set_next(lookups, &l);) {
        hb_set_clear(before);
        hb_set_clear(input);
        hb_set_clear(after);
        hb_ot_layout_lookup_collect_glyphs(face, table, l, before, input, after, nullptr);
        found = hb_set_has(before, glyph) || hb_set_has(input, glyph) || hb_set_has(after, glyph);
    }
    hb_set_destroy(after);
    hb_set_destroy(input);
    hb_set_destroy(before);
    hb_set_destroy(lookups);
    return found;
}

bool compute_words_apart(const FontFace& face, bool kerning) {
    const FontFace::Shaper* sh = face.shaper();
    if (!sh) return false;
    hb_codepoint_t space = 0;
    if (!hb_font_get_nominal_glyph(sh->font, 0x20, &space)) return false;
    for (const char* tag : {"morx", "mort", "kerx"})
        if (!face.table(tag).empty()) return false;
    if (kerning && !face.table("kern").empty()) return false;
    return !glyph_in_lookups(sh->face, HB_OT_TAG_GSUB, space, kerning) &&
           !glyph_in_lookups(sh->face, HB_OT_TAG_GPOS, space, kerning);
}

bool needs_no_face(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::vector<ShapedGlyph> shape(const FontFace& face, std::string_view text, std::span<const Feature> features,
                               std::string_view language) {
    std::vector<ShapedGlyph> out;
    if (text.empty()) return out;
    hb_language_t lang = language_of(language);
    if (!has_rtl(text)) {
        shape_scripts(face, text, 0, text.size(), false, features, lang, out);
        return out;
    }
    for (const auto& d : direction_runs(text)) shape_scripts(face, text, d.start, d.end, d.rtl, features, lang, out);
    return out;
}

std::vector<ShapedGlyph> shape_dir(const FontFace& face, std::string_view text, bool rtl,
                                   std::span<const Feature> features, std::string_view language) {
    std::vector<ShapedGlyph> out;
    if (!text.empty()) shape_scripts(face, text, 0, text.size(), rtl, features, language_of(language), out);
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

std::vector<ShapedGlyph> shape_run(const FontFace& face, std::string_view text, bool rtl, uint32_t script,
                                   std::span<const Feature> features, std::string_view language) {
    std::vector<ShapedGlyph> out;
    if (!text.empty()) shape_range(face, text, 0, text.size(), rtl, features, language_of(language), out, script);
    return out;
}

bool shapes_words_apart(const FontFace& face, bool kerning) {
    static std::mutex mu;
    static std::unordered_map<uint32_t, uint8_t> known;  // face id → bit 0: plain, bit 1: kerning; bit 2/3: known
    const uint8_t have = kerning ? 8 : 4, yes = kerning ? 2 : 1;
    {
        std::lock_guard lock(mu);
        auto it = known.find(face.id);
        if (it != known.end() && (it->second & have)) return it->second & yes;
    }
    bool apart = compute_words_apart(face, kerning);
    std::lock_guard lock(mu);
    known[face.id] |= uint8_t(have | (apart ? yes : 0));
    return apart;
}

std::vector<ShapedRun> shape_with_fallback(FontDb& db, const FacePtr& face, std::string_view text,
                                           std::span<const Feature> features, bool bold, bool italic,
                                           std::string_view language) {
    std::vector<ShapedRun> runs;
    if (text.empty() || !face) return runs;
    // Face of each character, as segments of equal face.
    struct Seg {
        size_t start, end;
        FacePtr face;
    };
    std::vector<Seg> segs;
    char32_t prev = 0;
    for (size_t o = 0; o < text.size();) {
        auto d = base::utf8::decode(text, o);
        size_t len = std::max<size_t>(1, d.len);
        FacePtr f;
        if (!segs.empty() && sticks_to_previous(d.cp, prev))
            f = segs.back().face;
        else if (needs_no_face(d.cp) || face->covers(d.cp))
            f = face;
        else if (auto fb = db.fallback_styled(d.cp, face->id, bold, italic))
            f = fb;
        else
            f = face;
        if (!segs.empty() && segs.back().face == f && segs.back().end == o)
            segs.back().end = o + len;
        else
            segs.push_back({o, o + len, f});
        prev = d.cp;
        o += len;
    }
    hb_language_t lang = language_of(language);
    std::vector<DirectionRun> dirs =
        has_rtl(text) ? direction_runs(text) : std::vector<DirectionRun>{{0, text.size(), false}};
    for (const auto& d : dirs) {
        for (const auto& s : segs) {
            size_t a = std::max(d.start, s.start), b = std::min(d.end, s.end);
            if (a >= b) continue;
            ShapedRun run;
            run.face = FaceRef::of(s.face);
            run.start = a;
            run.end = b;
            run.rtl = d.rtl;
            shape_scripts(*s.face, text, a, b, d.rtl, features, lang, run.glyphs);
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

}  // namespace quirewell::fonts
