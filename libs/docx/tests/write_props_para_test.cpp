// Paragraph properties: exact markup, limits, and round trips through the paragraph-property
// reader.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "docx/read/props.hpp"
#include "docx/write/props.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using namespace doc::props;
namespace wp = write::props;

// Returns just the property elements, without an enclosing w:pPr, so an empty string means the
// writer had nothing to write. The defaults fit a paragraph with no drop-cap letter and no
// recorded numbering change.
std::string inner(const ParaProps& p, bool drop = false, const std::optional<Attrs>& num_change = std::nullopt) {
    W w;
    wp::ppr_inner(w, p, drop, num_change);
    return w.take();
}

// Writes p, parses the result and reads it back. The prefixes must be declared for the parser, so
// the fragment is put under a root element that carries kNs, and els()[0] is the w:pPr inside it.
// Markup that does not parse records a failure and gives empty properties, so the calling test
// goes on.
ParaProps round_trip(const ParaProps& p, bool drop = false) {
    W w;
    w.raw(std::string("<w:x") + kNs + "><w:pPr>");
    wp::ppr_inner(w, p, drop);
    w.raw("</w:pPr></w:x>");
    auto root = parse_ns(xml::W(w).take());
    EXPECT_TRUE(root) << xml::W(w).take();
    if (!root) return {};
    return read::props::PropCtx{}.ppr(xml::Tree::of(*root->els()[0])).first;
}

// Shared by the exact-markup test and the round-trip test. Lengths are whole numbers of twips, so
// nothing is lost in rounding. The round-trip test dereferences the on/off members in order to
// flip them, so each of them needs a value here.
ParaProps full_para() {
    ParaProps p;
    p.style = "Heading1";
    p.keepNext = true;
    p.keepLines = false;
    p.pageBreakBefore = true;
    TextFrame f;
    // Points become twentieths of a point: 144 gives 2880, 4.5 gives 90 and -18 gives -360.
    f.w = 144;
    f.h = 72;
    f.hExact = true;
    f.x = 36;
    f.y = -18;
    f.hAnchor = "margin";
    f.vAnchor = "text";
    f.wrap = "around";
    f.hSpace = 9;
    f.vSpace = 4.5f;
    p.frame = f;
    p.widowControl = false;
    // Numbering id first, level second; the markup has them the other way round, level 2 in w:ilvl
    // and then id 5 in w:numId.
    p.numbering = NumRef{5, 2};
    p.suppressLineNumbers = true;
    // Border widths go out in eighths of a point, so 0.5 gives 4 and 1.5 gives 12, while the space
    // of 4 stays in points. The bottom border has no colour and gets auto.
    Border b{BorderStyle::single, 0.5f, Rgb{0x11, 0x22, 0x33}, 4};
    Borders set;
    set.top = b;
    set.bottom = Border{BorderStyle::double_, 1.5f, std::nullopt, 1};
    set.between = b;
    p.borders = set;
    p.shading = Rgb{0xD9, 0xE2, 0xF3};
    p.tabs = std::vector<TabStop>{{36, TabAlign::left, TabLeader::none},
                                  {216, TabAlign::decimal, TabLeader::dot},
                                  {432, TabAlign::right, TabLeader::middleDot}};
    p.suppressHyphens = true;
    p.kinsoku = false;
    p.zuvaWrap = false;
    p.overflowPunct = true;
    p.topLinePunct = true;
    p.autoSpaceDE = false;
    p.autoSpaceDN = true;
    p.bidi = true;
    p.snapToGrid = false;
    p.spaceBefore = 12;
    p.spaceBeforeAuto = true;
    p.spaceAfter = 6;
    p.spaceAfterAuto = false;
    // A multiple is written in 240ths of a line: 1.15 * 240 = 276, under the rule word auto.
    p.lineSpacing = LineSpacing{LineSpacing::Rule::multiple, 1.15f};
    // Character counts go out in hundredths, 2 as 200 and -1.5 as -150, beside the same indent in
    // points.
    p.indentLeftChars = 2;
    p.indentLeft = 36;
    p.indentRightChars = -1.5f;
    p.indentRight = -9;
    // A negative first-line indent is written as a hanging one with the sign dropped: -2
    // characters give w:hangingChars 200 and -18 points give w:hanging 360.
    p.indentFirstChars = -2;
    p.indentFirst = -18;
    p.contextualSpacing = true;
    p.mirrorIndents = false;
    p.align = Align::justify;
    // Level 0 is a real level and has to be written; an unset level writes nothing.
    p.outlineLevel = 0;
    return p;
}

