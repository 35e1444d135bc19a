// The parts around the main story: styles, numbering, sections with headers and footers,
// notes and comments.
#include <gtest/gtest.h>

#include <fmt/core.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "docx/read/reader.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

namespace obj = doc::para::obj;

doc::Document open_parts(const Pkg& p) {
    auto d = read::read_opened(p.build());
    EXPECT_TRUE(d) << (d ? "" : d.error().message());
    return d ? std::move(*d) : doc::Document();
}

doc::Document fixture(const char* name) {
    auto d = read::read(read_fixture(std::string("docx/") + name));
    EXPECT_TRUE(d) << name;
    return d ? std::move(*d) : doc::Document();
}

TEST(ReadStyles, DefaultParagraphStyleBecomesNormal) {
    Pkg p{
        R"(<w:p><w:pPr><w:pStyle w:val="Standard"/></w:pPr></w:p>)",
        {{"rS", "styles", "styles.xml"}},
        {{"word/styles.xml",
          part_xml(
              "w:styles",
              R"(<w:docDefaults><w:pPrDefault/></w:docDefaults>)"
              R"(<w:style w:type="paragraph" w:default="1" w:styleId="Standard"><w:name w:val="Standard"/></w:style>)"
              R"(<w:style w:type="paragraph" w:styleId="H"><w:name w:val="heading 3"/><w:basedOn w:val="Standard"/></w:style>)"
              R"(<w:style w:type="paragraph" w:styleId="H"><w:name w:val="dup"/></w:style>)"
              R"(<w:style w:type="paragraph" w:styleId="S"><w:name w:val="heading 10"/><w:basedOn w:val="S"/><w:uiPriority w:val="-5"/></w:style>)"
              R"(<w:style w:type="character" w:customStyle="1" w:styleId="C"><w:name w:val="annotation text"/><w:qFormat/></w:style>)")}}};
    auto d = open_parts(p);
    EXPECT_EQ(d.body[0]->para()->props->style, "Normal");
    const auto& s = d.styles.styles;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].id, "Normal");
    EXPECT_EQ(s[0].name, "Standard");
    EXPECT_EQ(s[1].name, "Heading 3");
    EXPECT_EQ(s[1].basedOn, "Normal");
    EXPECT_EQ(s[2].name, "heading 10");
    EXPECT_EQ(s[2].basedOn, std::nullopt);
    EXPECT_EQ(s[2].priority, 0u);
    EXPECT_EQ(s[3].name, "Annotation Text");
    EXPECT_FALSE(s[3].builtin);
    EXPECT_EQ(d.styles.defaultChr.size, 10.0f);
    EXPECT_TRUE(d.styles.defaultParaPresent);
}

TEST(ReadStyles, DefaultStylePastTheFirstTenThousandStillBecomesNormal) {
    // 10,000 character styles, then the default paragraph style: it is not read, but references
    // to it are to "Normal"; the styles past the limit are left out.
    std::string styles;
    for (int i = 0; i < 10000; ++i)
        styles += fmt::format(R"(<w:style w:type="character" w:styleId="C{}"><w:qFormat/></w:style>)", i);
    styles += R"(<w:style w:type="paragraph" w:default="1" w:styleId="Standard"><w:name w:val="Standard"/></w:style>)";
    Pkg p{R"(<w:p><w:pPr><w:pStyle w:val="Standard"/></w:pPr></w:p>)",
          {{"rS", "styles", "styles.xml"}},
          {{"word/styles.xml", part_xml("w:styles", styles)}}};
    auto d = open_parts(p);
    EXPECT_EQ(d.body[0]->para()->props->style, "Normal");
    EXPECT_EQ(d.styles.styles.size(), 10000u);
    EXPECT_EQ(d.styles.styles.back().id, "C9999");
}

TEST(ReadStyles, GalleryFilledWhenNoStyleIsMarked) {
    auto sheet = [](const std::string& heading_extra) {
        Pkg p{
            "<w:p/>",
            {{"rS", "styles", "styles.xml"}},
            {{"word/styles.xml",
              part_xml(
                  "w:styles",
                  R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                  R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>)" +
                      heading_extra +
                      "</w:style>"
                      R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="MyTitle"><w:name w:val="Title"/></w:style>)")}}};
        auto d = read::read_opened(p.build());
        EXPECT_TRUE(d);
        return d ? d->styles : doc::styles::StyleSheet::empty();
    };
    auto filled = sheet("");
    const auto* normal = filled.find("Normal");
    const auto* heading = filled.find("Heading1");
    const auto* own_title = filled.find("MyTitle");
    ASSERT_TRUE(normal && heading && own_title);
    EXPECT_TRUE(normal->quick);
    EXPECT_TRUE(heading->quick);
    // A custom style that only shares a built-in name is neither marked nor doubled.
    EXPECT_FALSE(own_title->quick);
    EXPECT_EQ(
        std::count_if(filled.styles.begin(), filled.styles.end(), [](const auto& s) { return s.name == "Title"; }), 1);
    EXPECT_GT(filled.styles.size(), 3u);
    EXPECT_FALSE(filled.gallery().empty());

    auto marked = sheet("<w:qFormat/>");
    EXPECT_EQ(marked.styles.size(), 3u);
    EXPECT_FALSE(marked.find("Normal")->quick);
    EXPECT_TRUE(marked.find("Heading1")->quick);
}

// A style's other names, its automatic updating and the mark that shows a hidden style once used
// are not part of a style: a style with them reads as one without. "w:hidden" hides the style
// as "w:semiHidden" does.
TEST(ReadStyles, AliasesAutomaticUpdatesAndUnhidingAreNotRead) {
    auto style = [](const std::string& children) {
        Pkg p{"<w:p/>",
              {{"rS", "styles", "styles.xml"}},
              {{"word/styles.xml",
                part_xml("w:styles", R"(<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/>)" +
                                         children + "</w:style>")}}};
        auto d = open_parts(p);
        const auto* st = d.styles.find("Quote");
        return st ? *st : doc::styles::Style{};
    };
    const doc::styles::Style plain = style(""), hidden = style("<w:semiHidden/>");
    ASSERT_EQ(plain.id, "Quote");
    EXPECT_TRUE(hidden.hidden);
    const std::pair<const char*, const doc::styles::Style*> cases[] = {
        {R"(<w:aliases w:val="Q,Cite"/>)", &plain},      {"<w:autoRedefine/>", &plain}, {"<w:unhideWhenUsed/>", &plain},
        {"<w:semiHidden/><w:unhideWhenUsed/>", &hidden}, {"<w:hidden/>", &hidden},
    };
    for (const auto& [children, want] : cases) EXPECT_EQ(style(children), *want) << children;
}

TEST(ReadStyles, LevelOnlyListsInheritFromBase) {
    Pkg p{
        R"(<w:p><w:pPr><w:pStyle w:val="B"/><w:numPr><w:ilvl w:val="3"/></w:numPr></w:pPr></w:p>)"
        R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/></w:numPr></w:pPr></w:p>)",
        {{"rS", "styles", "styles.xml"}},
        {{"word/styles.xml",
          part_xml(
              "w:styles",
              R"(<w:style w:styleId="A"><w:pPr><w:numPr><w:numId w:val="7"/></w:numPr></w:pPr></w:style>)"
              R"(<w:style w:styleId="B"><w:basedOn w:val="A"/><w:pPr><w:numPr><w:ilvl w:val="2"/></w:numPr></w:pPr></w:style>)"
              R"(<w:style w:styleId="Z"><w:pPr><w:numPr><w:ilvl w:val="2"/></w:numPr></w:pPr></w:style>)")}}};
    auto d = open_parts(p);
    EXPECT_EQ(d.styles.styles[1].para.numbering, (doc::props::NumRef{7, 2}));
    EXPECT_EQ(d.styles.styles[2].para.numbering, std::nullopt);
    // The same for table styles, whose formatting may otherwise be read only when asked for.
    const std::string table_rest =
        R"(<w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4"/></w:tblBorders></w:tblPr>)";
    Pkg t{
        "<w:p/>",
        {{"rS", "styles", "styles.xml"}},
        {{"word/styles.xml",
          part_xml("w:styles",
                   R"(<w:style w:type="table" w:styleId="TA"><w:pPr><w:numPr><w:numId w:val="7"/></w:numPr></w:pPr>)" +
                       table_rest +
                       R"(</w:style><w:style w:type="table" w:styleId="TB"><w:basedOn w:val="TA"/>)"
                       R"(<w:pPr><w:numPr><w:ilvl w:val="2"/></w:numPr></w:pPr>)" +
                       table_rest + "</w:style>")}}};
    auto td = open_parts(t);
    ASSERT_TRUE(td.styles.get("TB"));
    EXPECT_EQ(td.styles.get("TB")->para.numbering, (doc::props::NumRef{7, 2}));
    EXPECT_EQ(d.body[0]->para()->props->numbering, (doc::props::NumRef{7, 3}));
    EXPECT_EQ(d.body[1]->para()->props->numbering, std::nullopt);
}

