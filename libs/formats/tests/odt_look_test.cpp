// OpenDocument files read with the look their own styles give them: the default paragraph
// style, heading styles and outline numbers, paragraph spacing, page breaks of named styles and
// table column widths; and our own files read back the same.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/hub/flow.hpp"
#include "formats/odt/odt.hpp"
#include "formats/tests/package_part.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

namespace quirewell::formats::odt {
// Its own namespace: these helpers would clash with the other reader tests' in one unit.
namespace look_test {

namespace fs = std::filesystem;

std::string real_file(const char* name) {
    std::ifstream f(fs::path(testing::testdata_dir()) / "odt" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

constexpr std::string_view kNs =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")";

// A package of the given office:styles content and office:text body.
std::string package(std::string_view styles, std::string_view body) {
    std::vector<testing::ZipItem> items;
    items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
    items.emplace_back("styles.xml", "<office:document-styles " + std::string(kNs) + "><office:styles>" +
                                         std::string(styles) + "</office:styles></office:document-styles>");
    items.emplace_back("content.xml", "<office:document-content " + std::string(kNs) + "><office:body><office:text>" +
                                          std::string(body) + "</office:text></office:body></office:document-content>");
    return testing::build_zip(items);
}

struct Shown {
    std::string text, label;
    model::ParaKind kind = model::ParaKind::Normal;
    bool page_break = false;
};

// The body's paragraphs as the document shows them: text, list label, kind, break.
std::vector<Shown> shown(const doc::Document& d) {
    std::vector<Shown> out;
    for (const auto& b : model::flow_of(d, false).blocks)
        if (const auto* p = b.para()) out.push_back({p->text(), p->list_label, p->kind, p->page_break_before});
    return out;
}

// The default paragraph style of the file (with "Standard" over it) gives the document its
// defaults: font and size, and no space around paragraphs, single lines.
TEST(OdtLook, TheDefaultParagraphStyleGivesTheDocumentsDefaults) {
    struct Case {
        const char* file;
        const char* font;
        float size;
    };
    for (const Case& c :
         {Case{"feature_bullets_numbering.odt", "Cambria", 12},
          // "Thorndale" through its font face declaration
          Case{"compdocfileformat.odt", "Thorndale", 12}, Case{"foreignElementSplit.odt", "Arial", 10}}) {
        SCOPED_TRACE(c.file);
        auto d = import(real_file(c.file));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(d->styles.defaultChr.font, std::optional<std::string>(c.font));
        EXPECT_EQ(d->styles.defaultChr.size, std::optional<float>(c.size));
        EXPECT_EQ(d->styles.defaultPara.spaceBefore, std::optional<float>(0));
        EXPECT_EQ(d->styles.defaultPara.spaceAfter, std::optional<float>(0));
        EXPECT_EQ(d->styles.defaultPara.lineSpacing, std::optional(doc::props::LineSpacing{}));
    }
}

// The style of a level's headings gives that level's heading style its font, size, weight and
// colour, and the outline numbers them as the file's outline style says.
TEST(OdtLook, HeadingsKeepTheirStylesAndOutlineNumbers) {
    auto d = import(real_file("feature_bullets_numbering.odt"));
    ASSERT_TRUE(d) << d.error();
    const doc::styles::Style* h2 = d->styles.get("Heading2");
    ASSERT_TRUE(h2);
    EXPECT_EQ(h2->chr.font, std::optional<std::string>("Calibri"));
    EXPECT_EQ(h2->chr.size, std::optional<float>(13));
    EXPECT_EQ(h2->chr.bold, std::optional<bool>(true));
    EXPECT_EQ(h2->chr.color, std::optional(doc::props::TextColor::of({0x4F, 0x81, 0xBD})));
    for (const auto& p : shown(*d))
        if (p.kind == model::ParaKind::Heading) {
            EXPECT_EQ(p.label, "") << p.text << ": the outline is not numbered";
        }

    d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    const doc::styles::Style* h1 = d->styles.get("Heading1");
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->chr.size, std::optional<float>(22));
    EXPECT_EQ(h1->chr.bold, std::optional<bool>(true));
    EXPECT_FALSE(h1->chr.color) << "the file's headings are in the text's own colour";
    std::vector<std::pair<std::string, std::string>> headings;
    bool contents_numbered = false;
    for (const auto& p : shown(*d)) {
        if (p.kind == model::ParaKind::Heading && headings.size() < 6) headings.emplace_back(p.label, p.text);
        if (p.text == "Contents" && !p.label.empty()) contents_numbered = true;
    }
    // "Contents", the title of the contents table, is a heading by its style, outside the
    // outline's numbers.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"", "Contents"},           {"1", "Introduction"},
        {"1.1", "License Notices"}, {"1.1.1", "Public Documentation License Notice"},
        {"1.1.2", "Wikipedia"},     {"1.2", "Abstract"}};
    EXPECT_EQ(headings, want);
    EXPECT_FALSE(contents_numbered);
}

// The outline's levels: their forms, the text around the number, how many levels it shows and
// where it starts; a heading of a level without a form has no number.
TEST(OdtLook, OutlineLevelsAsTheOutlineStyleGivesThem) {
    const std::string styles =
        R"(<text:outline-style style:name="Outline">)"
        R"(<text:outline-level-style text:level="1" style:num-format="I" style:num-suffix="."/>)"
        R"x(<text:outline-level-style text:level="2" style:num-format="a" style:num-prefix="(" style:num-suffix=")" text:display-levels="2" text:start-value="3"/>)x"
        R"(<text:outline-level-style text:level="3" style:num-format=""/>)"
        R"(</text:outline-style>)";
    const std::string body =
        R"(<text:h text:outline-level="1">A</text:h><text:h text:outline-level="2">B</text:h>)"
        R"(<text:h text:outline-level="2">C</text:h><text:h text:outline-level="3">D</text:h>)"
        R"(<text:h text:outline-level="1">E</text:h><text:h text:outline-level="2">F</text:h><text:p>G</text:p>)";
    auto d = import(package(styles, body));
    ASSERT_TRUE(d) << d.error();
    std::vector<std::string> labels;
    for (const auto& p : shown(*d)) labels.push_back(p.label + " " + p.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"I. A", "(I.c) B", "(I.d) C", " D", "II. E", "(II.c) F", " G"}));

