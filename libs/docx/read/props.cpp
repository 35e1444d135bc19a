/*
 * Turns the property elements of a word-processing document (runs, paragraphs, tables, rows,
 * cells) into the model's property structs. Each reader walks an element's children, matches them
 * by name and fills fields, so whatever the element does not mention stays at its default. Numbers
 * are clamped to fixed ranges and unreadable values mostly become empty optionals, so bad input
 * does not stop a read. PropCtx supplies what the elements refer to: style ids, theme colours, the
 * colour map and theme faces. PropMemo sits on top, keyed by an element's content, so that
 * repeated elements are read once; the paragraph and cell readers call back into it for nested
 * properties, and its entries hold for one PropCtx.
 */
#include "docx/read/props.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "charts/drawingml/color.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"
#include "docx/read/wordart.hpp"

namespace quirewell::docx::read::props {

using namespace doc::props;
namespace detail {
std::optional<double> hex_fraction(std::optional<std::string_view> text);
}  // namespace detail
using detail::hex_fraction;

namespace {

std::optional<std::string_view> val(const El& el) { return el.attr("w:val"); }

// `divisor` says how many of the attribute's bare units make one of the result's: with half
// points, "24" gives 12. A divisor of 1 keeps the number as written.
std::optional<float> measure_attr(const El& el, std::string_view name, float divisor) {
    auto v = el.attr(name);
    if (!v) return std::nullopt;
    return units::measure(*v, divisor);
}

// A missing attribute and an unreadable number both come out empty, so callers cannot tell them
// apart and choose one fallback for both.
std::optional<std::int64_t> int_val(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return std::nullopt;
    return units::int_(*v);
}

// An optional text attribute kept when 1 to `max` bytes long.
std::optional<std::string> short_text(const El& el, std::string_view name, std::size_t max) {
    auto v = el.attr(name);
    // A text that is too long is dropped whole rather than cut, because a shortened font name or
    // language tag would name something else. The limit counts bytes, not characters.
    if (!v || v->empty() || v->size() > max) return std::nullopt;
    return std::string(*v);
}

// Takes one to eight hexadecimal digits, which fit 32 bits exactly, so no overflow can occur.
// "04A0" gives 0x4A0.
std::optional<std::uint32_t> hex_u32(std::string_view s) {
    s = base::trim_white_space(s);
    // std::from_chars accepts no leading plus sign, so one is taken off here; a second one makes
    // the parse fail.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    // The parse must also have used up the whole text: "4A0x" gives nothing rather than 0x4A0.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// A tint or shade attribute: a hexadecimal byte over 255 (reached by the tests).
std::optional<double> detail::hex_fraction(std::optional<std::string_view> text) {
    // The value is limited and not the digit count: "80" gives 128/255, about 0.502, "00FF" gives
    // 1.0, and "100" is 256 and gives nothing.
    if (!text) return std::nullopt;
    std::string_view s = base::trim_white_space(*text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || p != s.data() + s.size() || v > 255) return std::nullopt;
    return static_cast<double>(v) / 255.0;
}

// An id without an entry in the map passes through unchanged, so a reference to an unknown style
// keeps its name.
std::string PropCtx::style_id(std::string_view id) const {
    auto it = style_ids.find(id);
    return it != style_ids.end() ? it->second : std::string(id);
}

// Resolves a theme colour name to RGB through a slot in `scheme`. Empty when the attribute is
// absent, the name is unknown or the slot lies outside the scheme; callers then fall back to the
// plain colour attribute.
std::optional<Rgb> PropCtx::theme_color(const El& el, std::string_view color, std::string_view tint,
                                        std::string_view shade) const {
    auto name = el.attr(color);
    if (!name) return std::nullopt;
    // Text, background, accent and hyperlink names go through the document's colour map when there
    // is one, and otherwise use the slot given as fallback.
    auto mapped = [&](std::size_t map_slot, std::uint8_t fallback) -> std::size_t {
        return color_map ? (*color_map)[map_slot] : fallback;
    };
    std::size_t slot;
    std::string_view n = *name;
    // The dark and light names address their slots directly and skip the colour map. Accents
    // follow from slot 4: "accent3" has the digit '3', so 4 + '3' - '1' is slot 6. "accent7" is
    // refused, since slot 10 belongs to the hyperlink.
    if (is(n, "dark1"))
        slot = 0;
    else if (is(n, "light1"))
        slot = 1;
    else if (is(n, "dark2"))
        slot = 2;
    else if (is(n, "light2"))
        slot = 3;
    else if (is(n, "text1"))
        slot = mapped(0, 0);
    else if (is(n, "background1"))
        slot = mapped(1, 1);
    else if (is(n, "text2"))
        slot = mapped(2, 2);
    else if (is(n, "background2"))
        slot = mapped(3, 3);
    else if (n.size() == 7 && n.substr(0, 6) == "accent" && n[6] >= '1' && n[6] <= '6')
        slot = mapped(static_cast<std::size_t>(4 + n[6] - '1'), static_cast<std::uint8_t>(4 + n[6] - '1'));
    else if (is(n, "hyperlink"))
        slot = mapped(10, 10);
    else if (is(n, "followedHyperlink"))
        slot = mapped(11, 11);
    else
        return std::nullopt;
    // The slot may have come out of the colour map, so it is checked before it is used as an
    // index.
    if (slot >= scheme.size()) return std::nullopt;
    Rgb c = scheme[slot];
    // An unreadable tint or shade counts as absent and leaves the colour as it is.
    auto t = hex_fraction(el.attr(tint));
    auto s = hex_fraction(el.attr(shade));
    if (t || s) {
        // The tint gives a colour of its own, which the shade then darkens.
        if (t) {
            auto hsl = charts::drawing_color::to_hsl(c);
            // The tint moves the lightness towards white. Tint "80" (about 0.502) on black gives 0
            // * 0.502 + 0.498, a middle grey; "FF" changes nothing and "00" gives white.
            c = charts::drawing_color::from_hsl(hsl[0], hsl[1], std::clamp(hsl[2] * *t + (1 - *t), 0.0, 1.0));
        }
        if (s) {
            auto hsl = charts::drawing_color::to_hsl(c);
            // The shade scales the lightness towards black. It starts from the already tinted
            // colour, so the two steps cannot be swapped: "80" halves a lightness of 0.5 to about
            // 0.25, "FF" keeps it and "00" gives black.
            c = charts::drawing_color::from_hsl(hsl[0], hsl[1], std::clamp(hsl[2] * *s, 0.0, 1.0));
        }
    }
    return c;
}

namespace {

// The fill under a "w:shd"'s pattern ("w:themeFill" with its tint and shade, else "w:fill").
std::optional<Rgb> shd_fill_under(const PropCtx& ctx, const El& el) {
    // The theme colour wins over the plain one, which is used when the theme name is missing or
    // cannot be resolved.
    if (auto c = ctx.theme_color(el, "w:themeFill", "w:themeFillTint", "w:themeFillShade")) return c;
    auto fill = el.attr("w:fill");
    return fill ? Rgb::parse(*fill) : std::nullopt;
}

// The colour of a "w:shd"'s pattern ("w:themeColor" with its tint and shade, else "w:color").
std::optional<Rgb> shd_pattern_color(const PropCtx& ctx, const El& el) {
    if (auto c = ctx.theme_color(el, "w:themeColor", "w:themeTint", "w:themeShade")) return c;
    auto color = el.attr("w:color");
    return color ? Rgb::parse(*color) : std::nullopt;
}

}  // namespace

std::optional<Rgb> PropCtx::shd_fill(const El& el) const {
    // A patterned shading ("pct25", stripes) shows its pattern colour mixed into its fill: the
    // fill alone would show a grey shading of black over white as no shading at all.
    auto v = el.attr("w:val").value_or("clear");
    // An overlong pattern word is not looked up at all: the shading counts as its plain fill.
    if (v.size() > 32) return shd_fill_under(*this, el);
    return doc::props::shading_shown(v, shd_pattern_color(*this, el), shd_fill_under(*this, el));
}

namespace {

// Picks one of four theme faces from the keyword's beginning and end: "majorBidi" gives the major
// complex-script face, "minorHAnsi" the minor Latin one. All other endings, "majorEastAsia" among
// them, give a Latin face, and a word under four bytes gives the minor Latin one.
std::string theme_face(const PropCtx& c, std::string_view v) {
    if (v.size() < 4) return c.minor_latin;
    bool major = v.substr(0, 5) == "major";
    bool bidi = v.size() >= 4 && v.substr(v.size() - 4) == "Bidi";
    if (major) return bidi ? c.major_cs : c.major_latin;
    return bidi ? c.minor_cs : c.minor_latin;
}

}  // namespace

// Children are applied in document order, so of two elements with the same name the later one
// decides. For many of them a later unreadable value empties the field again instead of keeping
// the earlier one.
CharProps PropCtx::rpr(const El& el) const {
    CharProps p;
    // Text effects are spread over several "w14:" children, so they gather here over the whole
    // loop and are stored once at the end.
    doc::wordart::TextEffects effects;
    for (const Node& node : el.nodes) {
        const El* c = node.el();
        if (!c) continue;
        std::string_view n = c->name;
        // This test has to come before the one for "w:", which would drop every "w14:" element.
        if (n.size() > 4 && n.substr(0, 4) == "w14:") {
            wordart::read(*c, theme_colors, effects);
            continue;
        }
        if (n.substr(0, 2) != "w:") continue;
        n.remove_prefix(2);
        auto on = [&] { return units::on_off(*c); };
        if (is(n, "rStyle")) {
            auto v = val(*c);
            p.style = v && !v->empty() ? std::optional<std::string>(style_id(*v)) : std::nullopt;
        } else if (is(n, "rFonts")) {
            // The first non-empty face wins, in the order of the reads below: a theme face before
            // the written one, and ASCII before high ANSI.
            std::optional<std::string> face;
            auto take = [&](std::optional<std::string> s) {
                if (!face && s && !s->empty()) face = std::move(s);
            };
            if (auto v = c->attr("w:asciiTheme")) take(theme_face(*this, *v));
            if (auto v = c->attr("w:ascii")) take(std::string(*v));
            if (auto v = c->attr("w:hAnsiTheme")) take(theme_face(*this, *v));
            if (auto v = c->attr("w:hAnsi")) take(std::string(*v));
            // By now the Latin slots have had their turn, so the hint only matters when they gave
            // no face: the run then takes the face of the script the hint names.
            auto hint = c->attr("w:hint");
            if (hint == std::optional<std::string_view>("cs")) {
                if (auto v = c->attr("w:cs")) take(std::string(*v));
            } else if (hint == std::optional<std::string_view>("eastAsia")) {
                if (auto v = c->attr("w:eastAsia")) take(std::string(*v));
            }
            // Each slot's face is set only for the slots this element names: a second rFonts
            // naming only the complex-script face keeps the first one's Latin face (a list level's
            // Symbol face followed so would be lost, its bullet drawn as a wrong glyph).
            const bool themed = c->attr("w:asciiTheme") || c->attr("w:hAnsiTheme");
            // A theme attribute that resolves to no face still assigns, which clears the face of
            // an earlier rFonts instead of leaving it in force.
            if (face || themed) {
                p.font = face;
                // What the two Latin slots name, kept where saving `font` in both would say
                // something else.
                auto named = [&](std::string_view name) -> std::optional<std::string> {
                    auto v = c->attr(name);
                    return v && !v->empty() ? std::optional<std::string>(*v) : std::nullopt;
                };
                // With "Arial" for ASCII and "Calibri" for high ANSI, `font` becomes "Arial" and
                // both names are kept in `font_latin`. When both say "Arial", or a theme attribute
                // is present, `font_latin` is reset so that no older pair survives beside the new
                // face.
                LatinFaces faces{named("w:ascii"), named("w:hAnsi")};
                if (themed || (faces.ascii == face && faces.hAnsi == face))
                    p.font_latin.reset();
                else
                    p.font_latin = std::move(faces);
            }
            // An absent or overlong name leaves the complex-script face of an earlier rFonts
            // alone.
            if (auto cs = short_text(*c, "w:cs", 255)) p.font_cs = cs;
            auto ea = short_text(*c, "w:eastAsia", 255);
            // A theme attribute without a usable written name clears the East Asian face, since an
            // older name would no longer describe this run.
            if (ea || c->attr("w:eastAsiaTheme")) p.font_ea = ea;
            if (hint) p.font_hint = doc::from_keyword<FontHint>(*hint);
        } else if (is(n, "b"))
            p.bold = on();
        else if (is(n, "bCs"))
            p.bold_cs = on();
        else if (is(n, "i"))
            p.italic = on();
        else if (is(n, "iCs"))
            p.italic_cs = on();
        else if (is(n, "caps"))
            p.caps = on();
        else if (is(n, "smallCaps"))
            p.small_caps = on();
        else if (is(n, "strike"))
            p.strike = on();
        else if (is(n, "dstrike"))
            p.double_strike = on();
        else if (is(n, "outline"))
            p.outline = on();
        else if (is(n, "shadow"))
            p.shadow = on();
        else if (is(n, "emboss"))
            p.emboss = on();
        else if (is(n, "imprint"))
            p.engrave = on();
        else if (is(n, "noProof"))
            p.no_proof = on();
        else if (is(n, "vanish"))
            p.hidden = on();
        else if (is(n, "rtl"))
            p.rtl = on();
        else if (is(n, "cs"))
            p.cs = on();
        else if (is(n, "color")) {
            // A theme colour that resolves beats the written value. Next come "auto" in any letter
            // case and then an RGB value; if none of these fits, the colour is unset.
            if (auto t = theme_color(*c, "w:themeColor", "w:themeTint", "w:themeShade")) {
                p.color = TextColor::of(*t);
            } else if (auto v = val(*c); v && ascii_iequals(*v, "auto"))
                p.color = TextColor::automatic();
            else if (auto rgb = v ? Rgb::parse(*v) : std::nullopt)
                p.color = TextColor::of(*rgb);
            else
                p.color = std::nullopt;
        } else if (is(n, "sz") || is(n, "szCs")) {
            // Both sizes count half points: "24" is 12 pt. Zero or less means no size, while a
            // small positive value is raised, so "1" (0.5 pt) becomes 1 pt.
            auto v = measure_attr(*c, "w:val", units::half_points);
            std::optional<float> size;
            if (v && *v > 0) size = std::clamp(*v, 1.0f, 1638.0f);
            (is(n, "sz") ? p.size : p.size_cs) = size;
        } else if (is(n, "spacing")) {
            // Counted in twentieths of a point: "20" spreads the letters by 1 pt and "-20"
            // tightens them by as much.
            auto v = measure_attr(*c, "w:val", units::twentieths);
            p.spacing = v ? std::optional<float>(std::clamp(*v, -1584.0f, 1584.0f)) : std::nullopt;
        } else if (is(n, "position")) {
            auto v = measure_attr(*c, "w:val", units::half_points);
            p.position = v ? std::optional<float>(std::clamp(*v, -1584.0f, 1584.0f)) : std::nullopt;
        } else if (is(n, "kern")) {
            // Unlike spacing and position, this value has no meaning below zero, so a negative one
            // becomes 0.
            auto v = measure_attr(*c, "w:val", units::half_points);
            p.kern = v ? std::optional<float>(std::clamp(*v, 0.0f, 1638.0f)) : std::nullopt;
        } else if (is(n, "w")) {
            // The scale is a percentage, written with or without its sign: "150%" and "150" both
            // give 150. An unreadable value leaves the scale unset.
            std::optional<float> scale;
            if (auto v = val(*c)) {
                std::string_view s = *v;
                while (!s.empty() && s.back() == '%') s.remove_suffix(1);
                if (auto m = units::measure(s, 1)) scale = std::clamp(*m, 1.0f, 600.0f);
            }
            p.scale = scale;
        } else if (is(n, "u")) {
            auto v = val(*c);
            // A "w:u" without a value still underlines, with a single line.
            p.underline = v ? underline_from_ooxml(*v) : Underline::single;
            // The underline colour is set again with each "w:u": one that names no colour clears
            // the colour of an earlier one.
            if (auto t = theme_color(*c, "w:themeColor", "w:themeTint", "w:themeShade"))
                p.underline_color = t;
            else if (auto col = c->attr("w:color"))
                p.underline_color = Rgb::parse(*col);
            else
                p.underline_color = std::nullopt;
        } else if (is(n, "highlight")) {
            auto v = val(*c);
            p.highlight = v ? std::optional<Highlight>(highlight_from_ooxml(*v)) : std::nullopt;
        } else if (is(n, "vertAlign")) {
            auto v = val(*c);
            // A missing value leaves the field unset, while an unknown word counts as baseline and
            // so can override a raised or lowered style.
            if (!v)
                p.vert_align = std::nullopt;
            else if (*v == "superscript")
                p.vert_align = VertAlign::superscript;
            else if (*v == "subscript")
                p.vert_align = VertAlign::subscript;
            else
                p.vert_align = VertAlign::baseline;
        } else if (is(n, "shd")) {
            p.shading = shd_fill(*c);
        } else if (is(n, "bdr"))
            p.border = border(*c);
        else if (is(n, "lang")) {
            // The three languages are replaced together: a "w:lang" that omits one of them clears
            // it.
            p.lang = short_text(*c, "w:val", 63);
            p.lang_bidi = short_text(*c, "w:bidi", 63);
            p.lang_ea = short_text(*c, "w:eastAsia", 63);
        }
    }
    // `text_effects` stays unset when nothing was gathered, so a run without effects differs from
    // one that carries an empty set.
    if (!effects.is_empty()) p.text_effects = std::move(effects);
    return p;
}

// Maps an alignment word to the model; table alignment uses it too. The kashida variants count as
// plain justification, and unknown words give left.
Align align(std::string_view k) {
    if (k == "center") return Align::center;
    if (k == "right" || k == "end") return Align::right;
    if (k == "both" || k == "justify" || k == "lowKashida" || k == "mediumKashida" || k == "highKashida")
        return Align::justify;
    if (k == "distribute" || k == "thaiDistribute") return Align::distribute;
    return Align::left;
}

std::optional<TabStop> tab_stop(const El& el) {
    // A stop without a readable position is dropped, as it could not be placed. Alignment and
    // leader are optional and keep the defaults of TabStop when absent or unknown.
    auto pos = units::tw(el, "w:pos");
    if (!pos) return std::nullopt;
    TabStop t;
    t.pos = *pos;
    // "clear" is returned as a stop of its own and not skipped: its position tells which inherited
    // stop is to go.
    std::string_view v = el.attr("w:val").value_or("");
    if (v == "center")
        t.align = TabAlign::center;
    else if (v == "right" || v == "end")
        t.align = TabAlign::right;
    else if (v == "decimal")
        t.align = TabAlign::decimal;
    else if (v == "bar")
        t.align = TabAlign::bar;
    else if (v == "clear")
        t.align = TabAlign::clear;
    std::string_view l = el.attr("w:leader").value_or("");
    if (l == "dot")
        t.leader = TabLeader::dot;
    else if (l == "hyphen")
        t.leader = TabLeader::hyphen;
    else if (l == "underscore" || l == "heavy")
        t.leader = TabLeader::underscore;
    else if (l == "middleDot")
        t.leader = TabLeader::middleDot;
    return t;
}

namespace {

// Reads hundredths of a character or, for spacing, of a line: "200" gives 2.0. The limits of
// 158400 hundredths allow 1584 either way and are applied to the integer, before the conversion to
// float.
std::optional<float> chars_attr(const El& el, std::string_view name) {
    auto v = int_val(el, name);
    if (!v) return std::nullopt;
    return static_cast<float>(std::clamp<std::int64_t>(*v, -158400, 158400)) / 100.0f;
}

// A side is set only when the element gives it, so a second "w:ind" can change one side and keep
// the rest. The names "start" and "end" are tried when "left" and "right" give nothing.
void read_ind(const El& c, ParaProps& p) {
    auto l = units::tw(c, "w:left");
    if (!l) l = units::tw(c, "w:start");
    if (l) p.indentLeft = l;
    auto r = units::tw(c, "w:right");
    if (!r) r = units::tw(c, "w:end");
    if (r) p.indentRight = r;
    // A hanging indent is stored as a negative first-line indent, so one field serves both. When
    // both attributes are present the hanging one wins.
    if (auto h = units::tw(c, "w:hanging"))
        p.indentFirst = -*h;
    else if (auto f = units::tw(c, "w:firstLine"))
        p.indentFirst = f;
    auto lc = chars_attr(c, "w:leftChars");
    if (!lc) lc = chars_attr(c, "w:startChars");
    if (lc) p.indentLeftChars = lc;
    auto rc = chars_attr(c, "w:rightChars");
    if (!rc) rc = chars_attr(c, "w:endChars");
    if (rc) p.indentRightChars = rc;
    auto hc = chars_attr(c, "w:hangingChars");
    auto fc = chars_attr(c, "w:firstLineChars");
    // A hanging value of zero gives way to a first-line one: hanging "0" with first line "200"
    // gives 2 characters, and hanging "100" gives -1 whatever the other says. A zero alone still
    // sets zero, which can cancel an inherited indent.
    if (hc && !(*hc == 0 && fc))
        p.indentFirstChars = -*hc;
    else if (fc)
        p.indentFirstChars = fc;
}

// Only these three lower-case words turn the automatic space on; everything else, an empty value
// included, turns it off.
bool auto_spacing(std::string_view v) {
    v = base::trim_white_space(v);
    return v == "true" || v == "on" || v == "1";
}

void read_spacing(const El& c, ParaProps& p) {
    // Negative space is raised to zero here and for the side below.
    if (auto b = units::tw(c, "w:before")) p.spaceBefore = std::max(0.0f, *b);
    if (auto a = units::tw(c, "w:after")) p.spaceAfter = std::max(0.0f, *a);
    if (auto v = c.attr("w:beforeAutospacing")) p.spaceBeforeAuto = auto_spacing(*v);
    if (auto v = c.attr("w:afterAutospacing")) p.spaceAfterAuto = auto_spacing(*v);
    // Space in lines counts for a side the element gives no points for (see the model).
    if (auto v = chars_attr(c, "w:beforeLines"); v && !c.attr("w:before")) p.spaceBeforeLines = std::max(0.0f, *v);
    // The test asks whether "w:after" is present, not whether it could be read: even an unreadable
    // one keeps the lines from counting.
    if (auto v = chars_attr(c, "w:afterLines"); v && !c.attr("w:after")) p.spaceAfterLines = std::max(0.0f, *v);
    if (auto line = c.attr("w:line")) {
        // The rule is compared in lower case. A missing or unknown rule counts as "auto", so the
        // value is then taken as a multiple.
        std::string rule = ascii_lower(c.attr("w:lineRule").value_or("auto"));
        if (rule == "atleast" || rule == "exact") {
            // Here the value is a length: "240" is 12 pt. Its sign is dropped below, so "-240" is
            // 12 pt as well.
            auto v = units::measure(*line, units::twentieths);
            if (!v)
                p.lineSpacing = std::nullopt;
            else
                p.lineSpacing = LineSpacing{rule == "exact" ? LineSpacing::Rule::exactly : LineSpacing::Rule::atLeast,
                                            std::fabs(*v)};
        } else {
            // A multiple is counted in 240ths of a line, a twentieth of a point each; a value with
            // a unit ("12pt" in Strict files) is a length in those same units, so 12 pt is one line.
            auto v = units::measure(*line, units::twentieths);
            // "360" reads as 18 pt, and 18 * 20 / 240 gives 1.5 lines. The clamp keeps the
            // multiple from 0.06 to 132, so a zero cannot collapse the lines. An unreadable value
            // unsets the spacing.
            if (!v)
                p.lineSpacing = std::nullopt;
            else
                p.lineSpacing =
                    LineSpacing{LineSpacing::Rule::multiple,
                                std::clamp(std::fabs(*v) * units::twentieths / units::line_units, 0.06f, 132.0f)};
        }
    }
}

// Both numbers are clamped before the casts, which would otherwise wrap: a level of 12 becomes 8,
// the last of the nine, and a negative number becomes 0.
void read_num_pr(const El& c, ParaProps& p) {
    std::optional<std::uint32_t> num;
    std::optional<std::uint8_t> level;
    if (const El* n = c.child("w:numId"))
        if (auto v = int_val(*n, "w:val"))
            num = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 4294967295));
    if (const El* l = c.child("w:ilvl"))
        if (auto v = int_val(*l, "w:val")) level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(*v, 0, 8));
    // Each half can come alone. A level without a number is stored under 4294967295, the largest
    // 32-bit value, in place of a list number; a number without a level means level 0. With
    // neither, `numbering` is not touched.
    if (num && level)
        p.numbering = NumRef{*num, *level};
    else if (level)
        p.numbering = NumRef{4294967295u, *level};
    else if (num)
        p.numbering = NumRef{*num, 0};
}

// Returns the attribute's word if it is one of `allowed`, compared exactly and with letter case.
// Callers add value_or where the frame needs a default.
template <class... S>
std::optional<std::string> keep_if(std::optional<std::string_view> v, S... allowed) {
    if (!v) return std::nullopt;
    for (std::string_view a : {std::string_view(allowed)...})
        if (*v == a) return std::string(*v);
    return std::nullopt;
}

// A frame element describes either a drop cap or a positioned text frame, and fills one of the
// two.
void read_frame(const El& c, ParaProps& p) {
    auto drop = c.attr("w:dropCap");
    if (drop && (*drop == "drop" || *drop == "margin")) {
        auto lines = int_val(c, "w:lines");
        // Without a readable line count a drop cap is three lines high; a given count is kept from
        // 1 to 10.
        p.dropCap = static_cast<std::uint8_t>(lines ? std::clamp<std::int64_t>(*lines, 1, 10) : 3);
        // Leaves before the frame is built, so a drop cap does not also become a floating frame.
        return;
    }
    TextFrame f;
    // A width that is zero or negative is left unset, so no frame is given a width of nothing.
    if (auto w = units::tw(c, "w:w"); w && std::clamp(*w, -1584.0f, 1584.0f) > 0)
        f.w = std::clamp(*w, -1584.0f, 1584.0f);
    // The sign of the height is dropped, so -36 counts as 36. Zero leaves the height unset.
    if (auto h = units::tw(c, "w:h"); h && std::min(std::fabs(*h), 1584.0f) > 0) f.h = std::min(std::fabs(*h), 1584.0f);
    f.hExact = c.attr("w:hRule") == std::optional<std::string_view>("exact");
    f.x = std::clamp(units::tw(c, "w:x").value_or(0), -1584.0f, 1584.0f);
    f.y = std::clamp(units::tw(c, "w:y").value_or(0), -1584.0f, 1584.0f);
    f.xAlign = keep_if(c.attr("w:xAlign"), "left", "right", "center", "inside", "outside");
    // "inline" kept: saved without it, the office suite floats an in-line frame at its anchor.
    f.yAlign = keep_if(c.attr("w:yAlign"), "inline", "top", "center", "bottom", "inside", "outside");
    f.hAnchor = keep_if(c.attr("w:hAnchor"), "margin", "text", "page").value_or("page");
    f.vAnchor = keep_if(c.attr("w:vAnchor"), "margin", "text", "page").value_or("page");
    // Since an absent anchor reads as "page" above, these flags are the one record that the
    // attribute was not there. An anchor with an unknown word also becomes "page" but does not
    // count as omitted.
    f.hAnchorOmitted = !c.attr("w:hAnchor");
    f.vAnchorOmitted = !c.attr("w:vAnchor");
    f.wrap = keep_if(c.attr("w:wrap"), "auto", "none", "tight", "around", "through", "notBeside").value_or("auto");
    f.hSpace = std::clamp(units::tw(c, "w:hSpace").value_or(0), 0.0f, 1584.0f);
    f.vSpace = std::clamp(units::tw(c, "w:vSpace").value_or(0), 0.0f, 1584.0f);
    p.frame = f;
}

}  // namespace