// A style's attributes written without the prefix are read where the prefixed ones are missing.
TEST(ReadStyles, AttributesWithoutPrefixStandInForMissingOnes) {
    Pkg p{
        "<w:p/>",
        {{"rS", "styles", "styles.xml"}},
        {{"word/styles.xml",
          part_xml("w:styles",
                   R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                   R"(<w:style type="character" styleId="Plain" customStyle="1" w:customStyle="0"/>)"
                   R"(<w:style styleId="Bare" w:styleId="Own" type="paragraph" w:type="table" default="1"/>)")}}};
    auto d = open_parts(p);
    const auto* plain = d.styles.get("Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->kind, doc::styles::StyleKind::character);
    EXPECT_TRUE(plain->builtin);
    EXPECT_FALSE(d.styles.get("Bare"));
    const auto* own = d.styles.get("Own");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->kind, doc::styles::StyleKind::table);
    EXPECT_TRUE(own->default_);
}

// A sheet repeats its table formatting over many table styles. Each style still gets what its
// own formatting says: equal formatting reads alike (whatever else the styles hold), formatting
// that differs in a region or in what its prefixes name does not.
TEST(ReadStyles, TableStylesOfEqualFormattingReadAlike) {
    const std::string formatting =
        R"(<w:pPr><w:spacing w:before="20"/></w:pPr><w:rPr><w:sz w:val="18"/></w:rPr>)"
        R"(<w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="4472C4"/></w:tblBorders></w:tblPr>)"
        R"(<w:tblStylePr w:type="wholeTable"><w:rPr><w:i/></w:rPr></w:tblStylePr>)";
    auto first_row = [](const char* fill) {
        return std::string(R"(<w:tblStylePr w:type="firstRow"><w:tcPr><w:shd w:val="clear" w:fill=")") + fill +
               R"("/></w:tcPr></w:tblStylePr>)";
    };
    const std::string main_ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    Pkg p{"<w:p/>",
          {{"rS", "styles", "styles.xml"}},
          {{"word/styles.xml",
            part_xml(
                "w:styles",
                R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                R"(<w:style w:type="table" w:styleId="A"><w:name w:val="A"/>)" +
                    formatting + first_row("FF0000") +
                    R"(</w:style><w:style w:type="table" w:customStyle="1" w:styleId="B"><w:name w:val="B"/>)"
                    R"(<w:basedOn w:val="A"/>)" +
                    formatting + R"(<w:uiPriority w:val="5"/>)" + first_row("FF0000") +
                    R"(</w:style><w:style w:type="table" w:styleId="C"><w:name w:val="C"/>)" + formatting +
                    first_row("00FF00") + R"(</w:style>)" +
                    // The same text, its prefix bound to the main namespace and to another.
                    R"(<w:style w:type="table" w:styleId="D" xmlns:x=")" + main_ns +
                    R"("><w:tblPr/><w:tblStylePr w:type="firstRow"><w:rPr><x:b/></w:rPr></w:tblStylePr></w:style>)"
                    R"(<w:style w:type="table" w:styleId="E" xmlns:x="urn:other">)"
                    R"(<w:tblPr/><w:tblStylePr w:type="firstRow"><w:rPr><x:b/></w:rPr></w:tblStylePr></w:style>)")}}};
    auto d = open_parts(p);
    const auto* a = d.styles.get("A");
    const auto* b = d.styles.get("B");
    const auto* c = d.styles.get("C");
    ASSERT_TRUE(a && b && c && a->table && b->table && c->table);
    EXPECT_EQ(a->table->headerFill, (doc::props::Rgb{0xFF, 0, 0}));
    EXPECT_EQ(a->chr.italic, std::optional<bool>(true));
    EXPECT_EQ(a->chr.size, std::optional<float>(9.0f));
    EXPECT_EQ(a->para.spaceBefore, std::optional<float>(1.0f));
    EXPECT_EQ(b->table, a->table);
    EXPECT_EQ(b->chr, a->chr);
    EXPECT_EQ(b->para, a->para);
    // What is not formatting stays each style's own.
    EXPECT_EQ(b->name, "B");
    EXPECT_EQ(b->basedOn, "A");
    EXPECT_EQ(b->priority, 5u);
    EXPECT_FALSE(b->builtin);
    EXPECT_TRUE(a->builtin);
    EXPECT_EQ(c->table->headerFill, (doc::props::Rgb{0, 0xFF, 0}));
    EXPECT_EQ(c->chr, a->chr);
    const auto* bold = d.styles.get("D");
    const auto* plain = d.styles.get("E");
    ASSERT_TRUE(bold && plain && bold->table);
    EXPECT_EQ(bold->table->headerChr->bold, std::optional<bool>(true));
    EXPECT_FALSE(plain->table && plain->table->headerChr->bold);
}

