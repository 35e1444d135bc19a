// Fonts of one pass: the writer's font per face, the reverse character maps and the outlines
// that stand in for text of faces that cannot be embedded.
#include <algorithm>
#include <cstddef>

#include "fonts/fontdb.hpp"
#include "pdf/exporter.hpp"

namespace quirewell::pdf {

std::shared_ptr<writer::Font> Exporter::font(const fonts::FaceRef& ref) {
    if (!ref) return nullptr;
    const fonts::FontFace& face = *ref;
    if (outline_faces.contains(face.id)) return nullptr;
    if (auto it = fonts.find(face.id); it != fonts.end()) return it->second.second;
    // The face's bytes go to the writer shared, not copied: the system's CJK collections are
    // 20 to 27 MB a file, and a copy would hold each such face twice while the export lasts
    // (bench_pdf ReadLayOutExport, peak with a copy: watermark_chinese.docx 24.8 → 40.2 MiB,
    // bullet-picture.docx 37.2 → 77.7 MiB, text_direction_tbRl.docx 36.8 → 75.4 MiB).
    auto made = writer::Font::make(face.data, face.index, face.variations);
    std::shared_ptr<writer::Font> f;
    if (made) {
        f = *made;
    } else if (made.error() == writer::Font::Refusal::notEmbeddable) {
        // The pass is written again from the start with this face among the outline faces:
        // left out as a font that could not be made, every word set in it would be missing.
        if (!refused)
            refused = FontFailed{"font " + face.family + " " + face.style +
                                     " could not be embedded (its licence or its outlines keep it out of a PDF)",
                                 face.id};
    }
    fonts[face.id] = {ref, f};
    return f;
}

std::shared_ptr<const GlyphChars> Exporter::cmap(const fonts::FontFace& face) {
    if (auto it = cmaps.find(face.id); it != cmaps.end()) return it->second;
    auto map = std::make_shared<GlyphChars>();
    for (const auto& [c, g] : face.chars()) map->add(g, c);
    cmaps[face.id] = map;
    return map;
}

std::optional<writer::Path> glyph_outlines(const fonts::FontFace& face, const std::vector<PlacedGlyph>& glyphs,
                                           float size) {
    const double s = double(size) / std::max(face.units_per_em, 1.0);
    writer::PathBuilder b;
    auto& db = fonts::FontDb::global();
    for (const PlacedGlyph& g : glyphs) {
        auto outline = db.outline(face, g.id);
        if (!outline || outline->empty()) continue;
        fonts::GlyphPath moved = *outline;
        for (auto& e : moved)
            for (auto& p : e.p) p = {s * p.x + g.x, s * p.y + g.y};
        append_path(b, moved);
    }
    return b.finish();
}

}  // namespace quirewell::pdf