TEST(WritePropsPara, EveryMemberInSchemaOrder) {
    // The string fixes the order as well as the values, because the schema defines these children
    // as a sequence. A true on/off member is a bare element, and a false one carries w:val 0 so
    // that it can override a style.
    EXPECT_EQ(inner(full_para()),
              R"(<w:pStyle w:val="Heading1"/><w:keepNext/><w:keepLines w:val="0"/><w:pageBreakBefore/>)"
              R"(<w:framePr w:w="2880" w:h="1440" w:hRule="exact" w:hSpace="180" w:vSpace="90" w:wrap="around")"
              R"( w:vAnchor="text" w:hAnchor="margin" w:x="720" w:y="-360"/>)"
              R"(<w:widowControl w:val="0"/><w:numPr><w:ilvl w:val="2"/><w:numId w:val="5"/></w:numPr>)"
              R"(<w:suppressLineNumbers/>)"
              R"(<w:pBdr><w:top w:val="single" w:sz="4" w:space="4" w:color="112233"/>)"
              R"(<w:bottom w:val="double" w:sz="12" w:space="1" w:color="auto"/>)"
              R"(<w:between w:val="single" w:sz="4" w:space="4" w:color="112233"/></w:pBdr>)"
              R"(<w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/>)"
              R"(<w:tabs><w:tab w:val="left" w:pos="720"/><w:tab w:val="decimal" w:leader="dot" w:pos="4320"/>)"
              R"(<w:tab w:val="right" w:leader="middleDot" w:pos="8640"/></w:tabs>)"
              R"(<w:suppressAutoHyphens/><w:kinsoku w:val="0"/><w:wordWrap w:val="0"/><w:overflowPunct/>)"
              R"(<w:topLinePunct/><w:autoSpaceDE w:val="0"/><w:autoSpaceDN/><w:bidi/>)"
              R"(<w:snapToGrid w:val="0"/>)"
              R"(<w:spacing w:before="240" w:beforeAutospacing="1" w:after="120" w:afterAutospacing="0")"
              R"( w:line="276" w:lineRule="auto"/>)"
              R"(<w:ind w:leftChars="200" w:left="720" w:rightChars="-150" w:right="-180" w:hangingChars="200")"
              R"( w:hanging="360"/>)"
              R"(<w:contextualSpacing/><w:mirrorIndents w:val="0"/><w:jc w:val="both"/>)"
              R"(<w:outlineLvl w:val="0"/>)");
    EXPECT_EQ(inner(ParaProps{}), "");
}

TEST(WritePropsPara, SpaceInLinesOnlyForASideWithoutPoints) {
    ParaProps p;
    // Line counts go out in hundredths: 0.5 gives 50 and 1.25 gives 125.
    p.spaceBeforeLines = 0.5f;
    p.spaceAfterLines = 1.25f;
    EXPECT_EQ(inner(p), R"(<w:spacing w:beforeLines="50" w:afterLines="125"/>)");
    // Points set later (by a command) are what other programs must show: the lines are left out.
    p.spaceBefore = 6;
    // Each side decides for itself: 6 points give 120 and push out w:beforeLines, while the after
    // side still has no points and keeps w:afterLines.
    EXPECT_EQ(inner(p), R"(<w:spacing w:before="120" w:afterLines="125"/>)");
}

