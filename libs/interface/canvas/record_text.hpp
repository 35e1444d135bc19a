#pragma once
// The inspection text of laid-out paragraphs and equations and of the property records they
// carry: a one-line text of a record's whole value, its type name, then every field in order with
// its name and value. The page keys hash it to notice any change of what a page shows inside a
// clipped group; it is never shown, stored or sent.
//
//   std::string text;
//   inspect::append(text, *lines.para);  // ParaLayout { rp: ResolvedPara { style: "Normal", … }, … }
#include <string>
#include <string_view>

#include "layout/forward.hpp"

namespace quirewell::doc::props {
struct Rgb;
struct TextColor;
struct Border;
struct Borders;
struct TabStop;
struct NumRef;
struct LineSpacing;
struct TextFrame;
}  // namespace quirewell::doc::props
namespace quirewell::doc::wordart {
struct TextEffects;
struct TextWarp;
}  // namespace quirewell::doc::wordart
namespace quirewell::doc::resolve {
struct ResolvedPara;
struct ResolvedChar;
}  // namespace quirewell::doc::resolve
namespace quirewell::layout::para {
struct ParaLayout;
}
namespace quirewell::layout::math {
struct MathLayout;
}

namespace quirewell::interface::inspect {

// A float in its shortest exact digits: positional from 1e-4 up to below 1e16 (always with a
// digit after the point), exponent form beyond; "NaN", "inf" and "-inf" for what is no number.
void append(std::string& out, float v);
void append(std::string& out, double v);
// A text between double quotes, its backslashes, quotes, tabs, line ends, NULs and other
// characters that do not print escaped.
void append_quoted(std::string& out, std::string_view text);

void append(std::string& out, const doc::props::Rgb& v);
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

// The text of one value alone.
template <class T>
std::string text_of(const T& v) {
    std::string out;
    append(out, v);
    return out;
}

}  // namespace quirewell::interface::inspect
