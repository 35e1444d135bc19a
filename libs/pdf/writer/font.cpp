// Fonts: a face of a font file made into a PDF font, its widths, and at the end of the document
// its subset (made with HarfBuzz, the used glyphs packed) embedded as a Type 0 font with
// Identity-H encoding, a CIDFontType2 (TrueType outlines, with a CIDToGIDMap from the face's
// glyph ids to the subset's) or CIDFontType0 (CFF outlines) descendant and a ToUnicode map.
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "base/siphash.hpp"
#include "pdf/writer/font_embed.hpp"
#include "pdf/writer/state.hpp"
#include "pdf/writer/syntax.hpp"

namespace quirewell::pdf::writer {

namespace {

uint16_t be16(std::span<const uint8_t> b, std::size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] << 8 | b[at + 1]) : 0;
}
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
                              : 0;
}

struct Table {
    hb_blob_t* blob;
    std::span<const uint8_t> bytes;
    Table(hb_face_t* face, const char* tag) : blob(hb_face_reference_table(face, hb_tag_from_string(tag, 4))) {
        unsigned len = 0;
        const char* d = hb_blob_get_data(blob, &len);
        bytes = {reinterpret_cast<const uint8_t*>(d), len};
    }
    ~Table() { hb_blob_destroy(blob); }
    Table(const Table&) = delete;
};

// A CFF INDEX at `at`: the offsets of its entries (count + 1 of them, relative to the data
// start) and the data start; none when it does not fit.
struct Index {
    std::vector<uint32_t> offs;
    std::size_t data = 0;
    std::size_t end = 0;
};
std::optional<Index> read_index(std::span<const uint8_t> b, std::size_t at) {
    Index ix;
    uint16_t count = be16(b, at);
    if (at + 2 > b.size()) return std::nullopt;
    if (count == 0) {
        ix.end = at + 2;
        return ix;
    }
    if (at + 3 > b.size()) return std::nullopt;
    int size = b[at + 2];
    if (size < 1 || size > 4) return std::nullopt;
    std::size_t p = at + 3;
    if (p + std::size_t(count + 1) * size > b.size()) return std::nullopt;
    for (int i = 0; i <= count; ++i) {
        uint32_t v = 0;
        for (int k = 0; k < size; ++k) v = v << 8 | b[p++];
        ix.offs.push_back(v);
    }
    ix.data = p - 1;  // offsets count from 1
    ix.end = ix.data + ix.offs.back();
    if (ix.end > b.size()) return std::nullopt;
    return ix;
}

// The glyph-to-CID map of a CID-keyed CFF table; empty for a name-keyed one.
std::vector<uint16_t> cff_cids(std::span<const uint8_t> b, uint32_t glyphs) {
    if (b.size() < 4) return {};
    auto names = read_index(b, b[2]);
    if (!names) return {};
    auto top = read_index(b, names->end);
    if (!top || top->offs.size() < 2) return {};
    std::size_t p = top->data + top->offs[0], end = top->data + top->offs[1];
    std::vector<double> operands;
    bool ros = false;
    long charset = 0;
    while (p < end && p < b.size()) {
        uint8_t c = b[p];
        if (c <= 21) {
            int op = c;
            ++p;
            if (c == 12 && p < end) op = 1200 + b[p++];
            if (op == 1230) ros = true;
            if (op == 15 && !operands.empty()) charset = long(operands.back());
            operands.clear();
        } else if (c == 28) {
            operands.push_back(int16_t(be16(b, p + 1)));
            p += 3;
        } else if (c == 29) {
            operands.push_back(int32_t(be32(b, p + 1)));
            p += 5;
        } else if (c == 30) {  // real: skip nibbles to the end marker
            ++p;
            while (p < end && (b[p] & 0x0F) != 0x0F && (b[p] >> 4) != 0x0F) ++p;
            ++p;
            operands.push_back(0);
        } else if (c >= 32 && c <= 246) {
            operands.push_back(c - 139);
            ++p;
        } else if (c >= 247 && c <= 250) {
            operands.push_back((c - 247) * 256 + (p + 1 < b.size() ? b[p + 1] : 0) + 108);
            p += 2;
        } else if (c >= 251 && c <= 254) {
            operands.push_back(-(c - 251) * 256 - (p + 1 < b.size() ? b[p + 1] : 0) - 108);
            p += 2;
        } else {
            ++p;
        }
    }
    if (!ros || charset <= 2) return {};
    std::vector<uint16_t> cid(glyphs, 0);
    std::size_t q = std::size_t(charset);
    if (q >= b.size()) return {};
    uint8_t format = b[q++];
    uint32_t g = 1;
    if (format == 0) {
        for (; g < glyphs && q + 2 <= b.size(); ++g, q += 2) cid[g] = be16(b, q);
    } else if (format == 1 || format == 2) {
        while (g < glyphs && q + (format == 1 ? 3u : 4u) <= b.size()) {
            uint16_t first = be16(b, q);
            uint32_t left = format == 1 ? b[q + 2] : be16(b, q + 2);
            q += format == 1 ? 3 : 4;
            for (uint32_t k = 0; k <= left && g < glyphs; ++k) cid[g++] = uint16_t(first + k);
        }
    } else {
        return {};
    }
    return cid;
}

