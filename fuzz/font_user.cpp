// The user-font path: any bytes are refused with a user-font error or decode to a font whose faces
// build, answer every query and draw every glyph's outline without harm.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fonts/color.hpp"
#include "fonts/face.hpp"
#include "fonts/face_internal.hpp"
#include "fonts/math.hpp"
#include "fonts/shape.hpp"
#include "fonts/user.hpp"
#include "fonts/word.hpp"

namespace fuzz_font_user {

using namespace quirewell::fonts;

// Takes an input through three stages: decoding it to font data, listing the faces, and querying
// each face that builds. Refused input still has its error message built, and a face that fails to
// build is skipped while the rest go on. Answers are discarded, so the calls only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto decoded = user::decode_font_file(std::span<const uint8_t>(data, size));
    if (!decoded) {
        (void)decoded.error().message();
        return 0;
    }
    (void)user::stored_name("fuzz.ttf", *decoded);
    // Moves the bytes out of decoded, so stored_name has to read them before this.
    FontBytes bytes = FontBytes::from_vector(std::move(*decoded));
    auto found = enumerate_faces(bytes, face_count(bytes));
    size_t faces = 0;
    for (const auto& r : found) {
        // Counted before make_face, so a face that fails to build still uses one of the four
        // places.
        if (++faces > 4) break;
        auto face = make_face(bytes, r.index, r.family, r.style, r.legacy, r.variations);
        if (!face) continue;
        for (char32_t c : {U'A', U'\u4E2D', U'\U0001F600', U'\uFFFF'}) {
            (void)face->covers(c);
            (void)face->glyph_for(c);
        }
        (void)face->chars();
        (void)face->is_east_asian();
        (void)face->has_layout_tables();
        (void)face->has_color_glyphs();
        (void)word::line_metrics(*face);
        (void)math::table(*face);
        uint32_t n = std::min<uint32_t>(face_glyph_count(*face), 4096);
        // The bound is inclusive: a face of 10 glyphs is asked for 0 to 10, and 10 lies one past
        // its last glyph.
        for (uint32_t g = 0; g <= n; ++g) {
            (void)face->advance(g);
            (void)path_bounds(face->glyph_outline(g));
        }
        if (face->has_color_glyphs())
            for (uint32_t g = 0; g < std::min<uint32_t>(face_glyph_count(*face), 64); ++g)
                (void)face->color_glyph(g, 32);
        (void)shape(*face, "office \u0645\u0631\u062D\u0628\u0627 \u0928\u092E\u0938\u094D\u0924\u0947", {}, same_char);
    }
    return 0;
}

}  // namespace fuzz_font_user
