#pragma once
// Document font resolution: a document's font name with a run's bold and italic becomes one
// loaded face, with flags for synthetic bold/italic and for a substituted family; and the line
// metrics (ascent, descent in font units) that line heights are built from.
//
//   word::Resolved r = word::resolve("Times New Roman", /*bold*/ true, /*italic*/ false);
//   r.face->units_per_em; r.synthetic_bold; r.substituted;
//   auto [asc, desc] = word::line_metrics(*r.face);   // scale by size / units_per_em
//
// Results are cached per (name, bold, italic) until FontDb::generation() changes. Any thread.
#include <string_view>
#include <utility>

#include "fonts/face.hpp"

namespace quirewell::fonts::word {

struct Resolved {
    FaceRef face;                   // always set
    bool synthetic_bold = false;    // bold asked and the face's weight is below 600
    bool synthetic_italic = false;  // italic asked and the face is upright
    bool substituted = false;       // another family stood in for the named one
    friend bool operator==(const Resolved&, const Resolved&) = default;
};

// Resolves through the process-wide database.
Resolved resolve(std::string_view name, bool bold, bool italic);

// The one face a short text set in a single face (a watermark) is drawn with: the named
// family's upright regular face, or, when that lacks some of the text's characters (an East
// Asian watermark in a substituted family), a loaded or system face that covers all of them.
// Null only when the named family resolves to nothing. Kept beside resolve(): a watermark drawn
// in resolve()'s face alone shows missing-glyph boxes for each character that face lacks.
FaceRef resolve_covering(std::string_view name, std::string_view text);

// The name without a legacy charset qualifier (" CYR", " CE", " Greek", " Tur", " Baltic",
// " (Arabic)", " (Hebrew)", " (Vietnamese)"), or the name itself.
std::string_view charset_base_family(std::string_view name);

// Whether resolve() has a stand-in of the name's own design class for a family the database lacks
// (Times New Roman → Liberation Serif, Courier New → Liberation Mono), rather than the general
// sans-serif list that an unknown name falls to; also true for a family whose metric-compatible twin
// is installed (Calibri → Carlito), whatever class a document declares for it. Kept beside
// resolve(): without it layout would set a missing Times New Roman that a document declares roman
// in Cambria instead of its metric-compatible stand-in, breaking its lines in other places.
bool has_class_stand_in(std::string_view name);

// (ascent, descent) in font units: hhea (with a positive line gap added) when plausible, else the
// OS/2 Windows metrics, else the face's stored values. Cached per face.
std::pair<double, double> line_metrics(const FontFace& face);

}  // namespace quirewell::fonts::word