// Returns the paragraph's own properties together with those of its mark, taken from the nested
// "w:rPr". `memo` may be null; nested borders and mark properties are then read afresh each time.
std::pair<ParaProps, CharProps> PropCtx::ppr(const El& el, PropMemo* memo) const {
    ParaProps p;
    CharProps mark;
    for (const Node& node : el.nodes) {
        const El* c = node.el();
        if (!c || c->name.substr(0, 2) != "w:") continue;
        std::string_view n = std::string_view(c->name).substr(2);
        auto on = [&] { return units::on_off(*c); };
        if (is(n, "pStyle")) {
            auto v = val(*c);
            p.style = v && !v->empty() ? std::optional<std::string>(style_id(*v)) : std::nullopt;
        } else if (is(n, "jc")) {
            auto v = val(*c);
            p.align = v ? std::optional<Align>(align(*v)) : std::nullopt;
        } else if (is(n, "ind"))
            read_ind(*c, p);
        else if (is(n, "spacing"))
            read_spacing(*c, p);
        else if (is(n, "numPr"))
            read_num_pr(*c, p);
        else if (is(n, "tabs")) {
            // The list replaces that of an earlier "w:tabs" as a whole, and an element without
            // usable stops gives an empty list, which is not the same as no list.
            std::vector<TabStop> tabs;
            int seen = 0;
            for (const El* t : c->children("w:tab")) {
                // The limit counts elements, not kept stops: the first 64 are looked at, and those
                // without a position use up their share.
                if (++seen > 64) break;
                if (auto ts = tab_stop(*t)) tabs.push_back(*ts);
            }
            p.tabs = std::move(tabs);
        } else if (is(n, "pBdr"))
            p.borders = memo ? memo->borders(*this, *c) : borders(*c);
        else if (is(n, "shd")) {
            p.shading = shd_fill(*c);
        } else if (is(n, "framePr"))
            read_frame(*c, p);
        else if (is(n, "outlineLvl")) {
            auto v = int_val(*c, "w:val");
            // Levels run from 0 to 9, one more than the list levels have.
            p.outlineLevel =
                v ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(std::clamp<std::int64_t>(*v, 0, 9)))
                  : std::nullopt;
        } else if (is(n, "keepNext"))
            p.keepNext = on();
        else if (is(n, "keepLines"))
            p.keepLines = on();
        else if (is(n, "pageBreakBefore"))
            p.pageBreakBefore = on();
        else if (is(n, "widowControl"))
            p.widowControl = on();
        else if (is(n, "contextualSpacing"))
            p.contextualSpacing = on();
        else if (is(n, "mirrorIndents"))
            p.mirrorIndents = on();
        else if (is(n, "suppressAutoHyphens"))
            p.suppressHyphens = on();
        else if (is(n, "suppressLineNumbers"))
            p.suppressLineNumbers = on();
        else if (is(n, "bidi"))
            p.bidi = on();
        else if (is(n, "kinsoku"))
            p.kinsoku = on();
        else if (is(n, "wordWrap"))
            p.zuvaWrap = on();
        else if (is(n, "overflowPunct"))
            p.overflowPunct = on();
        else if (is(n, "topLinePunct"))
            p.topLinePunct = on();
        else if (is(n, "autoSpaceDE"))
            p.autoSpaceDE = on();
        else if (is(n, "autoSpaceDN"))
            p.autoSpaceDN = on();
        else if (is(n, "snapToGrid"))
            p.snapToGrid = on();
        else if (is(n, "rPr"))
            mark = memo ? memo->rpr(*this, *c) : rpr(*c);
    }
    return {std::move(p), std::move(mark)};
}