    // Without an outline style no heading is numbered.
    d = import(package("", body));
    ASSERT_TRUE(d) << d.error();
    for (const auto& p : shown(*d)) EXPECT_EQ(p.label, "") << p.text;
}

// A heading that a numbered outline leaves without a number keeps none through our writer: it is
// written as the outline's list header, and reads back unnumbered while the others keep theirs.
TEST(OdtLook, AnUnnumberedHeadingOfANumberedOutlineStaysUnnumbered) {
    const std::string styles = R"(<text:outline-style style:name="Outline">)"
                               R"(<text:outline-level-style text:level="1" style:num-format="1" style:num-suffix="."/>)"
                               R"(</text:outline-style>)";
    const std::string body = R"(<text:h text:outline-level="1">A</text:h>)"
                             R"(<text:h text:outline-level="1" text:is-list-header="true">Contents</text:h>)"
                             R"(<text:h text:outline-level="1">B</text:h>)";
    auto d = import(package(styles, body));
    ASSERT_TRUE(d) << d.error();
    const auto labels = [](const doc::Document& doc) {
        std::vector<std::string> out;
        for (const auto& p : shown(doc)) out.push_back(p.label + " " + p.text);
        return out;
    };
    const std::vector<std::string> want{"1. A", " Contents", "2. B"};
    ASSERT_EQ(labels(*d), want);
    auto bytes = export_(*d);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string content = package_part(*bytes, "content.xml");
    const auto marked = content.find(R"(text:is-list-header="true">Contents)");
    EXPECT_NE(marked, std::string::npos) << content;
    EXPECT_EQ(content.find("text:is-list-header", content.find("text:is-list-header") + 1), std::string::npos)
        << "the numbered headings are not marked";
    auto again = import(*bytes);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(labels(*again), want);
}

