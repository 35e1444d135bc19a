/*
 * Turns font file bytes into a face backed by HarfBuzz objects and answers character, advance,
 * outline and table queries from them. make_face does the setup in one pass: it opens the font,
 * fixes scale and variations, reads metrics, then settles weight and slant. Later queries only
 * read that data, apart from a coverage bitset built on the first BMP question. Faces can also be
 * registered in a process-wide list indexed by face id and guarded by one shared mutex, which
 * backs the raw-pointer handles.
 */
#include "fonts/face.hpp"
#include "fonts/face_internal.hpp"
#include "fonts/face_registry.hpp"

#include <algorithm>
#include <cmath>
#include <shared_mutex>

#include "base/ascii.hpp"
#include "base/panic.hpp"
#include "fonts/compiled.hpp"
#include "fonts/hb_face.hpp"
#include "fonts/name_table.hpp"

namespace quirewell::fonts {

namespace {

// Gives each made face its id; the first face gets 1, so no face has id 0.
std::atomic<uint32_t> NEXT_ID{1};

// The outline pen: owns the path being built and stores each point as (x, −y), so that the
// path has y pointing down like page coordinates.
struct FlipPen {
    GlyphPath path;
};

void pen_move(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*) {
    static_cast<FlipPen*>(p)->path.push_back({PathElement::Kind::move, {{{x, -double(y)}}}});
}
void pen_line(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*) {
    static_cast<FlipPen*>(p)->path.push_back({PathElement::Kind::line, {{{x, -double(y)}}}});
}
void pen_quad(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
    static_cast<FlipPen*>(p)->path.push_back({PathElement::Kind::quad, {{{cx, -double(cy)}, {x, -double(y)}}}});
}
void pen_cubic(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float c0x, float c0y, float c1x, float c1y, float x,
               float y, void*) {
    static_cast<FlipPen*>(p)->path.push_back(
        {PathElement::Kind::cubic, {{{c0x, -double(c0y)}, {c1x, -double(c1y)}, {x, -double(y)}}}});
}
void pen_close(hb_draw_funcs_t*, void* p, hb_draw_state_t*, void*) {
    static_cast<FlipPen*>(p)->path.push_back({PathElement::Kind::close, {}});
}

hb_draw_funcs_t* flip_pen_funcs() {
    // Built once on first use, thread-safely as a function-local static, then shared by all
    // outline calls. The callbacks keep no state of their own because the path travels in the
    // per-call pen pointer.
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, pen_move, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, pen_line, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, pen_quad, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, pen_cubic, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, pen_close, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

void FontFace::ShaperDeleter::operator()(Shaper* s) const { delete s; }

FontFace::FontFace() = default;
FontFace::~FontFace() = default;

std::shared_ptr<FontFace> make_face(FontBytes data, uint32_t index, std::string family, std::string style,
                                    std::string legacy, std::vector<Variation> variations) {
    auto sf = sfnt::Font::open(data.bytes(), index);
    if (!sf) return nullptr;
    auto head = sf->table(sfnt::tag("head"));
    if (!head || head->size() < 54) return nullptr;
    // The blob takes its length as unsigned int, so this limit keeps the cast below from cutting
    // it.
    if (data.size() > 0x7FFFFFFF) return nullptr;

    auto face = std::make_shared<FontFace>();
    auto sh = std::unique_ptr<FontFace::Shaper, FontFace::ShaperDeleter>(new FontFace::Shaper());
    sh->sf = *sf;
    // The blob borrows the bytes instead of copying them, so they must stay at the same address
    // while the shaper lives. The face keeps both, and since shaper_ is declared after data it is
    // destroyed first.
    sh->blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(data.data()), unsigned(data.size()),
                                      HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (!sh->blob) return nullptr;
    sh->face = hb_face_create(sh->blob, index);
    hb_face_make_immutable(sh->face);
    sh->num_glyphs = hb_face_get_glyph_count(sh->face);
    auto cmap = sf->table(sfnt::tag("cmap"));
    sh->cmap_usable = cmap && cmap->size() >= 4;

    uint16_t upem = sfnt::u16(*head, 18);
    face->units_per_em = upem == 0 ? 1.0 : double(upem);

    sh->font = hb_font_create(sh->face);
    // A scale equal to units per em makes HarfBuzz answer in font units: at 1000 units per em an
    // advance of 500 comes back as 500. A zero in the head table becomes 1 here and in
    // units_per_em.
    int scale = int(std::max<uint16_t>(upem, 1));
    hb_font_set_scale(sh->font, scale, scale);

    if (!variations.empty()) {
        std::vector<hb_variation_t> hv;
        for (const auto& v : variations) hv.push_back({v.tag, v.value});
        auto fvar = sf->table(sfnt::tag("fvar"));
        if (fvar && fvar->size() >= 16) {
            unsigned axes = hb_ot_var_get_axis_count(sh->face);
            std::vector<int> coords(axes, 0);
            hb_ot_var_normalize_variations(sh->face, hv.data(), unsigned(hv.size()), coords.data(), axes);
            // HarfBuzz gives normalized coordinates with 14 fraction bits, so 8192 becomes 0.5 and
            // -16384 becomes -1.
            for (int c : coords) face->location.push_back(float(c) / 16384.0f);
        }
        // This must come before the font is made immutable, after which changes are ignored, and
        // before the metrics are read, so that they belong to the chosen instance.
        hb_font_set_variations(sh->font, hv.data(), unsigned(hv.size()));
    }
    hb_font_make_immutable(sh->font);

    hb_font_extents_t ext{};
    hb_font_get_h_extents(sh->font, &ext);
    face->ascent = ext.ascender;
    face->descent = -double(ext.descender);
    hb_position_t pos = 0;
    // A missing or non-positive cap height is estimated from the ascent: an ascent of 900 gives
    // 648, and the x-height below would give 450.
    face->cap_height = hb_ot_metrics_get_position(sh->font, HB_OT_METRICS_TAG_CAP_HEIGHT, &pos) && pos > 0
                           ? double(pos)
                           : 0.72 * face->ascent;
    pos = 0;
    face->x_height = hb_ot_metrics_get_position(sh->font, HB_OT_METRICS_TAG_X_HEIGHT, &pos) && pos > 0
                         ? double(pos)
                         : 0.5 * face->ascent;

    auto os2 = sf->table(sfnt::tag("OS/2"));
    float declared_weight = 400;
    bool declared_italic = false;
    // The slant flags are the two bytes at offset 62, hence the minimum of 64: bit 0 is italic,
    // bit 9 oblique. With a shorter table or none, the italic bit in head decides and the weight
    // stays 400.
    if (os2 && os2->size() >= 64) {
        uint16_t wc = sfnt::u16(*os2, 4);
        declared_weight = float(wc);
        uint16_t sel = sfnt::u16(*os2, 62);
        declared_italic = (sel & 1) || (sel & (1 << 9));
    } else {
        declared_italic = (sfnt::u16(*head, 44) & 2) != 0;
    }

    auto find = [&](std::string_view t) -> const Variation* {
        uint32_t tg = make_tag(t);
        for (const auto& v : variations)
            if (v.tag == tg) return &v;
        return nullptr;
    };
    // The weight declared in the file describes the default instance, so other instances do not
    // use it: an explicit wght wins, else the style name decides.
    if (variations.empty())
        face->weight = declared_weight;
    else if (auto w = find("wght"))
        face->weight = w->value;
    else
        face->weight = style_weight(style);
    // ital outranks slnt, and either one overrides both flags and name: a slnt of -12 is italic,
    // while ital 0 is upright even in a face declared italic.
    if (auto it = find("ital"))
        face->italic = it->value >= 0.5f;
    else if (auto sl = find("slnt"))
        face->italic = std::abs(sl->value) > 0.1f;
    else
        face->italic = declared_italic || style_italic(style);

    // No failure return lies below, so rejected data uses up no id.
    face->id = NEXT_ID.fetch_add(1);
    face->family = std::move(family);
    face->style = std::move(style);
    face->legacy = std::move(legacy);
    face->data = std::move(data);
    face->index = index;
    face->variations = std::move(variations);
    face->shaper_ = std::move(sh);
    return face;
}

bool FontFace::covers(char32_t c) const {
    if (!shaper_ || !shaper_->cmap_usable) return false;
    if (c >= 0x10000) return glyph_for(c) != 0;
    // The characters of the Basic Multilingual Plane the character map gives a glyph other than
    // glyph 0, made once for the face on its first question.
    std::call_once(coverage_once_, [this] {
        // 1024 words of 64 bits give one bit for each of the 65536 BMP characters. Threads asking
        // at the same time wait in call_once until the set is complete, and afterwards it is only
        // read.
        auto bits = std::make_unique<std::array<uint64_t, 1024>>();
        bits->fill(0);
        hb_set_t* set = hb_set_create();
        hb_face_collect_unicodes(shaper_->face, set);
        // The character list leaves out U+FFFF, which a format 4 map can only give in the
        // segment that ends its table; it is asked about like the rest.
        hb_set_add(set, 0xFFFF);
        for (hb_codepoint_t cp = HB_SET_VALUE_INVALID; hb_set_next(set, &cp) && cp < 0x10000;) {
            hb_codepoint_t g = 0;
            if (hb_font_get_nominal_glyph(shaper_->font, cp, &g) && g != 0)
                (*bits)[cp >> 6] |= uint64_t(1) << (cp & 63);
        }
        hb_set_destroy(set);
        coverage_ = std::move(bits);
    });
    // U+0041 is 65, so its answer is bit 1 of word 1.
    return ((*coverage_)[unsigned(c) >> 6] >> (c & 63)) & 1;
}

uint32_t FontFace::glyph_for(char32_t c) const {
    if (!shaper_ || !shaper_->cmap_usable) return 0;
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(shaper_->font, hb_codepoint_t(c), &g) ? g : 0;
}

double FontFace::advance(uint32_t glyph) const {
    if (!shaper_ || glyph >= shaper_->num_glyphs || !shaper_->sf.has_table(sfnt::tag("hmtx")))
        return units_per_em * 0.5;
    return double(hb_font_get_glyph_h_advance(shaper_->font, glyph));
}

std::vector<std::pair<char32_t, uint32_t>> FontFace::chars() const {
    std::vector<std::pair<char32_t, uint32_t>> out;
    if (!shaper_ || !shaper_->cmap_usable) return out;
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(shaper_->face, set);
    hb_codepoint_t cp = HB_SET_VALUE_INVALID;
    while (hb_set_next(set, &cp)) {
        // Surrogates and values above U+10FFFF are not characters. The glyph is still asked for
        // below, since a listed code point may lead to glyph 0.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        hb_codepoint_t g = 0;
        if (hb_font_get_nominal_glyph(shaper_->font, cp, &g) && g != 0) out.emplace_back(char32_t(cp), g);
    }
    hb_set_destroy(set);
    return out;
}

bool FontFace::named(std::string_view name) const {
    return base::ascii_iequal(name, family) || base::ascii_iequal(name, legacy);
}

bool FontFace::is_east_asian() const { return shaper_ && detail::east_asian_font(shaper_->sf); }

bool FontFace::has_layout_tables() const {
    if (!shaper_) return false;
    auto t = shaper_->sf.table(sfnt::tag("GSUB"));
    // A GSUB header takes 10 bytes, so a table too short to hold one counts as absent.
    return t && t->size() > 9;
}

bool FontFace::has_color_glyphs() const {
    if (!shaper_) return false;
    const auto& s = shaper_->sf;
    return s.has_table(sfnt::tag("COLR")) || s.has_table(sfnt::tag("sbix")) || s.has_table(sfnt::tag("CBDT"));
}

GlyphPath FontFace::glyph_outline(uint32_t glyph) const {
    FlipPen pen;
    if (!shaper_ || glyph >= shaper_->num_glyphs) return pen.path;
    hb_font_get_glyph_shape(shaper_->font, glyph, flip_pen_funcs(), &pen);
    return std::move(pen.path);
}

std::span<const uint8_t> face_table(const FontFace& face, std::string_view tag) {
    const auto* sh = face.shaper_data();
    if (!sh || tag.size() != 4) return {};
    return sh->sf.table(make_tag(tag)).value_or(std::span<const uint8_t>{});
}

uint32_t face_glyph_count(const FontFace& face) {
    const auto* sh = face.shaper_data();
    return sh ? sh->num_glyphs : 0;
}

FacePtr last_resort_face() {
    static FacePtr face = [] {
        // The names are written out here, so the first built-in file has to stay the Regular face
        // they describe.
        auto f = make_face(FontBytes::from_static(compiled::builtin_files()[0].bytes), 0, "Source Sans 3", "Regular",
                           "Source Sans 3", {});
        if (!f) base::panic("the compiled-in Source Sans 3 Regular parses");
        return FacePtr(std::move(f));
    }();
    return face;
}

namespace {
std::shared_mutex g_leaked_lock;
// Indexed by face id, with null in the slots of faces not registered. A filled slot is not
// replaced or cleared by the functions below, which keeps the raw pointers in FaceRef valid.
std::vector<FacePtr>& leaked() {
    static std::vector<FacePtr> v;
    return v;
}
}  // namespace

FaceRef FaceRef::of(const FacePtr& face) {
    if (!face) return FaceRef();
    uint32_t id = face->id;
    {
        std::shared_lock lock(g_leaked_lock);
        auto& v = leaked();
        if (v.size() > id && v[id]) return FaceRef(v[id].get());
    }
    // Between the two locks another thread may have grown the list or registered this face, so
    // size and slot are checked again. Id 5 needs six slots. Growing moves the shared pointers but
    // not the faces, so handles already given out still hold.
    std::unique_lock lock(g_leaked_lock);
    auto& v = leaked();
    if (v.size() < size_t(id) + 1) v.resize(size_t(id) + 1);
    if (!v[id]) v[id] = face;
    return FaceRef(v[id].get());
}

FaceRef registered_face(uint32_t id) {
    // The pointer is copied out and the shared lock released before FaceRef::of locks the same
    // mutex, which is not recursive. An id without a registered face gives an empty handle.
    FacePtr face;
    {
        std::shared_lock lock(g_leaked_lock);
        auto& v = leaked();
        if (v.size() > id) face = v[id];
    }
    return face ? FaceRef::of(face) : FaceRef();
}

std::string FaceRef::debug() const {
    if (!face_) return "FontFace(none)";
    return "FontFace(" + face_->family + " " + face_->style + ")";
}

}  // namespace quirewell::fonts