TEST(WritePropsPara, RoundTripsThroughTheReader) {
    std::vector<ParaProps> cases;
    cases.push_back(full_para());
    ParaProps flipped = full_para();
    for (auto* t : {&flipped.keepNext, &flipped.keepLines, &flipped.pageBreakBefore, &flipped.widowControl,
                    &flipped.suppressLineNumbers, &flipped.suppressHyphens, &flipped.kinsoku, &flipped.zuvaWrap,
                    &flipped.overflowPunct, &flipped.topLinePunct, &flipped.autoSpaceDE, &flipped.autoSpaceDN,
                    &flipped.bidi, &flipped.snapToGrid, &flipped.contextualSpacing, &flipped.mirrorIndents,
                    &flipped.spaceBeforeAuto, &flipped.spaceAfterAuto})
        *t = !**t;
    flipped.frame->xAlign = "center";
    flipped.frame->yAlign = "bottom";
    flipped.frame->x = 0;  // positions are not written beside alignments
    flipped.frame->y = 0;
    flipped.frame->hExact = false;
    flipped.frame->w.reset();
    flipped.lineSpacing = LineSpacing{LineSpacing::Rule::exactly, 14};
    flipped.indentFirst = 18;
    flipped.indentFirstChars = 1.25f;
    flipped.align = Align::distribute;
    // 9 is the highest outline level the writer lets through, so it is the largest that can come
    // back unchanged.
    flipped.outlineLevel = 9;
    // Borders with no sides still write an empty w:pBdr, so they have to come back as present, not
    // as unset.
    flipped.borders = Borders{};
    flipped.tabs = std::vector<TabStop>{{-36, TabAlign::clear, TabLeader::none},
                                        {72, TabAlign::bar, TabLeader::hyphen},
                                        {100, TabAlign::center, TabLeader::underscore}};
    cases.push_back(flipped);
    ParaProps spacing;
    spacing.lineSpacing = LineSpacing{LineSpacing::Rule::atLeast, 0.5f};
    spacing.spaceAfter = 0;
    spacing.align = Align::center;
    cases.push_back(spacing);
    ParaProps right;
    right.align = Align::right;
    // Id 0 must survive as an id, and 8 is the highest level written unchanged.
    right.numbering = NumRef{0, 8};
    cases.push_back(right);
    ParaProps left;
    left.align = Align::left;
    left.tabs = std::vector<TabStop>{};
    cases.push_back(left);
    for (const auto& p : cases) {
        ParaProps back = round_trip(p);
        // An empty tab list writes nothing, so it reads back as absent.
        ParaProps want = p;
        if (want.tabs && want.tabs->empty()) want.tabs.reset();
        EXPECT_EQ(back, want) << inner(p) << "\nread back as\n" << inner(back);
    }
}

TEST(WritePropsPara, DropCapFrame) {
    ParaProps p;
    // A drop cap is written when the caller asks for it and the count is above zero; otherwise the
    // paragraph's own frame is written if there is one. Both use w:framePr, so one excludes the
    // other.
    p.dropCap = 12;
    TextFrame f;
    f.w = 72;
    p.frame = f;
    // 12 lines are cut to 10, and the 72-point width of the frame does not appear.
    EXPECT_EQ(inner(p, true),
              R"(<w:framePr w:dropCap="drop" w:lines="10" w:wrap="around" w:vAnchor="text" w:hAnchor="text"/>)");
    // Without the drop-cap letter the paragraph frame is written instead.
    EXPECT_EQ(inner(p, false),
              R"(<w:framePr w:w="1440" w:wrap="auto" w:vAnchor="page" w:hAnchor="page" w:x="0" w:y="0"/>)");
    p.frame.reset();
    EXPECT_EQ(inner(p, false), "");
    // A drop cap of 0 lines is no drop cap.
    p.dropCap = 0;
    p.frame = f;
    EXPECT_EQ(inner(p, true),
              R"(<w:framePr w:w="1440" w:wrap="auto" w:vAnchor="page" w:hAnchor="page" w:x="0" w:y="0"/>)");
    ParaProps three;
    three.dropCap = 3;
    EXPECT_EQ(round_trip(three, true).dropCap, 3);
}

TEST(WritePropsPara, FrameAttributes) {
    ParaProps p;
    TextFrame f;
    f.xAlign = "center";
    f.yAlign = "top";
    // The alignments win over these positions; without them 100 points would appear as 2000.
    f.x = 100;
    f.y = 100;
    f.hExact = true;  // no height: no rule either
    // Zero and negative spacing both leave the attribute out.
    f.hSpace = 0;
    f.vSpace = -5;
    p.frame = f;
    EXPECT_EQ(inner(p),
              R"(<w:framePr w:wrap="auto" w:vAnchor="page" w:hAnchor="page" w:xAlign="center" w:yAlign="top"/>)");
    p.frame->h = 30;
    p.frame->hExact = false;
    EXPECT_EQ(inner(p), R"(<w:framePr w:h="600" w:hRule="atLeast" w:wrap="auto" w:vAnchor="page" w:hAnchor="page")"
                        R"( w:xAlign="center" w:yAlign="top"/>)");
}