// Spacing, indents and line height come from the nearest style that sets each; a named style's
// page break starts a page, unless a nearer style says "auto", and never inside a table.
TEST(OdtLook, SpacingAndBreaksOfNamedStyles) {
    const std::string styles =
        R"(<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-top="6pt" fo:margin-bottom="0.1in" fo:margin-left="1cm" fo:text-indent="-18pt" fo:line-height="150%"/></style:style>)"
        R"(<style:style style:name="Near" style:family="paragraph" style:parent-style-name="Body"><style:paragraph-properties fo:margin-top="2pt" fo:line-height="20pt"/></style:style>)"
        R"(<style:style style:name="Chapter" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>)"
        R"(<style:style style:name="NoBreak" style:family="paragraph" style:parent-style-name="Chapter"><style:paragraph-properties fo:break-before="auto"/></style:style>)";
    const std::string body =
        R"(<text:p text:style-name="Body">a</text:p><text:p text:style-name="Near">b</text:p>)"
        R"(<text:p text:style-name="Chapter">c</text:p><text:p text:style-name="NoBreak">d</text:p>)"
        R"(<table:table><table:table-row><table:table-cell><text:p text:style-name="Chapter">e</text:p></table:table-cell></table:table-row></table:table>)";
    auto d = import(package(styles, body));
    ASSERT_TRUE(d) << d.error();
    using LS = doc::props::LineSpacing;
    struct Want {
        float before, after, left, first;
        LS line;
        bool page_break;
    };
    const Want want[] = {{6, 7.2f, 72 / 2.54f, -18, LS{LS::Rule::multiple, 1.5f}, false},
                         {2, 7.2f, 72 / 2.54f, -18, LS{LS::Rule::exactly, 20}, false},
                         {0, 0, 0, 0, LS{}, true},
                         {0, 0, 0, 0, LS{}, false}};
    std::size_t k = 0;
    for (const auto& b : d->body) {
        if (!b->para() || k >= std::size(want)) continue;
        // What the paragraph shows, from its own properties and its style's.
        const auto pp = d->styles.resolve_para_in(*b->para()->props);
        const Want& w = want[k++];
        SCOPED_TRACE(b->para()->text);
        EXPECT_NEAR(pp.spaceBefore, w.before, 0.01);
        EXPECT_NEAR(pp.spaceAfter, w.after, 0.01);
        EXPECT_NEAR(pp.indentLeft, w.left, 0.01);
        EXPECT_NEAR(pp.indentFirst, w.first, 0.01);
        EXPECT_EQ(pp.lineSpacing, w.line);
        EXPECT_EQ(pp.pageBreakBefore, w.page_break);
    }
    EXPECT_EQ(k, std::size(want));
    const doc::table::Table* t = nullptr;
    for (const auto& b : d->body)
        if (b->is_table()) t = b->table();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->rows[0].cells[0].blocks[0]->para()->props->pageBreakBefore.value_or(false))
        << "a page break inside a table cell";
}