std::string ps_name_of(hb_face_t* face) {
    char buf[128];
    unsigned len = sizeof buf;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, buf);
    std::string out;
    for (char c : std::string_view(buf, std::min<std::size_t>(len, sizeof buf - 1)))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += c;
    return out.empty() ? std::string("Font") : out.substr(0, 100);
}

void destroy_bytes(void* p) { delete static_cast<fonts::FontBytes*>(p); }

hb_face_t* open_face(const fonts::FontBytes& bytes, uint32_t index) {
    auto* keep = new fonts::FontBytes(bytes);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(keep->data()), unsigned(keep->size()),
                                     HB_MEMORY_MODE_READONLY, keep, destroy_bytes);
    hb_face_t* face = hb_face_create(blob, index);
    hb_blob_destroy(blob);
    return face;
}

// A subset font file, and for packed TrueType glyphs the glyph id in the subset of each glyph id
// of the face (0 for a glyph left out).
struct Subset {
    std::string bytes;
    std::vector<uint16_t> new_ids;
};

// Packed TrueType glyphs: content names glyphs by their ids in the face and the font's
// CIDToGIDMap leads each to its place in the subset.
bool packs_glyph_ids(const FontData& f) { return !f.cff && f.subset; }

// The subset of the glyphs as a font file; none when HarfBuzz refuses.
std::optional<Subset> subset(const FontData& f, const std::vector<uint32_t>& glyphs) {
    hb_subset_input_t* in = hb_subset_input_create_or_fail();
    if (!in) return std::nullopt;
    // The subset holds only the glyphs it needs, packed, so that an East Asian face's subset
    // spares an entry for each of its tens of thousands of glyph ids: a TrueType font through
    // its CIDToGIDMap, a CID-keyed CFF font through its charset, which keeps each glyph's CID
    // (the code content names it by). A name-keyed CFF font is named by glyph id and keeps them.
    if (f.cff && f.cid.empty()) hb_subset_input_set_flags(in, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_set_t* gs = hb_subset_input_glyph_set(in);
    if (f.subset) {
        hb_set_add(gs, 0);
        for (uint32_t g : glyphs) hb_set_add(gs, g);
    } else {
        hb_set_add_range(gs, 0, hb_face_get_glyph_count(f.face) - 1);
    }
    // Tables a PDF reader never looks at.
    hb_set_t* drop = hb_subset_input_set(in, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* t : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "DSIG", "COLR", "CPAL",
                          "SVG ", "sbix", "CBDT", "CBLC", "EBDT", "EBLC", "vhea", "vmtx", "VORG", "STAT", "meta"})
        hb_set_add(drop, hb_tag_from_string(t, 4));
    // An instance: every axis pinned (the face's values, else the default).
    unsigned axes = hb_ot_var_get_axis_count(f.face);
    if (axes) {
        std::vector<hb_ot_var_axis_info_t> info(axes);
        unsigned n = axes;
        hb_ot_var_get_axis_infos(f.face, 0, &n, info.data());
        for (unsigned i = 0; i < n; ++i) {
            float v = info[i].default_value;
            for (const auto& l : f.location)
                if (l.tag == info[i].tag) v = std::clamp(l.value, info[i].min_value, info[i].max_value);
            hb_subset_input_pin_axis_location(in, f.face, info[i].tag, v);
        }
    }
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(f.face, in);
    hb_subset_input_destroy(in);
    if (!plan) return std::nullopt;
    Subset result;
    if (packs_glyph_ids(f)) {
        // Only the glyphs content names need a place in the map (components of composite
        // glyphs, which the subset adds, are found by the font itself).
        const hb_map_t* map = hb_subset_plan_old_to_new_glyph_mapping(plan);
        for (uint32_t old_id : glyphs) {
            const hb_codepoint_t new_id = hb_map_get(map, old_id);
            if (old_id > 0xFFFF || new_id > 0xFFFF) continue;
            if (old_id >= result.new_ids.size()) result.new_ids.resize(old_id + 1, 0);
            result.new_ids[old_id] = uint16_t(new_id);
        }
    }
    hb_face_t* out = hb_subset_plan_execute_or_fail(plan);
    hb_subset_plan_destroy(plan);
    if (!out) return std::nullopt;
    hb_blob_t* blob = hb_face_reference_blob(out);
    unsigned len = 0;
    const char* d = hb_blob_get_data(blob, &len);
    result.bytes.assign(d ? d : "", d ? len : 0);
    hb_blob_destroy(blob);
    hb_face_destroy(out);
    if (result.bytes.empty()) return std::nullopt;
    return result;
}

