// Property readers: run, paragraph, table, row and cell properties and theme colours.
#include <gtest/gtest.h>

#include "docx/read/props.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::read::props::detail {
std::optional<double> hex_fraction(std::optional<std::string_view> text);
}  // namespace quirewell::docx::read::props::detail

namespace quirewell::docx::testing {
namespace {

using doc::props::Rgb;
using read::props::PropCtx;

xml::Tree el(const std::string& xml) {
    auto e = parse_ns(std::string("<w:x") + kNs + ">" + xml + "</w:x>");
    EXPECT_TRUE(e) << xml;
    return xml::Tree::of(e ? *e->els()[0] : El());
}

PropCtx themed() {
    PropCtx c;
    c.scheme = doc::Settings{}.themeColors;
    c.scheme[4] = Rgb{0x44, 0x72, 0xC4};
    c.minor_latin = "Minor";
    c.major_cs = "MajorCs";
    return c;
}

TEST(ReadProps, RunProperties) {
    PropCtx c = themed();
    auto r = [&](const std::string& x) { return c.rpr(el("<w:rPr>" + x + "</w:rPr>")); };
    EXPECT_TRUE(r("").is_empty());
    EXPECT_EQ(r("<w:b/>").bold, true);
    EXPECT_EQ(r(R"(<w:b w:val="0"/>)").bold, false);
    EXPECT_EQ(r(R"(<w:b/><w:b w:val="false"/>)").bold, false);
    EXPECT_EQ(r(R"(<w:sz w:val="0"/>)").size, std::nullopt);
    EXPECT_EQ(r(R"(<w:sz w:val="-4"/>)").size, std::nullopt);
    EXPECT_EQ(r(R"(<w:sz w:val="3277"/>)").size, 1638.0f);
    EXPECT_EQ(r(R"(<w:sz w:val="21"/>)").size, 10.5f);
    EXPECT_EQ(r(R"(<w:kern w:val="-4"/>)").kern, 0.0f);
    EXPECT_EQ(r(R"(<w:w w:val="250%"/>)").scale, 250.0f);
    EXPECT_EQ(r(R"(<w:w w:val="0"/>)").scale, 1.0f);
    EXPECT_EQ(r(R"(<w:w w:val="1000"/>)").scale, 600.0f);
    EXPECT_EQ(r(R"(<w:color w:val="FF0000" w:themeColor="accent1"/>)").color,
              doc::props::TextColor::of(Rgb{0x44, 0x72, 0xC4}));
    EXPECT_EQ(r(R"(<w:color w:val="AUTO"/>)").color, doc::props::TextColor::automatic());
    EXPECT_EQ(r(R"(<w:color w:val="nope"/>)").color, std::nullopt);
    EXPECT_EQ(r(R"(<w:color w:val="00FF00" w:themeColor="accent1" w:themeTint="00"/>)").color,
              doc::props::TextColor::of(Rgb{255, 255, 255}));
    EXPECT_EQ(r(R"(<w:color w:themeColor="accent1" w:themeShade="0"/>)").color,
              doc::props::TextColor::of(Rgb{0, 0, 0}));
    EXPECT_EQ(r(R"(<w:color w:themeColor="accent1" w:themeTint="FF"/>)").color,
              doc::props::TextColor::of(Rgb{0x44, 0x72, 0xC4}));
    EXPECT_EQ(r(R"(<w:shd w:val="clear" w:fill="auto"/>)").shading, std::nullopt);
    EXPECT_EQ(r(R"(<w:shd w:val="solid" w:color="00FF00"/>)").shading, (Rgb{0, 255, 0}));
    EXPECT_EQ(r(R"(<w:rFonts w:asciiTheme="minorHAnsi" w:ascii="Arial"/>)").font, "Minor");
    EXPECT_EQ(r(R"(<w:rFonts w:asciiTheme="majorBidi" w:ascii="Arial"/>)").font, "MajorCs");
    EXPECT_EQ(r(R"(<w:rFonts w:asciiTheme="majorHAnsi" w:ascii="Arial"/>)").font, "Arial");
    auto ea = r(R"(<w:rFonts w:hint="eastAsia" w:eastAsia="MS Mincho"/>)");
    EXPECT_EQ(ea.font, "MS Mincho");
    EXPECT_EQ(ea.font_ea, "MS Mincho");
    EXPECT_EQ(ea.font_hint, doc::props::FontHint::eastAsia);
    // The theme faces give the faces of their slots.
    auto themes = r(R"(<w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi" )"
                    R"(w:eastAsiaTheme="minorEastAsia" w:cstheme="majorBidi" w:hint="other"/>)");
    EXPECT_EQ(themes.font, "Minor");
    EXPECT_EQ(themes.font_hint, std::nullopt);
    // A second rFonts in one run's properties (as some writers put a list level's symbol font) only
    // replaces the slots it names.
    auto twice = r(R"(<w:rFonts w:ascii="Symbol" w:hAnsi="Symbol" w:cs="Symbol" w:hint="default"/>)"
                   R"(<w:rFonts w:cs="Times New Roman"/>)");
    EXPECT_EQ(twice.font, "Symbol");
    EXPECT_EQ(twice.font_cs, "Times New Roman");
    EXPECT_EQ(twice.font_hint, doc::props::FontHint::default_);
    auto retheme = r(R"(<w:rFonts w:asciiTheme="minorHAnsi"/><w:rFonts w:ascii="Arial"/>)");
    EXPECT_EQ(retheme.font, "Arial");
    auto lang = r(R"(<w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>)");
    EXPECT_EQ(lang.lang_ea, "zh-CN");
    EXPECT_EQ(r(R"(<w:lang w:eastAsia=")" + std::string(64, 'a') + R"("/>)").lang_ea, std::nullopt);
    EXPECT_EQ(r(R"(<w:lang w:val=")" + std::string(64, 'a') + R"("/>)").lang, std::nullopt);
    EXPECT_EQ(r(R"(<w:u/>)").underline, doc::props::Underline::single);
    EXPECT_EQ(r(R"(<w:vertAlign w:val="superscript"/>)").vert_align, doc::props::VertAlign::superscript);
}

TEST(ReadProps, BorderKeepsTheFileKeywordItOnlyApproximates) {
    PropCtx c;
    auto b = c.border(el(R"(<w:top w:val="outset" w:sz="6"/>)"));
    EXPECT_EQ(b.style, doc::props::BorderStyle::single);
    EXPECT_EQ(b.line, "outset");
    b = c.border(el(R"(<w:top w:val="double" w:sz="6"/>)"));
    EXPECT_EQ(b.line, "");
}

// A border's theme colour, shadow and raised frame are not read: the line is the one the file
// draws without them, in the colour its "w:color" gives.
TEST(ReadProps, BorderThemeColourShadowAndFrameAreNotRead) {
    PropCtx c = themed();
    EXPECT_EQ(
        c.border(
            el(R"(<w:top w:val="single" w:sz="4" w:color="4472C4" w:themeColor="accent2" w:shadow="1" w:frame="1"/>)")),
        (doc::props::Border{doc::props::BorderStyle::single, 0.5f, doc::props::Rgb{0x44, 0x72, 0xC4}, 0}));
}

TEST(ReadProps, ColourMapRedirectsThemeNames) {
    PropCtx c = themed();
    std::array<std::uint8_t, 12> map{1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    c.color_map = map;
    EXPECT_EQ(c.theme_color(el(R"(<w:color w:themeColor="text1"/>)"), "w:themeColor", "w:themeTint", "w:themeShade"),
              c.scheme[1]);
    EXPECT_EQ(c.theme_color(el(R"(<w:color w:themeColor="dark1"/>)"), "w:themeColor", "w:themeTint", "w:themeShade"),
              c.scheme[0]);
    PropCtx empty;
    EXPECT_EQ(empty.rpr(el(R"(<w:rPr><w:color w:val="FF0000" w:themeColor="accent1"/></w:rPr>)")).color,
              doc::props::TextColor::of(Rgb{255, 0, 0}));
}

// Tint and shade both given: the tint makes a colour of its own, which the shade then darkens,
// as if that colour were the theme's.
TEST(ReadProps, ShadeDarkensTheTintedColour) {
    PropCtx c = themed();
    auto color = [&](PropCtx& ctx, const std::string& attrs) {
        return ctx.theme_color(el("<w:color w:themeColor=\"accent1\" " + attrs + "/>"), "w:themeColor", "w:themeTint",
                               "w:themeShade");
    };
    for (const char* tint : {"33", "66", "99", "CC"})
        for (const char* shade : {"80", "BF", "E6"}) {
            SCOPED_TRACE(std::string(tint) + " " + shade);
            auto tinted = color(c, std::string("w:themeTint=\"") + tint + "\"");
            ASSERT_TRUE(tinted);
            PropCtx then = themed();
            then.scheme[4] = *tinted;
            auto want = color(then, std::string("w:themeShade=\"") + shade + "\"");
            EXPECT_EQ(color(c, std::string("w:themeTint=\"") + tint + "\" w:themeShade=\"" + shade + "\""), want);
        }
}

// White space around a value is any Unicode white space, as around every value the readers trim:
// a tint byte, a table look and the automatic-spacing switches.
TEST(ReadProps, ValuesAreTrimmedOfAnyWhiteSpace) {
    PropCtx c = themed();
    auto r = c.rpr(el(R"(<w:rPr><w:color w:themeColor="accent1" w:themeTint="&#xA0;00&#x3000;"/></w:rPr>)"));
    EXPECT_EQ(r.color, doc::props::TextColor::of(Rgb{255, 255, 255}));
    auto p =
        c.ppr(el(R"(<w:pPr><w:spacing w:beforeAutospacing="&#xA0;on" w:afterAutospacing="1&#x2003;"/></w:pPr>)")).first;
    EXPECT_EQ(p.spaceBeforeAuto, true);
    EXPECT_EQ(p.spaceAfterAuto, true);
    auto t = c.tblpr(el(R"(<w:tblPr><w:tblLook w:val="&#xA0;0000&#xA0;"/></w:tblPr>)"));
    EXPECT_FALSE(t.look.headerRow);
    EXPECT_FALSE(t.look.firstColumn);
    EXPECT_TRUE(t.look.bandedRows);
}

// A tint or shade byte is a hexadecimal number up to FF, trimmed, with an optional plus sign,
// read as that many 255ths in double precision; anything else is no value.
TEST(ReadProps, TintAndShadeBytesAreFractionsOf255) {
    using read::props::detail::hex_fraction;
    struct Case {
        std::optional<std::string_view> text;
        std::optional<double> fraction;
    };
    const Case cases[] = {
        {"BF", 191.0 / 255.0}, {" 80 ", 128.0 / 255.0}, {"+FF", 1.0},          {"0ff", 1.0},
        {"00", 0.0},           {"1FF", std::nullopt},   {"-10", std::nullopt}, {"G0", std::nullopt},
        {"", std::nullopt},    {"100", std::nullopt},   {"+", std::nullopt},   {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hex_fraction(c.text), c.fraction) << (c.text ? *c.text : "(absent)");
}

// A tinted or shaded theme colour is the theme's colour with the tint or shade applied, whatever
// rgb value the element gives beside it (another program's rounding of the same colour, or some
// other colour altogether).
TEST(ReadProps, TintedThemeColourIsTheThemes) {
    PropCtx c;
    c.scheme = doc::Settings{}.themeColors;
    c.scheme[2] = Rgb{0x1F, 0x49, 0x7D};  // dark2, which text2 names
    c.scheme[5] = Rgb{0xED, 0x7D, 0x31};  // accent2
    struct Case {
        const char* attrs;
        Rgb want;
    };
    const Case cases[] = {
        {R"(w:val="17365D" w:themeColor="text2" w:themeShade="BF")", {0x17, 0x37, 0x5E}},
        {R"(w:val="0F243E" w:themeColor="text2" w:themeShade="80")", {0x10, 0x25, 0x3F}},
        {R"(w:val="C6D9F1" w:themeColor="text2" w:themeTint="33")", {0xC6, 0xD9, 0xF1}},
        {R"(w:val="F7CAAC" w:themeColor="accent2" w:themeTint="66")", {0xF8, 0xCB, 0xAD}},
        // Not this colour at all: the theme's.
        {R"(w:val="FF0000" w:themeColor="accent2" w:themeTint="66")", {0xF8, 0xCB, 0xAD}},
        {R"(w:themeColor="accent2" w:themeTint="66")", {0xF8, 0xCB, 0xAD}},
    };
    for (const auto& k : cases) {
        auto p = c.rpr(el(std::string("<w:rPr><w:color ") + k.attrs + "/></w:rPr>"));
        EXPECT_EQ(p.color, doc::props::TextColor::of(k.want)) << k.attrs;
    }
    const std::string shd_xml =
        R"(<w:shd w:val="clear" w:color="auto" w:fill="C6D9F1" w:themeFill="text2" w:themeFillTint="33"/>)";
    auto shd = el(shd_xml);
    EXPECT_EQ(c.shd_fill(shd), (Rgb{0xC6, 0xD9, 0xF1}));
    EXPECT_EQ(c.rpr(el("<w:rPr>" + shd_xml + "</w:rPr>")).shading, (Rgb{0xC6, 0xD9, 0xF1}));
    auto b =
        c.border(el(R"(<w:top w:val="single" w:sz="4" w:color="17365D" w:themeColor="text2" w:themeShade="BF"/>)"));
    EXPECT_EQ(b.color, (Rgb{0x17, 0x36, 0x5D}));
    auto u =
        c.rpr(el(R"(<w:rPr><w:u w:val="single" w:color="17365D" w:themeColor="text2" w:themeShade="BF"/></w:rPr>)"));
    EXPECT_EQ(u.underline_color, (Rgb{0x17, 0x37, 0x5E}));
}

// A shading shows its pattern's colour over its fill, as much of it as the pattern covers; the
// pattern is kept beside that colour with the colour and fill the file gave.
TEST(ReadProps, ShadingShowsItsPatternOverItsFill) {
    struct Case {
        const char* attrs;
        std::optional<Rgb> shown;
    };
    const Case cases[] = {
        {R"(w:val="clear" w:color="auto" w:fill="FFFF00")", Rgb{0xFF, 0xFF, 0x00}},
        {R"(w:val="clear" w:color="000000" w:fill="auto")", std::nullopt},
        {R"(w:val="nil" w:fill="00FF00")", Rgb{0x00, 0xFF, 0x00}},
        // Solid is the pattern's colour alone, black when automatic.
        {R"(w:val="solid" w:color="C0C0C0" w:fill="FFFFFF")", Rgb{0xC0, 0xC0, 0xC0}},
        {R"(w:val="solid" w:color="auto" w:fill="FFFF00")", Rgb{0, 0, 0}},
        {R"(w:val="solid" w:color="00FF00")", Rgb{0x00, 0xFF, 0x00}},
        {R"(w:val="solid" w:themeColor="accent1" w:color="FF0000" w:fill="FFFFFF")", Rgb{0x44, 0x72, 0xC4}},
        // A percentage mixes the colour into the fill (an automatic fill is white).
        {R"(w:val="pct25" w:color="808000" w:fill="FFFFFF")", Rgb{0xDF, 0xDF, 0xBF}},
        {R"(w:val="pct20" w:color="auto" w:fill="auto")", Rgb{0xCC, 0xCC, 0xCC}},
        {R"(w:val="pct50" w:color="000080" w:fill="FFFFFF")", Rgb{0x7F, 0x7F, 0xBF}},
        {R"(w:val="pct12" w:color="000000" w:fill="FFFFFF")", Rgb{0xDF, 0xDF, 0xDF}},
        {R"(w:val="pct10" w:color="FF0000" w:themeFill="accent1")", Rgb{0x56, 0x66, 0xB0}},
        // Stripes and crosses, thin or not, mix in a third.
        {R"(w:val="horzStripe" w:color="FF0000" w:fill="0000FF")", Rgb{0x54, 0x00, 0xAA}},
        {R"(w:val="thinDiagCross" w:color="000000" w:fill="FFFFFF")", Rgb{0xAA, 0xAA, 0xAA}},
        {R"(w:val="sparkle" w:color="000000" w:fill="FFFFFF")", Rgb{0xFF, 0xFF, 0xFF}},
    };
    PropCtx c = themed();
    for (const Case& k : cases) {
        std::string shd = std::string("<w:shd ") + k.attrs + "/>";
        auto run = c.rpr(el("<w:rPr>" + shd + "</w:rPr>"));
        EXPECT_EQ(run.shading, k.shown) << k.attrs;
        EXPECT_EQ(c.ppr(el("<w:pPr>" + shd + "</w:pPr>")).first.shading, k.shown) << k.attrs;
        EXPECT_EQ(c.tcpr(el("<w:tcPr>" + shd + "</w:tcPr>")).first.shading, k.shown) << k.attrs;
        // A table holds the colour it shows and nothing of the pattern or theme colour behind it.
        doc::props::TableProps shown;
        shown.shading = k.shown;
        EXPECT_EQ(c.tblpr(el("<w:tblPr>" + shd + "</w:tblPr>")), shown) << k.attrs;
    }
}

TEST(ReadProps, ParagraphProperties) {
    PropCtx c;
    auto p = [&](const std::string& x) { return c.ppr(el("<w:pPr>" + x + "</w:pPr>")).first; };
    EXPECT_EQ(p(""), doc::props::ParaProps{});
    EXPECT_EQ(p(R"(<w:ind w:hanging="360" w:firstLine="720"/>)").indentFirst, -18.0f);
    EXPECT_EQ(p(R"(<w:ind w:firstLine="720"/>)").indentFirst, 36.0f);
    EXPECT_EQ(p(R"(<w:ind w:start="1440"/>)").indentLeft, 72.0f);
    EXPECT_EQ(p(R"(<w:ind w:hangingChars="0" w:firstLineChars="200"/>)").indentFirstChars, 2.0f);
    EXPECT_EQ(p(R"(<w:ind w:hangingChars="150"/>)").indentFirstChars, -1.5f);
    EXPECT_EQ(p(R"(<w:ind w:leftChars="999999"/>)").indentLeftChars, 1584.0f);
    EXPECT_EQ(p(R"(<w:ind w:left="720"/><w:ind w:right="20"/>)").indentLeft, 36.0f);
    EXPECT_EQ(p(R"(<w:spacing w:before="-240"/>)").spaceBefore, 0.0f);
    using LS = doc::props::LineSpacing;
    EXPECT_EQ(p(R"(<w:spacing w:line="360"/>)").lineSpacing, (LS{LS::Rule::multiple, 1.5f}));
    EXPECT_EQ(p(R"(<w:spacing w:line="240" w:lineRule="AtLeast"/>)").lineSpacing, (LS{LS::Rule::atLeast, 12}));
    EXPECT_EQ(p(R"(<w:spacing w:line="-240" w:lineRule="exact"/>)").lineSpacing, (LS{LS::Rule::exactly, 12}));
    // Strict files give the multiple as a length in the same units: 12 pt is single spacing.
    EXPECT_EQ(p(R"(<w:spacing w:line="12pt" w:lineRule="auto"/>)").lineSpacing, (LS{LS::Rule::multiple, 1}));
    EXPECT_NEAR(p(R"(<w:spacing w:line="12.95pt"/>)").lineSpacing->value, 1.0792f, 1e-4f);
    EXPECT_EQ(p(R"(<w:spacing w:line="18pt" w:lineRule="exact"/>)").lineSpacing, (LS{LS::Rule::exactly, 18}));
    EXPECT_EQ(p(R"(<w:spacing w:line="0"/>)").lineSpacing, (LS{LS::Rule::multiple, 0.06f}));
    EXPECT_EQ(p(R"(<w:spacing w:line="100000"/>)").lineSpacing, (LS{LS::Rule::multiple, 132}));
    EXPECT_EQ(p(R"(<w:spacing w:beforeAutospacing="True"/>)").spaceBeforeAuto, false);
    EXPECT_EQ(p(R"(<w:spacing w:beforeAutospacing="on"/>)").spaceBeforeAuto, true);
    // Space in lines, in hundredths; a side also given in points takes the points only.
    EXPECT_EQ(p(R"(<w:spacing w:beforeLines="50" w:afterLines="150"/>)").spaceBeforeLines, 0.5f);
    EXPECT_EQ(p(R"(<w:spacing w:beforeLines="50" w:afterLines="150"/>)").spaceAfterLines, 1.5f);
    EXPECT_EQ(p(R"(<w:spacing w:beforeLines="-50"/>)").spaceBeforeLines, 0.0f);
    EXPECT_EQ(p(R"(<w:spacing w:before="156" w:beforeLines="50" w:afterLines="20"/>)").spaceBeforeLines, std::nullopt);
    EXPECT_EQ(p(R"(<w:spacing w:before="156" w:beforeLines="50" w:afterLines="20"/>)").spaceAfterLines, 0.2f);
    EXPECT_EQ(p(R"(<w:numPr><w:ilvl w:val="3"/></w:numPr>)").numbering, (doc::props::NumRef{4294967295u, 3}));
    EXPECT_EQ(p(R"(<w:numPr><w:numId w:val="5"/><w:ilvl w:val="12"/></w:numPr>)").numbering,
              (doc::props::NumRef{5, 8}));
    EXPECT_EQ(p(R"(<w:numPr><w:numId w:val="-2"/></w:numPr>)").numbering, (doc::props::NumRef{0, 0}));
    EXPECT_EQ(p(R"(<w:outlineLvl w:val="12"/>)").outlineLevel, 9);
    EXPECT_EQ(p(R"(<w:outlineLvl/>)").outlineLevel, std::nullopt);
    std::string tabs = "<w:tabs>";
    for (int i = 0; i < 70; ++i) tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(100 + i) + "\"/>";
    EXPECT_EQ(p(tabs + "</w:tabs>").tabs->size(), 64u);
    EXPECT_EQ(p(R"(<w:tabs><w:tab w:val="left"/></w:tabs>)").tabs->size(), 0u);
    auto drop = p(R"(<w:framePr w:dropCap="drop"/>)");
    EXPECT_EQ(drop.dropCap, 3);
    EXPECT_FALSE(drop.frame);
    EXPECT_EQ(p(R"(<w:framePr w:dropCap="drop" w:lines="0"/>)").dropCap, 1);
    auto frame = p(R"(<w:framePr w:dropCap="none" w:h="-300" w:hAnchor="column" w:wrap="weird"/>)").frame;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->h, 15.0f);
    EXPECT_EQ(frame->hAnchor, "page");
    EXPECT_EQ(frame->wrap, "auto");
    EXPECT_EQ(p(R"(<w:jc w:val="start"/>)").align, doc::props::Align::left);
    EXPECT_EQ(p(R"(<w:jc/>)").align, std::nullopt);
    EXPECT_EQ(p(R"(<w:wordWrap w:val="0"/>)").zuvaWrap, false);
}

TEST(ReadProps, BordersAndTables) {
    PropCtx c;
    auto b = c.border(el("<w:top/>"));
    EXPECT_EQ(b.style, doc::props::BorderStyle::single);
    EXPECT_EQ(b.width, 0.5f);
    EXPECT_EQ(c.border(el(R"(<w:top w:sz="96"/>)")).width, 12.0f);
    EXPECT_EQ(c.border(el(R"(<w:top w:sz="200" w:space="40"/>)")).space, 31.0f);
    EXPECT_EQ(c.border(el(R"(<w:top w:val="nil"/>)")).style, doc::props::BorderStyle::none);
    auto set = c.borders(el(R"(<w:tcBorders><w:start/><w:insideH/><w:tl2br/></w:tcBorders>)"));
    EXPECT_TRUE(set.left && set.between);
    EXPECT_FALSE(set.top);
    auto m = read::props::margins(el(R"(<w:tblCellMar><w:start w:w="108"/><w:top w:w="40000"/></w:tblCellMar>)"));
    EXPECT_FLOAT_EQ(m[1], 5.4f);
    EXPECT_EQ(m[0], 1584.0f);
    EXPECT_EQ(m[2], 0.0f);
    EXPECT_EQ(m[3], 0.0f);
    auto t = [&](const std::string& x) { return c.tblpr(el("<w:tblPr>" + x + "</w:tblPr>")); };
    EXPECT_EQ(t(R"(<w:tblW w:type="pct" w:w="5000"/>)").widthPct, 100.0f);
    EXPECT_EQ(t(R"(<w:tblW w:type="pct" w:w="50%"/>)").widthPct, 50.0f);
    EXPECT_EQ(t(R"(<w:tblW w:type="pct" w:w="60000"/>)").widthPct, 1000.0f);
    EXPECT_EQ(t(R"(<w:tblW w:type="dxa" w:w="0"/>)").width, std::nullopt);
    auto look = t(R"(<w:tblLook w:val="04A0"/>)").look;
    EXPECT_TRUE(look.headerRow && look.firstColumn && look.bandedRows);
    EXPECT_FALSE(look.totalRow || look.lastColumn || look.bandedColumns);
    EXPECT_TRUE(t(R"(<w:tblLook w:val="04A0" w:noVBand="0"/>)").look.bandedColumns);
    EXPECT_TRUE(t(R"(<w:tblLook w:val="0000" w:firstRow="False"/>)").look.headerRow);
    auto fl = t(R"(<w:tblpPr w:tblpXSpec="right" w:leftFromText="-100"/><w:tblOverlap w:val="never"/>)").float_;
    ASSERT_TRUE(fl);
    EXPECT_EQ(fl->hAlign, doc::para::FloatAlign::end);
    EXPECT_EQ(fl->dist[0], 0.0f);
    EXPECT_FALSE(fl->overlap);
    EXPECT_TRUE(t(R"(<w:tblOverlap w:val="never"/><w:tblpPr/>)").float_->overlap);
    // The anchors a floating table's file leaves out are the text's; nothing else records them.
    auto bare = t("<w:tblpPr/>").float_;
    ASSERT_TRUE(bare);
    doc::props::TableFloat as_text;
    as_text.vRel = doc::para::Anchor::paragraph;
    as_text.overlap = true;
    EXPECT_EQ(*bare, as_text);
    using doc::para::FloatAlign;
    const std::pair<const char*, std::optional<FloatAlign>> keywords[] = {
        {"left", FloatAlign::start},      {"top", FloatAlign::start},
        {"center", FloatAlign::center},   {"right", FloatAlign::end},
        {"bottom", FloatAlign::end},      {"inside", FloatAlign::inside},
        {"outside", FloatAlign::outside}, {"Center", std::nullopt},
        {"inline", std::nullopt},         {"", std::nullopt}};
    for (const auto& [k, want] : keywords) EXPECT_EQ(read::props::float_align_from_ooxml(k), want) << k;
    EXPECT_EQ(t("<w:tblCaption w:val=\"" + std::string(12000, 'c') + "\"/>").caption->size(), 10000u);
    // Spacing between cells has no place in a table's record: the table reads as one without.
    EXPECT_EQ(t(R"(<w:tblCellSpacing w:w="15" w:type="dxa"/><w:tblInd w:w="108"/>)"), t(R"(<w:tblInd w:w="108"/>)"));
    auto row = read::props::trpr(el(
        R"(<w:trPr><w:trHeight w:val="-400" w:hRule="EXACT"/><w:gridBefore w:val="100"/><w:wBefore w:type="pct" w:w="5"/></w:trPr>)"));
    EXPECT_EQ(row.height, 20.0f);
    EXPECT_EQ(row.heightRule, doc::props::HeightRule::exact);
    EXPECT_EQ(row.gridBefore, 63u);
    EXPECT_EQ(row.wBefore, std::nullopt);
    // Row markup the row record has no place for is passed over: widths in percent, the row's
    // own cell spacing, alignment and hidden end mark.
    for (const char* xml : {R"(<w:trPr><w:wAfter w:w="1639" w:type="pct"/></w:trPr>)",
                            R"(<w:trPr><w:wBefore w:w="12.5%" w:type="pct"/></w:trPr>)",
                            R"(<w:trPr><w:tblCellSpacing w:w="15" w:type="dxa"/></w:trPr>)",
                            R"(<w:trPr><w:jc w:val="center"/></w:trPr>)", R"(<w:trPr><w:hidden/></w:trPr>)"})
        EXPECT_EQ(read::props::trpr(el(xml)), doc::props::RowProps{}) << xml;
    auto [cell, cont] =
        c.tcpr(el(R"(<w:tcPr><w:tcW w:type="pct" w:w="6000"/><w:gridSpan w:val="0"/><w:vMerge/><w:hMerge/></w:tcPr>)"));
    EXPECT_EQ(cell.widthPct, 100.0f);
    EXPECT_EQ(cell.span, 1u);
    EXPECT_EQ(cell.vmerge, doc::props::VMerge::continue_);
    EXPECT_TRUE(cont);
    EXPECT_FALSE(c.tcpr(el(R"(<w:tcPr><w:hMerge w:val="restart"/></w:tcPr>)")).second);
}

TEST(ReadProps, TablesFoldMergesAndSynthesiseGrids) {
    auto d = read_body(R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>)"
                       R"(<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p><w:r><w:t>lost</w:t></w:r></w:p></w:tc>)"
                       R"(<w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr>)"
                       R"(<w:tr></w:tr></w:tbl><w:tbl><w:tblGrid/></w:tbl>)");
    ASSERT_EQ(d.body.size(), 2u);  // the empty table leaves no block; a paragraph follows the table
    const auto* t = d.body[0]->table();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows.size(), 1u);
    ASSERT_EQ(t->rows[0].cells.size(), 3u);
    EXPECT_EQ(t->rows[0].cells[0].props->span, 2u);
    EXPECT_EQ(t->grid, std::vector<float>(5, 72.0f));
}

TEST(ReadProps, PageBackground) {
    Pkg p{"<w:p/>"};
    p.root_extra = R"(<w:background w:color="FFFF00"/>)";
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->settings.pageColor, (Rgb{255, 255, 0}));
    p.root_extra = R"(<w:background w:color="auto"/>)";
    EXPECT_EQ(read::read_opened(p.build())->settings.pageColor, std::nullopt);
}

// The page picture comes only from a picture relationship; one that names another kind of part
// (the styles here) gives no picture and stores nothing, while the page colour is still taken.
TEST(ReadProps, PageBackgroundPictureOnlyFromAPicturePart) {
    struct Case {
        const char* fill;
        const char* rel_type;
        bool picture;
    };
    for (const Case c : {Case{R"(r:id="rIdP")", "image", true}, Case{R"(o:relid="rIdP")", "image", true},
                         Case{R"(r:id="rIdP")", "styles", false}, Case{R"(o:relid="rIdP")", "styles", false},
                         Case{R"(r:id="rIdMissing")", "image", false}}) {
        SCOPED_TRACE(std::string(c.fill) + " " + c.rel_type);
        Pkg p{"<w:p/>"};
        p.root_extra = std::string(R"(<w:background w:color="FFFF00"><v:background><v:fill )") + c.fill +
                       R"( type="frame" o:title="Paper"/></v:background></w:background>)";
        const std::string target = std::string(c.rel_type) == "image" ? "media/paper.png" : "styles.xml";
        p.rels = {{"rIdP", c.rel_type, target}};
        p.parts = {{"word/media/paper.png", "\x89PNG"}, {"word/styles.xml", part_xml("w:styles", "")}};
        auto d = read::read_opened(p.build());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->settings.pageColor, (Rgb{255, 255, 0}));
        if (c.picture) {
            ASSERT_TRUE(d->settings.pagePicture);
            EXPECT_EQ(d->settings.pagePicture->media, "paper.png");
            EXPECT_EQ(d->settings.pagePicture->fill_type, "frame");
            EXPECT_EQ(d->settings.pagePicture->title, "Paper");
        } else {
            EXPECT_FALSE(d->settings.pagePicture);
            EXPECT_TRUE(d->media.empty()) << "nothing is stored as a picture";
        }
    }
}

// Remembered results are given again only for elements equal to the one they were read from:
// elements that differ in a value, in where a value ends, in order, in text or in nesting each
// get their own, and a cleared memo reads with the new context.
TEST(ReadProps, MemoGivesWhatTheReadersGive) {
    PropCtx c = themed();
    read::props::PropMemo memo;
    const std::vector<std::string> runs = {
        R"(<w:rPr><w:b/><w:sz w:val="24"/></w:rPr>)",
        R"(<w:rPr><w:b/><w:sz w:val="28"/></w:rPr>)",
        R"(<w:rPr><w:sz w:val="24"/><w:b/></w:rPr>)",
        R"(<w:rPr><w:b w:val="0"/><w:sz w:val="24"/></w:rPr>)",
        R"(<w:rPr><w:rFonts w:ascii="ab" w:hAnsi="c"/></w:rPr>)",
        R"(<w:rPr><w:rFonts w:ascii="a" w:hAnsi="bc"/></w:rPr>)",
        R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/></w:rPr>)",
        R"(<w:rPr><w:color w:val="FF0000"/></w:rPr>)",
        R"(<w:rPr><w:color w:val="FF0000" w:themeColor="accent1"/></w:rPr>)",
        R"(<w:rPr><w:lang w:val="en-GB"/>x</w:rPr>)",
        R"(<w:rPr><w:lang w:val="en-GB"/>y</w:rPr>)",
        R"(<w:rPr/>)",
        // Values past the short form's length, and one past the longest key (read each time).
        "<w:rPr><w:rFonts w:ascii=\"" + std::string(45, 'a') + "\"/></w:rPr>",
        "<w:rPr><w:rFonts w:ascii=\"" + std::string(46, 'a') + "\"/></w:rPr>",
        "<w:rPr><w:rFonts w:ascii=\"" + std::string(300, 'b') + "\" w:hAnsi=\"c\"/></w:rPr>",
        "<w:rPr><w:rFonts w:ascii=\"" + std::string(300, 'b') + "\" w:hAnsi=\"d\"/></w:rPr>",
        "<w:rPr><w:rFonts w:ascii=\"" + std::string(5000, 'e') + "\"/></w:rPr>",
    };
    const std::vector<std::string> paras = {
        R"(<w:pPr><w:jc w:val="center"/><w:rPr><w:b/></w:rPr></w:pPr>)",
        R"(<w:pPr><w:jc w:val="center"/><w:rPr><w:i/></w:rPr></w:pPr>)",
        R"(<w:pPr><w:jc w:val="center"/></w:pPr>)",
        R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)",
        R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="1440"/></w:tabs></w:pPr>)",
        R"(<w:pPr><w:ind w:left="720"/><w:jc w:val="both"/></w:pPr>)",
    };
    const std::vector<std::string> cells = {
        R"(<w:tcPr><w:tcW w:w="2000" w:type="dxa"/><w:gridSpan w:val="2"/></w:tcPr>)",
        R"(<w:tcPr><w:tcW w:w="2000" w:type="dxa"/><w:gridSpan w:val="3"/></w:tcPr>)",
        R"(<w:tcPr><w:hMerge/></w:tcPr>)",
        R"(<w:tcPr><w:hMerge w:val="restart"/></w:tcPr>)",
        R"(<w:tcPr><w:tcBorders><w:top w:val="single" w:sz="4"/></w:tcBorders></w:tcPr>)",
        R"(<w:tcPr><w:tcBorders><w:top w:val="double" w:sz="4"/></w:tcBorders></w:tcPr>)",
    };
    const std::vector<std::string> border_sets = {
        R"(<w:tcBorders><w:top w:val="single" w:sz="4" w:color="FF0000"/></w:tcBorders>)",
        R"(<w:tcBorders><w:top w:val="single" w:sz="4" w:themeColor="accent1"/></w:tcBorders>)",
        R"(<w:tcBorders><w:bottom w:val="single" w:sz="4"/></w:tcBorders>)",
        R"(<w:tblBorders><w:insideV w:val="dotted" w:sz="8"/><w:top w:val="nil"/></w:tblBorders>)",
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& x : border_sets) EXPECT_EQ(memo.borders(c, el(x)), c.borders(el(x))) << x << " pass " << pass;
        for (const auto& x : runs) EXPECT_EQ(memo.rpr(c, el(x)), c.rpr(el(x))) << x << " pass " << pass;
        for (const auto& x : paras) {
            const auto [para, mark] = memo.ppr(c, el(x));
            const auto want = c.ppr(el(x));
            EXPECT_EQ(*para, want.first) << x << " pass " << pass;
            EXPECT_EQ(*mark, want.second) << x << " pass " << pass;
            // An equal element gives the very records (the paragraphs holding them share them).
            const auto again = memo.ppr(c, el(x));
            EXPECT_TRUE(decltype(para)::same(para, again.first) && decltype(mark)::same(mark, again.second)) << x;
        }
        for (const auto& x : cells) {
            const auto [cell, merged] = memo.tcpr(c, el(x));
            const auto want = c.tcpr(el(x));
            EXPECT_EQ(*cell, want.first) << x << " pass " << pass;
            EXPECT_EQ(merged, want.second) << x << " pass " << pass;
        }
    }
    PropCtx other = themed();
    other.minor_latin = "Other";
    memo.clear();
    const std::string themed_run = runs[6];
    EXPECT_EQ(memo.rpr(other, el(themed_run)).font, "Other");
}