// Paragraph borders: all sides from "fo:border", a side of its own over it, padding as the
// space to the text, "none" for no line; the nearest style that says anything decides.
TEST(OdtLook, ParagraphBordersOfStyles) {
    const std::string styles =
        R"(<style:style style:name="Box" style:family="paragraph"><style:paragraph-properties fo:border="0.5pt solid #ff0000" fo:border-left="none" fo:padding="2pt" fo:padding-top="4pt"/></style:style>)"
        R"(<style:style style:name="Under" style:family="paragraph" style:parent-style-name="Box"><style:paragraph-properties fo:border-bottom="0.06cm double #000000"/></style:style>)"
        R"(<style:style style:name="Plain" style:family="paragraph" style:parent-style-name="Box"><style:paragraph-properties fo:border="none"/></style:style>)";
    auto d =
        import(package(styles, R"(<text:p text:style-name="Box">a</text:p><text:p text:style-name="Under">b</text:p>)"
                               R"(<text:p text:style-name="Plain">c</text:p>)"));
    ASSERT_TRUE(d) << d.error();
    using S = doc::props::BorderStyle;
    std::vector<const doc::props::ParaProps*> props;
    for (const auto& b : d->body)
        if (b->para()) props.push_back(&*b->para()->props);
    ASSERT_EQ(props.size(), 3u);
    ASSERT_TRUE(props[0]->borders);
    const auto& box = *props[0]->borders;
    ASSERT_TRUE(box.top && box.bottom && box.right);
    EXPECT_FALSE(box.left);
    EXPECT_EQ(box.top->style, S::single);
    EXPECT_FLOAT_EQ(box.top->width, 0.5f);
    EXPECT_EQ(box.top->color, std::optional(model::Rgb{255, 0, 0}));
    EXPECT_FLOAT_EQ(box.top->space, 4);
    EXPECT_FLOAT_EQ(box.bottom->space, 2);
    ASSERT_TRUE(props[1]->borders);
    const auto& under = *props[1]->borders;
    ASSERT_TRUE(under.bottom);
    EXPECT_FALSE(under.top) << "the nearer style's lines replace the farther one's";
    EXPECT_EQ(under.bottom->style, S::double_);
    EXPECT_NEAR(under.bottom->width, 0.06f * 72 / 2.54f, 0.01);
    EXPECT_FALSE(props[2]->borders && props[2]->borders->any_visible());

    // Written and read again, the lines are the same.
    auto bytes = export_(*d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto again = import(*bytes);
    ASSERT_TRUE(again) << again.error();
    std::vector<std::optional<doc::props::Borders>> read_back;
    for (const auto& b : again->body)
        if (b->para()) {
            const auto& borders = b->para()->props->borders;
            read_back.push_back(borders ? std::optional(*borders) : std::nullopt);
        }
    ASSERT_EQ(read_back.size(), 3u);
    ASSERT_TRUE(read_back[0] && read_back[0]->top && read_back[0]->bottom);
    EXPECT_EQ(read_back[0]->top->color, box.top->color);
    EXPECT_FLOAT_EQ(read_back[0]->top->space, 4);
    EXPECT_FALSE(read_back[0]->left);
    ASSERT_TRUE(read_back[1] && read_back[1]->bottom);
    EXPECT_EQ(read_back[1]->bottom->style, S::double_);

    // A real file: compdocfileformat's examples stand in a light grey frame, wide at the sides.
    d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    const doc::props::ParaProps* example = nullptr;
    for (const auto& b : d->body)
        if (const auto* p = b->para(); p && p->text.starts_with("This is an example.")) example = &*p->props;
    ASSERT_TRUE(example);
    ASSERT_TRUE(example->borders && example->borders->left && example->borders->top);
    EXPECT_NEAR(example->borders->left->width, 0.176f * 72 / 2.54f, 0.01);
    EXPECT_NEAR(example->borders->top->width, 0.035f * 72 / 2.54f, 0.01);
    EXPECT_EQ(example->borders->left->color, std::optional(model::Rgb{0xE6, 0xE6, 0xE6}));
}

// Tab stops of the nearest style that has any, set from the paragraph's left indent, with
// their kind and leader; an empty list of stops gives none; our own file keeps them.
TEST(OdtLook, TabStopsOfStyles) {
    const std::string styles =
        R"(<style:style style:name="Toc" style:family="paragraph"><style:paragraph-properties fo:margin-left="1in"><style:tab-stops>)"
        R"(<style:tab-stop style:position="2in" style:type="right" style:leader-style="dotted" style:leader-text="."/>)"
        R"(<style:tab-stop style:position="0.5in"/><style:tab-stop style:position="1in" style:type="center"/></style:tab-stops></style:paragraph-properties></style:style>)"
        R"(<style:style style:name="None" style:family="paragraph" style:parent-style-name="Toc"><style:paragraph-properties><style:tab-stops/></style:paragraph-properties></style:style>)";
    auto d =
        import(package(styles, R"(<text:p text:style-name="Toc">a</text:p><text:p text:style-name="None">b</text:p>)"));
    ASSERT_TRUE(d) << d.error();
    using TA = doc::props::TabAlign;
    using TL = doc::props::TabLeader;
    const std::vector<doc::props::TabStop> want = {
        {216, TA::right, TL::dot}, {108, TA::left, TL::none}, {144, TA::center, TL::none}};
    std::vector<std::optional<std::vector<doc::props::TabStop>>> tabs;
    for (const auto& b : d->body)
        if (b->para()) tabs.push_back(b->para()->props->tabs);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0], std::optional(want));
    EXPECT_FALSE(tabs[1]);

    auto bytes = export_(*d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto again = import(*bytes);
    ASSERT_TRUE(again) << again.error();
    ASSERT_TRUE(again->body[0]->para());
    EXPECT_EQ(again->body[0]->para()->props->tabs, std::optional(want));

    // The contents of a real file: its entries have a right stop with dots at the right margin.
    d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    bool found = false;
    for (const auto& b : d->body)
        if (const auto* p = b->para(); p && p->text.find("Introduction") != std::string::npos &&
                                       p->text.find('\t') != std::string::npos && p->props->tabs)
            for (const auto& t : *p->props->tabs)
                if (t.align == TA::right && t.leader == TL::dot && std::abs(t.pos - 17.002f * 72 / 2.54f) < 0.05f)
                    found = true;
    EXPECT_TRUE(found);
}

