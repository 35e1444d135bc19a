// Run properties: exact markup, limits, and round trips through the run-property reader.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "doc/drawing/wordart.hpp"
#include "docx/read/props.hpp"
#include "docx/write/props.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using namespace doc::props;
using doc::wordart::GradStop;
using doc::wordart::Reflection;
using doc::wordart::TextEffects;
using doc::wordart::TextFill;
using doc::wordart::TextOutline;
namespace wp = write::props;

// The properties without the w:rPr around them, so a test can state just the elements it is about.
std::string inner(const CharProps& p) {
    W w;
    wp::rpr_inner(w, p);
    return w.take();
}

// The full w:rPr, which the writer leaves out altogether when there is nothing to put in it.
std::string whole(const CharProps& p) {
    W w;
    wp::rpr(w, p);
    return w.take();
}

// The written "w:rPr" read back by the reader.
CharProps round_trip(const CharProps& p) {
    W w;
    w.raw(std::string("<w:x") + kNs + "><w:rPr>");
    wp::rpr_inner(w, p);
    w.raw("</w:rPr></w:x>");
    auto root = parse_ns(xml::W(w).take());
    EXPECT_TRUE(root) << xml::W(w).take();
    if (!root) return {};
    // els()[0] is the w:rPr under the wrapper. The context here is a default one with no theme
    // set, so tests that need theme faces or colours read through a context of their own.
    return read::props::PropCtx{}.rpr(xml::Tree::of(*root->els()[0]));
}

// Shared by the exact-markup, round-trip and nothing-written tests. On/off members are a mix of
// true and false, and each has a value because the round-trip test dereferences them to flip them.
// Text effects are left out and have tests of their own.
CharProps full_run() {
    CharProps p;
    p.style = "Emphasis";
    p.font = "Arial";
    p.font_ea = "MS Mincho";
    p.font_cs = "Arial Unicode";
    p.bold = true;
    p.bold_cs = false;
    p.italic = true;
    p.italic_cs = true;
    p.caps = false;
    p.small_caps = true;
    p.strike = true;
    p.double_strike = false;
    p.outline = true;
    p.shadow = true;
    p.emboss = false;
    p.engrave = true;
    p.no_proof = true;
    p.hidden = false;
    p.color = TextColor::of(Rgb{0x1F, 0x4E, 0x79});
    // Units differ from member to member: spacing goes out in twentieths of a point (1.5 gives
    // 30), the scale as a plain percentage, and kern, position and both sizes in half points (14
    // gives 28, -3 gives -6, 10.5 gives 21).
    p.spacing = 1.5f;
    p.scale = 150;
    p.kern = 14;
    p.position = -3;
    p.size = 10.5f;
    p.size_cs = 12;
    p.highlight = Highlight::teal;
    p.underline = Underline::doubleWave;
    p.underline_color = Rgb{255, 0, 0};
    // 0.5 points are 4 eighths, and the colour checks that each channel keeps its leading zero:
    // 00000F.
    p.border = Border{BorderStyle::single, 0.5f, Rgb{0, 0, 0x0F}, 1};
    p.shading = Rgb{255, 255, 0};
    p.vert_align = VertAlign::superscript;
    p.rtl = true;
    p.cs = false;
    p.lang = "en-GB";
    p.lang_bidi = "ar-SA";
    p.lang_ea = "ja-JP";
    p.font_hint = FontHint::eastAsia;
    return p;
}

TEST(WritePropsRun, EveryMemberInSchemaOrder) {
    // One font member fills both w:ascii and w:hAnsi, the hint joins the fonts in one w:rFonts,
    // and the three languages share one w:lang. Some names differ from the members: engrave is
    // written as w:imprint and hidden as w:vanish. The string also pins the order of the elements.
    EXPECT_EQ(whole(full_run()),
              "<w:rPr>"
              R"(<w:rStyle w:val="Emphasis"/>)"
              R"(<w:rFonts w:hint="eastAsia" w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="MS Mincho" )"
              R"(w:cs="Arial Unicode"/>)"
              R"(<w:b/><w:bCs w:val="0"/><w:i/><w:iCs/><w:caps w:val="0"/><w:smallCaps/><w:strike/>)"
              R"(<w:dstrike w:val="0"/><w:outline/><w:shadow/><w:emboss w:val="0"/><w:imprint/><w:noProof/>)"
              R"(<w:vanish w:val="0"/><w:color w:val="1F4E79"/>)"
              R"(<w:spacing w:val="30"/><w:w w:val="150"/>)"
              R"(<w:kern w:val="28"/><w:position w:val="-6"/><w:sz w:val="21"/><w:szCs w:val="24"/>)"
              R"(<w:highlight w:val="darkCyan"/><w:u w:val="wavyDouble" w:color="FF0000"/>)"
              R"(<w:bdr w:val="single" w:sz="4" w:space="1" w:color="00000F"/>)"
              R"(<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/><w:vertAlign w:val="superscript"/>)"
              R"(<w:rtl/><w:cs w:val="0"/><w:lang w:val="en-GB" w:eastAsia="ja-JP" w:bidi="ar-SA"/>)"
              "</w:rPr>");
}