// Run properties come as shared records: an equal element gives the very record, and elements
// that differ but give alike properties give the one record the pools hold (so that a run given
// it again is found in the pool without comparing values).
TEST(ReadProps, MemoGivesPooledRunRecords) {
    PropCtx c = themed();
    read::props::PropMemo::CharPool chars;
    read::props::PropMemo::ParaPool paras;
    read::props::PropMemo::CellPool cells;
    read::props::PropMemo memo(&chars, &paras, &cells);
    using Rec = doc::Cow<doc::props::CharProps>;
    const auto bold = el(R"(<w:rPr><w:b/></w:rPr>)");
    const auto bold_again = el(R"(<w:rPr><w:b w:val="1"/></w:rPr>)");
    const auto italic = el(R"(<w:rPr><w:i/></w:rPr>)");
    const Rec a = memo.rpr_shared(c, bold);
    EXPECT_EQ(*a, c.rpr(bold));
    EXPECT_TRUE(Rec::same(a, memo.rpr_shared(c, bold)));
    EXPECT_TRUE(Rec::same(a, memo.rpr_shared(c, bold_again)));
    const Rec i = memo.rpr_shared(c, italic);
    EXPECT_FALSE(Rec::same(a, i));
    EXPECT_EQ(*i, c.rpr(italic));
    Rec pooled = a;
    chars.share(pooled);
    EXPECT_TRUE(Rec::same(pooled, a));
    // A paragraph mark of the same properties as a run gets the run's record.
    const auto [para, mark] = memo.ppr(c, el(R"(<w:pPr><w:jc w:val="center"/><w:rPr><w:i/></w:rPr></w:pPr>)"));
    EXPECT_TRUE(Rec::same(mark, i));
    EXPECT_EQ(para->align, doc::props::Align::center);
    // Cells of borders alike hold equal border sets, each its own copy (records are values).
    const auto [cell, merged] =
        memo.tcpr(c, el(R"(<w:tcPr><w:tcBorders><w:top w:val="single"/></w:tcBorders></w:tcPr>)"));
    const auto [other_cell, other_merged] = memo.tcpr(
        c, el(R"(<w:tcPr><w:tcW w:w="100" w:type="dxa"/><w:tcBorders><w:top w:val="single"/></w:tcBorders></w:tcPr>)"));
    EXPECT_EQ(cell->borders, other_cell->borders);
    EXPECT_NE(cell->borders.get(), other_cell->borders.get());
    EXPECT_EQ(cell->borders,
              c.tcpr(el(R"(<w:tcPr><w:tcBorders><w:top w:val="single"/></w:tcBorders></w:tcPr>)")).first.borders);
    // Cells of alike properties share one record, given by elements that differ too; others
    // have their own.
    using CellRec = doc::Cow<doc::props::CellProps>;
    const auto [wide, wide_merged] = memo.tcpr(c, el(R"(<w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>)"));
    const auto [wide_again, again_merged] =
        memo.tcpr(c, el(R"(<w:tcPr><w:tcW w:type="dxa" w:w="2000"/><w:vAlign w:val="top"/></w:tcPr>)"));
    EXPECT_EQ(wide->width, 100.0f);
    EXPECT_TRUE(CellRec::same(wide, wide_again));
    EXPECT_TRUE(CellRec::same(wide, memo.tcpr(c, el(R"(<w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>)")).first));
    EXPECT_FALSE(CellRec::same(wide, other_cell));
    EXPECT_FALSE(CellRec::same(cell, other_cell));
}