// A drawn shape is passed over with its own text: the text of the paragraph it stands in,
// before and after it, stays that paragraph's, and a shape that held text is told as a text box.
TEST(OdtLook, ADrawnShapeLeavesItsParagraphWhole) {
    struct Case {
        std::string shape;
        std::size_t boxes;
    };
    const Case cases[] = {
        {R"(<draw:line svg:x1="0in" svg:y1="0in" svg:x2="1in" svg:y2="0in"><text:p/></draw:line>)", 0},
        {R"(<draw:custom-shape><text:p>label</text:p><draw:enhanced-geometry/></draw:custom-shape>)", 1},
        {R"(<draw:rect><text:p><text:span>in</text:span></text:p></draw:rect>)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string body =
            R"(<table:table><table:table-row><table:table-cell><text:p>before )" + c.shape +
            R"(<text:span>after</text:span></text:p><text:p>next</text:p></table:table-cell></table:table-row></table:table>)";
        doc::Losses losses;
        auto d = import(package("", body), &losses);
        ASSERT_TRUE(d) << d.error();
        std::vector<std::string> texts;
        for (const auto& b : model::flow_of(*d, false).blocks)
            if (const auto* t = b.table())
                for (const auto& blk : t->rows.at(0).at(0).blocks)
                    if (const auto* p = blk.para()) texts.push_back(p->text());
        EXPECT_EQ(texts, (std::vector<std::string>{"before after", "next"}));
        EXPECT_EQ(losses.count(doc::LeftOut::textBox), c.boxes);
    }
}

// Column widths as the column styles give them: absolute widths as they are (a narrow column
// stays narrow), shares of the width between the margins, none when a column has neither.
TEST(OdtLook, TableColumnWidthsAsTheFileGivesThem) {
    auto d = import(real_file("foreignElementSplit.odt"));
    ASSERT_TRUE(d) << d.error();
    const doc::table::Table* t = nullptr;
    for (const auto& b : d->body)
        if (b->is_table() && !t) t = b->table();
    ASSERT_TRUE(t);
    const std::vector<float> inches = {1.6236f, 0.4924f, 0.1972f, 0.3938f, 0.6889f, 0.0979f,
                                       0.475f,  0.2146f, 0.3938f, 0.0493f, 2.3236f, 0.0486f};
    ASSERT_EQ(t->grid.size(), inches.size());
    for (std::size_t i = 0; i < inches.size(); ++i)
        EXPECT_NEAR(t->grid[i], std::max(6.0f, inches[i] * 72), 0.05) << "column " << i;

    const std::string styles =
        R"(<style:style style:name="A" style:family="table-column"><style:table-column-properties style:rel-column-width="1000*"/></style:style>)"
        R"(<style:style style:name="B" style:family="table-column"><style:table-column-properties style:rel-column-width="3000*"/></style:style>)"
        R"(<style:style style:name="W" style:family="table-column"><style:table-column-properties style:column-width="1in"/></style:style>)";
    auto table = [](std::string_view columns) {
        return "<table:table>" + std::string(columns) +
               "<table:table-row><table:table-cell/><table:table-cell/><table:table-cell/></table:table-row></table:table>";
    };
    struct Case {
        std::string columns;
        std::vector<float> grid;  // empty: shared equally
    };
    // The new page: 612 pt less two margins of 72 pt gives 468 pt.
    const Case cases[] = {
        {R"(<table:table-column table:style-name="A" table:number-columns-repeated="2"/><table:table-column table:style-name="B"/>)",
         {93.6f, 93.6f, 280.8f}},
        {R"(<table:table-column table:style-name="W" table:number-columns-repeated="3"/>)", {72, 72, 72}},
        {R"(<table:table-column table:style-name="W" table:number-columns-repeated="2"/><table:table-column/>)", {}},
        {R"(<table:table-column table:style-name="W"/>)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        auto doc = import(package(styles, table(c.columns)));
        ASSERT_TRUE(doc) << doc.error();
        const doc::table::Table* tt = nullptr;
        for (const auto& b : doc->body)
            if (b->is_table()) tt = b->table();
        ASSERT_TRUE(tt);
        ASSERT_EQ(tt->grid.size(), 3u);
        const std::vector<float> grid = c.grid.empty() ? std::vector<float>(3, tt->grid[0]) : c.grid;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(tt->grid[i], grid[i], 0.05) << i;
        if (c.grid.empty()) {
            EXPECT_NEAR(tt->grid[0], 156, 0.05);
        }
    }
}

// What we now read of a real file survives our writer: read, written and read again, the
// defaults, heading styles, outline numbers, spacing and column widths are the same.
TEST(OdtLook, OurOwnFileReadsBackTheSame) {
    for (const char* file : {"compdocfileformat.odt", "feature_bullets_numbering.odt", "foreignElementSplit.odt"}) {
        SCOPED_TRACE(file);
        auto d = import(real_file(file));
        ASSERT_TRUE(d) << d.error();
        auto bytes = export_(*d);
        ASSERT_TRUE(bytes) << bytes.error();
        auto again = import(*bytes);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->styles.defaultChr.font, d->styles.defaultChr.font);
        EXPECT_EQ(again->styles.defaultChr.size, d->styles.defaultChr.size);
        EXPECT_EQ(again->styles.defaultPara.spaceAfter, d->styles.defaultPara.spaceAfter);
        EXPECT_EQ(again->styles.defaultPara.lineSpacing, d->styles.defaultPara.lineSpacing);
        for (const char* id : {"Heading1", "Heading2", "Heading3"}) {
            const auto *a = d->styles.get(id), *b = again->styles.get(id);
            ASSERT_TRUE(a && b);
            if (!a->chr.size) continue;  // a level the file has no heading of
            EXPECT_EQ(b->chr.font, a->chr.font) << id;
            EXPECT_EQ(b->chr.size, a->chr.size) << id;
            EXPECT_EQ(b->chr.bold.value_or(false), a->chr.bold.value_or(false)) << id;
            EXPECT_EQ(b->chr.color, a->chr.color) << id;
        }
        const auto first = shown(*d), second = shown(*again);
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(second[i].text, first[i].text) << i;
            EXPECT_EQ(second[i].label, first[i].label) << first[i].text;
            EXPECT_EQ(second[i].page_break, first[i].page_break) << first[i].text;
        }
        std::vector<const doc::para::Paragraph*> pa, pb;
        for (const auto& b : d->body)
            if (b->para()) pa.push_back(b->para());
        for (const auto& b : again->body)
            if (b->para()) pb.push_back(b->para());
        ASSERT_EQ(pa.size(), pb.size());
        // Lengths are written to a hundredth of a point.
        auto near = [](const std::optional<float>& a, const std::optional<float>& b) {
            return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 0.01f);
        };
        for (std::size_t i = 0; i < pa.size(); ++i) {
            const auto &a = *pa[i]->props, &b = *pb[i]->props;
            // A space the paragraph does not set is the document's.
            const auto& da = d->styles.defaultPara;
            const auto& db = again->styles.defaultPara;
            EXPECT_TRUE(
                near(b.spaceBefore ? b.spaceBefore : db.spaceBefore, a.spaceBefore ? a.spaceBefore : da.spaceBefore))
                << pa[i]->text;
            EXPECT_TRUE(near(b.spaceAfter ? b.spaceAfter : db.spaceAfter, a.spaceAfter ? a.spaceAfter : da.spaceAfter))
                << pa[i]->text;
            EXPECT_TRUE(near(b.indentLeft, a.indentLeft)) << pa[i]->text;
            EXPECT_TRUE(near(b.indentFirst, a.indentFirst)) << pa[i]->text;
            ASSERT_EQ(b.lineSpacing.has_value(), a.lineSpacing.has_value()) << pa[i]->text;
            if (a.lineSpacing) {
                EXPECT_EQ(b.lineSpacing->rule, a.lineSpacing->rule) << pa[i]->text;
                EXPECT_NEAR(b.lineSpacing->value, a.lineSpacing->value, 0.01) << pa[i]->text;
            }
        }
        std::vector<std::vector<float>> ga, gb;
        for (const auto& b : d->body)
            if (b->is_table()) ga.push_back(b->table()->grid);
        for (const auto& b : again->body)
            if (b->is_table()) gb.push_back(b->table()->grid);
        ASSERT_EQ(ga.size(), gb.size());
        for (std::size_t i = 0; i < ga.size(); ++i) {
            ASSERT_EQ(ga[i].size(), gb[i].size());
            for (std::size_t k = 0; k < ga[i].size(); ++k) EXPECT_NEAR(gb[i][k], ga[i][k], 0.05) << i << "/" << k;
        }
    }
}

