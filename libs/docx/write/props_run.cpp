// Run properties: the children of "w:rPr" in schema order, with the text effects of the w14
// namespace last.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/numeric.hpp"
#include "doc/drawing/wordart.hpp"
#include "docx/common/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/props.hpp"

namespace quirewell::docx::write::props {

using namespace doc::props;

namespace {

// Writes a character record as run formatting, followed by its text effects. The inner writer
// emits the children in a fixed sequence, with absent members leaving nothing behind, and the
// outer one wraps them in an element only when there is formatting to hold. Fonts need a decision
// first: either the faces as read are repeated, or the current face fills both Latin slots.
// Effects take a path of their own, through a sanitized copy and helpers that turn lengths, angles
// and percentages into limited whole numbers. Nothing is kept between calls except what has gone
// into the writer.
std::string num(std::int64_t v) { return std::to_string(v); }

std::string_view underline_kind(Underline u) {
    switch (u) {
    case Underline::none:
        return "none";
    case Underline::single:
        return "single";
    case Underline::words:
        return "words";
    case Underline::double_:
        return "double";
    case Underline::thick:
        return "thick";
    case Underline::dotted:
        return "dotted";
    case Underline::dash:
        return "dash";
    case Underline::dotDash:
        return "dotDash";
    case Underline::dotDotDash:
        return "dotDotDash";
    case Underline::wave:
        return "wave";
    case Underline::doubleWave:
        return "wavyDouble";
    }
    return "single";
}

// The model's names are not the file's: `brightGreen` is written as "green", while the model's
// `green` becomes "darkGreen". Matching the two by name would therefore give a wrong colour.
std::string_view highlight_name(Highlight h) {
    switch (h) {
    case Highlight::none:
        return "none";
    case Highlight::yellow:
        return "yellow";
    case Highlight::brightGreen:
        return "green";
    case Highlight::turquoise:
        return "cyan";
    case Highlight::pink:
        return "magenta";
    case Highlight::blue:
        return "blue";
    case Highlight::red:
        return "red";
    case Highlight::darkBlue:
        return "darkBlue";
    case Highlight::teal:
        return "darkCyan";
    case Highlight::green:
        return "darkGreen";
    case Highlight::violet:
        return "darkMagenta";
    case Highlight::darkRed:
        return "darkRed";
    case Highlight::darkYellow:
        return "darkYellow";
    case Highlight::gray50:
        return "darkGray";
    case Highlight::gray25:
        return "lightGray";
    case Highlight::black:
        return "black";
    case Highlight::white:
        return "white";
    }
    return "none";
}

std::string_view vert_align(VertAlign v) {
    switch (v) {
    case VertAlign::baseline:
        return "baseline";
    case VertAlign::superscript:
        return "superscript";
    case VertAlign::subscript:
        return "subscript";
    }
    return "baseline";
}

// Inside text effects a value that is not finite counts as 0.
using base::finite_or_zero;

// An effect length in EMU, limited to 0..2,000 pt.
std::string effect_emu(float pt) { return units::emu(std::clamp(finite_or_zero(pt), 0.0f, 2000.0f)); }

// An angle in 60,000ths of a degree, brought into 0..360 degrees.
std::string effect_angle(float degrees) {
    // Infinity is replaced before the division, whose result would otherwise be NaN. The remainder
    // keeps the sign of the angle, so one turn is added to a negative one: -90 gives 270, written
    // as 16200000.
    double a = std::fmod(static_cast<double>(finite_or_zero(degrees)), 360.0);
    if (a < 0) a += 360.0;
    auto v = static_cast<std::int64_t>(std::round(a * 60000.0));
    // Rounding can reach a full turn: -0.000001 becomes 359.999999 degrees and then 21600000,
    // which the upper limit lets through.
    return num(std::clamp<std::int64_t>(v, 0, 21600000));
}

// A percentage in 1,000ths, limited to 0..100.
std::string effect_pct(float pct) { return num(scaled(finite_or_zero(pct), 0, 100, 1000)); }

// The colour element of text effects; "w14:alpha" holds the transparency itself.
void effect_color(W& w, Rgb c, float transparency) { write::wordart::color(w, c, transparency); }

void text_effects(W& w, const doc::wordart::TextEffects& raw) {
    using namespace doc::wordart;
    // The effects are read from the sanitized copy, not from `raw`. The blocks below keep the
    // sequence the w14 elements have in a run: glow, shadow, reflection, outline, fill.
    TextEffects fx = raw.sanitized();
    if (fx.glow) {
        w.open("w14:glow", {{"w14:rad", effect_emu(fx.glow->size)}});
        effect_color(w, fx.glow->color, fx.glow->transparency);
        w.close("w14:glow");
    }
    if (fx.shadow) {
        const auto& s = *fx.shadow;
        w.open("w14:shadow", {{"w14:blurRad", effect_emu(s.blur)},
                              {"w14:dist", effect_emu(s.distance)},
                              {"w14:dir", effect_angle(s.angle)},
                              {"w14:sx", "100000"},
                              {"w14:sy", "100000"},
                              {"w14:kx", "0"},
                              {"w14:ky", "0"},
                              {"w14:algn", "ctr"}});
        effect_color(w, s.color, s.transparency);
        w.close("w14:shadow");
    }
    if (fx.reflection) {
        const auto& r = *fx.reflection;
        // The start value is an opacity, so the transparency is turned round: 30 gives 70 and is
        // written as 70000. The inner check matters, since NaN has to count as transparency 0
        // before the subtraction; left until afterwards, it would make the opacity 0. The negative
        // vertical scale mirrors the text, and 5400000 is 90 degrees.
        w.empty("w14:reflection", {{"w14:blurRad", effect_emu(r.blur)},
                                   {"w14:stA", effect_pct(100.0f - finite_or_zero(r.transparency))},
                                   {"w14:stPos", "0"},
                                   {"w14:endA", "0"},
                                   {"w14:endPos", effect_pct(r.size)},
                                   {"w14:dist", effect_emu(r.distance)},
                                   {"w14:dir", "5400000"},
                                   {"w14:fadeDir", "5400000"},
                                   {"w14:sx", "100000"},
                                   {"w14:sy", "-100000"},
                                   {"w14:kx", "0"},
                                   {"w14:ky", "0"},
                                   {"w14:algn", "bl"}});
    }
    if (fx.outline) {
        const auto& o = *fx.outline;
        w.open("w14:textOutline",
               {{"w14:w", effect_emu(o.width)}, {"w14:cap", "flat"}, {"w14:cmpd", "sng"}, {"w14:algn", "ctr"}});
        // An outline without a colour still gets its element and width, with an explicit "no fill"
        // inside.
        if (o.color) {
            w.open("w14:solidFill");
            effect_color(w, *o.color, o.transparency);
            w.close("w14:solidFill");
        } else {
            w.empty("w14:noFill");
        }
        w.empty("w14:prstDash", {{"w14:val", "solid"}});
        w.empty("w14:round");
        w.close("w14:textOutline");
    }
    if (fx.fill) {
        w.open("w14:textFill");
        if (const auto* solid = fx.fill->as<TextFill::Solid>()) {
            w.open("w14:solidFill");
            effect_color(w, solid->color, solid->transparency);
            w.close("w14:solidFill");
        } else if (const auto* gradient = fx.fill->as<TextFill::Gradient>()) {
            w.open("w14:gradFill");
            w.open("w14:gsLst");
            for (const GradStop& s : gradient->stops) {
                w.open("w14:gs", {{"w14:pos", effect_pct(s.pos)}});
                effect_color(w, s.color, s.transparency);
                w.close("w14:gs");
            }
            w.close("w14:gsLst");
            w.empty("w14:lin", {{"w14:ang", effect_angle(gradient->angle)}, {"w14:scaled", "0"}});
            w.close("w14:gradFill");
        } else {
            w.empty("w14:noFill");
        }
        w.close("w14:textFill");
    }
}

// The Latin faces as read, while `font` is still what they gave (the ASCII face, the other one,
// or the hinted slot's face); once it has changed, both slots take it.
const LatinFaces* kept_latin(const CharProps& p) {
    // A null result means that the faces as read no longer apply or were never there, and the
    // caller then uses `font`.
    if (!p.font_latin) return nullptr;
    const LatinFaces& f = *p.font_latin;
    // `face` rebuilds what the faces as read would give for `font`. With only the `hAnsi` face "A"
    // and `font` still "A", the faces are kept and the ASCII slot stays out of the file; with
    // `font` now "B", both slots get "B".
    std::optional<std::string> face = f.ascii ? f.ascii : f.hAnsi;
    if (!face && p.font_hint == FontHint::eastAsia) face = p.font_ea;
    if (!face && p.font_hint == FontHint::cs) face = p.font_cs;
    // Two absent values compare equal, so faces that name neither slot are kept when `font` is
    // unset too.
    return face == p.font ? &f : nullptr;
}

}  // namespace

void rpr_inner(W& w, const CharProps& p) {
    if (p.style) w.val("w:rStyle", *p.style);
    // A record with `font_latin` alone needs no element: without `font`, the faces are kept only
    // when they name nothing.
    if (p.font || p.font_ea || p.font_cs || p.font_hint) {
        Attrs a;
        if (p.font_hint) a.emplace_back("w:hint", std::string(doc::keyword(*p.font_hint)));
        if (const LatinFaces* latin = kept_latin(p)) {
            if (latin->ascii) a.emplace_back("w:ascii", *latin->ascii);
            if (latin->hAnsi) a.emplace_back("w:hAnsi", *latin->hAnsi);
        } else if (p.font) {
            a.emplace_back("w:ascii", *p.font);
            a.emplace_back("w:hAnsi", *p.font);
        }
        if (p.font_ea) a.emplace_back("w:eastAsia", *p.font_ea);
        if (p.font_cs) a.emplace_back("w:cs", *p.font_cs);
        w.empty("w:rFonts", a);
    }
    toggle(w, "w:b", p.bold);
    toggle(w, "w:bCs", p.bold_cs);
    toggle(w, "w:i", p.italic);
    toggle(w, "w:iCs", p.italic_cs);
    toggle(w, "w:caps", p.caps);
    toggle(w, "w:smallCaps", p.small_caps);
    toggle(w, "w:strike", p.strike);
    toggle(w, "w:dstrike", p.double_strike);
    toggle(w, "w:outline", p.outline);
    toggle(w, "w:shadow", p.shadow);
    toggle(w, "w:emboss", p.emboss);
    toggle(w, "w:imprint", p.engrave);
    toggle(w, "w:noProof", p.no_proof);
    toggle(w, "w:vanish", p.hidden);
    if (p.color) w.val("w:color", p.color->is_auto() ? std::string("auto") : p.color->rgb->hex());
    // Each measure has its own unit: spacing in twentieths of a point (1.5 gives 30), scale in
    // whole percent, kerning and position in half points (a position of -3 gives -6).
    if (p.spacing) w.val("w:spacing", num(scaled(*p.spacing, -1584, 1584, 20)));
    if (p.scale) w.val("w:w", num(scaled(*p.scale, 1, 600, 1)));
    if (p.kern) w.val("w:kern", num(scaled(*p.kern, 0, 1638, 2)));
    if (p.position) w.val("w:position", num(scaled(*p.position, -1584, 1584, 2)));
    // Sizes are in half points: 10.5 pt gives 21. The result is never below 2, so 0, a negative
    // size and NaN are all written as 1 pt.
    auto size = [](float pt) { return num(std::max<std::int64_t>(2, scaled(pt, 1, 1638, 2))); };
    if (p.size) w.val("w:sz", size(*p.size));
    if (p.size_cs) w.val("w:szCs", size(*p.size_cs));
    if (p.highlight) w.val("w:highlight", highlight_name(*p.highlight));
    if (p.underline) {
        if (p.underline_color)
            w.empty("w:u", {{"w:val", underline_kind(*p.underline)}, {"w:color", p.underline_color->hex()}});
        else
            w.val("w:u", underline_kind(*p.underline));
    }
    // A run has one border for all its sides, so a single line is written instead of a set.
    if (p.border) border_el(w, "w:bdr", *p.border);
    if (p.shading) shd(w, *p.shading);
    if (p.vert_align) w.val("w:vertAlign", vert_align(*p.vert_align));
    toggle(w, "w:rtl", p.rtl);
    toggle(w, "w:cs", p.cs);
    if (p.lang || p.lang_bidi || p.lang_ea) {
        Attrs a;
        if (p.lang) a.emplace_back("w:val", *p.lang);
        if (p.lang_ea) a.emplace_back("w:eastAsia", *p.lang_ea);
        if (p.lang_bidi) a.emplace_back("w:bidi", *p.lang_bidi);
        w.empty("w:lang", a);
    }
    if (p.text_effects) text_effects(w, *p.text_effects);
}

void rpr(W& w, const CharProps& p) {
    // The decision rests on `formatting()`, not on what the inner writer would emit: a member it
    // does not count gets no element when it stands alone, which matters when adding one.
    if (p.formatting().is_empty()) return;
    w.open("w:rPr");
    rpr_inner(w, p);
    w.close("w:rPr");
}

}  // namespace quirewell::docx::write::props