// Styles that repeat the formatting of earlier ones as written read as they say, however the
// repetition falls: each keeps its own name and the children it has before its formatting, and
// takes the rest (formatting and all after it) as written. A comment after the root makes the
// reader parse the part whole, which must not change what is read; nor what a fault in such a
// part reports.
TEST(ReadStyles, RepeatedFormattingReadsAsWritten) {
    const std::string para_rest =
        R"(<w:pPr><w:spacing w:before="120" w:after="240"/><w:ind w:firstLine="709"/><w:jc w:val="both"/></w:pPr>)"
        R"(<w:uiPriority w:val="7"/><w:rPr><w:b/><w:sz w:val="28"/></w:rPr>)";
    const std::string table_rest =
        R"(<w:rPr><w:i/></w:rPr><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="4472C4"/>)"
        R"(</w:tblBorders><w:tblCellMar><w:left w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr>)"
        R"(<w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val="clear" w:fill="FF0000"/></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="lastRow"><w:tcPr><w:tcBorders><w:top w:val="double" w:sz="4"/></w:tcBorders></w:tcPr></w:tblStylePr>)";
    auto style = [](const std::string& head, const std::string& rest, const char* end = "</w:style>") {
        return "<w:style " + head + ">" + rest + end;
    };
    const std::string content =
        style(R"(w:type="paragraph" w:default="1" w:styleId="Normal")", R"(<w:name w:val="Normal"/><w:qFormat/>)") +
        style(R"(w:type="paragraph" w:styleId="P1")",
              R"(<w:name w:val="P1"/><w:basedOn w:val="Normal"/>)" + para_rest) +
        style(R"(w:type="paragraph" w:styleId="P2")", R"(<w:name w:val="P2"/><w:uiPriority w:val="3"/>)" + para_rest) +
        style(R"(w:type="paragraph" w:customStyle="1" w:styleId="P3")", para_rest) +
        style(R"(w:type="character" w:styleId="C1")", "<w:name w:val=\"C1\"/>\n  " + para_rest) +
        style(R"(w:type="table" w:styleId="T1")", R"(<w:name w:val="T1"/>)" + table_rest) +
        style(R"(w:type="table" w:styleId="T2")", R"(<w:name w:val="T2"/><w:basedOn w:val="T1"/>)" + table_rest) +
        style(R"(w:type="paragraph" w:styleId="T3")", R"(<w:name w:val="T3"/>)" + table_rest) +
        style(R"(w:type="table" w:styleId="T4")", R"(<w:name w:val="T4"/>)" + table_rest, "</w:style >") +
        style(R"(w:type="table" w:styleId="T5")", R"(<w:name w:val="T5"/>)" + table_rest + "<w:rsid w:val=\"1\"/>") +
        style(R"(w:type="table" w:styleId="T6")", R"(<w:name w:val="T6"/>)" + table_rest) +
        "\n<w:style w:type=\"table\" w:styleId=\"T7\"/>";
    auto read_sheet = [](const std::string& part) {
        watch_warnings();
        auto d = open_parts(Pkg{"<w:p/>", {{"rS", "styles", "styles.xml"}}, {{"word/styles.xml", part}}});
        return std::pair(d.styles, warnings());
    };
    const std::string part = part_xml("w:styles", content);
    const auto [sheet, warned] = read_sheet(part);
    EXPECT_TRUE(warned.empty());
    EXPECT_EQ(read_sheet(part + "<!-- whole -->").first, sheet);
    const auto* p1 = sheet.get("P1");
    const auto* p2 = sheet.get("P2");
    const auto* p3 = sheet.get("P3");
    const auto* c1 = sheet.get("C1");
    ASSERT_TRUE(p1 && p2 && p3 && c1);
    EXPECT_EQ(p1->para.spaceBefore, std::optional<float>(6.0f));
    EXPECT_EQ(p2->para, p1->para);
    EXPECT_EQ(p3->chr, p1->chr);
    EXPECT_EQ(c1->chr.bold, std::optional<bool>(true));
    EXPECT_EQ(p1->priority, 7u);
    EXPECT_EQ(p2->priority, 3u);
    EXPECT_EQ(p3->priority, 7u);
    EXPECT_EQ(p2->basedOn, std::nullopt);
    EXPECT_EQ(p3->name, "P3");
    EXPECT_FALSE(p3->builtin);
    for (const char* id : {"T2", "T4", "T5", "T6"}) {
        const auto* t = sheet.get(id);
        ASSERT_TRUE(t && t->table) << id;
        EXPECT_EQ(t->table, sheet.get("T1")->table) << id;
        EXPECT_EQ(t->chr.italic, std::optional<bool>(true)) << id;
        EXPECT_EQ(t->table->headerFill, (doc::props::Rgb{0xFF, 0, 0})) << id;
    }
    EXPECT_EQ(sheet.get("T2")->basedOn, "T1");
    EXPECT_FALSE(sheet.get("T3")->table);
    EXPECT_EQ(sheet.get("T3")->chr.italic, std::optional<bool>(true));
    EXPECT_TRUE(sheet.get("T7") && !sheet.get("T7")->table);

    // A fault after the repetitions is the part's own.
    const std::string broken =
        part_xml("w:styles", content + R"(<w:style w:styleId="X"><w:name w:val="X"/>X & Y</w:style>)");
    const auto [unread, fault] = read_sheet(broken);
    ASSERT_EQ(fault.size(), 1u);
    EXPECT_NE(fault[0].find(std::to_string(broken.find('&'))), std::string::npos) << fault[0];
    EXPECT_EQ(read_sheet(broken + "<!-- whole -->").second, fault);
    EXPECT_EQ(unread, doc::Document().styles);
}

// Table styles whose formatting is read only when a style is asked for read as the whole part
// does (a comment after its root has it read whole) in every real document: each table style
// asked for alone, with its chain, and then the whole sheet.
TEST(ReadStyles, TableStylesReadWhenAskedForReadAsTheWholePartDoes) {
    std::size_t table_styles = 0;
    const auto dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".docx" || e.path().stem() == "bug65649") continue;
        const std::string name = e.path().filename().string();
        const std::string bytes = read_fixture("docx/" + name);
        auto package = zip::Package::open(bytes);
        ASSERT_TRUE(package) << name;
        zip::Package whole = *package;
        for (auto& [part, bytes] : whole.parts)
            if (part == "word/styles.xml") bytes += "<!-- whole -->";
        // Read from the package, and as the program reads a file (the read owning what it opens).
        auto asked = read::read_opened(*package);
        auto owning = read::read(bytes);
        auto read_whole = read::read_opened(whole);
        ASSERT_TRUE(asked && owning && read_whole) << name;
        for (const auto& st : read_whole->styles.styles)
            if (st.kind == doc::styles::StyleKind::table) {
                ++table_styles;
                EXPECT_EQ(asked->styles.table_style(st.id), read_whole->styles.table_style(st.id)) << name << st.id;
                EXPECT_EQ(owning->styles.table_style(st.id), read_whole->styles.table_style(st.id)) << name << st.id;
            }
        EXPECT_TRUE(asked->styles == read_whole->styles) << name;
        EXPECT_TRUE(owning->styles == read_whole->styles) << name;
        EXPECT_TRUE(*asked == *read_whole) << name;
    }
    EXPECT_GT(table_styles, 30u);
}

// A fault in a table style's formatting is the part's fault, as when the part is read whole:
// however the style's formatting would be read, the sheet is not read and the warning is the
// same. Formatting outside plain ASCII without faults reads as the whole part does.
TEST(ReadStyles, FaultsInTableStylesAreThePartsOwn) {
    auto read_sheet = [](const std::string& part) {
        watch_warnings();
        auto d = open_parts(Pkg{"<w:p/>", {{"rS", "styles", "styles.xml"}}, {{"word/styles.xml", part}}});
        return std::pair(d.styles, warnings());
    };
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<w:x>";
    for (int i = 0; i < 300; ++i) deep += "</w:x>";
    const struct {
        const char* what;
        std::string inside;  // within the style's table properties
        bool faults;
    } cases[] = {
        {"a reference without its end", "<w:tblCaption/>a &amp b", true},
        {"a tag without a name", "< w:tblCaption/>", true},
        {"a bad UTF-8 byte", "<w:tblCaption/>\xC3(", true},
        {"nesting too deep", deep, true},
        {"a character reference", R"(<w:tblCaption w:val="&#65;&amp;"/>)", false},
        {"UTF-8", "<w:tblCaption w:val=\"\xE6\x98\x8E\"/>", false},
    };
    for (const auto& c : cases) {
        const std::string part = part_xml(
            "w:styles",
            R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
            R"(<w:style w:type="table" w:styleId="T"><w:name w:val="T"/><w:tblPr>)" +
                c.inside + R"(<w:tblBorders><w:top w:val="single" w:sz="4"/></w:tblBorders></w:tblPr></w:style>)");
        const auto [sheet, warned] = read_sheet(part);
        const auto [whole, whole_warned] = read_sheet(part + "<!-- whole -->");
        EXPECT_EQ(warned, whole_warned) << c.what;
        EXPECT_EQ(warned.size(), c.faults ? 1u : 0u) << c.what;
        EXPECT_TRUE(sheet == whole) << c.what;
        if (c.faults) continue;
        const auto* t = sheet.get("T");
        ASSERT_TRUE(t && t->table && t->table->borders) << c.what;
        EXPECT_TRUE(t->table->borders->top) << c.what;
    }
}

TEST(ReadStyles, UnreadableStylesWarnAndKeepBuiltinSheet) {
    watch_warnings();
    Pkg p{"<w:p/>", {{"rS", "styles", "styles.xml"}}, {{"word/styles.xml", "<w:styles"}}};
    auto d = open_parts(p);
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("docx: ignoring unreadable styles: malformed XML"), std::string::npos) << w[0];
    EXPECT_EQ(d.styles, doc::Document().styles);
}

