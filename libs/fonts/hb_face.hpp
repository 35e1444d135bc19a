#pragma once
// Internal: the text shaper's per-face data (HarfBuzz objects) and the parsed table directory.
#include <hb.h>
#include <hb-ot.h>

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
    ~Shaper() {
        if (font) hb_font_destroy(font);
        if (face) hb_face_destroy(face);
        if (blob) hb_blob_destroy(blob);
    }
};

}  // namespace quirewell::fonts