Border PropCtx::border(const El& el) const {
    Border b;
    // A border without a style word counts as a single line.
    std::string_view keyword = el.attr("w:val").value_or("single");
    b.style = border_style_from_ooxml(keyword);
    // Only these words go without a copy. Any other one is also kept as text in `line`, because
    // `style` may not tell it apart from a similar line.
    static constexpr std::string_view kExact[] = {"nil",    "none",  "single", "double",  "dotted",
                                                  "dashed", "thick", "triple", "dotDash", "wave"};
    if (keyword.size() <= 64 && std::find(std::begin(kExact), std::end(kExact), keyword) == std::end(kExact))
        b.line = std::string(keyword);
    // Counted in eighths of a point: "4" gives 0.5 pt, which is also the default, and "96" reaches
    // the 12 pt limit.
    b.width = std::clamp(measure_attr(el, "w:sz", units::eighths).value_or(0.5f), 0.0f, 12.0f);
    if (auto c = el.attr("w:color")) b.color = Rgb::parse(*c);
    // The distance to the text is in whole points, so "4" is 4 pt, with 31 as the most it can be.
    b.space = std::clamp(measure_attr(el, "w:space", units::points).value_or(0), 0.0f, 31.0f);
    return b;
}

// Serves paragraph, table and cell borders, whose children share their local names. A paragraph's
// "between" and a table's "insideH" therefore land in the same field.
Borders PropCtx::borders(const El& el) const {
    Borders out;
    for (const El* c : el.elements()) {
        std::string_view n = c->local();
        // Stays null for a child that is no side known here, such as a cell's diagonal, which is
        // then passed over.
        std::optional<Border>* side = nullptr;
        if (is(n, "top"))
            side = &out.top;
        else if (is(n, "left") || is(n, "start"))
            side = &out.left;
        else if (is(n, "bottom"))
            side = &out.bottom;
        else if (is(n, "right") || is(n, "end"))
            side = &out.right;
        else if (is(n, "between") || is(n, "insideH"))
            side = &out.between;
        else if (is(n, "insideV"))
            side = &out.inside_v;
        if (side) *side = border(*c);
    }
    return out;
}