// List items are labelled as the file's list styles say: bullet characters (a symbol font's
// private ones as the characters they stand for), number forms and the text around them,
// numbers of several levels, and a list of a style going on where the last one of it ended.
TEST(OdtLook, ListLabelsAsTheListStylesGiveThem) {
    auto d = import(real_file("feature_bullets_numbering.odt"));
    ASSERT_TRUE(d) << d.error();
    std::vector<std::string> labels;
    for (const auto& p : shown(*d))
        if (!p.label.empty()) labels.push_back(p.label);
    const std::vector<std::string> want = {
        "\u2022", "o",      "o",    "\u2022", "\u27A2", "\u2713", "\u2713", "\u27A2", "\u2022", "\u2022",
        "\u2022", "\u2022", "1.",   "2.",     "a.",     "b.",     "3.",     "I.",     "II.",    "i.",
        "ii.",    "1.",     "1.1.", "1.2.",   "1.2.1.", "1.3.",   "1.",     "5.",     "6."};
    EXPECT_EQ(labels, want);

    // A list in a table inside a list item: the item's list goes on after the table; a list of
    // the same style that does not continue counts again.
    const std::string styles =
        R"x(<text:list-style style:name="N"><text:list-level-style-number text:level="1" style:num-format="a" style:num-suffix=")"/></text:list-style>)x"
        R"(<text:list-style style:name="B"><text:list-level-style-bullet text:level="1" text:bullet-char="-"/></text:list-style>)";
    const std::string body =
        R"(<text:list text:style-name="N"><text:list-item><text:p>one</text:p></text:list-item>)"
        R"(<text:list-item><text:p>two</text:p><table:table><table:table-row><table:table-cell>)"
        R"(<text:list text:style-name="B"><text:list-item><text:p>cell</text:p></text:list-item></text:list>)"
        R"(</table:table-cell></table:table-row></table:table></text:list-item>)"
        R"(<text:list-item><text:p>three</text:p></text:list-item></text:list>)"
        R"(<text:list text:style-name="N" text:continue-numbering="true"><text:list-item><text:p>four</text:p></text:list-item></text:list>)"
        R"(<text:list text:style-name="N"><text:list-item><text:p>again</text:p></text:list-item></text:list>)";
    d = import(package(styles, body));
    ASSERT_TRUE(d) << d.error();
    labels.clear();
    for (const auto& b : model::flow_of(*d, false).blocks) {
        if (const auto* p = b.para()) labels.push_back(p->list_label + " " + p->text());
        if (const auto* t = b.table())
            for (const auto& blk : t->rows.at(0).at(0).blocks)
                if (const auto* p = blk.para()) labels.push_back(p->list_label + " " + p->text());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"a) one", "b) two", "- cell", "c) three", "d) four", "a) again"}));
}