std::string to_unicode_cmap(const FontData& f) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<uint16_t, const std::u16string*>> rows;
    f.each_text([&](uint32_t g, const std::u16string& text) {
        if (!text.empty()) rows.emplace_back(f.code(g), &text);
    });
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first < b.first; });
    static const char* hex = "0123456789ABCDEF";
    auto h4 = [&](std::string& s, uint16_t u) {
        s += hex[u >> 12];
        s += hex[(u >> 8) & 15];
        s += hex[(u >> 4) & 15];
        s += hex[u & 15];
    };
    for (std::size_t i = 0; i < rows.size(); i += 100) {
        std::size_t n = std::min<std::size_t>(100, rows.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            out += '<';
            h4(out, rows[k].first);
            out += "> <";
            for (char16_t u : *rows[k].second) h4(out, uint16_t(u));
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

}  // namespace

FontData::~FontData() {
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
}

Font::Font(std::unique_ptr<FontData> d) : d_(std::move(d)) {}
Font::~Font() = default;

double Font::units_per_em() const { return d_->upem; }

int Font::width(uint32_t glyph) const {
    if (glyph < d_->widths.size() && d_->widths[glyph] != FontData::kNotShown) return d_->widths[glyph];
    hb_position_t adv = hb_font_get_glyph_h_advance(d_->font, glyph);
    return int(std::lround(double(adv) * 1000.0 / d_->upem));
}

std::expected<std::shared_ptr<Font>, Font::Refusal> Font::make(fonts::FontBytes bytes, uint32_t index,
                                                               std::span<const fonts::Variation> location) {
    if (bytes.empty()) return std::unexpected(Refusal::unreadable);
    auto d = std::make_unique<FontData>();
    d->bytes = bytes;
    d->index = index;
    d->location.assign(location.begin(), location.end());
    d->face = open_face(bytes, index);
    uint32_t glyphs = hb_face_get_glyph_count(d->face);
    if (glyphs == 0 || glyphs > 65535) return std::unexpected(Refusal::unreadable);
    d->upem = std::max(1u, hb_face_get_upem(d->face));
    d->glyphs = glyphs;
    d->widths.assign(glyphs, FontData::kNotShown);
    d->text_at.assign(glyphs, 0);
    {
        Table g(d->face, "glyf"), c(d->face, "CFF ");
        bool glyf = !g.bytes.empty();
        d->cff = !glyf && !c.bytes.empty();
        if (!glyf && !d->cff) return std::unexpected(Refusal::notEmbeddable);  // CFF2 or bitmaps only
        if (d->cff) d->cid = cff_cids(c.bytes, glyphs);
    }
    {
        Table os2(d->face, "OS/2");
        uint16_t fs = be16(os2.bytes, 8);
        // Restricted-licence embedding, or bitmap embedding only.
        if ((fs & 0x000F) == 0x0002 || (fs & 0x0200)) return std::unexpected(Refusal::notEmbeddable);
        d->subset = (fs & 0x0100) == 0;
    }
    d->ps_name = ps_name_of(d->face);
    d->font = hb_font_create(d->face);
    hb_font_set_scale(d->font, int(d->upem), int(d->upem));
    if (!location.empty()) {
        std::vector<hb_variation_t> vars;
        for (const auto& v : location) vars.push_back({v.tag, v.value});
        hb_font_set_variations(d->font, vars.data(), unsigned(vars.size()));
    }
    // Whether HarfBuzz can make the subset (an instance it cannot make, damaged tables) is
    // found when the document is finished: the error names the font, and the export writes the
    // document again with its text drawn as outlines. A trial subset here would cost as much
    // as the real one, for every face, to spare that second pass for a rare broken one.
    return std::shared_ptr<Font>(new Font(std::move(d)));
}

namespace {

std::vector<uint32_t> used_glyphs(const FontData& f) {
    std::vector<uint32_t> glyphs;
    glyphs.reserve(f.shown);
    f.each_shown([&](uint32_t g, int) { glyphs.push_back(g); });
    return glyphs;
}

// Writes one font from the subset of its used glyphs; the error says what failed.
std::expected<void, std::string> write_font(DocState& s, const Font& font, int type0, std::optional<Subset> made) {
    const FontData& f = font.data();
    if (!made) return std::unexpected("the font subset could not be made");
    const std::vector<uint32_t> glyphs = used_glyphs(f);
    std::string* file = &made->bytes;

    // A subset tag of six capitals from the font and its glyphs.
    base::SipHasher13 h({0x5044465375627365ull, 0x7454616700000000ull});
    h.write(f.ps_name);
    for (uint32_t g : glyphs) h.write(&g, sizeof g);
    uint64_t v = h.finish();
    std::string base_font;
    for (int i = 0; i < 6; ++i, v /= 26) base_font += char('A' + v % 26);
    base_font += '+' + f.ps_name;

    int cidfont = s.alloc(), descriptor = s.alloc(), fontfile = s.alloc(), tounicode = s.alloc();
    double k = 1000.0 / f.upem;
    Table head(f.face, "head"), post(f.face, "post");
    auto sh = [&](std::size_t at) { return double(int16_t(be16(head.bytes, at))) * k; };
    hb_position_t asc = 0, desc = 0, cap = 0;
    hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &asc);
    hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &desc);
    if (!hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap)) cap = asc;
    double italic = double(int32_t(be32(post.bytes, 4))) / 65536.0;
    using syntax::num;
    std::string d = "<< /Type /FontDescriptor /FontName " + syntax::name(base_font) + " /Flags " +
                    std::to_string(4 | (italic != 0 ? 64 : 0)) + " /FontBBox [" + num(sh(36)) + " " + num(sh(38)) +
                    " " + num(sh(40)) + " " + num(sh(42)) + "] /ItalicAngle " + num(italic) + " /Ascent " +
                    num(asc * k) + " /Descent " + num(desc * k) + " /CapHeight " + num(cap * k) + " /StemV 80 " +
                    (f.cff ? "/FontFile3 " : "/FontFile2 ") + std::to_string(fontfile) + " 0 R >>";
    s.set(descriptor, d);
    if (f.cff && !f.cid.empty()) {
        // A CID-keyed CFF goes in bare: readers then find each glyph through the subset's own
        // charset by its CID (not every reader does inside an OpenType wrapper).
        hb_blob_t* blob =
            hb_blob_create(file->data(), unsigned(file->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        std::string cff;
        {
            Table t(face, "CFF ");
            cff.assign(reinterpret_cast<const char*>(t.bytes.data()), t.bytes.size());
        }
        hb_face_destroy(face);
        if (cff.empty()) return std::unexpected("the font subset has no CFF table");
        s.stream_later(fontfile, "/Subtype /CIDFontType0C", std::move(cff), true);
    } else if (f.cff) {
        s.stream_later(fontfile, "/Subtype /OpenType", std::move(*file), true);
    } else {
        std::string length = "/Length1 " + std::to_string(file->size());
        s.stream_later(fontfile, std::move(length), std::move(*file), true);
    }

    // Widths, runs of consecutive codes.
    std::vector<std::pair<uint16_t, int>> widths;
    widths.reserve(f.shown);
    f.each_shown([&](uint32_t g, int w) { widths.emplace_back(f.code(g), w); });
    std::sort(widths.begin(), widths.end());
    std::string w = "[";
    for (std::size_t i = 0; i < widths.size();) {
        std::size_t j = i + 1;
        while (j < widths.size() && widths[j].first == widths[j - 1].first + 1) ++j;
        w += std::to_string(widths[i].first) + " [";
        for (std::size_t m = i; m < j; ++m) w += (m > i ? " " : "") + std::to_string(widths[m].second);
        w += "] ";
        i = j;
    }
    w += "]";
    std::string cid_to_gid = "/Identity";
    if (packs_glyph_ids(f)) {
        std::string map(made->new_ids.size() * 2, '\0');
        for (std::size_t g = 0; g < made->new_ids.size(); ++g) {
            map[2 * g] = char(made->new_ids[g] >> 8);
            map[2 * g + 1] = char(made->new_ids[g] & 0xFF);
        }
        int ref = s.alloc();
        s.stream_later(ref, "", std::move(map), true);
        cid_to_gid = std::to_string(ref) + " 0 R";
    }
    std::string cid = "<< /Type /Font /Subtype " + std::string(f.cff ? "/CIDFontType0" : "/CIDFontType2") +
                      " /BaseFont " + syntax::name(base_font) +
                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                      std::to_string(descriptor) + " 0 R /DW 0 /W " + w +
                      (f.cff ? std::string() : " /CIDToGIDMap " + cid_to_gid) + " >>";
    s.set(cidfont, cid);
    s.stream_later(tounicode, "", to_unicode_cmap(f), true);
    s.set(type0, "<< /Type /Font /Subtype /Type0 /BaseFont " + syntax::name(base_font) +
                     " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidfont) + " 0 R] /ToUnicode " +
                     std::to_string(tounicode) + " 0 R >>");
    return {};
}

}  // namespace

std::expected<void, Error> write_fonts(DocState& s) {
    // The subsets are made side by side (each reads only its own font), then written in order.
    std::vector<std::optional<Subset>> made(s.fonts.size());
    side_by_side(made.size(), [&](std::size_t i) {
        made[i] = subset(s.fonts[i].first->data(), used_glyphs(s.fonts[i].first->data()));
    });
    for (std::size_t i = 0; i < s.fonts.size(); ++i) {
        const auto& [font, ref] = s.fonts[i];
        if (auto done = write_font(s, *font, ref, std::move(made[i])); !done)
            return std::unexpected(Error{done.error(), font});
    }
    return {};
}

}  // namespace quirewell::pdf::writer