// The Web table styles of a real file give 1 pt (20 twips) of spacing between cells, which a
// table style's parts have no place for: each reads as the same style without its spacing.
TEST(ReadStyles, ATableStylesCellSpacingIsNotRead) {
    auto package = zip::Package::open(read_fixture("docx/bug65649.docx"));
    ASSERT_TRUE(package && package->get("word/styles.xml"));
    auto with_styles = [](const std::string& styles) {
        return open_parts(Pkg{"<w:p/>", {{"rS", "styles", "styles.xml"}}, {{"word/styles.xml", styles}}});
    };
    std::string styles = *package->get("word/styles.xml");
    const auto d = with_styles(styles);
    const std::string spacing = R"(<w:tblCellSpacing w:w="20" w:type="dxa"/>)";
    ASSERT_NE(styles.find(spacing), std::string::npos);
    for (std::size_t at; (at = styles.find(spacing)) != std::string::npos;) styles.erase(at, spacing.size());
    const auto plain = with_styles(styles);
    std::size_t webs = 0;
    for (const auto& st : d.styles.styles) {
        if (st.name.rfind("Table Web ", 0) != 0) continue;
        ++webs;
        auto spaced = d.styles.table_style(st.id), bare = plain.styles.table_style(st.id);
        ASSERT_TRUE(spaced && bare) << st.name;
        EXPECT_TRUE(spaced->parts == bare->parts) << st.name;
    }
    EXPECT_EQ(webs, 3u);
}

// Large sheets: a real one, one whose default paragraph style must be named "Normal" (known at
// its end only), one with its defaults after its styles and a second set of latent styles, and
// one broken at its end.
TEST(ReadStyles, LargeSheets) {
    const std::string real = read_fixture("docx/bug65649.docx");
    ASSERT_FALSE(real.empty());
    auto streamed = read::read(real);
    ASSERT_TRUE(streamed);
    EXPECT_GT(streamed->styles.styles.size(), 2000u);

    std::string many;
    for (int i = 0; many.size() < (std::size_t(1) << 20) + 1000; ++i)
        many += R"(<w:style w:type="paragraph" w:styleId="S)" + std::to_string(i) + R"("><w:name w:val="Style )" +
                std::to_string(i) + R"("/><w:basedOn w:val="a"/><w:next w:val="a"/>)" + R"(<w:rPr><w:sz w:val=")" +
                std::to_string(16 + i % 20) + R"("/></w:rPr></w:style>)";
    const std::string standard =
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/></w:style>)";
    const std::string latent = R"(<w:latentStyles w:count="1"><w:lsdException w:name="Title"/></w:latentStyles>)";
    const std::string defaults = R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="30"/></w:rPr></w:rPrDefault>)"
                                 R"(<w:pPrDefault/></w:docDefaults>)";
    const struct {
        std::string sheet;
        std::string normal;  // the default paragraph style's id once read
    } cases[] = {
        {defaults + latent + standard + many, "Normal"},
        // Named before it is known to be the default, or named "Normal" when a later style has
        // that id.
        {R"(<w:style w:type="paragraph" w:styleId="B"><w:basedOn w:val="a"/></w:style>)" + standard + many + defaults +
             latent,
         "Normal"},
        {defaults + latent + standard + many + R"(<w:style w:type="character" w:styleId="Normal"/>)", "a"},
        {latent + R"(<w:style w:type="paragraph" w:styleId="Normal"/>)" + many + standard + defaults +
             R"(<w:latentStyles w:count="2"/>)" + defaults,
         "a"},
        {defaults + standard + many + R"(<w:style w:styleId="X">1 & 2</w:style>)", ""},
    };
    for (const auto& c : cases) {
        const Pkg p{R"(<w:p><w:pPr><w:pStyle w:val="S7"/></w:pPr></w:p><w:p/>)",
                    {{"rS", "styles", "styles.xml"}},
                    {{"word/styles.xml", part_xml("w:styles", c.sheet)}}};
        const Package package = p.build();
        auto zipped = zip::zip_entries(zip::PartList(package.parts.begin(), package.parts.end()));
        ASSERT_TRUE(zipped);
        watch_warnings();
        auto a = read::read(*zipped);
        const auto read_warnings = warnings();
        ASSERT_TRUE(a);
        if (c.normal.empty()) {
            EXPECT_EQ(a->styles, doc::Document().styles);
            EXPECT_EQ(read_warnings.size(), 1u);
            continue;
        }
        const auto* s7 = a->styles.find("S7");
        ASSERT_NE(s7, nullptr);
        EXPECT_EQ(s7->basedOn, c.normal);
        EXPECT_EQ(a->styles.defaultChr.size, 15.0f);
        ASSERT_TRUE(a->styles.latentStyles);
        EXPECT_NE(a->styles.latentStyles->get().find("Title"), std::string::npos);
    }
}

TEST(ReadNumbering, DefinitionsInstancesAndOverrides) {
    Pkg p{
        "<w:p/>",
        {{"rN", "numbering", "numbering.xml"}},
        {{"word/numbering.xml",
          part_xml(
              "w:numbering",
              R"(<w:abstractNum w:abstractNumId="-3"><w:nsid w:val="00ab12cd"/><w:multiLevelType w:val="multilevel"/>)"
              R"(<w:lvl w:ilvl="2"><w:start w:val="4"/><w:numFmt w:val="upperRoman"/><w:lvlText w:val="%3."/>)"
              R"(<w:lvlRestart w:val="0"/><w:pPr><w:ind w:firstLine="360"/></w:pPr></w:lvl><w:lvl w:ilvl="9"/></w:abstractNum>)"
              R"(<w:abstractNum w:abstractNumId="x"/>)"
              R"(<w:num w:numId="5"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="12"><w:startOverride w:val="5"/>)"
              R"(<w:lvl><w:start w:val="3"/></w:lvl></w:lvlOverride><w:lvlOverride w:ilvl="1"><w:lvl><w:start w:val="4"/></w:lvl></w:lvlOverride></w:num>)"
              R"(<w:num w:numId="6"><w:abstractNumId w:val="99"/></w:num>)")}}};
    auto d = open_parts(p);
    const auto& n = d.numbering;
    ASSERT_EQ(n.abstracts.size(), 1u);
    const auto& a = n.abstracts[0];
    EXPECT_EQ(a.id, 0u);
    EXPECT_EQ(a.nsid, "00AB12CD");
    EXPECT_EQ(a.multi_level_type, std::nullopt);
    ASSERT_EQ(a.levels.size(), 9u);
    EXPECT_EQ(a.levels[2].start, 4u);
    EXPECT_EQ(a.levels[2].text, "%3.");
    EXPECT_FALSE(a.levels[2].restart);
    EXPECT_EQ(a.levels[2].hanging, -18.0f);
    EXPECT_EQ(a.levels[0], doc::numbering::Level{});
    ASSERT_EQ(n.nums.size(), 2u);
    EXPECT_EQ(n.nums[0].startOverrides, (std::vector<std::pair<std::uint8_t, std::uint32_t>>{{8, 5}, {1, 4}}));
    ASSERT_EQ(n.nums[0].levelOverrides.size(), 2u);
    EXPECT_EQ(n.nums[0].levelOverrides[0].second.start, 3u);
}

// A definition's level number is an integer like any other of the part: a negative one counts
// as 0 and replaces the first level; one past the ninth level is ignored.
TEST(ReadNumbering, ANegativeLevelNumberIsTheFirstLevel) {
    Pkg p{"<w:p/>",
          {{"rN", "numbering", "numbering.xml"}},
          {{"word/numbering.xml",
            part_xml("w:numbering", R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="-1"><w:start w:val="7"/>)"
                                    R"(</w:lvl><w:lvl w:ilvl="12"><w:start w:val="9"/></w:lvl></w:abstractNum>)")}}};
    auto d = open_parts(p);
    ASSERT_EQ(d.numbering.abstracts.size(), 1u);
    const auto& levels = d.numbering.abstracts[0].levels;
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[0].start, 7u);
    for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(levels[i], doc::numbering::Level{}) << i;
}

