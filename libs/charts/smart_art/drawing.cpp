// SmartArt drawing part: the laid-out shapes written with one fitted font size, and drawn back
// through the diagram renderer.
#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "charts/diagram/diagram.hpp"
#include "charts/smart_art/smart_art.hpp"
#include "charts/smart_art/smart_art_internal.hpp"
#include "charts/text_width.hpp"
#include "xml/names.hpp"

namespace quirewell::charts::smart_art {

namespace {

// Shape i of a drawing gets the model id made from 65536 + i, so ids differ within one drawing and
// follow the order of the list.
constexpr std::uint64_t kShapeIdBase = 65536;

// The clamp comes before the conversion to an integer, which would be undefined for a huge value.
// 72 pt gives "914400"; anything not finite gives "0".
std::string emu_pos(float pt) {
    if (!std::isfinite(pt)) return "0";
    const double v = std::round(static_cast<double>(pt) * 12700.0);
    return std::to_string(static_cast<std::int64_t>(std::clamp(v, -1e9, 1e9)));
}

// Like emu_pos, but an extent cannot be negative, so a size below zero is written as 0.
std::string emu_size(float pt) {
    if (!std::isfinite(pt)) return "0";
    const double v = std::round(static_cast<double>(std::max(pt, 0.0f)) * 12700.0);
    return std::to_string(static_cast<std::int64_t>(std::clamp(v, 0.0, 1e9)));
}

// Font sizes are written in hundredths of a point: 10.5 gives "1050".
std::string hundredths(float size) { return std::to_string(std::llround(static_cast<double>(size) * 100.0)); }

// True when each word alone, set at size z, is no wider than tw. A size at which a word would not
// fit on a line is thereby refused, whatever the height of the wrapped text.
bool words_fit(std::string_view text, float z, float tw) {
    std::size_t i = 0, start = 0;
    auto too_wide = [&](std::size_t end) { return text_width(text.substr(start, end - start), z) > tw; };
    while (i < text.size()) {
        const auto d = base::utf8::decode(text, i);
        // Moves on by at least one byte even if the decoder reports a length of 0, so the loop
        // always ends.
        const std::size_t next = i + std::max<std::size_t>(d.len, 1);
        if (base::is_white_space(d.cp)) {
            if (too_wide(i)) return false;
            start = next;
        }
        i = next;
    }
    // The last word has no white space after it and is measured here; for empty text this measures
    // the empty string.
    return !too_wide(text.size());
}

void xfrm_children(W& w, float x, float y, float cx, float cy) {
    w.empty("a:off", {{"x", emu_pos(x)}, {"y", emu_pos(y)}});
    w.empty("a:ext", {{"cx", emu_size(cx)}, {"cy", emu_size(cy)}});
}

}  // namespace

// Finds one size for the whole drawing by trying 24 pt and going down in half points until the
// text of all shapes fits its box. One crowded shape therefore shrinks the text of them all. The
// result lies between 5 and 24.
float fit_font(const std::vector<Sh>& list) {
    float s = 24;
    for (;;) {
        // Bullets get 0.8 of the main size, rounded to a half point: for 24, 1.6 × 24 = 38.4
        // rounds to 38, giving 19. drawing_xml repeats this formula, and the two must stay the
        // same or bullets are written at a size that was never measured.
        const float b = static_cast<float>(std::round(1.6 * s) / 2);
        bool all = true;
        for (const Sh& sh : list) {
            // Connectors and arrows carry no paragraphs, and their text box is never filled in by
            // the layout, so they must not take part.
            if (sh.paras.empty()) continue;
            const float tw = sh.text_box[2], th = sh.text_box[3];
            double height = 0;
            bool ok = true;
            for (const Para& p : sh.paras) {
                const float z = p.bullet ? b : s;
                if (!words_fit(p.text, z, tw)) {
                    ok = false;
                    break;
                }
                const auto lines = diagram::wrap(p.text, 10000, z, tw);
                // A line takes 1.2 times its font size, and an empty paragraph still counts as one
                // line. Two lines at 24 pt need 57.6 pt.
                height += static_cast<double>(std::max<std::size_t>(lines.size(), 1)) * z * 1.2;
            }
            if (!ok || th < height) {
                all = false;
                break;
            }
        }
        if (all) return s;
        s -= 0.5f;
        // The floor: when 5.5 pt fails too, 5 is returned without being tested, so text at that
        // size may still overflow its box. This also bounds the loop to 38 rounds.
        if (s <= 5) return s;
    }
}

// Writes exactly one fill element for each kind, "none" included, so the result can stand directly
// in shape properties or inside a:ln. The alpha arguments affect accent colours only.
void paint(W& w, const Paint& p, bool with_alpha, std::uint32_t alpha) {
    switch (p.kind) {
    case Paint::Kind::none:
        w.empty("a:noFill");
        return;
    case Paint::Kind::light:
        w.open("a:solidFill").empty("a:schemeClr", {{"val", "lt1"}}).close("a:solidFill");
        return;
    case Paint::Kind::accent:
        break;
    }
    // The theme has six accents; a number outside 1 to 6 is moved to the nearest one so that the
    // scheme colour name exists.
    const int i = std::clamp<int>(p.accent, 1, 6);
    const std::string val = "accent" + std::to_string(i);
    w.open("a:solidFill");
    if (!p.tint && !with_alpha) {
        w.empty("a:schemeClr", {{"val", val}});
    } else {
        w.open("a:schemeClr", {{"val", val}});
        if (p.tint) w.empty("a:tint", {{"val", std::to_string(*p.tint)}});
        if (with_alpha) w.empty("a:alpha", {{"val", std::to_string(alpha)}});
        w.close("a:schemeClr");
    }
    w.close("a:solidFill");
}

// Lays out the shapes, fits one font size to all of them, and only then writes, because each run
// of text needs the final size. The shapes are written in list order, which is also their stacking
// order: later ones cover earlier ones.
std::string drawing_xml(const SmartArtSpec& art, float width, float height) {
    const std::vector<Sh> list = shapes(art, width, height);
    const float s = fit_font(list);
    const float b = static_cast<float>(std::round(1.6 * s) / 2);
    W w;
    w.raw(xml::names::xml_declaration).raw("\n");
    w.open("dsp:drawing", {{"xmlns:dgm", xml::names::ns_diagram},
                           {"xmlns:dsp", xml::names::ns_diagram_drawing},
                           {"xmlns:a", xml::names::ns_drawingml}});
    w.open("dsp:spTree");
    w.open("dsp:nvGrpSpPr").empty("dsp:cNvPr", {{"id", "0"}, {"name", ""}}).empty("dsp:cNvGrpSpPr");
    w.close("dsp:nvGrpSpPr");
    w.empty("dsp:grpSpPr");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Sh& sh = list[i];
        w.open("dsp:sp", {{"modelId", model_id(kShapeIdBase + i)}});
        w.open("dsp:nvSpPr").empty("dsp:cNvPr", {{"id", "0"}, {"name", ""}}).empty("dsp:cNvSpPr");
        w.close("dsp:nvSpPr");
        w.open("dsp:spPr");
        Attrs xa;
        // fmod keeps the sign of its argument, so a negative angle is lifted by 360. Angles are
        // written in 60000ths of a degree: -90 becomes 270 and is written as 16200000. A zero
        // angle writes no attribute.
        float rot = std::isfinite(sh.rot) ? std::fmod(sh.rot, 360.0f) : 0.0f;
        if (rot < 0) rot += 360.0f;
        if (rot != 0) xa.emplace_back("rot", std::to_string(std::llround(static_cast<double>(rot) * 60000.0)));
        if (sh.flip_h) xa.emplace_back("flipH", "1");
        w.open("a:xfrm", xa);
        xfrm_children(w, sh.x, sh.y, sh.w, sh.h);
        w.close("a:xfrm");
        w.open("a:prstGeom", {{"prst", sh.prst}});
        // With no adjustment the empty a:avLst leaves the preset at its default proportions.
        if (sh.adj) {
            w.open("a:avLst").empty("a:gd", {{"name", "adj"}, {"fmla", "val " + std::to_string(*sh.adj)}});
            w.close("a:avLst");
        } else {
            w.empty("a:avLst");
        }
        w.close("a:prstGeom");
        paint(w, sh.fill, sh.alpha.has_value(), sh.alpha.value_or(0));
        // The missing outline is spelled out as a:noFill, since the style below names line
        // reference 2, which would apply if a:ln said nothing. The negated comparison also catches
        // a NaN width.
        if (sh.line.kind == Paint::Kind::none || !(sh.line_width > 0)) {
            w.open("a:ln").empty("a:noFill").close("a:ln");
        } else {
            w.open("a:ln", {{"w", emu_size(sh.line_width)}});
            paint(w, sh.line, false, 0);
            w.close("a:ln");
        }
        w.close("dsp:spPr");
        const std::string_view text_color = sh.dark_text ? "tx1" : "lt1";
        w.open("dsp:style");
        // These references are fallbacks. The properties above already state a fill and a line for
        // each shape, so the black given here does not decide how it is painted.
        for (auto [name, idx] :
             {std::pair<std::string_view, std::string_view>{"a:lnRef", "2"}, {"a:fillRef", "1"}, {"a:effectRef", "0"}})
            w.open(name, {{"idx", idx}}).empty("a:scrgbClr", {{"r", "0"}, {"g", "0"}, {"b", "0"}}).close(name);
        w.open("a:fontRef", {{"idx", "minor"}}).empty("a:schemeClr", {{"val", text_color}}).close("a:fontRef");
        w.close("dsp:style");
        if (!sh.paras.empty()) {
            w.open("dsp:txBody");
            // All insets are 0 because text_box already leaves out the margins and fit_font
            // measured against its full width and height. Any inset here, or automatic fitting,
            // would upset the size that was worked out.
            w.open("a:bodyPr", {{"spcFirstLastPara", "0"},
                                {"vert", "horz"},
                                {"wrap", "square"},
                                {"lIns", "0"},
                                {"tIns", "0"},
                                {"rIns", "0"},
                                {"bIns", "0"},
                                {"numCol", "1"},
                                {"spcCol", "0"},
                                {"anchor", "ctr"},
                                {"anchorCtr", "0"}});
            w.empty("a:noAutofit").close("a:bodyPr");
            w.empty("a:lstStyle");
            for (const Para& p : sh.paras) {
                const std::string sz = hundredths(p.bullet ? b : s);
                w.open("a:p");
                w.open("a:pPr", {{"lvl", p.bullet ? "1" : "0"}, {"algn", p.bullet ? "l" : "ctr"}});
                // The bullet character is already part of the text made by paras(), so the
                // paragraph's own bullet is switched off to avoid two.
                w.empty("a:buNone").close("a:pPr");
                if (p.text.empty()) {
                    // An empty paragraph has no run to carry a size; stating it here keeps the
                    // line as high as fit_font counted it.
                    w.empty("a:endParaRPr", {{"lang", "en-US"}, {"sz", sz}});
                } else {
                    w.open("a:r").open("a:rPr", {{"lang", "en-US"}, {"sz", sz}});
                    w.open("a:solidFill").empty("a:schemeClr", {{"val", text_color}}).close("a:solidFill");
                    w.close("a:rPr").leaf("a:t", {}, p.text).close("a:r");
                }
                w.close("a:p");
            }
            w.close("dsp:txBody");
            // The text rectangle is written apart from the geometry, in the same coordinates as
            // a:xfrm, so that text can sit in a part of the shape, as in the tip of a pyramid.
            w.open("dsp:txXfrm");
            xfrm_children(w, sh.text_box[0], sh.text_box[1], sh.text_box[2], sh.text_box[3]);
            w.close("dsp:txXfrm");
        }
        w.close("dsp:sp");
    }
    w.close("dsp:spTree");
    w.close("dsp:drawing");
    return w.take();
}

// Draws from the same XML that drawing_xml writes instead of from the shape list, so the picture
// on screen and the written part come from one source. If that XML does not parse, the result is
// empty.
std::vector<doc::graphic::GraphicItem> smart_art_items(const SmartArtSpec& art,
                                                       const std::vector<doc::props::Rgb>& theme, float w, float h) {
    auto root = parse_ns(drawing_xml(art, w, h));
    if (!root) return {};
    // The layout makes no picture fills, so the resolver has nothing to look up and answers each
    // request with nothing.
    const diagram::PictureResolver none = [](std::string_view) { return std::optional<std::string>(); };
    return diagram::diagram_items(*root, theme, none, w, h);
}

}  // namespace quirewell::charts::smart_art