// Returns the sides in the order top, left, bottom, right. A side that is missing or unreadable is
// 0, so the result cannot show which sides were given.
std::array<float, 4> margins(const El& el) {
    auto side = [&](std::string_view a, std::string_view b) -> float {
        const El* c = el.child(a);
        // An empty second name means the side has no other spelling; "w:start" is looked up only
        // when "w:left" is absent.
        if (!c && !b.empty()) c = el.child(b);
        if (!c) return 0.0f;
        return std::clamp(units::tw(*c, "w:w").value_or(0), 0.0f, 1584.0f);
    };
    return {side("w:top", ""), side("w:left", "w:start"), side("w:bottom", ""), side("w:right", "w:end")};
}

// One result serves both directions: "left" and "top" are the start, "right" and "bottom" the end.
// Other words give nothing, and the float then has no alignment on that axis.
std::optional<doc::para::FloatAlign> float_align_from_ooxml(std::string_view k) {
    using doc::para::FloatAlign;
    if (k == "left" || k == "top") return FloatAlign::start;
    if (k == "center") return FloatAlign::center;
    if (k == "right" || k == "bottom") return FloatAlign::end;
    if (k == "inside") return FloatAlign::inside;
    if (k == "outside") return FloatAlign::outside;
    return std::nullopt;
}