TEST(WritePropsRun, NothingWithoutFormatting) {
    CharProps none;
    EXPECT_EQ(whole(none), "");
    EXPECT_EQ(inner(none), "");
    // A link, insertion and deletion marks and a formatting change are not written by the
    // run-property writer, and they do not make it open a w:rPr either.
    CharProps marks;
    marks.link = "https://example.com/";
    marks.ins = 3;
    marks.del = 4;
    // The change carries a full set of formatting, so any of it leaking into the output would be
    // seen.
    marks.fmt_change = PropChange<CharProps>{7, full_run()};
    EXPECT_EQ(whole(marks), "");
    EXPECT_EQ(inner(marks), "");
    // Formatting beside the marks: only the formatting is written.
    marks.bold = true;
    EXPECT_EQ(whole(marks), "<w:rPr><w:b/></w:rPr>");
}

TEST(WritePropsRun, SingleMembers) {
    struct Case {
        const char* what;
        CharProps props;
        std::string xml;
    };
    auto with = [](auto set) {
        CharProps p;
        set(p);
        return p;
    };
    // Sizes are limited to 1 to 1638 points (2 to 3276 half points), spacing to 1584 points either
    // way (31680), position to 1584 (3168) and the scale to 1 to 600 per cent. An infinite value
    // goes to the limit; one that is not a number becomes 0, or the minimum for a size. Halves
    // round away from zero: 10.25 * 2 = 20.5 gives 21, and -0.25 * 2 = -0.5 gives -1.
    const std::vector<Case> cases = {
        {"latin font alone", with([](CharProps& p) { p.font = "Arial"; }),
         R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>)"},
        {"complex-script font alone", with([](CharProps& p) { p.font_cs = "Mangal"; }), R"(<w:rFonts w:cs="Mangal"/>)"},
        {"auto colour", with([](CharProps& p) { p.color = TextColor::automatic(); }), R"(<w:color w:val="auto"/>)"},
        {"tiny size", with([](CharProps& p) { p.size = 0.25f; }), R"(<w:sz w:val="2"/>)"},
        {"half away from zero", with([](CharProps& p) { p.size = 10.25f; }), R"(<w:sz w:val="21"/>)"},
        {"huge size", with([](CharProps& p) { p.size = 2000; }), R"(<w:sz w:val="3276"/>)"},
        {"size not a number", with([](CharProps& p) { p.size = kNaN; }), R"(<w:sz w:val="2"/>)"},
        {"negative size", with([](CharProps& p) { p.size_cs = -12; }), R"(<w:szCs w:val="2"/>)"},
        {"spacing limit", with([](CharProps& p) { p.spacing = -2000; }), R"(<w:spacing w:val="-31680"/>)"},
        {"spacing infinite", with([](CharProps& p) { p.spacing = kInf; }), R"(<w:spacing w:val="31680"/>)"},
        {"spacing not a number", with([](CharProps& p) { p.spacing = kNaN; }), R"(<w:spacing w:val="0"/>)"},
        {"negative kern", with([](CharProps& p) { p.kern = -3; }), R"(<w:kern w:val="0"/>)"},
        {"zero scale", with([](CharProps& p) { p.scale = 0; }), R"(<w:w w:val="1"/>)"},
        {"scale limit", with([](CharProps& p) { p.scale = 1000; }), R"(<w:w w:val="600"/>)"},
        {"scale rounded", with([](CharProps& p) { p.scale = 99.5f; }), R"(<w:w w:val="100"/>)"},
        {"position limit", with([](CharProps& p) { p.position = 5000; }), R"(<w:position w:val="3168"/>)"},
        {"position negative half", with([](CharProps& p) { p.position = -0.25f; }), R"(<w:position w:val="-1"/>)"},
        {"underline colour alone", with([](CharProps& p) {
             // The colour is an attribute of w:u, so without an underline kind there is nowhere to
             // put it.
             p.underline_color = Rgb{1, 2, 3};
         }),
         ""},
        {"underline without colour", with([](CharProps& p) { p.underline = Underline::single; }),
         R"(<w:u w:val="single"/>)"},
        {"highlight gray25", with([](CharProps& p) { p.highlight = Highlight::gray25; }),
         R"(<w:highlight w:val="lightGray"/>)"},
        {"highlight none", with([](CharProps& p) { p.highlight = Highlight::none; }), R"(<w:highlight w:val="none"/>)"},
        {"bidi language alone", with([](CharProps& p) { p.lang_bidi = "he-IL"; }), R"(<w:lang w:bidi="he-IL"/>)"},
        {"East Asian language alone", with([](CharProps& p) { p.lang_ea = "zh-CN"; }),
         R"(<w:lang w:eastAsia="zh-CN"/>)"},
        {"font hint alone", with([](CharProps& p) { p.font_hint = FontHint::default_; }),
         R"(<w:rFonts w:hint="default"/>)"},
        {"bold false", with([](CharProps& p) { p.bold = false; }), R"(<w:b w:val="0"/>)"},
        {"bold true", with([](CharProps& p) { p.bold = true; }), R"(<w:b/>)"},
        {"style escaped", with([](CharProps& p) { p.style = "A&B\"<"; }), R"(<w:rStyle w:val="A&amp;B&quot;&lt;"/>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(inner(c.props), c.xml) << c.what;
}

// The faces a file gives the two Latin slots come back as given while the main face is what they
// gave: a face for the other Latin characters apart from the ASCII one, one slot alone, slots
// left to the style beside a hinted East Asian face (as in equation-1.docx, where runs of Chinese
// text name only their East Asian face). A theme face comes back as the face it gives. Once the
// main face changes, both slots take it.
TEST(WritePropsRun, LatinFacesComeBackAsGiven) {
    read::props::PropCtx ctx;
    // Gives the theme reference minorHAnsi a face to resolve to.
    ctx.minor_latin = "Minor";
    // Reads through ctx and not through round_trip, whose default context lacks the theme face.
    auto read_fonts = [&](const std::string& fonts) {
        auto root = parse_ns(std::string("<w:x") + kNs + "><w:rPr>" + fonts + "</w:rPr></w:x>");
        EXPECT_TRUE(root) << fonts;
        return root ? ctx.rpr(xml::Tree::of(*root->els()[0])) : CharProps{};
    };
    struct Case {
        const char* in;
        const char* out;  // "" for the same
        // The main face read: the ASCII slot if given, else the other Latin slot, else the East
        // Asian face when the hint points to it.
        const char* face;
    };
    const Case cases[] = {
        {R"(<w:rFonts w:ascii="Fangzheng" w:hAnsi="SimSun"/>)", "", "Fangzheng"},
        {R"(<w:rFonts w:ascii="Arial"/>)", "", "Arial"},
        {R"(<w:rFonts w:hAnsi="SimSun"/>)", "", "SimSun"},
        {R"(<w:rFonts w:hint="eastAsia" w:eastAsia="SimHei"/>)", "", "SimHei"},
        {R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>)", "", "Arial"},
        {R"(<w:rFonts w:asciiTheme="minorHAnsi"/>)", R"(<w:rFonts w:ascii="Minor" w:hAnsi="Minor"/>)", "Minor"},
        {R"(<w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi"/>)",
         R"(<w:rFonts w:ascii="Minor" w:hAnsi="Minor"/>)", "Minor"},
    };
    for (const Case& c : cases) {
        CharProps p = read_fonts(c.in);
        EXPECT_EQ(p.font, c.face) << c.in;
        EXPECT_EQ(inner(p), *c.out ? c.out : c.in) << c.in;
        // Writing and reading again must give the same record, also for a theme face, which by now
        // is a plain name.
        EXPECT_EQ(read_fonts(inner(p)), p) << c.in;
    }
    CharProps apart = read_fonts(R"(<w:rFonts w:ascii="Fangzheng" w:hAnsi="SimSun"/>)");
    CharProps renamed = apart;
    // The other Latin slot held SimSun; once the main face differs from what the slots gave, it is
    // overwritten too.
    renamed.font = "Arial";
    EXPECT_EQ(inner(renamed), R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>)");
    CharProps chosen;
    // The chosen face has the same name as the one already in use, yet choosing it counts as a
    // change: w:hAnsi goes from SimSun to Fangzheng. Comparing names alone would miss this.
    chosen.font = "Fangzheng";
    EXPECT_EQ(inner(apart.overlaid(chosen)), R"(<w:rFonts w:ascii="Fangzheng" w:hAnsi="Fangzheng"/>)");
    CharProps hinted = read_fonts(R"(<w:rFonts w:hint="eastAsia" w:eastAsia="SimHei"/>)");
    // The main face is still SimHei, taken from the old East Asian face. If the Latin slots stayed
    // out, the next reading would take SimSun as the main face, so SimHei is now written into
    // them.
    hinted.font_ea = "SimSun";
    EXPECT_EQ(inner(hinted), R"(<w:rFonts w:hint="eastAsia" w:ascii="SimHei" w:hAnsi="SimHei" w:eastAsia="SimSun"/>)");
}

TEST(WritePropsRun, KeywordTables) {
    const std::pair<Underline, const char*> underlines[] = {
        {Underline::none, "none"},      {Underline::single, "single"},        {Underline::words, "words"},
        {Underline::double_, "double"}, {Underline::thick, "thick"},          {Underline::dotted, "dotted"},
        {Underline::dash, "dash"},      {Underline::dotDash, "dotDash"},      {Underline::dotDotDash, "dotDotDash"},
        {Underline::wave, "wave"},      {Underline::doubleWave, "wavyDouble"}};
    // Each word is checked twice: the writer's spelling against the table, and the reader's answer
    // against the value, so a word that either side misses is caught.
    for (auto [u, text] : underlines) {
        CharProps p;
        p.underline = u;
        EXPECT_EQ(inner(p), std::string(R"(<w:u w:val=")") + text + "\"/>");
        EXPECT_EQ(round_trip(p).underline, u) << text;
    }
    // The format's colour words do not match the member names one for one: green in the markup is
    // brightGreen, while Highlight::green is written darkGreen.
    const std::pair<Highlight, const char*> highlights[] = {{Highlight::none, "none"},
                                                            {Highlight::yellow, "yellow"},
                                                            {Highlight::brightGreen, "green"},
                                                            {Highlight::turquoise, "cyan"},
                                                            {Highlight::pink, "magenta"},
                                                            {Highlight::blue, "blue"},
                                                            {Highlight::red, "red"},
                                                            {Highlight::darkBlue, "darkBlue"},
                                                            {Highlight::teal, "darkCyan"},
                                                            {Highlight::green, "darkGreen"},
                                                            {Highlight::violet, "darkMagenta"},
                                                            {Highlight::darkRed, "darkRed"},
                                                            {Highlight::darkYellow, "darkYellow"},
                                                            {Highlight::gray50, "darkGray"},
                                                            {Highlight::gray25, "lightGray"},
                                                            {Highlight::black, "black"},
                                                            {Highlight::white, "white"}};
    for (auto [h, text] : highlights) {
        CharProps p;
        p.highlight = h;
        EXPECT_EQ(inner(p), std::string(R"(<w:highlight w:val=")") + text + "\"/>");
        EXPECT_EQ(round_trip(p).highlight, h) << text;
    }
    // baseline has to come back as a set value, not as unset.
    for (auto v : {VertAlign::baseline, VertAlign::superscript, VertAlign::subscript}) {
        CharProps p;
        p.vert_align = v;
        EXPECT_EQ(round_trip(p).vert_align, v);
    }
    for (auto s :
         {BorderStyle::none, BorderStyle::single, BorderStyle::double_, BorderStyle::dotted, BorderStyle::dashed,
          BorderStyle::thick, BorderStyle::triple, BorderStyle::dotDash, BorderStyle::wave}) {
        CharProps p;
        // A border of style none must also come back as a border with its width and space.
        p.border = Border{s, 1, std::nullopt, 2};
        EXPECT_EQ(round_trip(p).border, p.border);
    }
}

TEST(WritePropsRun, RoundTripsThroughTheReader) {
    std::vector<CharProps> cases;
    cases.push_back(full_run());
    CharProps flipped = full_run();
    // t points to an optional flag: the first star follows the pointer and the second takes the
    // value, which full_run sets for all of these.
    for (auto* t : {&flipped.bold, &flipped.bold_cs, &flipped.italic, &flipped.italic_cs, &flipped.caps,
                    &flipped.small_caps, &flipped.strike, &flipped.double_strike, &flipped.outline, &flipped.shadow,
                    &flipped.emboss, &flipped.engrave, &flipped.no_proof, &flipped.hidden, &flipped.rtl, &flipped.cs})
        *t = !**t;
    flipped.color = TextColor::automatic();
    flipped.underline_color.reset();
    flipped.underline = Underline::words;
    flipped.border = Border{BorderStyle::wave, 12, std::nullopt, 31};
    // With no main face the hint must not be eastAsia: the reader would then take the East Asian
    // face as the main one and the record would not compare equal.
    flipped.font.reset();
    flipped.font_hint = FontHint::default_;
    flipped.lang.reset();
    // From here on the values sit on the writer's limits, such as 1584 points of spacing as 31680
    // twips and a size of 1638 as 3276 half points, so they must come back unchanged instead of
    // being cut.
    flipped.spacing = -1584;
    flipped.scale = 1;
    flipped.kern = 0;
    flipped.position = 1584;
    flipped.size = 1638;
    flipped.size_cs = 1;
    cases.push_back(flipped);
    CharProps only_cs;
    only_cs.font_cs = "Mangal";
    only_cs.lang_bidi = "hi-IN";
    cases.push_back(only_cs);
    // Reading an empty w:rPr must leave all members unset.
    cases.push_back(CharProps{});
    for (const auto& p : cases) EXPECT_EQ(round_trip(p), p) << inner(p);
}

TEST(WritePropsRun, TextEffectsMarkup) {
    CharProps p;
    TextEffects fx;
    // Lengths in the effects go out as 12700 units to the point, so 3 gives 38100; percentages are
    // multiplied by 1000, so a transparency of 40 gives 40000.
    fx.glow = doc::effects::Glow{Rgb{0xFF, 0, 0}, 3, 40};
    doc::effects::Shadow s;
    s.color = Rgb{0, 0, 0};
    // A transparency of 0 writes no w14:alpha.
    s.transparency = 0;
    s.blur = 4;
    s.distance = 3;
    // Angles are brought into one turn and written in 60000ths of a degree: -90 becomes 270, which
    // is 16200000.
    s.angle = -90;
    fx.shadow = s;
    // In the markup these are the starting alpha 50000, the end position 90000, the distance 12700
    // and the blur 6350.
    fx.reflection = Reflection{50, 90, 1, 0.5f};
    // An outline without a colour is still written, as w14:noFill, with its width of 0.75 * 12700
    // = 9525.
    fx.outline = TextOutline{std::nullopt, 0.75f, 0};
    // The stops are given as 100, 0, 50 and come out sorted as 0, 50, 100; the angle 450 is one
    // turn and 90, so 5400000.
    fx.fill = (TextFill{
        TextFill::Gradient{{{100, Rgb{0, 0, 255}, 0}, {0, Rgb{255, 0, 0}, 25}, {50, Rgb{0, 255, 0}, 0}}, 450}});
    p.text_effects = fx;
    p.bold = true;
    EXPECT_EQ(
        inner(p),
        "<w:b/>"
        R"(<w14:glow w14:rad="38100"><w14:srgbClr w14:val="FF0000"><w14:alpha w14:val="40000"/></w14:srgbClr></w14:glow>)"
        R"(<w14:shadow w14:blurRad="50800" w14:dist="38100" w14:dir="16200000" w14:sx="100000" w14:sy="100000")"
        R"( w14:kx="0" w14:ky="0" w14:algn="ctr"><w14:srgbClr w14:val="000000"/></w14:shadow>)"
        R"(<w14:reflection w14:blurRad="6350" w14:stA="50000" w14:stPos="0" w14:endA="0" w14:endPos="90000")"
        R"( w14:dist="12700" w14:dir="5400000" w14:fadeDir="5400000" w14:sx="100000" w14:sy="-100000" w14:kx="0")"
        R"( w14:ky="0" w14:algn="bl"/>)"
        R"(<w14:textOutline w14:w="9525" w14:cap="flat" w14:cmpd="sng" w14:algn="ctr"><w14:noFill/>)"
        R"(<w14:prstDash w14:val="solid"/><w14:round/></w14:textOutline>)"
        R"(<w14:textFill><w14:gradFill><w14:gsLst>)"
        R"(<w14:gs w14:pos="0"><w14:srgbClr w14:val="FF0000"><w14:alpha w14:val="25000"/></w14:srgbClr></w14:gs>)"
        R"(<w14:gs w14:pos="50000"><w14:srgbClr w14:val="00FF00"/></w14:gs>)"
        R"(<w14:gs w14:pos="100000"><w14:srgbClr w14:val="0000FF"/></w14:gs>)"
        R"(</w14:gsLst><w14:lin w14:ang="5400000" w14:scaled="0"/></w14:gradFill></w14:textFill>)");
}

// The run's colour is its own: a text fill stays in the text effects and is never written as
// the plain colour as well, which a later reading would take for a colour the run was given.
TEST(WritePropsRun, TheColourComesOnlyFromTheRunsColour) {
    struct Case {
        std::optional<TextFill> fill;
        std::optional<TextColor> color;
        const char* plain;  // the w:color written, or nothing
    };
    const Case cases[] = {
        {(TextFill{TextFill::Solid{Rgb{0xC0, 0x10, 0x20}}}), std::nullopt, nullptr},
        {(TextFill{TextFill::Solid{Rgb{0xC0, 0x10, 0x20}, 40}}), TextColor::automatic(), "auto"},
        {(TextFill{TextFill::Solid{Rgb{0xC0, 0x10, 0x20}}}), TextColor::of(Rgb{0, 0, 0xFF}), "0000FF"},
        {(TextFill{TextFill::Gradient{{{0, Rgb{1, 2, 3}, 0}, {100, Rgb{4, 5, 6}, 0}}, 90}}), TextColor::automatic(),
         "auto"},
        {std::nullopt, TextColor::of(Rgb{0x1F, 0x4E, 0x79}), "1F4E79"},
        {std::nullopt, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        CharProps p;
        p.color = c.color;
        if (c.fill) {
            TextEffects fx;
            fx.fill = c.fill;
            p.text_effects = fx;
        }
        const std::string xml = inner(p);
        SCOPED_TRACE(xml);
        // The search text starts with the angle bracket, so it finds the element and not a w:color
        // attribute of another element.
        const std::size_t at = xml.find("<w:color ");
        if (!c.plain) {
            EXPECT_EQ(at, std::string::npos);
            continue;
        }
        // Starting one past the first match finds a second colour element if there is one.
        EXPECT_EQ(xml.find("<w:color ", at + 1), std::string::npos) << "one colour";
        EXPECT_NE(xml.find(std::string("<w:color w:val=\"") + c.plain + "\"/>"), std::string::npos);
        if (c.fill) {
            EXPECT_LT(at, xml.find("<w14:textFill>")) << "in its place among the properties";
        }
    }
}

TEST(WritePropsRun, TextEffectsFillsAndAngles) {
    auto effects_xml = [](TextEffects fx) {
        CharProps p;
        p.text_effects = fx;
        return inner(p);
    };
    TextEffects solid;
    // A transparency of 150 is cut to 100 per cent.
    solid.fill = (TextFill{TextFill::Solid{Rgb{1, 2, 3}, 150}});
    EXPECT_EQ(effects_xml(solid), R"(<w14:textFill><w14:solidFill><w14:srgbClr w14:val="010203">)"
                                  R"(<w14:alpha w14:val="100000"/></w14:srgbClr></w14:solidFill></w14:textFill>)");
    TextEffects none;
    // A default TextFill is an explicit no fill and writes w14:noFill, whereas an absent fill
    // writes nothing.
    none.fill = TextFill{};
    // The width is cut to 20 points: 20 * 12700 = 254000.
    none.outline = TextOutline{Rgb{9, 9, 9}, 100, 0};
    EXPECT_EQ(effects_xml(none),
              R"(<w14:textOutline w14:w="254000" w14:cap="flat" w14:cmpd="sng" w14:algn="ctr"><w14:solidFill>)"
              R"(<w14:srgbClr w14:val="090909"/></w14:solidFill><w14:prstDash w14:val="solid"/><w14:round/>)"
              R"(</w14:textOutline><w14:textFill><w14:noFill/></w14:textFill>)");
    // A full turn is no turn; a glow without size and a gradient without stops are dropped.
    doc::effects::Shadow s;
    s.angle = 360;
    s.transparency = 0;
    TextEffects turned;
    turned.shadow = s;
    turned.glow = doc::effects::Glow{Rgb{}, 0, 0};
    turned.fill = (TextFill{TextFill::Gradient{{}, 0}});
    std::string xml = effects_xml(turned);
    EXPECT_NE(xml.find(R"(w14:dir="0")"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("w14:glow"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("w14:textFill"), std::string::npos) << xml;
    // Effects that hold nothing write nothing.
    EXPECT_EQ(effects_xml(TextEffects{}), "");
}

// Text effects are saved from the record: a theme colour goes back as the colour it gives, and
// what the record has no member for (a 3-D setting) is not read, so alone it leaves no effects.
TEST(WritePropsRun, TextEffectsAreSavedFromTheRecord) {
    read::props::PropCtx ctx;
    // Twelve equal filler colours with a different one at index 4, where accent1 is looked up, so
    // a wrong index would give 102030.
    ctx.theme_colors.assign(12, Rgb{0x10, 0x20, 0x30});
    ctx.theme_colors[4] = Rgb{0x44, 0x72, 0xC4};
    auto read_rpr = [&](const std::string& inner_xml) {
        auto root = parse_ns(std::string("<w:x") + kNs + "><w:rPr>" + inner_xml + "</w:rPr></w:x>");
        EXPECT_TRUE(root);
        return root ? ctx.rpr(xml::Tree::of(*root->els()[0])) : CharProps{};
    };
    const std::string themed =
        R"(<w14:textOutline w14:w="9525" w14:cap="flat" w14:cmpd="sng" w14:algn="ctr"><w14:solidFill>)"
        R"(<w14:schemeClr w14:val="accent1"/></w14:solidFill>)"
        R"(<w14:prstDash w14:val="solid"/><w14:round/></w14:textOutline>)"
        R"(<w14:props3d w14:extrusionH="57150" w14:contourW="0" w14:prstMaterial="warmMatte"/>)";
    CharProps p = read_rpr("<w:b/>" + themed);
    ASSERT_TRUE(p.text_effects && p.text_effects->outline);
    const std::string xml = inner(p);
    EXPECT_EQ(xml.find("schemeClr"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("props3d"), std::string::npos) << xml;
    // The search text ends at the attribute, so it matches whether or not the element has
    // children.
    EXPECT_NE(xml.find(R"(<w14:srgbClr w14:val="4472C4")"), std::string::npos) << xml;
    // round_trip reads without the theme colours, so equality shows that the record holds the
    // plain colour and no longer needs the theme.
    EXPECT_EQ(round_trip(p), p);
    CharProps solid = read_rpr(R"(<w14:props3d w14:extrusionH="57150"/>)");
    EXPECT_FALSE(solid.text_effects);
    EXPECT_EQ(inner(solid), "");
}

TEST(WritePropsRun, TextEffectsRoundTrip) {
    TextEffects fx;
    // Partly transparent colours come back with the same transparency.
    fx.glow = doc::effects::Glow{Rgb{0x12, 0x34, 0x56}, 3, 40};
    doc::effects::Shadow s;
    s.color = Rgb{0x20, 0x20, 0x20};
    s.transparency = 0;
    s.blur = 4;
    s.distance = 2;
    // 270 and not -90: both are written as 16200000, so only one of them can compare equal after
    // reading.
    s.angle = 270;
    fx.shadow = s;
    fx.reflection = Reflection{40, 60, 2, 1};
    fx.outline = TextOutline{Rgb{0, 0x80, 0}, 1.5f, 0};
    // The stops are in ascending order because the writer sorts them, and a record in another
    // order would come back changed.
    fx.fill = (TextFill{TextFill::Gradient{{{0, Rgb{255, 0, 0}, 25}, {100, Rgb{0, 0, 255}, 0}}, 90}});
    CharProps p;
    p.text_effects = fx;
    CharProps back = round_trip(p);
    // The next line dereferences the effects, so their absence has to end the test here.
    ASSERT_TRUE(back.text_effects);
    EXPECT_EQ(*back.text_effects, fx);
}

}  // namespace
}  // namespace quirewell::docx::testing
