// Theme, font table and document settings.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using doc::props::Rgb;

// The leading space lets this declaration follow "<a:theme" directly. The tests write their theme
// parts out as raw text, so each one has to bind the "a" prefix itself.
const char* kA = R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";

// Puts the given children under a w:settings root, adds the extra relationships and parts to the
// package and reads it. A failed read is recorded with EXPECT, because ASSERT cannot be used in a
// function that returns a value; the empty document returned then lets the caller go on without
// reading through an empty result.
doc::Document with_settings(const std::string& settings, const std::string& body = "<w:p/>",
                            std::vector<std::vector<std::string>> extra_rels = {},
                            std::vector<std::pair<std::string, std::string>> extra_parts = {}) {
    // The relationship target is relative to the word folder: "settings.xml" and the part name
    // "word/settings.xml" must keep naming the same part.
    Pkg p{body, {{"rS", "settings", "settings.xml"}}, {{"word/settings.xml", part_xml("w:settings", settings)}}};
    for (auto& r : extra_rels) p.rels.push_back(r);
    for (auto& x : extra_parts) p.parts.push_back(x);
    auto d = read::read_opened(p.build());
    EXPECT_TRUE(d);
    return d ? std::move(*d) : doc::Document();
}

TEST(ReadTheme, ColoursFontsAndName) {
    // The colours come from different sources. dk2 takes lastClr of its system colour, not val;
    // accent3 passes over the unreadable "zz" and takes the colour after it; accent2 has a preset
    // colour, which does not fill the slot. The empty minor typeface counts as none given.
    std::string theme =
        std::string("<a:theme") + kA +
        R"( name="Office"><a:themeElements><a:clrScheme name="x">)"
        R"(<a:dk2><a:sysClr val="windowText" lastClr="112233"/></a:dk2>)"
        R"(<a:accent3><a:srgbClr val="zz"/><a:sysClr lastClr="445566"/></a:accent3>)"
        R"(<a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:prstClr val="red"/></a:accent2>)"
        R"(</a:clrScheme><a:fontScheme><a:majorFont><a:latin typeface="Calibri Light"/><a:cs typeface="Times"/></a:majorFont>)"
        R"(<a:minorFont><a:latin typeface=""/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)";
    // "majorBidi" asks for the cs typeface of the major font, so the run gets "Times" and not
    // "Calibri Light". The theme colour wins over the literal 000000 written beside it.
    Pkg p{
        R"(<w:p><w:r><w:rPr><w:rFonts w:asciiTheme="majorBidi"/><w:color w:val="000000" w:themeColor="accent1"/></w:rPr><w:t>x</w:t></w:r></w:p>)",
        {{"rT", "theme", "theme/theme1.xml"}},
        {{"word/theme/theme1.xml", theme}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    const auto& s = d->settings;
    auto defaults = doc::Settings{}.themeColors;
    EXPECT_EQ(s.themeName, "Office");
    // The index follows the slot, not the order in the file: 2 is dk2, 5 is accent2 and 6 is
    // accent3, although the scheme above lists accent3 before accent1.
    EXPECT_EQ(s.themeColors[2], (Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(s.themeColors[6], (Rgb{0x44, 0x55, 0x66}));
    EXPECT_EQ(s.themeColors[5], defaults[5]);
    EXPECT_EQ(s.majorFont, "Calibri Light");
    EXPECT_EQ(s.minorFont, "Aptos");
    const auto& run = d->body[0]->para()->runs[0].props;
    EXPECT_EQ(run->font, "Times");
    EXPECT_EQ(run->color, doc::props::TextColor::of(Rgb{0x44, 0x72, 0xC4}));
}

TEST(ReadTheme, MalformedThemeIsSilent) {
    // The theme is cut off inside its root tag. Watching has to start before the read, so that the
    // empty list afterwards covers it.
    watch_warnings();
    Pkg p{"<w:p/>", {{"rT", "theme", "theme/theme1.xml"}}, {{"word/theme/theme1.xml", "<a:theme"}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(d->settings.themeColors, doc::Settings{}.themeColors);
}

TEST(ReadTheme, OnlyTheRootsOwnThemeElementsCount) {
    // Theme elements below another child of the root are not the theme's: the name is read, the
    // colours and fonts stay the defaults.
    std::string theme = std::string("<a:theme") + kA +
                        R"( name="Nested"><a:extraClrSchemeLst><a:themeElements><a:clrScheme name="x">)"
                        R"(<a:accent1><a:srgbClr val="FF0000"/></a:accent1></a:clrScheme><a:fontScheme>)"
                        R"(<a:majorFont><a:latin typeface="Inner"/></a:majorFont></a:fontScheme></a:themeElements>)"
                        R"(</a:extraClrSchemeLst></a:theme>)";
    Pkg p{"<w:p/>", {{"rT", "theme", "theme/theme1.xml"}}, {{"word/theme/theme1.xml", theme}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->settings.themeName, "Nested");
    EXPECT_EQ(d->settings.themeColors, doc::Settings{}.themeColors);
    EXPECT_EQ(d->settings.majorFont, "Aptos Display");
}

TEST(ReadFontTable, SerifFonts) {
    // One font passes and three are left out, each for its own reason: for "Arial" the first
    // family counts, so the later "roman" changes nothing; the third font has an empty name; the
    // name of 257 characters is too long.
    std::string fonts = R"(<w:font w:name="Times"><w:family w:val="roman"/></w:font>)"
                        R"(<w:font w:name="Arial"><w:family w:val="swiss"/><w:family w:val="roman"/></w:font>)"
                        R"(<w:font w:name=""><w:family w:val="roman"/></w:font>)"
                        R"(<w:font w:name=")" +
                        std::string(257, 'x') + R"("><w:family w:val="roman"/></w:font>)";
    Pkg p{"<w:p/>", {{"rF", "fontTable", "fontTable.xml"}}, {{"word/fontTable.xml", part_xml("w:fonts", fonts)}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->settings.romanFonts, std::vector<std::string>{"Times"});
}

TEST(ReadSettings, Members) {
    // Several values here are out of range or come in an odd form, and the set is read in one go
    // to show that they do not disturb each other. The compatibility mode appears twice; the one
    // with the foreign uri must not win although it comes first.
    auto d = with_settings(
        R"(<w:zoom w:percent="250%"/><w:defaultTabStop w:val="40000"/><w:trackRevisions/>)"
        R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://example.com" w:val="14"/>)"
        R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)"
        R"(<w:doNotUseHTMLParagraphAutoSpacing w:val="0"/></w:compat>)"
        R"(<w:footnotePr><w:numFmt w:val="upperRoman"/><w:numStart w:val="0"/></w:footnotePr>)"
        R"(<w:documentProtection w:edit="none" w:formatting="1" w:enforcement="true" w:hashValue="abc" w:algorithmName="SHA-512"/>)"
        R"(<w:doNotHyphenateCaps/>)");
    const auto& s = d.settings;
    // The percent sign after the number is accepted.
    EXPECT_EQ(s.zoom, (doc::Zoom{250, std::nullopt}));
    // 40000 twentieths of a point are 2000 pt, which is cut to the largest tab distance, 1584 pt.
    EXPECT_EQ(s.defaultTab, 1584.0f);
    EXPECT_TRUE(s.trackChanges);
    EXPECT_EQ(s.compatMode, 15u);
    // The element is present but switched off with val="0", so presence alone does not turn the
    // setting on. trackRevisions above has no val and does count as on.
    EXPECT_FALSE(s.sumParagraphSpacing);
    EXPECT_EQ(s.footnoteFormat, doc::NumFormat::from_ooxml("upperRoman"));
    // A start of 0 is raised to 1. The number format of the same element goes to footnoteFormat,
    // and the one inside footnotePr stays unset.
    EXPECT_EQ(s.footnotePr.numStart, 1u);
    EXPECT_EQ(s.footnotePr.numFmt, std::nullopt);
    EXPECT_EQ(s.protection, "none");
    EXPECT_TRUE(s.protectFormatting);
    // The file gives hashValue before algorithmName; the pairs come out in writing order.
    EXPECT_EQ(s.protectHash, (std::vector<std::pair<std::string, std::string>>{{"w:algorithmName", "SHA-512"},
                                                                               {"w:hashValue", "abc"}}));
    EXPECT_FALSE(s.hyphenateCaps);
    // The foreign compatibility setting is not the model's: the part is kept for the writer to merge.
    EXPECT_EQ(d.passthrough.count("quirewell:settings.orig"), 1u);
    // A compatibility mode without a uri counts as the model's own, unlike the one with a foreign
    // uri above, so nothing is left that would need the original part.
    auto owned = with_settings(R"(<w:zoom w:percent="90"/><w:trackRevisions/><w:defaultTabStop w:val="720"/>)"
                               R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:val="15"/></w:compat>)");
    EXPECT_EQ(owned.passthrough.count("quirewell:settings.orig"), 0u);  // every child is owned
}

TEST(ReadSettings, SmallCases) {
    // Zoom has a floor of 10, and a plain 100 is the same as no zoom at all. A fit without a
    // percentage is stored with 100.
    EXPECT_EQ(with_settings(R"(<w:zoom w:percent="5"/>)").settings.zoom, (doc::Zoom{10, std::nullopt}));
    EXPECT_EQ(with_settings(R"(<w:zoom w:percent="100"/>)").settings.zoom, std::nullopt);
    EXPECT_EQ(with_settings(R"(<w:zoom w:val="bestFit"/>)").settings.zoom, (doc::Zoom{100, doc::ZoomFit::pageWidth}));
    // A tab distance of 0 is not usable and gives the default of 36 pt, not the smallest allowed
    // value.
    EXPECT_EQ(with_settings(R"(<w:defaultTabStop w:val="0"/>)").settings.defaultTab, 36.0f);
    // A mode below the range is raised to 11.
    EXPECT_EQ(with_settings(R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:val="5"/></w:compat>)")
                  .settings.compatMode,
              11u);
    // Protection counts when it is enforced; the edit kind alone leaves it unset.
    EXPECT_EQ(with_settings(R"(<w:documentProtection w:edit="readOnly"/>)").settings.protection, std::nullopt);
    EXPECT_EQ(with_settings(R"(<w:documentProtection w:edit="readOnly" w:enforcement="1"/>)").settings.protection,
              "readOnly");
    // No relationship has the id "nope", so the template is dropped and the read still succeeds.
    EXPECT_EQ(with_settings(R"(<w:attachedTemplate r:id="nope"/>)").settings.attachedTemplate, std::nullopt);
    auto kept = with_settings(R"(<w:rsids/><w:zoom w:percent="90"/>)");
    ASSERT_EQ(kept.passthrough.count("quirewell:settings.orig"), 1u);
    // w:rsids is not owned by the model, so the whole part is kept, the zoom included. The check
    // compares the length with that of the part as it was built.
    EXPECT_EQ(kept.passthrough.at("quirewell:settings.orig")->size(),
              part_xml("w:settings", R"(<w:rsids/><w:zoom w:percent="90"/>)").size());
}

// The password verifier of the protection settings: its attributes in their writing order,
// whatever order the file gives; a value that is empty or longer than 1024 bytes is left out.
TEST(ReadSettings, ProtectionVerifierKeepsItsAttributesInOrderWithinTheirLength) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The raw string ends in a space, so the attributes can be appended as they are. Edit and
    // enforcement are fixed because the cases differ in the verifier alone.
    auto hash = [](const std::string& attrs) {
        return with_settings(R"(<w:documentProtection w:edit="readOnly" w:enforcement="1" )" + attrs + "/>")
            .settings.protectHash;
    };
    const std::string longest(1024, 'A');
    // The limit is tried on both sides: the second case adds one more "A" to the 1024 and loses
    // its hash but keeps the attributes around it, while exactly 1024 bytes are kept. An attribute
    // that is not part of a verifier gives an empty list.
    struct Case {
        const char* what;
        std::string attrs;
        Pairs want;
    } cases[] = {
        {"writing order",
         R"(w:salt="s" w:spinCount="100000" w:hashValue="h" w:algorithmName="SHA-512")",
         {{"w:algorithmName", "SHA-512"}, {"w:hashValue", "h"}, {"w:spinCount", "100000"}, {"w:salt", "s"}}},
        {"a verifier past 1024 bytes",
         R"(w:algorithmName="SHA-512" w:hashValue=")" + longest + R"(A" w:saltValue="s")",
         {{"w:algorithmName", "SHA-512"}, {"w:saltValue", "s"}}},
        {"a verifier of 1024 bytes", R"(w:hashValue=")" + longest + R"(")", {{"w:hashValue", longest}}},
        {"an empty salt", R"(w:hashValue="h" w:saltValue="")", {{"w:hashValue", "h"}}},
        {"the older attributes",
         R"(w:cryptProviderType="rsaAES" w:cryptAlgorithmClass="hash" w:cryptAlgorithmType="typeAny" )"
         R"(w:cryptAlgorithmSid="14" w:cryptSpinCount="100000" w:hash="x" w:salt="y")",
         {{"w:cryptProviderType", "rsaAES"},
          {"w:cryptAlgorithmClass", "hash"},
          {"w:cryptAlgorithmType", "typeAny"},
          {"w:cryptAlgorithmSid", "14"},
          {"w:cryptSpinCount", "100000"},
          {"w:hash", "x"},
          {"w:salt", "y"}}},
        {"an attribute of no verifier", R"(w:other="1")", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(hash(c.attrs), c.want) << c.what;
}

TEST(ReadSettings, MathSettings) {
    using doc::math::BrkBin;
    using doc::math::BrkBinSub;
    using doc::math::MathProps;
    struct Case {
        std::string children;
        MathProps want;
    };
    // Indents are twentieths of a point: 200 gives 10 pt, and 40000 would be 2000 pt but is cut to
    // 1584. A negative or unreadable indent falls back to 72, while 0 is a real value and stays.
    // Unknown break names give the defaults. wrapRight is on without a value; "FALSE" and " False
    // " switch it off, so case and outer spaces do not matter.
    const Case cases[] = {
        {"", {BrkBin::before, BrkBinSub::minusMinus, 72, false}},
        {R"(<m:brkBin m:val="after"/><m:brkBinSub m:val="-+"/><m:wrapIndent m:val="1440"/><m:wrapRight/>)",
         {BrkBin::after, BrkBinSub::minusPlus, 72, true}},
        {R"(<m:brkBin m:val="repeat"/><m:brkBinSub m:val="+-"/><m:wrapIndent m:val="0"/>)",
         {BrkBin::repeat, BrkBinSub::plusMinus, 0, false}},
        {R"(<m:brkBin m:val="sideways"/><m:brkBinSub m:val="++"/><m:wrapIndent m:val="-100"/>)",
         {BrkBin::before, BrkBinSub::minusMinus, 72, false}},
        {R"(<m:wrapIndent m:val="40000"/><m:wrapRight m:val="FALSE"/>)",
         {BrkBin::before, BrkBinSub::minusMinus, 1584, false}},
        {R"(<m:wrapIndent m:val="wide"/><m:wrapRight m:val=" False "/>)",
         {BrkBin::before, BrkBinSub::minusMinus, 72, false}},
        {R"(<m:wrapIndent m:val="200"/><m:wrapRight m:val="on"/>)", {BrkBin::before, BrkBinSub::minusMinus, 10, true}},
    };
    for (const auto& c : cases) {
        auto d = with_settings("<m:mathPr>" + c.children + "</m:mathPr>");
        // An empty m:mathPr must still produce a value filled with the defaults. The check also
        // has to stop the test before the dereference below it.
        ASSERT_TRUE(d.settings.math) << c.children;
        EXPECT_EQ(*d.settings.math, c.want) << c.children;
    }
}

TEST(ReadSettings, ColourMappingSwapsSlots) {
    // The mapping sends bg1 to dark1, so "background1" in the run must give the theme's dk1,
    // 010203, and not its light colour. dk1 is the one slot this theme sets. The unknown target
    // "bogus" for accent1 must not spoil the other entries.
    auto d = with_settings(
        R"(<w:clrSchemeMapping w:bg1="dark1" w:t1="light1" w:accent1="bogus"/>)",
        R"(<w:p><w:r><w:rPr><w:color w:themeColor="background1"/></w:rPr><w:t>x</w:t></w:r></w:p>)",
        {{"rT", "theme", "theme/theme1.xml"}},
        {{"word/theme/theme1.xml",
          std::string("<a:theme") + kA +
              R"(><a:themeElements><a:clrScheme><a:dk1><a:srgbClr val="010203"/></a:dk1></a:clrScheme></a:themeElements></a:theme>)"}});
    EXPECT_EQ(d.body[0]->para()->runs[0].props->color, doc::props::TextColor::of(Rgb{1, 2, 3}));
}

}  // namespace
}  // namespace quirewell::docx::testing
