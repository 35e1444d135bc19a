// Shape kinds, fills and outlines of DrawingML and VML shapes.
#include "charts/drawingml/shape_style.hpp"
#include "base/ascii.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <utility>

#include "charts/drawingml/color.hpp"
#include "charts/drawingml/units.hpp"

namespace quirewell::charts::shape_style {

using doc::para::ShapeKind;
using doc::props::Rgb;

namespace {

struct NamedKind {
    std::string_view name;
    ShapeKind kind;
};

// The preset names the model has a kind for; every other name ("rect" among them) is drawn as a
// rectangle.
constexpr NamedKind kPresets[] = {
    {"roundRect", ShapeKind::roundedRectangle},
    {"round1Rect", ShapeKind::roundedRectangle},
    {"round2SameRect", ShapeKind::roundedRectangle},
    {"round2DiagRect", ShapeKind::roundedRectangle},
    {"snipRoundRect", ShapeKind::roundedRectangle},
    {"plaque", ShapeKind::roundedRectangle},
    {"flowChartTerminator", ShapeKind::roundedRectangle},
    {"flowChartAlternateProcess", ShapeKind::roundedRectangle},
    {"wedgeRoundRectCallout", ShapeKind::roundedRectangle},
    {"ellipse", ShapeKind::ellipse},
    {"cloud", ShapeKind::ellipse},
    {"donut", ShapeKind::ellipse},
    {"cloudCallout", ShapeKind::ellipse},
    {"wedgeEllipseCallout", ShapeKind::ellipse},
    {"flowChartConnector", ShapeKind::ellipse},
    {"flowChartOnlineStorage", ShapeKind::ellipse},
    {"triangle", ShapeKind::triangle},
    {"flowChartMerge", ShapeKind::triangle},
    {"flowChartExtract", ShapeKind::triangle},
    {"rtTriangle", ShapeKind::rightTriangle},
    {"diamond", ShapeKind::diamond},
    {"flowChartDecision", ShapeKind::diamond},
    {"line", ShapeKind::line},
    {"lineInv", ShapeKind::line},
    {"rightArrow", ShapeKind::arrow},
    {"leftArrow", ShapeKind::arrow},
    {"upArrow", ShapeKind::arrow},
    {"downArrow", ShapeKind::arrow},
    {"leftRightArrow", ShapeKind::arrow},
    {"upDownArrow", ShapeKind::arrow},
    {"notchedRightArrow", ShapeKind::arrow},
    {"stripedRightArrow", ShapeKind::arrow},
    {"star4", ShapeKind::star},
    {"star5", ShapeKind::star},
    {"star6", ShapeKind::star},
    {"star7", ShapeKind::star},
    {"star8", ShapeKind::star},
    {"star10", ShapeKind::star},
    {"star12", ShapeKind::star},
    {"star16", ShapeKind::star},
    {"star24", ShapeKind::star},
    {"star32", ShapeKind::star},
    {"heart", ShapeKind::heart},
    {"straightConnector1", ShapeKind::straightConnector},
    {"bentConnector2", ShapeKind::elbowConnector},
    {"bentConnector3", ShapeKind::elbowConnector},
    {"bentConnector4", ShapeKind::elbowConnector},
    {"bentConnector5", ShapeKind::elbowConnector},
    {"curvedConnector2", ShapeKind::curvedConnector},
    {"curvedConnector3", ShapeKind::curvedConnector},
    {"curvedConnector4", ShapeKind::curvedConnector},
    {"curvedConnector5", ShapeKind::curvedConnector},
};

// VML shape-type numbers and the preset geometry each one draws; other numbers up to 200 draw a
// rectangle. Type 32, the straight connector of VML, is taken as a plain line.
struct TypeName {
    std::uint32_t spt;
    std::string_view prst;
};

// Each name here is resolved through preset_kind, so a new row needs its name in kPresets as well;
// otherwise the number is drawn as a rectangle.
constexpr TypeName kVmlTypes[] = {
    {2, "roundRect"},
    {3, "ellipse"},
    {4, "diamond"},
    {5, "triangle"},
    {6, "rtTriangle"},
    {12, "star5"},
    {13, "rightArrow"},
    {20, "line"},
    {21, "plaque"},
    {23, "donut"},
    {32, "line"},
    {33, "bentConnector2"},
    {34, "bentConnector3"},
    {35, "bentConnector4"},
    {36, "bentConnector5"},
    {37, "curvedConnector2"},
    {38, "curvedConnector3"},
    {39, "curvedConnector4"},
    {40, "curvedConnector5"},
    {58, "star8"},
    {59, "star16"},
    {60, "star32"},
    {62, "wedgeRoundRectCallout"},
    {63, "wedgeEllipseCallout"},
    {66, "leftArrow"},
    {67, "downArrow"},
    {68, "upArrow"},
    {69, "leftRightArrow"},
    {70, "upDownArrow"},
    {74, "heart"},
    {92, "star24"},
    {93, "stripedRightArrow"},
    {94, "notchedRightArrow"},
    {106, "cloudCallout"},
    {110, "flowChartDecision"},
    {116, "flowChartTerminator"},
    {120, "flowChartConnector"},
    {127, "flowChartExtract"},
    {128, "flowChartMerge"},
    {130, "flowChartOnlineStorage"},
    {176, "flowChartAlternateProcess"},
    {187, "star4"},
};

// Tests only whether a fill element is there, not whether its colour can be read. In shape_paint a
// present element settles the matter: the style reference is not consulted after it.
bool has_fill(const El& parent) {
    return parent.child("a:solidFill") || parent.child("a:gradFill") || parent.child("a:pattFill");
}

// A missing "idx" becomes empty text, which int_ refuses, so the callers' value_or(0) treats it
// like index 0, "no reference".
std::optional<std::int64_t> ref_idx(const El& ref) { return units::int_(ref.attr("idx").value_or("")); }

}  // namespace

// Exact, case-sensitive match by a linear scan; the rectangle fallback means callers cannot tell
// an unknown name from "rect".
ShapeKind preset_kind(std::string_view prst) {
    for (const auto& p : kPresets)
        if (p.name == prst) return p.kind;
    return ShapeKind::rectangle;
}

// Settles fill, outline colour and outline width in that order, since the default width depends on
// whether a stroke colour was found. For each, the shape's own properties come before the style
// reference. Either pointer may be null. Colour and width are settled apart: an a:ln with
// w="12700" and a:noFill gives no stroke but a stroke_width of 1.
Paint shape_paint(const El* sp_pr, const El* style, const std::vector<Rgb>& theme) {
    Paint p;
    // An explicit a:noFill, or a picture fill, leaves `fill` empty and also stops the a:fillRef
    // branch below from supplying a theme colour.
    if (sp_pr && (sp_pr->child("a:noFill") || sp_pr->child("a:blipFill"))) {
        // No fill.
    } else if (sp_pr && has_fill(*sp_pr)) {
        p.fill = drawing_color::fill_colour(*sp_pr, theme);
    } else if (const El* ref = style ? style->child("a:fillRef") : nullptr; ref && ref_idx(*ref).value_or(0) > 0) {
        p.fill = drawing_color::color(*ref, theme);
    }

    const El* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
    const El* line_ref = style ? style->child("a:lnRef") : nullptr;
    std::int64_t line_idx = line_ref ? ref_idx(*line_ref).value_or(0) : 0;
    // Index 0 or less means no line from the theme. Clearing the pointer here switches the
    // reference off for both the colour and the width below.
    if (line_idx <= 0) line_ref = nullptr;
    if (ln && ln->child("a:noFill")) {
        // No line colour.
    } else if (ln && has_fill(*ln)) {
        p.stroke = drawing_color::fill_colour(*ln, theme);
    } else if (line_ref) {
        p.stroke = drawing_color::color(*line_ref, theme);
    }

    std::optional<float> width;
    // A bare width is in EMU: "19050" / 12700 = 1.5 pt. Text that does not read leaves `width`
    // empty, so the reference or the default still applies.
    if (ln)
        if (auto w = ln->attr("w")) width = units::measure(*w, units::emus);
    // The theme's own line widths are not looked up; index 1 stands for 0.5 pt, 2 for 1 pt and
    // anything higher for 1.5 pt.
    if (!width && line_ref) width = line_idx == 1 ? 0.5f : line_idx == 2 ? 1.0f : 1.5f;
    // An outline with a colour but no width still has to show, so it gets 0.75 pt; without a
    // colour the width is 0.
    if (!width) width = p.stroke ? 0.75f : 0.0f;
    // A negative width becomes 0 and a huge one 100 pt. By this point `width` holds a value on
    // every path, and measure returns finite numbers only.
    p.stroke_width = std::clamp(*width, 0.0f, 100.0f);
    return p;
}

// Numbers without a kind of their own are sorted out first, so that the rectangle at the end is
// reached just by ordinary shape types missing from the table. For example 13 gives an arrow by
// way of "rightArrow", 7 gives a rectangle, and 75 or 140 gives nothing.
std::optional<ShapeKind> vml_preset_kind(std::uint32_t spt) {
    if (spt == 0 || spt == 75 || spt == 201 || (spt >= 24 && spt <= 31) || (spt >= 136 && spt <= 175) || spt > 202)
        return std::nullopt;
    if (spt == 202) return ShapeKind::textBox;
    for (const auto& t : kVmlTypes)
        if (t.spt == spt) return preset_kind(t.prst);
    return ShapeKind::rectangle;
}

// Only the first word counts, so a text such as "red [10]" is read as "red" and whatever follows
// the space is ignored. Empty or all-space text gives nothing.
std::optional<Rgb> vml_color(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && base::is_ascii_space(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !base::is_ascii_space(text[j])) ++j;
    std::string_view word = text.substr(i, j - i);
    if (word.empty()) return std::nullopt;
    if (word.front() == '#') {
        // The short form names each digit once; anything else is a colour text as it stands.
        std::string_view hex = word.substr(1);
        // The size is counted in bytes, and one non-ASCII character can take three of them.
        // Without this test its bytes would be doubled one by one as if they were three hex
        // digits.
        const bool ascii =
            std::all_of(hex.begin(), hex.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Each digit is doubled: "#f80" becomes "ff8800".
        if (hex.size() == 3 && ascii) return Rgb::parse(std::string{hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]});
        return Rgb::parse(hex);
    }
    return drawing_color::preset_color(word);
}

}  // namespace quirewell::charts::shape_style