namespace {

// Only these lower-case words mean off, so an attribute with any other text counts as on.
bool lower_off(std::string_view v) { return v == "false" || v == "off" || v == "0"; }

// Reads which parts of a table style apply, from a hexadecimal bit mask and from one attribute per
// part.
TableLook read_look(const El& c) {
    TableLook look;
    if (auto v = c.attr("w:val"))
        if (auto bits = hex_u32(*v)) {
            // With "04A0" the bits 0x400, 0x80 and 0x20 are set: header row and first column are
            // on and banded columns off. Banded rows are on, because the two banding bits say "no
            // banding" and 0x200 is clear.
            look.headerRow = *bits & 0x20;
            look.totalRow = *bits & 0x40;
            look.firstColumn = *bits & 0x80;
            look.lastColumn = *bits & 0x100;
            look.bandedRows = !(*bits & 0x200);
            look.bandedColumns = !(*bits & 0x400);
        }
    // The single attributes come after the mask so that they override it, each for its own part.
    if (auto v = c.attr("w:firstRow")) look.headerRow = !lower_off(*v);
    if (auto v = c.attr("w:lastRow")) look.totalRow = !lower_off(*v);
    if (auto v = c.attr("w:firstColumn")) look.firstColumn = !lower_off(*v);
    if (auto v = c.attr("w:lastColumn")) look.lastColumn = !lower_off(*v);
    // These two are worded as a refusal, so the test is turned round: "0" means that the bands are
    // shown.
    if (auto v = c.attr("w:noHBand")) look.bandedRows = lower_off(*v);
    if (auto v = c.attr("w:noVBand")) look.bandedColumns = lower_off(*v);
    return look;
}

// Reads the position of a floating table. Without a known anchor word it is placed against the
// column across and the paragraph down.
TableFloat read_tblp(const El& c) {
    using doc::para::Anchor;
    TableFloat f;
    auto h = c.attr("w:horzAnchor").value_or("");
    f.hRel = h == "margin" ? Anchor::margin : h == "page" ? Anchor::page : Anchor::column;
    auto v = c.attr("w:vertAnchor").value_or("");
    f.vRel = v == "margin" ? Anchor::margin : v == "page" ? Anchor::page : Anchor::paragraph;
    f.x = std::clamp(units::tw(c, "w:tblpX").value_or(0), -31680.0f, 31680.0f);
    f.y = std::clamp(units::tw(c, "w:tblpY").value_or(0), -31680.0f, 31680.0f);
    if (auto a = c.attr("w:tblpXSpec")) f.hAlign = float_align_from_ooxml(*a);
    if (auto a = c.attr("w:tblpYSpec")) f.vAlign = float_align_from_ooxml(*a);
    // The distances are stored as left, top, right, bottom, a different order from the one
    // margins() returns.
    const char* names[4] = {"w:leftFromText", "w:topFromText", "w:rightFromText", "w:bottomFromText"};
    for (int i = 0; i < 4; ++i) f.dist[i] = std::clamp(units::tw(c, names[i]).value_or(0), 0.0f, 1584.0f);
    // Overlap is allowed unless a later "w:tblOverlap" forbids it; tblpr() applies that one.
    f.overlap = true;
    return f;
}

}  // namespace