TEST(WritePropsPara, FrameWordsOutsideTheFormatAreNotWritten) {
    // A frame made elsewhere than from a package (the document's JSON form) may hold any text;
    // the package gets the format's words only.
    struct Case {
        const char* wrap;
        const char* v_anchor;
        const char* h_anchor;
        // An empty word and a missing one are separate inputs, yet both fall back to the numeric
        // position.
        std::optional<std::string> x_align;
        std::optional<std::string> y_align;
        const char* xml;
    };
    // Words are matched with their case, so Around becomes auto, Text becomes page and TOP is
    // ignored. An unusable alignment falls back to the position, 1 point as 20 and -2 as -40, and
    // each axis is decided alone, as the last row shows with an x position beside a vertical
    // alignment.
    const Case cases[] = {
        {"", "", "", "", "", R"(<w:framePr w:wrap="auto" w:vAnchor="page" w:hAnchor="page" w:x="20" w:y="-40"/>)"},
        {"Around", "Text", "sideways", "middle", "TOP",
         R"(<w:framePr w:wrap="auto" w:vAnchor="page" w:hAnchor="page" w:x="20" w:y="-40"/>)"},
        {"notBeside", "margin", "text", "outside", "inline",
         R"(<w:framePr w:wrap="notBeside" w:vAnchor="margin" w:hAnchor="text" w:xAlign="outside" w:yAlign="inline"/>)"},
        {"tight", "text", "margin", std::nullopt, "bottom",
         R"(<w:framePr w:wrap="tight" w:vAnchor="text" w:hAnchor="margin" w:x="20" w:yAlign="bottom"/>)"},
    };
    for (const Case& c : cases) {
        ParaProps p;
        TextFrame f;
        f.x = 1;
        f.y = -2;
        f.wrap = c.wrap;
        f.vAnchor = c.v_anchor;
        f.hAnchor = c.h_anchor;
        f.xAlign = c.x_align;
        f.yAlign = c.y_align;
        p.frame = f;
        EXPECT_EQ(inner(p), c.xml) << c.wrap << " " << c.h_anchor;
    }
}

TEST(WritePropsPara, NumberingAndItsChange) {
    ParaProps p;
    // Level 12 is cut to 8, the last of the nine levels a list has.
    p.numbering = NumRef{42, 12};
    // These attributes are copied out in the order given, inside w:numPr and after the id.
    Attrs change{{"w:id", "4"}, {"w:author", "Ann"}, {"w:original", "1."}};
    EXPECT_EQ(inner(p, false, change), R"(<w:numPr><w:ilvl w:val="8"/><w:numId w:val="42"/>)"
                                       R"(<w:numberingChange w:id="4" w:author="Ann" w:original="1."/></w:numPr>)");
    ParaProps bare;
    // Without numbering there is no w:numPr to hold the change, so it is dropped.
    EXPECT_EQ(inner(bare, false, change), "");
    ParaProps level;
    level.outlineLevel = 15;
    EXPECT_EQ(inner(level), R"(<w:outlineLvl w:val="9"/>)");
}

TEST(WritePropsPara, TabStops) {
    ParaProps p;
    // Seventy equal stops: duplicates are not merged, they just count towards the limit of 64.
    p.tabs = std::vector<TabStop>(70, TabStop{36, TabAlign::left, TabLeader::none});
    std::string xml = inner(p);
    std::size_t count = 0;
    // The space after the name keeps the enclosing w:tabs element from being counted.
    for (std::size_t at = xml.find("<w:tab "); at != std::string::npos; at = xml.find("<w:tab ", at + 1)) ++count;
    EXPECT_EQ(count, 64u);
    p.tabs = std::vector<TabStop>{{72, TabAlign::clear, TabLeader::none}};
    EXPECT_EQ(inner(p), R"(<w:tabs><w:tab w:val="clear" w:pos="1440"/></w:tabs>)");
    p.tabs = std::vector<TabStop>{};
    EXPECT_EQ(inner(p), "");
    // 36.03 pt is 720.6 twips: written as 721 and read back as 36.05 pt.
    p.tabs = std::vector<TabStop>{{36.03f, TabAlign::left, TabLeader::none}};
    EXPECT_EQ(inner(p), R"(<w:tabs><w:tab w:val="left" w:pos="721"/></w:tabs>)");
    EXPECT_EQ(round_trip(p).tabs->at(0).pos, 36.05f);
}

