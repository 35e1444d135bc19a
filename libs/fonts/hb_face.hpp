#pragma once
// Internal: the text shaper's per-face data (HarfBuzz objects) and the parsed table directory.
#include <hb-ot.h>
#include <hb.h>

#include <atomic>

#include "fonts/face.hpp"
#include "fonts/sfnt.hpp"

namespace quirewell::fonts {

struct FontFace::Shaper {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;  // scale = units per em, variations applied
    sfnt::Font sf;
    uint32_t num_glyphs = 0;
    bool cmap_usable = false;  // cmap table present and at least 4 bytes long
    // Shaping in pieces, without and with kerning: bit 0 known, bit 1 possible; and how many
    // pieces with a stand-in came out closed and open.
    mutable std::atomic<uint8_t> in_pieces[2] = {0, 0};
    mutable std::atomic<uint32_t> pieces_closed[2] = {0, 0};
    mutable std::atomic<uint32_t> pieces_open[2] = {0, 0};
    ~Shaper() {
        if (font) hb_font_destroy(font);
        if (face) hb_face_destroy(face);
        if (blob) hb_blob_destroy(blob);
    }
};

}  // namespace quirewell::fonts