// A definition that links to a numbering style takes the levels of the definition that style's
// list uses, one step only; a link to a style without a list, or to its own definition, keeps
// the levels it was read with.
TEST(ReadNumbering, StyleLinksTakeTheLinkedLevels) {
    const std::string level = R"(<w:lvl w:ilvl="0"><w:start w:val="%"/></w:lvl>)";
    auto lvl = [&](const char* start) {
        std::string l = level;
        l.replace(l.find('%'), 1, start);
        return l;
    };
    Pkg p{"<w:p/>",
          {{"rS", "styles", "styles.xml"}, {"rN", "numbering", "numbering.xml"}},
          {{"word/styles.xml",
            part_xml("w:styles", R"(<w:style w:type="numbering" w:styleId="Outline"><w:name w:val="Outline List"/>)"
                                 R"(<w:pPr><w:numPr><w:numId w:val="3"/></w:numPr></w:pPr></w:style>)"
                                 R"(<w:style w:type="numbering" w:styleId="Plain"><w:name w:val="Plain"/></w:style>)")},
           {"word/numbering.xml",
            part_xml("w:numbering", R"(<w:abstractNum w:abstractNumId="1">)" + lvl("2") +
                                        R"(<w:numStyleLink w:val="Outline"/></w:abstractNum>)"
                                        R"(<w:abstractNum w:abstractNumId="2">)" +
                                        lvl("4") + R"(<w:numStyleLink w:val="Plain"/></w:abstractNum>)" +
                                        R"(<w:abstractNum w:abstractNumId="7">)" + lvl("9") +
                                        R"(<w:lvl w:ilvl="4"><w:numFmt w:val="lowerRoman"/></w:lvl></w:abstractNum>)"
                                        R"(<w:abstractNum w:abstractNumId="8">)" +
                                        lvl("5") + R"(<w:numStyleLink w:val="Missing"/></w:abstractNum>)" +
                                        R"(<w:num w:numId="3"><w:abstractNumId w:val="7"/></w:num>)")}}};
    auto d = open_parts(p);
    const auto& a = d.numbering.abstracts;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].levels, a[2].levels) << "linked through the style's list to definition 7";
    EXPECT_EQ(a[0].levels[0].start, 9u);
    EXPECT_EQ(a[0].levels[4].format, doc::NumFormat::lowerRoman);
    EXPECT_EQ(a[1].levels[0].start, 4u) << "a style without a list";
    EXPECT_EQ(a[3].levels[0].start, 5u) << "a style that does not exist";
}

// The members of one list level, each read from its own element.
TEST(ReadNumbering, LevelMembers) {
    struct Case {
        std::string children;
        std::function<void(const doc::numbering::Level&)> check;
    };
    using doc::numbering::LevelSuffix;
    const Case cases[] = {
        {R"(<w:lvlRestart w:val="3"/>)",
         [](const auto& l) {
             EXPECT_TRUE(l.restart);
             EXPECT_EQ(l.restartAfter, 3u);
         }},
        {R"(<w:lvlRestart w:val="10"/>)",
         [](const auto& l) {
             EXPECT_TRUE(l.restart);
             EXPECT_EQ(l.restartAfter, std::nullopt);
         }},
        {R"(<w:lvlText w:val=")" + std::string(70, 'x') + R"("/>)",
         [](const auto& l) { EXPECT_EQ(l.text, std::string(64, 'x')); }},
        // 64 characters, not bytes: each of these takes two bytes.
        {R"(<w:lvlText w:val=")" +
             [] {
                 std::string t;
                 for (int i = 0; i < 70; ++i) t += "\u00E9";
                 return t;
             }() +
             R"("/>)",
         [](const auto& l) { EXPECT_EQ(l.text.size(), 128u); }},
        {R"(<w:lvlText/><w:numFmt w:val="custom"/><w:lvlJc/>)",
         [](const auto& l) {
             EXPECT_EQ(l.text, "");
             EXPECT_EQ(l.format, doc::NumFormat::decimal);
             EXPECT_EQ(l.align, doc::numbering::Level{}.align);
         }},
        {R"(<w:suff w:val="space"/>)", [](const auto& l) { EXPECT_EQ(l.suffix, LevelSuffix::space); }},
        {R"(<w:suff w:val="nothing"/>)", [](const auto& l) { EXPECT_EQ(l.suffix, LevelSuffix::nothing); }},
        {R"(<w:suff w:val="Space"/>)", [](const auto& l) { EXPECT_EQ(l.suffix, LevelSuffix::tab); }},
        {R"(<w:isLgl/><w:start w:val="-4"/>)",
         [](const auto& l) {
             EXPECT_TRUE(l.legal);
             EXPECT_EQ(l.start, 0u);
         }},
        {R"(<w:pPr><w:ind w:start="720" w:hanging="360" w:firstLine="100"/></w:pPr>)",
         [](const auto& l) {
             EXPECT_EQ(l.indent, 36.0f);
             EXPECT_EQ(l.hanging, 18.0f);
         }},
        // The first tab of kind "num" gives the tab after the label; one without a position
        // leaves it unset, and later ones are not looked at.
        {R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="100"/><w:tab w:val="num" w:pos="99999"/></w:tabs></w:pPr>)",
         [](const auto& l) { EXPECT_EQ(l.tab, 1584.0f); }},
        {R"(<w:pPr><w:tabs><w:tab w:val="num"/><w:tab w:val="num" w:pos="720"/></w:tabs></w:pPr>)",
         [](const auto& l) { EXPECT_EQ(l.tab, std::nullopt); }},
    };
    for (const Case& c : cases) {
        Pkg p{
            "<w:p/>",
            {{"rN", "numbering", "numbering.xml"}},
            {{"word/numbering.xml", part_xml("w:numbering", R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0">)" +
                                                                c.children + "</w:lvl></w:abstractNum>")}}};
        auto d = open_parts(p);
        ASSERT_EQ(d.numbering.abstracts.size(), 1u) << c.children;
        SCOPED_TRACE(c.children);
        c.check(d.numbering.abstracts[0].levels[0]);
    }
}

TEST(ReadNumbering, UnreadableNumberingWarnsAndKeepsANewDocumentsLists) {
    watch_warnings();
    Pkg p{"<w:p/>", {{"rN", "numbering", "numbering.xml"}}, {{"word/numbering.xml", "<w:numbering"}}};
    auto d = open_parts(p);
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("docx: ignoring unreadable numbering: "), std::string::npos) << w[0];
    EXPECT_EQ(d.numbering, doc::Document().numbering);
}

TEST(ReadSections, PageSetupAndSharedHeaders) {
    std::string sect = R"(<w:headerReference w:type="default" r:id="rH"/><w:footerReference w:type="first" r:id="rF"/>)"
                       R"(<w:headerReference w:type="odd" r:id="missing"/>)";
    Pkg p{R"(<w:p><w:pPr><w:sectPr>)" + sect +
              R"(<w:pgSz w:w="16838" w:h="11906"/><w:pgMar w:top="-1440" w:left="30000"/></w:sectPr></w:pPr></w:p>)"
              R"(<w:sectPr>)" +
              sect + R"(<w:cols w:num="100"/><w:lnNumType w:start="0"/><w:type w:val="continuous"/></w:sectPr>)",
          {{"rH", "header", "header1.xml"}, {"rF", "footer", "footer1.xml"}},
          {{"word/header1.xml", part_xml("w:hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p>")}}};
    auto d = open_parts(p);
    const auto& s0 = *d.body[0]->para()->section;
    EXPECT_EQ(s0.pageW, 841.9f);
    EXPECT_TRUE(s0.landscape);
    EXPECT_EQ(s0.marginTop, 72.0f);
    EXPECT_EQ(s0.marginLeft, 841.9f);
    const auto& s1 = d.lastSection;
    EXPECT_EQ(s1.columns.count, 45u);
    EXPECT_EQ(s1.lineNumbers->start, 1u);
    EXPECT_EQ(s1.start, doc::section::SectionStart::continuous);
    EXPECT_EQ(s0.headers.default_, s1.headers.default_);
    ASSERT_TRUE(s1.headers.default_);
    ASSERT_EQ(d.parts.size(), 2u);  // one header, one footer (absent part: one empty paragraph)
    EXPECT_EQ(d.parts.at(*s1.headers.default_).blocks[0]->para()->text, "head");
    EXPECT_EQ(d.parts.at(*s1.footers.first).blocks[0]->para()->text, "");
}