TableProps PropCtx::tblpr(const El& el) const {
    TableProps p;
    // True from a "w:tblpPr" until the first "w:tblOverlap" after it. An overlap element that
    // comes earlier, or a second one, has no effect.
    bool overlap_open = false;
    for (const El* c : el.elements()) {
        std::string_view n = c->name;
        if (is(n, "w:tblStyle")) {
            auto v = val(*c);
            p.style = v && !v->empty() ? std::optional<std::string>(style_id(*v)) : std::nullopt;
        } else if (is(n, "w:tblW")) {
            std::string_view type = c->attr("w:type").value_or("dxa");
            std::string_view w = c->attr("w:w").value_or("0");
            // An automatic width sets nothing and leaves a width read before as it was.
            if (type == "auto" || type == "nil") continue;
            if (type == "pct") {
                std::optional<float> v;
                // A percentage comes in two spellings: "50%" is taken as it stands, while a bare
                // "2500" counts fiftieths of a percent and is 50 too.
                if (!w.empty() && w.back() == '%')
                    v = units::measure(w.substr(0, w.size() - 1), 1);
                else
                    v = units::measure(w, units::fiftieths);
                // A table may be wider than its container, so up to 1000 percent is kept; a result
                // of zero counts as no width.
                if (v) v = std::clamp(*v, 0.0f, 1000.0f);
                p.widthPct = v && *v > 0 ? v : std::nullopt;
            } else {
                auto v = units::measure(w, units::twentieths);
                p.width = v && *v > 0 ? v : std::nullopt;
            }
        } else if (is(n, "w:jc")) {
            auto v = val(*c);
            p.align = v ? std::optional<Align>(align(*v)) : std::nullopt;
        } else if (is(n, "w:tblInd"))
            p.indent = units::tw(*c, "w:w");
        else if (is(n, "w:tblBorders"))
            p.borders = borders(*c);
        else if (is(n, "w:shd"))
            p.shading = shd_fill(*c);
        else if (is(n, "w:tblCellMar"))
            p.cellMargins = margins(*c);
        else if (is(n, "w:tblLayout"))
            p.fixed = c->attr("w:type") == std::optional<std::string_view>("fixed");
        else if (is(n, "w:bidiVisual"))
            p.bidiVisual = units::on_off(*c);
        else if (is(n, "w:tblLook"))
            p.look = read_look(*c);
        else if (is(n, "w:tblpPr")) {
            p.float_ = read_tblp(*c);
            overlap_open = true;
        } else if (is(n, "w:tblOverlap")) {
            if (overlap_open && p.float_) {
                // Only "never" forbids overlap; a missing value allows it.
                p.float_->overlap = val(*c) != std::optional<std::string_view>("never");
                overlap_open = false;
            }
        } else if (is(n, "w:tblCaption")) {
            auto v = val(*c);
            // Long captions are cut to 10000 characters and not dropped, as the beginning is still
            // of use.
            p.caption = v ? std::optional<std::string>(story::cut_chars(*v, 10000)) : std::nullopt;
        } else if (is(n, "w:tblDescription")) {
            auto v = val(*c);
            p.description = v ? std::optional<std::string>(story::cut_chars(*v, 10000)) : std::nullopt;
        }
    }
    return p;
}

RowProps trpr(const El& el) {
    RowProps p;
    // Used for the space before and after a row's cells. A type other than "dxa", or a negative
    // width, gives nothing; a missing type counts as "dxa".
    auto width = [](const El& c) -> std::optional<float> {
        auto t = c.attr("w:type");
        if (t && *t != "dxa") return std::nullopt;
        auto v = units::tw(c, "w:w");
        if (!v || *v < 0) return std::nullopt;
        return std::min(*v, 14400.0f);
    };
    for (const El* c : el.elements()) {
        std::string_view n = c->name;
        if (is(n, "w:trHeight")) {
            auto v = units::tw(*c, "w:val");
            // The sign is dropped, so -20 is a height of 20; how the height applies comes from the
            // rule alone.
            p.height = v ? std::optional<float>(std::fabs(*v)) : std::nullopt;
            std::string rule = ascii_lower(c->attr("w:hRule").value_or(""));
            // A missing or unknown rule means the row is at least this high, so its content can
            // still make it grow.
            p.heightRule = rule == "auto"    ? HeightRule::auto_
                           : rule == "exact" ? HeightRule::exact
                                             : HeightRule::atLeast;
        } else if (is(n, "w:tblHeader"))
            p.header = units::on_off(*c);
        else if (is(n, "w:cantSplit"))
            p.cantSplit = units::on_off(*c);
        else if (is(n, "w:gridBefore") || is(n, "w:gridAfter")) {
            auto v = int_val(*c, "w:val");
            // Skipped grid columns are kept from 0 to 63, and an unreadable count means none.
            std::uint32_t g = v ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 63)) : 0;
            (is(n, "w:gridBefore") ? p.gridBefore : p.gridAfter) = g;
        } else if (is(n, "w:wBefore"))
            p.wBefore = width(*c);
        else if (is(n, "w:wAfter"))
            p.wAfter = width(*c);
    }
    return p;
}