// Faces declared of the roman kind are the document's roman fonts, which the layout shows in a
// serif where they are missing: compdocfileformat's Thorndale (its Cumberland is "modern", its
// symbol faces of no kind), and a face of each kind in a package of our own.
TEST(OdtLook, FacesOfTheRomanKindAreTheDocumentsRomanFonts) {
    auto d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->settings.romanFonts, std::vector<std::string>{"Thorndale"});

    std::vector<testing::ZipItem> items;
    items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
    items.emplace_back(
        "content.xml",
        "<office:document-content " + std::string(kNs) + "><office:font-face-decls>" +
            R"(<style:font-face style:name="C" svg:font-family="'Bitstream Charter'" style:font-family-generic="roman"/>)"
            R"(<style:font-face style:name="C2" svg:font-family="'Bitstream Charter'" style:font-family-generic="roman"/>)"
            R"(<style:font-face style:name="H" svg:font-family="Helvetica" style:font-family-generic="swiss"/>)"
            R"(<style:font-face style:name="G" svg:font-family="Garamond" style:font-family-generic="roman"/>)"
            "</office:font-face-decls><office:body><office:text><text:p>x</text:p></office:text></office:body>"
            "</office:document-content>");
    d = import(testing::build_zip(items));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->settings.romanFonts, (std::vector<std::string>{"Bitstream Charter", "Garamond"}));

    // Our own file declares them again.
    auto bytes = export_(*d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto again = import(*bytes);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->settings.romanFonts, d->settings.romanFonts);
}

