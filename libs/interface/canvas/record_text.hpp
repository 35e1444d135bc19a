#pragma once
// The inspection text of placed items, laid-out paragraphs and equations, positions, drawing
// objects and the property records they carry: a one-line text of a record's whole value, its
// type name, then every field in order with its name and value. The page keys hash it to notice
// any change of what a page shows (a clipped group's items in full, the page background), the
// caret glide to notice a move inside an equation; it is never shown, stored or sent.
//
//   std::string text;
//   inspect::append(text, *lines.para);  // ParaLayout { rp: ResolvedPara { style: "Normal", … }, … }
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "layout/forward.hpp"

// Beyond those the forward headers declare.
namespace quirewell::doc {
struct PagePicture;
struct Watermark;
struct Settings;
}  // namespace quirewell::doc
namespace quirewell::doc::props {
struct TextColor;
struct Border;
struct Borders;
struct TabStop;
struct NumRef;
struct LineSpacing;
struct TextFrame;
}  // namespace quirewell::doc::props
namespace quirewell::doc::math_edit {
struct MathPos;
}
namespace quirewell::doc::para {
enum class ShapeKind : std::uint8_t;
}
namespace quirewell::geom {
struct Rect;
struct Spin;
struct Point;
}  // namespace quirewell::geom

namespace quirewell::interface::inspect {

// A float in its shortest exact digits: positional from 1e-4 up to below 1e16 (always with a
// digit after the point), exponent form beyond; "NaN", "inf" and "-inf" for what is no number.
void append(std::string& out, float v);
void append(std::string& out, double v);

void append(std::string& out, const doc::props::Rgb& v);
void append(std::string& out, const std::optional<doc::props::Rgb>& v);
void append(std::string& out, doc::para::ShapeKind v);
void append(std::string& out, const doc::props::TextColor& v);
void append(std::string& out, const doc::props::Border& v);
void append(std::string& out, const doc::props::Borders& v);
void append(std::string& out, const doc::props::TabStop& v);
void append(std::string& out, const doc::props::NumRef& v);
void append(std::string& out, const doc::props::LineSpacing& v);
void append(std::string& out, const doc::props::TextFrame& v);
void append(std::string& out, const doc::wordart::TextEffects& v);
void append(std::string& out, const doc::wordart::TextWarp& v);
void append(std::string& out, const doc::resolve::ResolvedPara& v);
void append(std::string& out, const doc::resolve::ResolvedChar& v);
void append(std::string& out, const layout::para::ParaLayout& v);
void append(std::string& out, const layout::math::MathLayout& v);

// Positions: "Body" or "Part(7)", "Path([2, 0, 1, 0])", "MathPos { path: [(0, 1)], off: 2 }".
void append(std::string& out, const doc::StoryRef& v);
void append(std::string& out, const doc::Path& v);
void append(std::string& out, const doc::math_edit::MathPos& v);

// Geometry, drawing objects and the page background.
void append(std::string& out, const geom::Rect& v);
void append(std::string& out, const geom::Spin& v);
void append(std::string& out, const geom::Point& v);
void append(std::string& out, const doc::effects::ShapeEffects& v);
void append(std::string& out, const doc::para::ShapeExtra& v);
void append(std::string& out, const doc::fill::Gradient& v);
void append(std::string& out, const doc::freeform::Freeform& v);
void append(std::string& out, const doc::graphic::Graphic& v);
void append(std::string& out, const doc::PagePicture& v);
void append(std::string& out, const doc::Watermark& v);
// The page colour, the page picture and the watermark, each an optional value, one after another:
// "NoneNoneNone" for a page without any.
void append_page_background(std::string& out, const doc::Settings& v);

// Placed items of a page, every field written in full (a clipped group's items with them).
void append(std::string& out, const layout::Placed& v);
void append(std::string& out, const std::vector<layout::Placed>& v);

// A number in its shortest digits, never in exponent form, without a point for a whole number:
// 72, 0.5, 100000000000000000000.
void append_plain(std::string& out, float v);

}  // namespace quirewell::interface::inspect
