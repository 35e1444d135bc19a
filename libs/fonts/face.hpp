#pragma once
// FontFace: one loaded face, immutable after creation and shared (FacePtr); FaceRef: a lasting,
// pointer-sized handle to a registered face that stays valid for the rest of the process.
// Per-face queries answer in font units (the face's units per em) and never fail: a face whose
// data does not parse answers "not covered", glyph 0, half an em, an empty outline.
//
//   FacePtr f = FontDb::global().face("Liberation Serif", "Bold");
//   uint32_t g = f->glyph_for(U'A');  double adv = f->advance(g);   // font units
//   GlyphPath p = f->glyph_outline(g);                               // y pointing down
//   FaceRef r = FaceRef::of(f);   // keep in display lists, shaped runs, PDF font tables
//
// Thread-safe: any thread may query any face without locking.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/font_bytes.hpp"
#include "fonts/names.hpp"
#include "fonts/path.hpp"

namespace quirewell::fonts {

namespace color {
struct ColorForm;
}

class FontFace;
using FacePtr = std::shared_ptr<const FontFace>;

class FontFace {
public:
    uint32_t id = 0;     // unique in the process, never reused (the first face gets 1)
    std::string family;  // typographic family when the font has one
    std::string style;   // subfamily; for an instance made from "Style {axis:value}" the whole text
    std::string legacy;  // legacy family name
    std::vector<LocalName> local_names;
    FontBytes data;                     // the font file the face lives in
    uint32_t index = 0;                 // collection index (0 for a single font)
    std::vector<Variation> variations;  // empty for a default instance
    std::vector<float> location;        // normalized coordinates, one per fvar axis; empty by default
    float weight = 400;                 // 100–900
    bool italic = false;
    double units_per_em = 1000;  // at least 1
    double ascent = 0;           // unscaled, at the face's location
    double descent = 0;          // positive distance below the baseline
    double cap_height = 0;
    double x_height = 0;

    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Whether the face maps c to a glyph other than 0 (in the BMP, answered from a bitset).
    bool covers(char32_t c) const;
    // The glyph for c from the character map; 0 when unmapped.
    uint32_t glyph_for(char32_t c) const;
    // Advance width at the face's location; half an em when the glyph has none.
    double advance(uint32_t glyph) const;
    // Every mapped character with its glyph, sorted by character.
    std::vector<std::pair<char32_t, uint32_t>> chars() const;
    // Whether the name is the family or legacy family (ASCII case ignored, whole name).
    bool named(std::string_view name) const;
    bool is_east_asian() const;
    // Whether the face has a GSUB table longer than 9 bytes.
    bool has_layout_tables() const;
    // Whether the face has a COLR, sbix or CBDT table.
    bool has_color_glyphs() const;
    // The colour form of a glyph drawn at `size` pixels per em (fonts/color.hpp); none without
    // a usable one.
    std::optional<color::ColorForm> color_glyph(uint32_t glyph, float size) const;
    // Unhinted outline in font units at the face's location, y pointing down.
    GlyphPath glyph_outline(uint32_t glyph) const;

    // The text shaper's data for this face, prepared once (internal to libs/fonts).
    struct Shaper;
    const Shaper* shaper_data() const { return shaper_.get(); }

private:
    friend std::shared_ptr<FontFace> make_face(FontBytes, uint32_t, std::string, std::string, std::string,
                                               std::vector<Variation>);
    struct ShaperDeleter {
        void operator()(Shaper*) const;
    };
    std::unique_ptr<Shaper, ShaperDeleter> shaper_;
    // Which characters of the Basic Multilingual Plane the face covers, one bit each (see covers).
    mutable std::once_flag coverage_once_;
    mutable std::unique_ptr<std::array<uint64_t, 1024>> coverage_;
};

// Builds a face from font data; nullptr when the font at `index` cannot be opened. The result's
// local_names is empty; the creator fills it before sharing the face.
std::shared_ptr<FontFace> make_face(FontBytes data, uint32_t index, std::string family, std::string style,
                                    std::string legacy, std::vector<Variation> variations);

// The compiled-in Source Sans 3 Regular face, built once; not in any database.
FacePtr last_resort_face();

// A lasting handle to a registered face; the same handle for every registration of one face.
class FaceRef {
public:
    FaceRef() = default;
    // Registers the face (once) and returns its handle; the face then lives until the process ends.
    static FaceRef of(const FacePtr& face);

    const FontFace* get() const { return face_; }
    const FontFace& operator*() const { return *face_; }
    const FontFace* operator->() const { return face_; }
    explicit operator bool() const { return face_ != nullptr; }
    friend bool operator==(const FaceRef&, const FaceRef&) = default;
    // "FontFace(<family> <style>)"
    std::string debug() const;

private:
    explicit FaceRef(const FontFace* f) : face_(f) {}
    const FontFace* face_ = nullptr;
};

}  // namespace quirewell::fonts