// A title page's master page names the one the pages after it follow: compdocfileformat's title
// page has 2 cm margins and no header, the pages from the first page break on (the contents)
// those of the master page after it, whose header's least height holds its spacing.
TEST(OdtLook, ThePagesAfterATitlePageTakeTheFollowingMasterPage) {
    auto d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    const auto sections = d->sections();
    ASSERT_EQ(sections.size(), 2u);
    const auto& title = *sections[0].second;
    EXPECT_NEAR(title.marginTop, 2 / 2.54f * 72, 0.05);
    EXPECT_NEAR(title.marginLeft, 2 / 2.54f * 72, 0.05);
    const auto& pages = *sections[1].second;
    EXPECT_NEAR(pages.header, 1 / 2.54f * 72, 0.05);
    EXPECT_NEAR(pages.marginTop, (1 + 1.499f) / 2.54f * 72, 0.05);
    EXPECT_NEAR(pages.marginBottom, (2 + 0.998f) / 2.54f * 72, 0.05);
    EXPECT_NEAR(pages.marginLeft, 2.499f / 2.54f * 72, 0.05);
    EXPECT_NEAR(pages.marginRight, 1.499f / 2.54f * 72, 0.05);
    // The second section begins at the contents' title, on a page of its own.
    bool contents_first = false;
    for (std::size_t i = sections[0].first + 1; i < d->body.size(); ++i)
        if (const auto* p = d->body[i]->para(); p && !p->text.empty()) {
            contents_first = p->plain_text() == "Contents";  // the table's title, its field after the text
            break;
        }
    EXPECT_TRUE(contents_first);
}

}  // namespace look_test
}  // namespace quirewell::formats::odt
