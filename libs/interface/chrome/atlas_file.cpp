/*
 * Turns a built font atlas into one byte string and back. `write` serialises the key and the atlas
 * into a body, then puts magic, layout number, body size and checksum in front; `read` tests these
 * in turn, then the key, and lets `read_atlas` rebuild the fonts from the rest. Pointers between
 * fonts, configurations and rectangles travel as indexes and are made into pointers again on
 * reading. The two sides share no field table: the order and width of each `put` must match the
 * `get` at the same place, and a change to either calls for a new `kLayout`.
 */
#include "interface/chrome/atlas_file.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <imgui.h>

#include "base/siphash.hpp"

namespace quirewell::interface::fonts::atlas_file {

namespace {

constexpr char kMagic[8] = {'Q', 'W', 'G', 'L', 'Y', 'P', 'H', 'S'};
// The layout of what follows the magic; another number is another layout, never read.
constexpr uint32_t kLayout = 1;
// Fixed, because `read` must compute the same sum as `write`. Changing it makes every file already
// written fail the checksum.
constexpr base::SipKey kChecksumKey{0x6174'6c61'7320'6669ull, 0x6c65'2063'6865'636bull};
// One entry for each line width from 0 up to the maximum, the size of the toolkit's `TexUvLines`.
// `write` loops over that array itself, so the two must agree.
constexpr int kLines = IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1;
constexpr int kMostSide = 16384;          // texture width and height
constexpr uint32_t kMostGlyphs = 0xFFFE;  // a font's glyphs (the toolkit's lookup is 16-bit)
// A count is checked against its ceiling and then, times its record size, against the bytes left,
// before any array is resized. The sizes add up to 42 bytes a glyph, 63 a configuration and 28 a
// rectangle, and must be updated along with the fields written.
constexpr uint32_t kMostFonts = 64, kMostConfigs = 1024, kMostRects = 4096;
// The bytes each record takes in the file: nothing is made room for that the bytes left cannot hold.
constexpr size_t kGlyphBytes = 4 + 1 + 1 + 9 * 4, kConfigBytes = 40 + 4 + 1 + 4 + 4 + 4 + 2 + 4,
                 kRectBytes = 4 * 2 + 4 + 3 * 4 + 4;

class Writer {
public:
    // Copies the value as it lies in memory, so the bytes keep the machine's byte order. The type
    // decides the width in the file: callers name it where the toolkit's field is a bit-field, a
    // bool or an integer whose size may vary.
    template <class T>
    void put(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
    std::string out;
};

// Consumes a view from the front without owning it, so the bytes must outlive the reader. Any
// failure is final for the callers here: `real` has already consumed and stored a value when it
// finds it out of range.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <class T>
    bool get(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (in_.size() < sizeof v) return false;
        std::memcpy(&v, in_.data(), sizeof v);
        in_.remove_prefix(sizeof v);
        return true;
    }
    bool bytes(void* p, size_t n) {
        if (in_.size() < n) return false;
        std::memcpy(p, in_.data(), n);
        in_.remove_prefix(n);
        return true;
    }
    // A finite float, within [lo, hi].
    bool real(float& v, float lo = -1e6f, float hi = 1e6f) { return get(v) && std::isfinite(v) && v >= lo && v <= hi; }
    bool uv(ImVec2& v) { return real(v.x, 0, 1) && real(v.y, 0, 1); }
    bool done() const { return in_.empty(); }
    size_t left() const { return in_.size(); }

private:
    std::string_view in_;
};

void put_glyph(Writer& w, const ImFontGlyph& g) {
    w.put<uint32_t>(g.Codepoint);
    w.put<uint8_t>(g.Visible);
    w.put<uint8_t>(g.Colored);
    for (float f : {g.AdvanceX, g.X0, g.Y0, g.X1, g.Y1, g.U0, g.V0, g.U1, g.V1}) w.put(f);
}

// Reads into locals first: the code point and the two flags are bit-fields in the toolkit, which
// no reference can bind to, and `g` stays untouched until every field has passed. The chain of
// `||` runs left to right, which is what keeps the file order.
bool get_glyph(Reader& r, ImFontGlyph& g) {
    uint32_t codepoint = 0;
    uint8_t visible = 0, colored = 0;
    float advance = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ImVec2 uv0, uv1;
    if (!r.get(codepoint) || codepoint > IM_UNICODE_CODEPOINT_MAX || !r.get(visible) || visible > 1 ||
        !r.get(colored) || colored > 1 || !r.real(advance) || !r.real(x0) || !r.real(y0) || !r.real(x1) ||
        !r.real(y1) || !r.uv(uv0) || !r.uv(uv1))
        return false;
    g.Codepoint = codepoint;
    g.Visible = visible;
    g.Colored = colored;
    g.AdvanceX = advance;
    g.X0 = x0, g.Y0 = y0, g.X1 = x1, g.Y1 = y1;
    g.U0 = uv0.x, g.V0 = uv0.y, g.U1 = uv1.x, g.V1 = uv1.y;
    return true;
}

// An address means nothing in a later run, so fonts are stored by position; -1 says the font is
// not in this atlas.
int index_of(const ImFontAtlas& atlas, const ImFont* font) {
    for (int i = 0; i < atlas.Fonts.Size; ++i)
        if (atlas.Fonts[i] == font) return i;
    return -1;
}

// What follows the key: the atlas itself.
bool read_atlas(Reader& r, ImFontAtlas& atlas, std::span<int> slots) {
    int32_t width = 0, height = 0, padding = 0, flags = 0, pack_cursors = 0, pack_lines = 0;
    if (!r.get(width) || !r.get(height) || width <= 0 || height <= 0 || width > kMostSide || height > kMostSide ||
        !r.get(padding) || padding < 0 || padding > 64 || !r.get(flags) || !r.get(pack_cursors) || !r.get(pack_lines))
        return false;
    ImVec2 uv_scale, white;
    if (!r.real(uv_scale.x, 0, 1) || !r.real(uv_scale.y, 0, 1) || !r.uv(white)) return false;
    ImVec4 lines[kLines];
    for (ImVec4& l : lines) {
        ImVec2 a, b;
        if (!r.uv(a) || !r.uv(b)) return false;
        l = ImVec4(a.x, a.y, b.x, b.y);
    }
    // The configurations, and the fonts they were made into.
    uint32_t configs = 0, fonts = 0;
    // Each font needs at least one configuration of its own, so more fonts than configurations
    // cannot be right.
    if (!r.get(configs) || configs == 0 || configs > kMostConfigs || !r.get(fonts) || fonts == 0 ||
        fonts > kMostFonts || fonts > configs || configs * kConfigBytes > r.left())
        return false;
    // The toolkit's vector does not construct elements on resize, so each one is assigned in full
    // below. The array must not grow after this either, since the fonts will point into it.
    atlas.ConfigData.resize(static_cast<int>(configs));
    for (int i = 0; i < atlas.Fonts.Size; ++i) IM_DELETE(atlas.Fonts[i]);
    atlas.Fonts.clear();
    // The fonts are created empty before the configurations are read, because each configuration
    // needs the address of its destination font.
    for (uint32_t i = 0; i < fonts; ++i) atlas.Fonts.push_back(IM_NEW(ImFont));
    for (ImFontConfig& cfg : atlas.ConfigData) {
        cfg = ImFontConfig();
        // The file has no face data, and a fresh configuration claims ownership by default.
        // Clearing both keeps the atlas from freeing data it does not have.
        cfg.FontData = nullptr;
        cfg.FontDataSize = 0;
        cfg.FontDataOwnedByAtlas = false;
        int32_t font_no = 0, over_h = 0, over_v = 0, dst = 0;
        uint8_t merge = 0;
        uint16_t ellipsis = 0;
        // The name's last byte must be zero, so that it can be used as a C string.
        if (!r.bytes(cfg.Name, sizeof cfg.Name) || cfg.Name[sizeof cfg.Name - 1] != '\0' ||
            !r.real(cfg.SizePixels, 0, 4096) || !r.get(merge) || merge > 1 || !r.get(font_no) || font_no < 0 ||
            !r.get(over_h) || over_h < 1 || over_h > 8 || !r.get(over_v) || over_v < 1 || over_v > 8 ||
            !r.get(ellipsis) || !r.get(dst) || dst < 0 || uint32_t(dst) >= fonts)
            return false;
        cfg.MergeMode = merge != 0;
        cfg.FontNo = font_no;
        cfg.OversampleH = over_h;
        cfg.OversampleV = over_v;
        cfg.EllipsisChar = static_cast<ImWchar>(ellipsis);
        cfg.DstFont = atlas.Fonts[dst];
    }
    for (ImFont* font : atlas.Fonts) {
        int32_t surface = 0, first_config = 0;
        int16_t config_count = 0;
        uint16_t fallback = 0, ellipsis = 0, dot = 0;
        uint32_t glyphs = 0;
        // The font's range of configurations must lie inside the array: with 5 of them, first 3
        // and count 2 passes, count 3 does not. The first of the range must also name this very
        // font as its destination, which ties the two tables together.
        if (!r.real(font->FontSize, 0, 4096) || !r.real(font->Scale, 0, 64) || !r.real(font->Ascent) ||
            !r.real(font->Descent) || !r.get(surface) || !r.get(fallback) || !r.get(ellipsis) || !r.get(dot) ||
            !r.get(first_config) || !r.get(config_count) || first_config < 0 || config_count < 1 ||
            uint32_t(first_config) + uint32_t(config_count) > configs ||
            atlas.ConfigData[first_config].DstFont != font || !r.get(glyphs) || glyphs == 0 || glyphs > kMostGlyphs ||
            glyphs * kGlyphBytes > r.left())
            return false;
        font->ContainerAtlas = &atlas;
        font->ConfigData = &atlas.ConfigData[first_config];
        font->ConfigDataCount = config_count;
        font->MetricsTotalSurface = surface;
        font->FallbackChar = static_cast<ImWchar>(fallback);
        font->EllipsisChar = static_cast<ImWchar>(ellipsis);
        font->DotChar = static_cast<ImWchar>(dot);
        font->Glyphs.resize(static_cast<int>(glyphs));
        for (ImFontGlyph& g : font->Glyphs)
            if (!get_glyph(r, g)) return false;
    }
    uint32_t rects = 0;
    if (!r.get(rects) || rects > kMostRects || rects * kRectBytes > r.left()) return false;
    atlas.CustomRects.resize(static_cast<int>(rects));
    for (ImFontAtlasCustomRect& rect : atlas.CustomRects) {
        int32_t font = -1;
        if (!r.get(rect.Width) || !r.get(rect.Height) || !r.get(rect.X) || !r.get(rect.Y) || !r.get(rect.GlyphID) ||
            !r.real(rect.GlyphAdvanceX) || !r.real(rect.GlyphOffset.x) || !r.real(rect.GlyphOffset.y) || !r.get(font) ||
            font < -1 || font >= int32_t(fonts))
            return false;
        // An unpacked rectangle has no position yet and is exempt. A packed one must end inside
        // the texture: at width 512, X 500 allows a width of 12 but not 13.
        if (rect.IsPacked() && (int(rect.X) + rect.Width > width || int(rect.Y) + rect.Height > height)) return false;
        rect.Font = font < 0 ? nullptr : atlas.Fonts[font];
    }
    // These two index the rectangles, so they can be tested no earlier than here; -1 stands for
    // none.
    if (pack_cursors < -1 || pack_cursors >= int32_t(rects) || pack_lines < -1 || pack_lines >= int32_t(rects))
        return false;
    uint32_t slot_count = 0;
    if (!r.get(slot_count) || slot_count != slots.size()) return false;
    // Filled before the texture has been checked, so after a false result `slots` may already hold
    // some of the new values.
    for (int& slot : slots)
        if (int32_t s = 0; !r.get(s) || s < 0 || s >= int32_t(fonts)) {
            return false;
        } else {
            slot = s;
        }
    // The texture is what is left, whole.
    const size_t pixels = size_t(width) * size_t(height);
    // Equality refuses both a short texture and trailing bytes, and it comes before the
    // allocation.
    if (r.left() != pixels) return false;
    // The atlas takes this buffer over and releases it with the toolkit's own free, so it must
    // come from the matching allocator.
    auto* texture = static_cast<unsigned char*>(IM_ALLOC(pixels));
    if (!r.bytes(texture, pixels)) {
        IM_FREE(texture);
        return false;
    }
    // Nothing from here on can fail, so the texture has its owner and the atlas's own fields are
    // set together.
    atlas.Flags = flags;
    atlas.TexGlyphPadding = padding;
    atlas.PackIdMouseCursors = pack_cursors, atlas.PackIdLines = pack_lines;
    atlas.TexWidth = width, atlas.TexHeight = height;
    atlas.TexUvScale = uv_scale, atlas.TexUvWhitePixel = white;
    for (int i = 0; i < kLines; ++i) atlas.TexUvLines[i] = lines[i];
    atlas.TexPixelsAlpha8 = texture;
    atlas.TexPixelsUseColors = false;
    // The lookup tables, as the build makes them from the glyphs (the tab's glyph, the last one,
    // is among those written: it is not added again).
    for (ImFont* font : atlas.Fonts) font->BuildLookupTable();
    atlas.TexReady = true;
    return true;
}

}  // namespace

std::string write(const ImFontAtlas& atlas, std::string_view key, std::span<const int> slots) {
    if (!atlas.TexReady || !atlas.TexPixelsAlpha8 || atlas.TexPixelsUseColors || atlas.TexWidth <= 0 ||
        atlas.TexHeight <= 0 || atlas.Fonts.empty() || atlas.ConfigData.empty())
        return {};
    // The same range `read` demands, so a bad slot is refused now and not in a later run.
    for (int slot : slots)
        if (slot < 0 || slot >= atlas.Fonts.Size) return {};
    // The body is built on its own because its size and checksum stand in front of it in the file.
    Writer w;
    w.put<uint32_t>(static_cast<uint32_t>(key.size()));
    w.bytes(key.data(), key.size());
    w.put<int32_t>(atlas.TexWidth);
    w.put<int32_t>(atlas.TexHeight);
    w.put<int32_t>(atlas.TexGlyphPadding);
    w.put<int32_t>(atlas.Flags);
    w.put<int32_t>(atlas.PackIdMouseCursors);
    w.put<int32_t>(atlas.PackIdLines);
    w.put(atlas.TexUvScale.x);
    w.put(atlas.TexUvScale.y);
    w.put(atlas.TexUvWhitePixel.x);
    w.put(atlas.TexUvWhitePixel.y);
    for (const ImVec4& l : atlas.TexUvLines)
        for (float f : {l.x, l.y, l.z, l.w}) w.put(f);
    w.put<uint32_t>(static_cast<uint32_t>(atlas.ConfigData.Size));
    w.put<uint32_t>(static_cast<uint32_t>(atlas.Fonts.Size));
    for (const ImFontConfig& cfg : atlas.ConfigData) {
        char name[sizeof cfg.Name] = {};
        // Copies all but the last byte into a zeroed buffer, so the name ends in the zero `read`
        // insists on, even if the source fills its array.
        std::memcpy(name, cfg.Name, sizeof name - 1);
        w.bytes(name, sizeof name);
        w.put(cfg.SizePixels);
        w.put<uint8_t>(cfg.MergeMode);
        w.put<int32_t>(cfg.FontNo);
        w.put<int32_t>(cfg.OversampleH);
        w.put<int32_t>(cfg.OversampleV);
        w.put<uint16_t>(cfg.EllipsisChar);
        const int dst = index_of(atlas, cfg.DstFont);
        if (dst < 0) return {};
        w.put<int32_t>(dst);
    }
    for (const ImFont* font : atlas.Fonts) {
        // A font points at its first configuration inside the atlas's array, so the difference is
        // that configuration's index: 2 for the third.
        const std::ptrdiff_t first = font->ConfigData - atlas.ConfigData.Data;
        if (!font->ConfigData || first < 0 || first >= atlas.ConfigData.Size || font->Glyphs.empty()) return {};
        w.put(font->FontSize);
        w.put(font->Scale);
        w.put(font->Ascent);
        w.put(font->Descent);
        w.put<int32_t>(font->MetricsTotalSurface);
        w.put<uint16_t>(font->FallbackChar);
        w.put<uint16_t>(font->EllipsisChar);
        w.put<uint16_t>(font->DotChar);
        w.put<int32_t>(static_cast<int32_t>(first));
        w.put<int16_t>(font->ConfigDataCount);
        w.put<uint32_t>(static_cast<uint32_t>(font->Glyphs.Size));
        for (const ImFontGlyph& g : font->Glyphs) put_glyph(w, g);
    }
    w.put<uint32_t>(static_cast<uint32_t>(atlas.CustomRects.Size));
    for (const ImFontAtlasCustomRect& rect : atlas.CustomRects) {
        for (const unsigned short v : {rect.Width, rect.Height, rect.X, rect.Y}) w.put(v);
        w.put(rect.GlyphID);
        for (const float f : {rect.GlyphAdvanceX, rect.GlyphOffset.x, rect.GlyphOffset.y}) w.put(f);
        w.put<int32_t>(rect.Font ? index_of(atlas, rect.Font) : -1);
    }
    w.put<uint32_t>(static_cast<uint32_t>(slots.size()));
    for (int slot : slots) w.put<int32_t>(slot);
    w.bytes(atlas.TexPixelsAlpha8, size_t(atlas.TexWidth) * size_t(atlas.TexHeight));

    Writer file;
    file.bytes(kMagic, sizeof kMagic);
    file.put(kLayout);
    file.put<uint64_t>(w.out.size());
    // Covers the body, that is key and atlas. The 28 bytes in front are checked by comparing them
    // field by field.
    file.put<uint64_t>(base::siphash13(kChecksumKey, w.out));
    file.out += w.out;
    // A member of a local is not moved implicitly on return; without the move the whole texture
    // would be copied.
    return std::move(file.out);
}

bool read(std::string_view bytes, std::string_view key, ImFontAtlas& atlas, std::span<int> slots) {
    // Comes before any check, so the previous atlas is gone even if the first bytes are already
    // wrong.
    atlas.Clear();
    Reader head(bytes);
    char magic[sizeof kMagic];
    uint32_t layout = 0;
    uint64_t size = 0, checksum = 0;
    if (!head.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !head.get(layout) ||
        layout != kLayout || !head.get(size) || !head.get(checksum))
        return false;
    const size_t at = sizeof kMagic + sizeof layout + sizeof size + sizeof checksum;
    // The reads above took 8 + 4 + 8 + 8 = 28 bytes, so the subtraction cannot wrap below zero. A
    // file cut short or with bytes added fails here, before the checksum is computed.
    if (size != bytes.size() - at) return false;
    const std::string_view body = bytes.substr(at);
    if (base::siphash13(kChecksumKey, body) != checksum) return false;
    Reader r(body);
    uint32_t key_size = 0;
    // The length is compared before the text, so a key that is merely a prefix of the other does
    // not match.
    if (!r.get(key_size) || key_size != key.size() || body.size() - sizeof key_size < key_size ||
        body.substr(sizeof key_size, key_size) != key)
        return false;
    Reader rest(body.substr(sizeof key_size + key_size));
    if (read_atlas(rest, atlas, slots)) return true;
    atlas.Clear();
    return false;
}

}  // namespace quirewell::interface::fonts::atlas_file