TEST(WritePropsPara, SpacingAndIndentLimits) {
    struct Case {
        const char* what;
        ParaProps props;
        std::string xml;
    };
    // Applies one change to otherwise unset properties, so the expected markup holds what that
    // single member writes and nothing else.
    auto with = [](auto set) {
        ParaProps p;
        set(p);
        return p;
    };
    using R = LineSpacing::Rule;
    // Indents and line heights in points stop at 14400, which is 288000 twips: 20000 points would
    // be 400000. Character counts stop at 1584, written as 158400. A value that is not a number
    // becomes 0, and a negative space before is raised to 0.
    const std::vector<Case> cases = {
        {"hanging", with([](ParaProps& p) { p.indentFirst = -18; }), R"(<w:ind w:hanging="360"/>)"},
        {"first line", with([](ParaProps& p) { p.indentFirst = 18; }), R"(<w:ind w:firstLine="360"/>)"},
        {"hanging chars", with([](ParaProps& p) { p.indentFirstChars = -2; }), R"(<w:ind w:hangingChars="200"/>)"},
        {"first line not a number", with([](ParaProps& p) { p.indentFirst = kNaN; }), R"(<w:ind w:firstLine="0"/>)"},
        {"hanging limit", with([](ParaProps& p) { p.indentFirst = -20000; }), R"(<w:ind w:hanging="288000"/>)"},
        {"chars limit", with([](ParaProps& p) { p.indentLeftChars = -2000; }), R"(<w:ind w:leftChars="-158400"/>)"},
        {"left limit", with([](ParaProps& p) { p.indentLeft = 20000; }), R"(<w:ind w:left="288000"/>)"},
        {"multiple", with([](ParaProps& p) {
             p.lineSpacing = LineSpacing{R::multiple, 1.15f};
         }),
         R"(<w:spacing w:line="276" w:lineRule="auto"/>)"},
        {"multiple zero", with([](ParaProps& p) {
             // A multiple of 0 is raised to the smallest value written, 14/240 of a line.
             p.lineSpacing = LineSpacing{R::multiple, 0};
         }),
         R"(<w:spacing w:line="14" w:lineRule="auto"/>)"},
        {"multiple huge", with([](ParaProps& p) {
             p.lineSpacing = LineSpacing{R::multiple, 1000};
         }),
         R"(<w:spacing w:line="31680" w:lineRule="auto"/>)"},
        {"exactly negative", with([](ParaProps& p) {
             // For an exact height the sign is dropped, 12 * 20 = 240, instead of the value being
             // raised to 0 as a negative space before is.
             p.lineSpacing = LineSpacing{R::exactly, -12};
         }),
         R"(<w:spacing w:line="240" w:lineRule="exact"/>)"},
        {"at least", with([](ParaProps& p) {
             p.lineSpacing = LineSpacing{R::atLeast, 20000};
         }),
         R"(<w:spacing w:line="288000" w:lineRule="atLeast"/>)"},
        {"negative before", with([](ParaProps& p) { p.spaceBefore = -6; }), R"(<w:spacing w:before="0"/>)"},
        {"after auto off", with([](ParaProps& p) { p.spaceAfterAuto = false; }),
         R"(<w:spacing w:afterAutospacing="0"/>)"},
        {"after not a number", with([](ParaProps& p) { p.spaceAfter = kNaN; }), R"(<w:spacing w:after="0"/>)"},
        {"justify", with([](ParaProps& p) { p.align = Align::justify; }), R"(<w:jc w:val="both"/>)"},
        {"keep next off", with([](ParaProps& p) { p.keepNext = false; }), R"(<w:keepNext w:val="0"/>)"},
        {"borders without sides", with([](ParaProps& p) { p.borders = Borders{}; }), "<w:pBdr></w:pBdr>"},
        {"paragraph borders skip inside vertical", with([](ParaProps& p) {
             Borders b;
             // A paragraph has no inside vertical border, so this side is skipped, but the borders
             // are still present and the empty w:pBdr is written.
             b.inside_v = Border{};
             p.borders = b;
         }),
         "<w:pBdr></w:pBdr>"},
    };
    for (const auto& c : cases) EXPECT_EQ(inner(c.props), c.xml) << c.what;
}

}  // namespace
}  // namespace quirewell::docx::testing