// A header or footer part that is not well-formed leaves its part with one empty paragraph, and
// the open logs nothing about it.
TEST(ReadSections, UnreadableHeaderPartIsLeftEmptyQuietly) {
    Pkg p{R"(<w:p/><w:sectPr><w:headerReference w:type="default" r:id="rH"/>)"
          R"(<w:footerReference w:type="default" r:id="rF"/></w:sectPr>)",
          {{"rH", "header", "header1.xml"}, {"rF", "footer", "footer1.xml"}},
          {{"word/header1.xml", part_xml("w:hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p><w:p a=\"")},
           {"word/footer1.xml", "<w:ftr>&amp</w:ftr>"}}};
    watch_warnings();
    auto d = open_parts(p);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    for (auto slot : {d.lastSection.headers.default_, d.lastSection.footers.default_}) {
        ASSERT_TRUE(slot);
        const auto& blocks = d.parts.at(*slot).blocks;
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0]->para()->text, "");
    }
}

// The printer's paper code and the passing on of endnotes are not part of a section's setup:
// a section that has them reads as one without.
TEST(ReadSections, PaperCodeAndPassedOnEndnotesAreNotRead) {
    auto last = [](const std::string& sect) {
        return open_parts(Pkg{"<w:p/><w:sectPr>" + sect + "</w:sectPr>", {}, {}}).lastSection;
    };
    EXPECT_EQ(last(R"(<w:pgSz w:w="12240" w:h="15840" w:code="9"/><w:noEndnote/>)"),
              last(R"(<w:pgSz w:w="12240" w:h="15840"/>)"));
}

// The character pitch of a document grid is signed: a negative one written in its unsigned 32-bit
// form (test_various) is read as the negative pitch, not as the largest.
TEST(ReadSections, DocumentGridPitch) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"-2049", -2049},        {"4294965247", -2049},   {"4096", 4096}, {"99999999", 6488064},
        {"-99999999", -6488064}, {"4294967296", 6488064}, {"x", 0}};
    for (const auto& [value, pitch] : cases) {
        Pkg p{std::string(R"(<w:sectPr><w:docGrid w:type="linesAndChars" w:linePitch="360" w:charSpace=")") + value +
                  R"("/></w:sectPr>)",
              {},
              {}};
        auto d = open_parts(p);
        ASSERT_TRUE(d.lastSection.docGrid) << value;
        EXPECT_EQ(d.lastSection.docGrid->charSpace, pitch) << value;
    }
}

TEST(ReadNotes, NotesSeparatorsAndReferences) {
    Pkg p{
        R"(<w:p><w:r><w:t>a</w:t><w:footnoteReference w:id="5"/></w:r><w:r><w:footnoteReference w:customMarkFollows="1" w:id="6"/><w:t>*</w:t></w:r></w:p>)",
        {{"rF", "footnotes", "footnotes.xml"}},
        {{"word/footnotes.xml",
          part_xml(
              "w:footnotes",
              R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
              R"(<w:footnote w:type="separator" w:id="-2"/>)"
              R"(<w:footnote w:type="continuationSeparator" w:id="0"/>)"
              R"(<w:footnote w:type="normal" w:id="5"><w:p><w:r><w:footnoteRef/><w:separator/><w:t>note</w:t></w:r></w:p></w:footnote>)"
              R"(<w:footnote w:id="x"/><w:footnote w:id="6"/>)")}}};
    auto d = open_parts(p);
    ASSERT_EQ(d.parts.size(), 2u);
    const auto& body = *d.body[0]->para();
    EXPECT_EQ(body.text, "a\uFFFC\uFFFC");
    const auto* r1 = body.objects[0].as<obj::NoteRef>();
    const auto* r2 = body.objects[1].as<obj::NoteRef>();
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r2->custom, "*");
    const auto& note = *d.parts.at(r1->id).blocks[0]->para();
    EXPECT_EQ(note.text, "\uFFFCnote");  // the separator inside an ordinary note is not read
    EXPECT_EQ(note.objects[0].as<obj::NoteRef>()->id, r1->id);
    ASSERT_TRUE(d.footnoteSeparators.separator);
    EXPECT_TRUE(d.footnoteSeparators.separator->at(0)->para()->objects.at(0).is<obj::Opaque>());
    ASSERT_TRUE(d.footnoteSeparators.continuationSeparator);
    EXPECT_EQ(d.footnoteSeparators.continuationSeparator->size(), 1u);
    EXPECT_FALSE(d.footnoteSeparators.continuationNotice);
}