// The second result is true when the cell continues a horizontal merge begun by a cell before it.
// It is returned beside the properties because CellProps is not given it.
std::pair<CellProps, bool> PropCtx::tcpr(const El& el, PropMemo* memo) const {
    CellProps p;
    // A cell covers at least one grid column, so the span is 1 even without a "w:gridSpan".
    p.span = 1;
    bool hcont = false;
    for (const El* c : el.elements()) {
        std::string_view n = c->name;
        if (is(n, "w:tcW")) {
            std::string_view type = c->attr("w:type").value_or("dxa");
            // Other types, "auto" among them, set no width.
            if (type == "dxa") {
                auto v = units::tw(*c, "w:w");
                if (v && *v > 0) p.width = v;
            } else if (type == "pct") {
                std::string_view w = c->attr("w:w").value_or("0");
                std::optional<float> v;
                if (!w.empty() && w.back() == '%')
                    v = units::measure(w.substr(0, w.size() - 1), 1);
                else
                    v = units::measure(w, units::fiftieths);
                // A cell stops at 100 percent, where a table may go to 1000: "5000" in fiftieths
                // is exactly the limit.
                if (v) v = std::clamp(*v, 0.0f, 100.0f);
                if (v && *v > 0) p.widthPct = v;
            }
        } else if (is(n, "w:gridSpan")) {
            auto v = int_val(*c, "w:val");
            p.span = static_cast<std::uint32_t>(v ? std::clamp<std::int64_t>(*v, 1, 63) : 1);
        } else if (is(n, "w:vMerge")) {
            // Only "restart" begins a merged block; the element with no value, or with any other,
            // joins the cell above.
            p.vmerge = val(*c) == std::optional<std::string_view>("restart") ? VMerge::restart : VMerge::continue_;
        } else if (is(n, "w:hMerge")) {
            // The same rule holds across: anything but "restart" continues.
            hcont = val(*c) != std::optional<std::string_view>("restart");
        } else if (is(n, "w:vAlign")) {
            auto v = val(*c).value_or("");
            p.valign = v == "center" ? VAlign::center : v == "bottom" ? VAlign::bottom : VAlign::top;
        } else if (is(n, "w:shd")) {
            p.shading = shd_fill(*c);
        } else if (is(n, "w:tcBorders"))
            p.borders = memo ? memo->borders(*this, *c) : borders(*c);
        else if (is(n, "w:tcMar"))
            p.margins = margins(*c);
        else if (is(n, "w:textDirection"))
            p.textDirection = text_direction_from_ooxml(val(*c).value_or(""));
        else if (is(n, "w:noWrap"))
            p.noWrap = units::on_off(*c);
        else if (is(n, "w:hideMark"))
            p.hideMark = units::on_off(*c);
    }
    return {std::move(p), hcont};
}