// Elements read from a text are known by that text and the bindings it was read under: the same
// text where its prefix names another namespace (in another part, or redeclared inside one) is
// another element.
TEST(ReadProps, MemoTellsEqualTextsUnderOtherBindingsApart) {
    PropCtx c = themed();
    read::props::PropMemo memo;
    const std::string word = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string rpr = R"(<x:rPr><x:b/><x:sz x:val="24"/></x:rPr>)";
    auto part = [&](const std::string& uri, const std::string& inner) {
        return "<x:root xmlns:x=\"" + uri + "\">" + rpr + inner + rpr + "</x:root>";
    };
    const std::string redeclared = "<x:s xmlns:x=\"urn:other\">" + rpr + "</x:s>";
    const std::vector<std::string> parts = {part(word, redeclared), part("urn:other", ""), part(word, "")};
    std::vector<xml::Tree> trees;
    for (const auto& x : parts) {
        auto t = xml::Tree::parse(x);
        ASSERT_TRUE(t) << x;
        trees.push_back(std::move(*t));
    }
    auto check = [&](const xml::Elem& e, bool bold) {
        ASSERT_FALSE(e.source.empty());
        EXPECT_EQ(memo.rpr(c, e), c.rpr(e)) << e.source;
        EXPECT_EQ(memo.rpr(c, e).bold, bold ? std::optional<bool>(true) : std::nullopt) << e.source;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const xml::Tree& t : trees) {
            const auto els = t.els();
            const bool in_word = t.name == "w:root";
            check(*els.front(), in_word);
            check(*els.back(), in_word);
            if (els.size() == 3) check(*els[1]->els()[0], false);
        }
    }
}

}  // namespace
}  // namespace quirewell::docx::testing