// A later note of an id already read is the one its references find, the earlier stays unreferenced;
// only the first separator of each type counts, an empty one is one empty paragraph; an endnotes
// part read as such holds no footnotes; a notes part that is not well-formed adds nothing.
TEST(ReadNotes, RepeatedIdsSeparatorsAndUnreadableParts) {
    Pkg p{R"(<w:p><w:r><w:endnoteReference w:id="5"/></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)",
          {{"rE", "endnotes", "endnotes.xml"}, {"rF", "footnotes", "footnotes.xml"}},
          {{"word/endnotes.xml",
            part_xml("w:endnotes",
                     R"(<w:endnote w:type="separator" w:id="-1"/>)"
                     R"(<w:endnote w:type="separator" w:id="-2"><w:p><w:r><w:t>second</w:t></w:r></w:p></w:endnote>)"
                     R"(<w:endnote w:id="5"><w:p><w:r><w:t>first</w:t></w:r></w:p></w:endnote>)"
                     R"(<w:footnote w:id="1"><w:p><w:r><w:t>misplaced</w:t></w:r></w:p></w:footnote>)"
                     R"(<w:endnote w:type="normal" w:id="5"><w:p><w:r><w:t>again</w:t></w:r></w:p></w:endnote>)"
                     R"(<w:endnote w:type="unknown" w:id="6"/>)")},
           // A note read whole, then a tag that never closes.
           {"word/footnotes.xml",
            part_xml("w:footnotes", R"(<w:footnote w:id="1"><w:p/></w:footnote><w:footnote w:id="2)")}}};
    watch_warnings();
    auto d = open_parts(p);
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("docx: ignoring unreadable footnotes: "), std::string::npos) << w[0];
    ASSERT_EQ(d.parts.size(), 2u);
    for (const auto& [id, part] : d.parts) EXPECT_EQ(part.kind, doc::PartKind::endnote);
    const auto& body = *d.body[0]->para();
    const auto* ref = body.objects.at(0).as<obj::NoteRef>();
    ASSERT_TRUE(ref);
    EXPECT_EQ(d.parts.at(ref->id).blocks.at(0)->para()->text, "again");
    // The footnote reference finds no note: the footnotes part gave none.
    ASSERT_TRUE(d.endnoteSeparators.separator);
    ASSERT_EQ(d.endnoteSeparators.separator->size(), 1u);
    EXPECT_EQ(d.endnoteSeparators.separator->at(0)->para()->text, "");
    EXPECT_FALSE(d.endnoteSeparators.continuationSeparator);
    EXPECT_FALSE(d.footnoteSeparators.separator);
}

// Programs often end several ranges before their reference runs: each end is where the reference
// is written again, so it takes the formatting of its reference run (not of the text around it),
// and keeps it through another save.
TEST(ReadComments, AnEndTakesTheFormattingOfItsLaterReference) {
    auto comment = [](int id) {
        return R"(<w:comment w:id=")" + std::to_string(id) +
               R"(" w:author="A"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>)";
    };
    Pkg p{R"(<w:p><w:commentRangeStart w:id="1"/><w:commentRangeStart w:id="2"/><w:r><w:t>a</w:t></w:r>)"
          R"(<w:commentRangeEnd w:id="1"/><w:commentRangeEnd w:id="2"/>)"
          R"(<w:r><w:rPr><w:sz w:val="16"/></w:rPr><w:commentReference w:id="1"/></w:r>)"
          R"(<w:r><w:rPr><w:i/></w:rPr><w:commentReference w:id="2"/></w:r><w:r><w:t>b</w:t></w:r></w:p>)",
          {{"rC", "comments", "comments.xml"}},
          {{"word/comments.xml", part_xml("w:comments", comment(1) + comment(2))}}};
    auto d = open_parts(p);
    const auto& para = *d.body[0]->para();
    ASSERT_EQ(para.objects.size(), 4u);
    std::vector<std::size_t> ends;
    for (std::size_t i = 0, obj = 0; i < para.text.size(); ++i)
        if (para.text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
            if (para.objects[obj++].is<obj::CommentEnd>()) ends.push_back(i);
            i += 2;
        }
    ASSERT_EQ(ends.size(), 2u);
    // (props_at gives the properties of the character before an offset.)
    EXPECT_EQ(para.props_at(ends[0] + 3).size, 8.0f);
    EXPECT_FALSE(para.props_at(ends[0] + 3).italic.value_or(false));
    EXPECT_TRUE(para.props_at(ends[1] + 3).italic.value_or(false));
    EXPECT_EQ(para.props_at(ends[1] + 3).size, std::nullopt);
    // The text around keeps its own.
    EXPECT_EQ(para.props_at(ends[0]), doc::props::CharProps{});
    EXPECT_EQ(para.props_at(ends[1] + 4), doc::props::CharProps{});
    EXPECT_EQ(para.plain_text(), "ab");

    // Saved, each reference run takes the reference style and nothing of its own.
    auto saved = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto pkg = Package::open(*saved);
    ASSERT_TRUE(pkg.has_value());
    const std::string* main = pkg->get("word/document.xml");
    ASSERT_NE(main, nullptr);
    for (int id : {1, 2})
        EXPECT_NE(main->find(R"(<w:r><w:rPr><w:rStyle w:val="CommentReference"/></w:rPr><w:commentReference w:id=")" +
                             std::to_string(id) + "\"/></w:r>"),
                  std::string::npos)
            << *main;
    EXPECT_EQ(main->find("<w:sz "), std::string::npos) << *main;
    EXPECT_EQ(main->find("<w:i/>"), std::string::npos) << *main;
}