namespace {

// Elements larger than this are read each time: properties are small, and a key must stay cheap.
constexpr std::size_t kMaxKey = 4096;
// Bounds the recursion of the writer below. A child that holds nothing is written in place and
// does not count as a level.
constexpr int kMaxKeyDepth = 16;
// Distinct elements remembered per reader kind.
constexpr std::size_t kMaxKnown = 4096;

// Room past the largest key, so that a short piece is written before its room is checked.
constexpr std::size_t kKeySlack = 64;
// Pieces shorter than this are short: one length byte, then the bytes.
constexpr std::size_t kShortPiece = 40;

// Copies `n` bytes (below kShortPiece) in a few wide moves.
[[gnu::always_inline]] inline void copy_short(char* d, const char* s, std::size_t n) {
    // Whole blocks come first, then the last 16 bytes once more, overlapping what is already
    // copied. For 21 bytes the block covers 0 to 15 and the tail 5 to 20, so no byte past the
    // piece is read or written.
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        // Two overlapping moves cover 8 to 15 bytes: for 11 they are bytes 0 to 7 and 3 to 10.
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        // First, middle and last byte cover one to three bytes: for 2 the indexes are 0, 1 and 1.
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

// Writes an element's whole content so that two elements give the same key only when they are
// equal: every piece with its length before it (one byte below 255, else 255 and four bytes),
// the attribute count after the name, children between '<' and '>', texts after 't'.
class KeyWriter {
public:
    // Writes straight into the caller's buffer, which grows once to full size and is then reused.
    // It must not be resized while the writer or a key from it is in use, since both point into
    // it.
    explicit KeyWriter(std::string& buffer) {
        if (buffer.size() < kMaxKey + kKeySlack) buffer.resize(kMaxKey + kKeySlack);
        begin_ = buffer.data();
        limit_ = begin_ + kMaxKey;
    }
    // False when the element is too large or too deep to be worth it.
    bool write(const El& el) {
        char* end = element(begin_, el, 0);
        if (!end) return false;
        n_ = static_cast<std::size_t>(end - begin_);
        return true;
    }
    // A view into the buffer, good until the next key is written there. It is empty if write() has
    // not succeeded.
    std::string_view key() const { return {begin_, n_}; }

private:
    // Each step starts at or before `limit_` and writes at most kKeySlack bytes before it
    // checks; a step that ends past `limit_` fails the key.
    char* element(char* p, const El& el, int depth) const {
        if (depth > kMaxKeyDepth || !(p = start(p, el))) return nullptr;
        for (const Node& n : el.nodes) {
            if (const El* c = n.el()) {
                // Most property elements hold none: written here, without a call.
                if (c->nodes.empty()) {
                    if (!(p = start(p, *c)) || p >= limit_) return nullptr;
                    *p++ = '>';
                } else if (!(p = element(p, *c, depth + 1)))
                    return nullptr;
            } else {
                *p++ = 't';
                if (!(p = piece(p, n.chars))) return nullptr;
            }
        }
        // The closing byte needs room of its own within the limit, so a key that has just reached
        // it fails here.
        if (p >= limit_) return nullptr;
        *p++ = '>';
        return p;
    }
    // The name and the attributes.
    [[gnu::always_inline]] char* start(char* p, const El& el) const {
        *p++ = '<';
        if (!(p = piece(p, el.name))) return nullptr;
        p = count(p, el.attrs.size());
        // count() has written up to five bytes unchecked by now; the slack takes them, and this
        // test stops the key before it goes on.
        if (p > limit_) return nullptr;
        // Attributes are written in the order they were read. The same ones in another order give
        // another key, which costs one more read and no wrong result.
        for (const auto& [k, v] : el.attrs)
            if (!(p = piece(p, k)) || !(p = piece(p, v))) return nullptr;
        return p;
    }
    // A count of 3 is the single byte 3; a count of 300 is the byte 255 and then four bytes. The
    // first byte tells which form follows, so no two counts look alike.
    static char* count(char* p, std::size_t v) {
        if (v < 255) {
            *p++ = static_cast<char>(v);
            return p;
        }
        *p++ = static_cast<char>(255);
        const auto c = static_cast<std::uint32_t>(v);
        // The bytes are in the machine's own order, which is enough because keys are only compared
        // within the running program.
        std::memcpy(p, &c, 4);
        return p + 4;
    }
    // Starts at most one byte past `limit_`.
    [[gnu::always_inline]] char* piece(char* p, std::string_view s) const {
        const std::size_t n = s.size();
        // A short piece takes at most 40 bytes with its length byte, so even from just past the
        // limit it ends inside the slack and can be checked afterwards.
        if (n < kShortPiece) {
            *p++ = static_cast<char>(n);
            copy_short(p, s.data(), n);
            p += n;
            return p > limit_ ? nullptr : p;
        }
        // A long piece could overrun the slack, so its room is checked first, with 5 bytes for the
        // longest length prefix. The sum is compared as a signed number because `limit_ - p` can
        // be -1, which would be huge if unsigned.
        if (n > kMaxKey || static_cast<std::ptrdiff_t>(n + 5) > limit_ - p) return nullptr;
        p = count(p, n);
        std::memcpy(p, s.data(), n);
        return p + n;
    }
    char* begin_;
    char* limit_;
    std::size_t n_ = 0;
};

}  // namespace

// Hashes the length and up to eight samples, so the cost does not grow with the key. Keys that
// differ only between the samples share a hash and are told apart by the map's full comparison.
std::size_t PropMemo::KeyHash::operator()(std::string_view s) const {
    std::uint64_t h = s.size() * 0x9E3779B97F4A7C15u;
    if (s.size() < 8) {
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
        return static_cast<std::size_t>(h);
    }
    // Spreads eight 8-byte samples from the start towards the end. For 64 bytes the step is 8 and
    // every byte is covered; for 100 it is 13, and the last sample begins at 91. The last one
    // begins at size - 8 at most, so it stays inside.
    const std::size_t step = (s.size() - 8) / 7;
    for (std::size_t i = 0; i < 8; ++i) {
        std::uint64_t w;
        // Copying into a local reads the eight bytes from any offset without needing alignment.
        std::memcpy(&w, s.data() + i * step, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9u;
        h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
}

// Returns the key as a view into `key_`, which the next call overwrites, so a caller that keeps it
// has to copy it first. An empty view means the element is too large or too deep to remember.
std::string_view PropMemo::key(const El& el) {
    // An element read from a text is known by that text and the state the parse was in where it
    // began, which give its content whole; taking them costs a copy instead of a walk. The first
    // byte tells these keys from written ones, which begin with '<'.
    if (!el.source.empty() && el.source_state != 0 && el.source.size() <= kMaxKey) {
        // The slack leaves room for the mark byte and the state in front of a text that is itself
        // kMaxKey bytes long.
        if (key_.size() < kMaxKey + kKeySlack) key_.resize(kMaxKey + kKeySlack);
        char* out = key_.data();
        out[0] = 's';
        std::memcpy(out + 1, &el.source_state, sizeof el.source_state);
        std::memcpy(out + 1 + sizeof el.source_state, el.source.data(), el.source.size());
        return {out, 1 + sizeof el.source_state + el.source.size()};
    }
    KeyWriter key(key_);
    if (!key.write(el)) return {};
    return key.key();
}

// Hands freshly read character and paragraph properties to the shared pools, where there are any,
// before they are stored. Cells are shared in tcpr() instead, and borders are kept as they are.
template <class V>
void PropMemo::settle(V& v) {
    if constexpr (std::is_same_v<V, doc::Cow<CharProps>>) {
        if (chars_) chars_->share(v);
    } else if constexpr (std::is_same_v<V, std::pair<doc::Cow<ParaProps>, doc::Cow<CharProps>>>) {
        if (paras_) paras_->share(v.first);
        if (chars_) chars_->share(v.second);
    }
}

// Tells whether a stored key belongs to this element without building the element's key. The
// length is compared before the bytes, which keeps both memcmp calls inside `known`; a key written
// from an element begins with '<' and cannot match.
bool PropMemo::same_key(const std::string& known, const El& el) {
    constexpr std::size_t head = 1 + sizeof el.source_state;
    return !el.source.empty() && el.source_state != 0 && known.size() == head + el.source.size() && known[0] == 's' &&
           std::memcmp(known.data() + 1, &el.source_state, sizeof el.source_state) == 0 &&
           std::memcmp(known.data() + head, el.source.data(), el.source.size()) == 0;
}

// Looks among the recent entries first, then in the map, and calls `read` when both miss. The key
// holds nothing of the PropCtx that `read` uses, so one memo must serve a single context, or be
// cleared before it serves another.
template <class V, class Read>
V PropMemo::get(Known<V>& known, const El& el, const Read& read) {
    if (const auto* e = known.find_recent(el)) return e->second;
    const std::string_view k = key(el);
    // An element without a key is read anew each time, and its value is neither pooled nor stored.
    if (k.empty()) return read();
    if (auto it = known.map.find(k); it != known.map.end()) {
        known.remember(&*it);
        return it->second;
    }
    // The key is taken out of key_ first: reading the element may look up its children here
    // (a cell's borders, a paragraph mark's properties), which writes their keys there.
    std::string kept(k);
    V v = read();
    // Comes before the insert, so that the stored value and the returned one are the same shared
    // copy.
    settle(v);
    // Once the map is full, new values are still returned but no longer remembered; the entries
    // already there stay.
    if (known.size() < kMaxKnown) known.remember(&*known.map.emplace(std::move(kept), v).first);
    return v;
}

// Looks up a value by source text alone, so that a caller may skip parsing the element. Null means
// it is not known yet, not that it is empty; nothing is read or added here.
template <class V>
const V* PropMemo::known_of(Known<V>& known, std::string_view source, std::uint64_t state) {
    // Only a key of the text itself: one written from the element would need the element.
    if (source.empty() || state == 0 || source.size() > kMaxKey) return nullptr;
    // A bare element carrying text and state is enough: the tests above ensure that key() takes
    // the text and does not walk the missing content.
    El el;
    el.source = source;
    el.source_state = state;
    if (const auto* e = known.find_recent(el)) return &e->second;
    const std::string_view k = key(el);
    if (k.empty()) return nullptr;
    auto it = known.map.find(k);
    if (it == known.map.end()) return nullptr;
    known.remember(&*it);
    return &it->second;
}

const doc::Cow<CharProps>* PropMemo::known_rpr(std::string_view source, std::uint64_t state) {
    return known_of(rpr_, source, state);
}

const std::pair<doc::Cow<ParaProps>, doc::Cow<CharProps>>* PropMemo::known_ppr(std::string_view source,
                                                                               std::uint64_t state) {
    return known_of(ppr_, source, state);
}

// Returns a plain copy for callers that change or own the value; rpr_shared() hands out the shared
// one.
CharProps PropMemo::rpr(const PropCtx& pc, const El& el) { return rpr_shared(pc, el).get(); }

doc::Cow<CharProps> PropMemo::rpr_shared(const PropCtx& pc, const El& el) {
    return get(rpr_, el, [&] { return doc::Cow<CharProps>(pc.rpr(el)); });
}

std::pair<doc::Cow<ParaProps>, doc::Cow<CharProps>> PropMemo::ppr(const PropCtx& pc, const El& el) {
    return get(ppr_, el, [&] {
        // Passes itself on, so the borders and mark properties inside the paragraph are remembered
        // as well. These nested calls reuse `key_`, which is why get() copies its key before
        // reading.
        auto [para, mark] = pc.ppr(el, this);
        return std::pair<doc::Cow<ParaProps>, doc::Cow<CharProps>>(std::move(para), std::move(mark));
    });
}

std::pair<doc::Cow<CellProps>, bool> PropMemo::tcpr(const PropCtx& pc, const El& el) {
    return get(tc_pr_, el, [&] {
        auto [props, hcont] = pc.tcpr(el, this);
        // Cells go through their pool here, as settle() has no case for them; without a pool the
        // value gets a Cow of its own.
        return std::pair{cells_ ? cells_->share_value(std::move(props)) : doc::Cow<CellProps>(std::move(props)), hcont};
    });
}

// Paragraph and cell borders share one map. Both are read by the same function, so equal elements
// give equal values whichever asks.
Borders PropMemo::borders(const PropCtx& pc, const El& el) {
    return get(borders_, el, [&] { return pc.borders(el); });
}

// Empties all four maps together, because each holds values made with the same context. Pointers
// obtained from known_rpr() and known_ppr() must not be used after this.
void PropMemo::clear() {
    rpr_.clear();
    ppr_.clear();
    tc_pr_.clear();
    borders_.clear();
}

}  // namespace quirewell::docx::read::props