// A durable id is taken by the writer's rule: at most eight bytes, the "+" counted among them.
TEST(ReadComments, DurableIdsFollowTheWritersRule) {
    const struct {
        const char* written;
        std::optional<std::string> kept;
    } cases[] = {{"+7ffffffe", std::nullopt}, {"7ffffffe", "7FFFFFFE"}, {"+000abcd", "+000ABCD"}, {"+", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Pkg p{R"(<w:p><w:r><w:commentReference w:id="1"/></w:r></w:p>)",
              {{"rC", "comments", "comments.xml"},
               {"rI", "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds", "commentsIds.xml"}},
              {{"word/comments.xml",
                part_xml("w:comments", R"(<w:comment w:id="1" w:author="A"><w:p w14:paraId="P1"/></w:comment>)")},
               {"word/commentsIds.xml",
                std::string(
                    R"(<w16cid:commentsIds xmlns:w16cid="http://schemas.microsoft.com/office/word/2016/wordml/cid">)") +
                    R"(<w16cid:commentId w16cid:paraId="P1" w16cid:durableId=")" + c.written +
                    R"("/></w16cid:commentsIds>)"}}};
        auto d = open_parts(p);
        ASSERT_EQ(d.comments.size(), 1u);
        EXPECT_EQ(d.comments.begin()->second.durableId, c.kept);
    }
}

TEST(ReadComments, IdsRepliesAndCompanions) {
    const std::string w15 = R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml")";
    Pkg p{
        R"(<w:p><w:commentRangeStart w:id="007"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id="007"/>)"
        R"(<w:r><w:commentReference w:id="007"/></w:r><w:r><w:commentReference w:id="7"/></w:r></w:p>)",
        {{"rC", "comments", "comments.xml"},
         {"rE", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended", "commentsExtended.xml"},
         {"rI", "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds", "commentsIds.xml"}},
        {{"word/comments.xml",
          part_xml(
              "w:comments",
              R"(<w:comment w:id="007" w:author="A"><w:p w14:paraId="P1"><w:r><w:t>first</w:t></w:r></w:p></w:comment>)"
              R"(<w:comment w:id="007" w:author="dup"/>)"
              R"(<w:comment w:id="7" w:author="B"><w:p w14:paraId="P2"/></w:comment>)")},
         {"word/commentsExtended.xml",
          "<w15:commentsEx" + w15 +
              R"(><w15:commentEx w15:paraId="P2" w15:paraIdParent="P1" w15:done="1"/>)"
              R"(<w15:commentEx w15:paraId="P1" w15:paraIdParent="P1" w15:done="TRUE"/></w15:commentsEx>)"},
         {"word/commentsIds.xml",
          R"(<w16cid:commentsIds xmlns:w16cid="http://schemas.microsoft.com/office/word/2016/wordml/cid"><w16cid:commentId w16cid:paraId="P1" w16cid:durableId="0000abcd"/>)"
          R"(<w16cid:commentId w16cid:paraId="P2" w16cid:durableId="80000000"/></w16cid:commentsIds>)"}}};
    auto d = open_parts(p);
    ASSERT_EQ(d.comments.size(), 2u);
    ASSERT_TRUE(d.comments.count(7));
    ASSERT_TRUE(d.comments.count(0));
    EXPECT_EQ(d.comments.at(7).author, "A");
    EXPECT_EQ(d.comments.at(0).author, "B");
    EXPECT_EQ(d.comments.at(0).parent, 7u);
    EXPECT_TRUE(d.comments.at(0).resolved);
    EXPECT_EQ(d.comments.at(7).parent, std::nullopt);
    EXPECT_FALSE(d.comments.at(7).resolved);
    EXPECT_EQ(d.comments.at(7).durableId, "0000ABCD");
    EXPECT_EQ(d.comments.at(0).durableId, std::nullopt);
    const auto& para = *d.body[0]->para();
    // Comment 7 ends at its range end (no second end at its reference); comment 0 at its reference.
    ASSERT_EQ(para.objects.size(), 3u);
    EXPECT_EQ(para.objects[1].as<obj::CommentEnd>()->id, 7u);
    EXPECT_EQ(para.objects[2].as<obj::CommentEnd>()->id, 0u);
}

// Some programs write a comment as its reference run alone, without a range: the comment is
// about that point, so it starts and ends there (it would otherwise be shown nowhere); a second
// save keeps one start and one end. A reply written the same way stays a thread member only.
TEST(ReadComments, ABareReferenceMarksThePointItIsAbout) {
    const std::string w15 = R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml")";
    Pkg p{R"(<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:commentReference w:id="1"/></w:r>)"
          R"(<w:r><w:commentReference w:id="2"/></w:r><w:r><w:t>c</w:t></w:r></w:p>)",
          {{"rC", "comments", "comments.xml"},
           {"rE", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended", "commentsExtended.xml"}},
          {{"word/comments.xml",
            part_xml(
                "w:comments",
                R"(<w:comment w:id="1" w:author="A"><w:p w14:paraId="P1"><w:r><w:t>x</w:t></w:r></w:p></w:comment>)"
                R"(<w:comment w:id="2" w:author="B"><w:p w14:paraId="P2"><w:r><w:t>y</w:t></w:r></w:p></w:comment>)")},
           {"word/commentsExtended.xml",
            "<w15:commentsEx" + w15 +
                R"(><w15:commentEx w15:paraId="P1"/>)"
                R"(<w15:commentEx w15:paraId="P2" w15:paraIdParent="P1"/></w15:commentsEx>)"}}};
    auto d = open_parts(p);
    ASSERT_EQ(d.comments.at(2).parent, 1u);
    for (int pass = 0; pass < 2; ++pass) {
        const auto& para = *d.body[0]->para();
        EXPECT_EQ(para.plain_text(), "abc") << pass;
        std::vector<std::string> marks;
        for (const auto& o : para.objects)
            if (const auto* s = o.as<obj::CommentStart>())
                marks.push_back("start " + std::to_string(s->id));
            else if (const auto* e = o.as<obj::CommentEnd>())
                marks.push_back("end " + std::to_string(e->id));
        EXPECT_EQ(marks, (std::vector<std::string>{"start 1", "end 1", "end 2"})) << pass;
        EXPECT_EQ(para.text.find("\xEF\xBF\xBC"), 2u) << pass;  // at the reference, after "ab"
        auto saved = write::write_as(d, Flavor::Document);
        ASSERT_TRUE(saved.has_value());
        auto again = read::read(*saved);
        ASSERT_TRUE(again.has_value());
        d = std::move(*again);
    }
}

// A Word 2013 preview wrote the comment extensions under a pre-release namespace: the replies and
// the done state are read from it all the same.
TEST(ReadComments, PreReleaseExtensionsAreRead) {
    auto d = read::read(read_fixture("docx/Comment002.docx"));
    ASSERT_TRUE(d.has_value());
    std::size_t replies = 0, resolved = 0;
    for (const auto& [id, c] : d->comments) {
        replies += c.parent.has_value();
        resolved += c.resolved;
    }
    EXPECT_EQ(d->comments.size(), 26u);
    EXPECT_EQ(replies, 11u);
    EXPECT_EQ(resolved, 1u);
}

TEST(ReadParts, RealDocuments) {
    auto c = fixture("Comment002.docx");
    EXPECT_EQ(c.comments.size(), 26u);
    std::size_t replies = 0, resolved = 0;
    for (const auto& [id, cm] : c.comments) replies += cm.parent.has_value(), resolved += cm.resolved;
    EXPECT_EQ(replies, 11u);
    EXPECT_EQ(resolved, 1u);

    auto h = fixture("Headers.docx");
    EXPECT_EQ(h.sections().size(), 5u);
    std::size_t hf = 0;
    for (const auto& [id, part] : h.parts)
        hf += part.kind == doc::PartKind::header || part.kind == doc::PartKind::footer;
    EXPECT_EQ(hf, 6u);

    auto n = fixture("ftEdNote.docx");
    std::size_t foot = 0, end = 0;
    for (const auto& [id, part] : n.parts)
        foot += part.kind == doc::PartKind::footnote, end += part.kind == doc::PartKind::endnote;
    EXPECT_GT(foot, 0u);
    EXPECT_GT(end, 0u);

    auto l = fixture("ComplexNumberedLists.docx");
    std::size_t numbered = 0;
    for (const auto& b : l.body)
        if (b->para() && b->para()->props->numbering) ++numbered;
    EXPECT_EQ(numbered, 14u);
}

// A cell-margin side that a cell, a table or a table style leaves out is 0, whatever the level
// above gives. Saving keeps what was read.
TEST(ReadTables, CellMarginSidesLeftOutAreZero) {
    using M = std::array<float, 4>;
    const std::string styles = part_xml(
        "w:styles",
        R"(<w:style w:type="table" w:styleId="Wide"><w:name w:val="Wide"/><w:tblPr><w:tblCellMar>)"
        R"(<w:top w:w="20" w:type="dxa"/><w:right w:w="300" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)");
    auto cell = [](const std::string& tc_mar) { return "<w:tc><w:tcPr>" + tc_mar + "</w:tcPr><w:p/></w:tc>"; };
    struct Case {
        const char* tbl_pr;
        const char* tc_mar;
        M table, cell;
    };
    const std::vector<Case> cases = {
        // Only the left side on the cell, none on the table.
        {"", R"(<w:tcMar><w:left w:w="60" w:type="dxa"/></w:tcMar>)", {}, {0, 3, 0, 0}},
        // The table gives top and right; the cell only its left (as "start").
        {R"(<w:tblCellMar><w:top w:w="40" w:type="dxa"/><w:right w:w="200" w:type="dxa"/></w:tblCellMar>)",
         R"(<w:tcMar><w:start w:w="60" w:type="dxa"/></w:tcMar>)",
         {2, 0, 0, 10},
         {0, 3, 0, 0}},
        // The table's style gives top and right, the table its bottom, the cell only its bottom.
        {R"(<w:tblStyle w:val="Wide"/><w:tblCellMar><w:bottom w:w="80" w:type="dxa"/></w:tblCellMar>)",
         R"(<w:tcMar><w:bottom w:w="0" w:type="dxa"/></w:tcMar>)",
         {0, 0, 4, 0},
         {0, 0, 0, 0}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto& c = cases[k];
        Pkg p{std::string("<w:tbl><w:tblPr>") + c.tbl_pr +
                  R"(</w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>)" + "<w:tr>" + cell(c.tc_mar) +
                  "</w:tr></w:tbl><w:p/>",
              {{"rS", "styles", "styles.xml"}},
              {{"word/styles.xml", styles}}};
        auto d = open_parts(p);
        ASSERT_FALSE(d.body.empty()) << k;
        const auto* t = d.body[0]->table();
        ASSERT_TRUE(t) << k;
        if (c.tbl_pr[0] && std::string(c.tbl_pr).find("tblCellMar") != std::string::npos) {
            ASSERT_TRUE(t->props->cellMargins) << k;
            for (int s = 0; s < 4; ++s) EXPECT_NEAR((*t->props->cellMargins)[s], c.table[s], 0.01f) << k << " " << s;
        }
        const auto& m = t->rows[0].cells[0].props->margins;
        ASSERT_TRUE(m) << k;
        for (int s = 0; s < 4; ++s) EXPECT_NEAR((*m)[s], c.cell[s], 0.01f) << k << " " << s;
        // The saved file says every side, as read.
        auto saved = write::write_as(d, Flavor::Document);
        ASSERT_TRUE(saved) << k;
        auto back = read::read(*saved);
        ASSERT_TRUE(back) << k;
        const auto& bm = back->body[0]->table()->rows[0].cells[0].props->margins;
        ASSERT_TRUE(bm) << k;
        for (int s = 0; s < 4; ++s) EXPECT_NEAR((*bm)[s], c.cell[s], 0.01f) << k << " " << s;
    }
    // A real file: cells that give only their left margin have none on the right.
    auto d = fixture("test_various.docx");
    std::size_t seen = 0;
    for (const auto& b : d.body)
        if (const auto* t = b->table())
            for (const auto& r : t->rows)
                for (const auto& c : r.cells)
                    if (c.props->margins && std::fabs((*c.props->margins)[1] - 5.15f) < 0.01f) {
                        ++seen;
                        EXPECT_EQ((*c.props->margins)[3], 0.0f);
                        EXPECT_NEAR((*c.props->margins)[0], 0.0f, 0.01f);
                    }
    EXPECT_EQ(seen, 6u);
}

}  // namespace
}  // namespace quirewell::docx::testing
