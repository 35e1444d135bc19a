#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/rtf/common.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/text/txt.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats::rtf {
namespace {

doc::Document read(std::string_view rtf) {
    auto d = import(rtf);
    EXPECT_TRUE(d) << rtf;
    return d ? std::move(*d) : doc::Document();
}

// The text of the body's paragraphs, a table as the rows of its cells' texts joined by "|".
std::vector<std::string> texts(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& b : d.body) {
        if (const auto* p = b->para()) {
            out.push_back(p->plain_text());
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows) {
                std::string line;
                for (const auto& c : row.cells) {
                    if (&c != &row.cells.front()) line += "|";
                    for (const auto& cb : c.blocks)
                        if (const auto* p = cb->para()) line += p->plain_text();
                }
                out.push_back("[" + line + "]");
            }
        }
    }
    if (!out.empty() && out.back().empty()) out.pop_back();  // the paragraph that ends every body
    return out;
}

// The character properties of the run that holds the byte at `at`.
const doc::props::CharProps& run_at(const doc::para::Paragraph& p, std::size_t at) {
    std::size_t end = 0;
    for (const auto& r : p.runs) {
        end += r.len;
        if (at < end) return r.props.get();
    }
    return p.mark.get();
}

std::string text_of(std::string_view rtf) {
    std::string all;
    for (const auto& t : texts(read(rtf))) all += (all.empty() ? "" : "/") + t;
    return all;
}

TEST(RtfRead, Signature) {
    for (std::string_view bad : {"", "   ", "{\\rt", "{\\RTF1 x}", "hello"}) {
        auto d = import(bad);
        ASSERT_FALSE(d) << bad;
        EXPECT_EQ(d.error(), "not an RTF document (it doesn't start with {\\rtf)");
    }
    EXPECT_EQ(text_of("   {\\rtf1 x}"), "x");
}

TEST(RtfRead, TokensAndText) {
    struct Case {
        std::string_view rtf, text;
    } cases[] = {
        {"{\\rtf1 a\\par b}", "a/b"},
        {"{\\rtf1 a\\\nb}", "a/b"},
        {"{\\rtf1 \\b0x}", "x"},
        {"{\\rtf1 \\fs-x}", "-x"},
        {"{\\rtf1 \\abcdefghijabcdefghijabcdefghijabcdefghij}", "cdefghij"},
        {"{\\rtf1 \\li12345678901}", "1"},
        {"{\\rtf1 \\uc1\\u8364?}", "\u20AC"},
        {"{\\rtf1 \\uc1\\u8364{?}}", "\u20AC?"},
        {"{\\rtf1 \\u8364\\'80x}", "\u20ACx"},
        {"{\\rtf1 \\bin3 abc}", ""},
        {"{\\rtf1 \\'4", "4"},
        {"{\\rtf1 \xC3\xA9}", "\u00C3\u00A9"},
        {"{\\rtf1 {\\*\\unknownword hidden text}visible}", "visible"},
        {"{\\rtf1 {\\unknownword shown}}", "shown"},
        {"{\\rtf1 {\\* text\\unknownword more}}", " textmore"},
        {"{\\rtf1 {\\title T}}", "T"},
        {"{\\rtf1 {\\footnote text}{\\annotation x}y}", "y"},
        {"{\\rtf1 \\'e9}", "\u00E9"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'e9}", "\u0439"},
        {"{\\rtf1\\ansicpg1251\\ansicpg65001 \\'e9}", "\u0439"},
        {"{\\rtf1 \\'9f}", "\u0178"},
        {"{\\rtf1\\ansicpg1250 \\'81}", "\uFFFD"},
        {"{\\rtf1 \\uc1\\u55357?\\u56832?}", "\U0001F600"},
        {"{\\rtf1 \\uc1\\u55357?x}", "x"},
        {"{\\rtf1 \\uc0\\u233 e}", "\u00E9e"},
        {"{\\rtf1 \\uc2\\u233 ab}", "\u00E9"},
        {"{\\rtf1 \\uc2\\u233\\'41b}", "\u00E9"},
        {"{\\rtf1 \\uc9\\u233 abcdefghij}", "\u00E9ij"},
        {"{\\rtf1 \\uc1\\u8212\\emdash}", "\u2014"},
        {"{\\rtf1 a\\tab b\\~c\\-d\\_e\\{\\}\\\\}", "a\tb\u00A0c\u00ADd\u2011e{}\\"},
        {"{\\rtf1 x}}}", "x"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset204 X;}}\\f1\\pard\\'e9}",
         "\u00E9"},  // \\pard goes back to the default font's page
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset204 X;}}\\f1\\plain\\'e9}",
         "\u00E9"},  // \\plain goes back to the default font
        // what follows the closing brace is read too, up to the end of the input
        {"{\\rtf1 x}\\'e9 trailing text}", "x\u00E9 trailing text"},
        {"{\\rtf1\\deff1{\\fonttbl{\\f1\\fcharset161 G;}}\\'e1}", "\u03B1"},
        {"{\\rtf1{\\fonttbl\\f0 A;\\f1 B;}\\f1 x}", "x"},
        {"{\\rtf1 \\v hidden\\v0 shown}", "shown"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.rtf), c.text) << c.rtf;
}

TEST(RtfRead, DeepGroupsKeepTheOuterState) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 600; ++i) rtf += "{";
    rtf += "\\b x";
    for (int i = 0; i < 600; ++i) rtf += "}";
    rtf += "y}";
    doc::Document d = read(rtf);
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(p.text, "xy");
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].props->bold, true);
    EXPECT_FALSE(p.runs[1].props->bold);
}

TEST(RtfRead, FontColourAndStyleTables) {
    doc::Document d = read(
        "{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 Times New Roman;}"
        "{\\f2 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;\\blue128;}"
        "\\f1\\'e9\\f0\\'e9 {\\cf1 r}{\\cf0 a}{\\cf7 n}{\\f2 c}}");
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(p.text, "\u0439\u00E9 ranc");
    EXPECT_EQ(run_at(p, 0).font, "Times New Roman");
    EXPECT_EQ(run_at(p, 2).font, "Arial");
    const std::size_t r = p.text.find('r');
    EXPECT_EQ(run_at(p, r).color, doc::props::TextColor::of({255, 0, 0}));
    EXPECT_FALSE(run_at(p, r + 1).color);
    EXPECT_FALSE(run_at(p, r + 2).color);
    EXPECT_EQ(run_at(p, r + 3).font, "Courier New");  // monospaced text is code: the code font
    EXPECT_EQ(d.styles.defaultChr.font, "Arial");
    EXPECT_EQ(d.styles.defaultPara.spaceAfter, 0.0f);
}

// A literal ";" ends a table entry; one written as an escape is part of the entry's name, and
// the entries after it stay whole.
TEST(RtfRead, AnEscapedSemicolonIsPartOfATableEntrysName) {
    doc::Document d = read(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Foo\\'3bBar;}{\\f2 Baz\\u59?;}{\\f3 Courier New;}}"
        "{\\stylesheet{\\s0 Normal;}{\\s1 heading\\'3b3;}{\\s2 heading 2;}}"
        "{\\*\\revtbl {Unknown;}{Smith\\'3b Jones;}}"
        "\\pard\\s1 {\\f1 a}{\\f2 b}{\\f3 c}{\\revised\\revauth1 d}\\par\\pard\\s2 e\\par}");
    ASSERT_EQ(d.body.size(), 2u);
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(run_at(p, 0).font, "Foo;Bar");
    EXPECT_EQ(run_at(p, 1).font, "Baz;");
    EXPECT_EQ(run_at(p, 2).font, "Courier New");
    // "heading;3" is no heading; cut at the escape it would be "heading", a heading of level 1.
    EXPECT_FALSE(p.props->style && p.props->style->starts_with("Heading")) << *p.props->style;
    ASSERT_EQ(d.revisions.size(), 1u);
    EXPECT_EQ(d.revisions[0].author, "Smith; Jones");
    EXPECT_EQ(d.body[1]->para()->props->style, "Heading2");
}

// A style's name keeps the characters written as \u with their fallbacks, as a font's does: the
// office suite writes those outside the file's page so. Read whole, this one is "Heading 4".
TEST(RtfRead, AStyleNameKeepsItsUnicodeCharacters) {
    doc::Document d = read(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 \\u1040\\'3fB;}}{\\stylesheet{\\s0 Normal;}"
        "{\\s15\\sbasedon0 H\\u101\\'3f\\uc2\\u97\\'3f\\'3fding 4;}}\\pard\\s15 {\\f0 text}\\par}");
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(run_at(p, 0).font, "\u0410B");
    EXPECT_EQ(p.props->style, "Heading4");
}

// The font and style tables hold at most 4,096 entries; once full they take nothing more, not
// even a new name for a number they hold.
TEST(RtfRead, AFullTableTakesNoFurtherEntry) {
    std::string fonts = "{\\fonttbl", styles = "{\\stylesheet";
    for (int n = 0; n < 4096; ++n) {
        fonts += "{\\f" + std::to_string(n) + " Face" + std::to_string(n) + ";}";
        styles += "{\\s" + std::to_string(n) + " Mine" + std::to_string(n) + ";}";
    }
    // Whatever comes after the full tables, font 1 and style 1 keep their first names.
    for (const std::string late :
         {"", "{\\fonttbl{\\f1 Georgia;}}", "{\\stylesheet{\\s1 heading 1;}}", "{\\fonttbl{\\f5000 Georgia;}}"}) {
        doc::Document d = read("{\\rtf1" + fonts + "}" + styles + "}" + late + "\\pard\\s1 {\\f1 x}\\par}");
        ASSERT_FALSE(d.body.empty()) << late;
        const auto& p = *d.body[0]->para();
        EXPECT_EQ(run_at(p, 0).font, "Face1") << late;
        EXPECT_NE(p.props->style, "Heading1") << late;
    }
    // Below the limit a later entry of the same number does replace the earlier one.
    doc::Document d = read(
        "{\\rtf1{\\fonttbl{\\f1 Face1;}}{\\stylesheet{\\s1 Mine1;}}{\\fonttbl{\\f1 Georgia;}}"
        "{\\stylesheet{\\s1 heading 1;}}\\pard\\s1 {\\f1 x}\\par}");
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(run_at(p, 0).font, "Georgia");
    EXPECT_EQ(p.props->style, "Heading1");
}

TEST(RtfRead, InfoAndCreationDate) {
    doc::Document d = read(
        "{\\rtf1{\\info{\\title Hello {\\i World}}{\\author  Ann }{\\operator O}"
        "{\\creatim\\yr2024\\mo13\\dy0\\hr25\\min61}}x}");
    EXPECT_EQ(d.core.title, "Hello World") << "a group inside the title adds its text";
    EXPECT_EQ(d.core.creator, "Ann");
    EXPECT_EQ(d.core.created, "2024-12-01T23:59:00Z");
    EXPECT_EQ(texts(d), std::vector<std::string>{"x"});
    EXPECT_EQ(read("{\\rtf1{\\info{\\subject {\\b Bold} first}{\\title {A}{B}}}x}").core.subject, "Bold first");
    EXPECT_EQ(read("{\\rtf1{\\info{\\subject {\\b Bold} first}{\\title {A}{B}}}x}").core.title, "AB");
}

// The category in the information group and the user properties the office suite writes after
// it are passed over with their text; the information around them is read.
TEST(RtfRead, TheCategoryAndUserPropertiesArePassedOver) {
    const auto path = std::filesystem::path(testing::testdata_dir()) / "rtf" / "CustomPropsOffice.rtf";
    doc::Document d = read(testing::file_bytes(path));
    EXPECT_TRUE(d.customProps.empty());
    EXPECT_EQ(d.core.category, "");
    EXPECT_EQ(d.core.subject, "Subject is here");
    for (const auto& t : texts(d)) {
        EXPECT_EQ(t.find("12.0000"), std::string::npos) << t;
        EXPECT_EQ(t.find("AppVersion"), std::string::npos) << t;
    }
    const char* cases[] = {
        R"({\rtf1{\info{\title T}{\category  Reports }}{\*\userprops{\propname Due}\proptype7{\staticval 2024-05-01})"
        R"({\propname Ratio}\proptype5{\staticval 2.5}}x})",
        R"({\rtf1{\*\userprops\proptype3{\staticval 1}{\propname A}{\staticval a}}x})",
        R"({\rtf1{\info{\category C}{\author Au}}x})",
    };
    for (const char* rtf : cases) {
        doc::Document one = read(rtf);
        EXPECT_EQ(one.core.category, "") << rtf;
        EXPECT_TRUE(one.customProps.empty()) << rtf;
        EXPECT_EQ(texts(one), std::vector<std::string>{"x"}) << rtf;
    }
    EXPECT_EQ(read(cases[2]).core.creator, "Au");
}

TEST(RtfRead, RevisionTimeDoesNotReplaceTheCreationDate) {
    // Writers put the revision and print times after the creation time inside \info.
    doc::Document d = read(
        "{\\rtf1{\\info{\\creatim\\yr2010\\mo10\\dy8\\hr14\\min18}"
        "{\\revtim\\yr2010\\mo10\\dy10\\hr6\\min59}{\\printim\\yr2011}}x}");
    EXPECT_EQ(d.core.created, "2010-10-08T14:18:00Z");
}

TEST(RtfRead, RevisionMarksCarryAuthorsAndUtcDates) {
    // 2024-02-29 14:05 packed: minute 5, hour 14, day 29, month 2, year 124.
    const std::uint32_t dttm = 5 | (14 << 6) | (29 << 11) | (2 << 16) | (124u << 20);
    doc::Document d = read("{\\rtf1{\\*\\revtbl {Unknown;}{Second Reviewer;}}a{\\revised\\revauth1\\revdttm" +
                           std::to_string(dttm) + " b}{\\deleted\\revauthdel7 c}}");
    ASSERT_EQ(d.revisions.size(), 2u);
    EXPECT_EQ(d.revisions[0].author, "Second Reviewer");
    EXPECT_EQ(d.revisions[0].date, "2024-02-29T14:05:00Z");
    EXPECT_EQ(d.revisions[1].kind, doc::RevisionKind::delete_);
    EXPECT_EQ(d.revisions[1].author, "Unknown");
    EXPECT_EQ(d.revisions[1].date, "");
}

TEST(RtfRead, DatesBothWays) {
    EXPECT_EQ(dttm_to_iso(5 | (14 << 6) | (29 << 11) | (2 << 16) | (124u << 20)), "2024-02-29T14:05:00Z");
    EXPECT_FALSE(dttm_to_iso(5 | (14 << 6) | (29 << 11) | (2 << 16) | (123u << 20)));
    EXPECT_FALSE(dttm_to_iso(0));
    EXPECT_EQ(iso_to_dttm("2024-01-01"), 0u | (1 << 11) | (1 << 16) | (124u << 20) | (1u << 29));
    EXPECT_EQ(iso_to_dttm("2024-01-01T10:30Z"), iso_to_dttm("2024-01-01 10:30:59"));
    EXPECT_FALSE(iso_to_dttm("2024-01-01T10"));
    EXPECT_FALSE(iso_to_dttm("1899-12-31"));
}

TEST(RtfRead, HyperlinksAndBookmarks) {
    struct Case {
        std::string_view ins;
        std::optional<std::string> target;
    } cases[] = {
        {"HYPERLINK \"docs/page.html\"", "docs/page.html"},
        {"HYPERLINK \\l \"intro\"", "#intro"},
        {"HYPERLINK \\l \"#top\"", "#top"},
        {"HYPERLINK docs/page.html \\o \"tip\"", "tip"},
        {"HYPERLINK \"a%22b\"", "a\"b"},
        {"HYPERLINK \"\"", std::nullopt},
        {"HYPERLINK", std::nullopt},
        {"Hyperlink \"x\"", std::nullopt},
        {" hyperlink  http://x.org/ ", "http://x.org/"},
    };
    for (const Case& c : cases) EXPECT_EQ(hyperlink(c.ins), c.target) << c.ins;
    doc::Document d = read(
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"docs/page.html\"}{\\fldrslt click {\\b bold}}}"
        " {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}{\\*\\bkmkstart  Intro }x\\par{\\*\\bkmkstart a}"
        "{\\*\\bkmkend a}}");
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(p.plain_text(), "click bold 3x");
    EXPECT_EQ(run_at(p, 0).link, "docs/page.html");
    EXPECT_EQ(run_at(p, 6).link, "docs/page.html");
    // The page number is a field of its own, not part of the link.
    const std::size_t page = p.text.find("\uFFFC");
    EXPECT_FALSE(run_at(p, page).link);
    const auto* field = p.object_at(page);
    ASSERT_TRUE(field && field->as<doc::para::obj::Field>());
    EXPECT_EQ(field->as<doc::para::obj::Field>()->instr, "PAGE");
    EXPECT_EQ(field->as<doc::para::obj::Field>()->result, "3");
    const auto* bm = p.object_at(p.text.find("\uFFFC", page + 1));
    ASSERT_TRUE(bm && bm->as<doc::para::obj::BookmarkStart>());
    EXPECT_EQ(bm->as<doc::para::obj::BookmarkStart>()->name, "Intro");
    ASSERT_GE(d.body.size(), 2u);
    EXPECT_EQ(d.body[1]->para()->objects.size(), 2u);  // the bookmark alone keeps its paragraph
}

TEST(RtfRead, HeadersAndFootersBySection) {
    doc::Document d = read("{\\rtf1 {\\header A}x\\sect{\\footer F}{\\headerf First}y}");
    ASSERT_EQ(d.body.size(), 2u);
    const auto* first = d.body[0]->para();
    ASSERT_TRUE(first->section);
    ASSERT_TRUE(first->section->headers.default_);
    EXPECT_EQ(d.story_text(doc::StoryRef::Part(*first->section->headers.default_), false), "A");
    ASSERT_TRUE(d.lastSection.footers.default_);
    EXPECT_EQ(d.story_text(doc::StoryRef::Part(*d.lastSection.footers.default_), false), "F");
    ASSERT_TRUE(d.lastSection.headers.first);
    EXPECT_EQ(texts(read("{\\rtf1 {\\header A}{\\header B}x}")), std::vector<std::string>{"x"});
    doc::Document last = read("{\\rtf1 {\\header A}x\\sect}");
    EXPECT_TRUE(last.lastSection.headers.default_);
    EXPECT_EQ(last.body.size(), 1u);
    doc::Document nested = read("{\\rtf1 {\\header {\\header inner}outer}x}");
    EXPECT_EQ(nested.story_text(doc::StoryRef::Part(*nested.lastSection.headers.default_), false), "outer");
}

TEST(RtfRead, Tables) {
    doc::Document d = read(
        "{\\rtf1 \\trowd\\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row"
        "\\trowd\\clvmgf\\cellx1000\\cellx2000\\cellx3000\\intbl c\\cell d\\cell e\\row"
        "\\trowd\\clvmrg\\cellx1000\\cellx2000\\cellx3000\\intbl \\cell f\\cell g\\row\\pard after\\par}");
    EXPECT_EQ(texts(d), (std::vector<std::string>{"[a|b]", "[c|d|e]", "[|f|g]", "after"}));
    const auto* t = d.body[0]->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->grid, (std::vector<float>{50, 50, 50}));
    EXPECT_EQ(t->rows[0].cells[1].props->span, 2u);
    EXPECT_EQ(t->rows[1].cells[0].props->vmerge, doc::props::VMerge::restart);
    EXPECT_EQ(t->rows[2].cells[0].props->vmerge, doc::props::VMerge::continue_);
    EXPECT_FALSE(t->props->style);  // the cells carry the borders
    // Decreasing edges: no widths, equal columns.
    doc::Document bad = read("{\\rtf1 \\trowd\\cellx3000\\cellx2000\\intbl a\\cell b\\row}");
    EXPECT_EQ(texts(bad), (std::vector<std::string>{"[a|b]"}));
    // A row of 70 cells keeps 63.
    std::string wide = "{\\rtf1 \\trowd";
    for (int i = 1; i <= 70; ++i) wide += "\\cellx" + std::to_string(i * 100);
    for (int i = 1; i <= 70; ++i) wide += "\\intbl c" + std::to_string(i) + "\\cell ";
    wide += "\\row}";
    EXPECT_EQ(read(wide).body[0]->table()->rows[0].cells.size(), 63u);
}

// How rows become cells: merged cells, a last cell closed only by the row, paragraphs after a
// row's last cell, cell borders, a table that ends with the input, and the cells of a row past
// the 63rd.
TEST(RtfRead, TableRowsCellsAndMerges) {
    // A cell merged into the one before it: one cell reaching the later edge, its own text lost.
    doc::Document alone = read("{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\intbl a\\cell b\\cell\\row}");
    EXPECT_EQ(texts(alone), (std::vector<std::string>{"[a]"}));
    ASSERT_NE(alone.body[0]->table(), nullptr);
    EXPECT_EQ(alone.body[0]->table()->grid, (std::vector<float>{100}));
    EXPECT_EQ(alone.body[0]->table()->rows[0].cells[0].props->span, 1u);
    doc::Document two = read(
        "{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\intbl a\\cell b\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\intbl c\\cell d\\cell\\row}");
    const auto* t = two.body[0]->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->grid, (std::vector<float>{50, 50}));
    EXPECT_EQ(t->rows[0].cells.size(), 1u);
    EXPECT_EQ(t->rows[0].cells[0].props->span, 2u);

    // The last cell's text closed by the row alone is still a cell; a paragraph after the last
    // cell joins the next row's first cell, or a cell of its own when the table ends.
    EXPECT_EQ(text_of("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\row\\pard after\\par}"), "[a|b]/after");
    doc::Document carried = read(
        "{\\rtf1 \\trowd\\cellx1000\\intbl a\\cell\\intbl x\\par\\row"
        "\\trowd\\cellx1000\\intbl b\\cell\\row\\pard after\\par}");
    ASSERT_NE(carried.body[0]->table(), nullptr);
    const auto& next = carried.body[0]->table()->rows.at(1).cells.at(0).blocks;
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0]->para()->plain_text(), "x");
    EXPECT_EQ(next[1]->para()->plain_text(), "b");
    EXPECT_EQ(text_of("{\\rtf1 \\trowd\\cellx1000\\intbl a\\cell\\intbl x\\par\\row\\pard after\\par}"),
              "[a]/[x]/after");

    // A border word after a cell border word is the cell's; the paragraph keeps none.
    doc::Document bordered = read("{\\rtf1 \\trowd\\clbrdrb\\brdrs\\brdrw10\\cellx1000\\intbl a\\cell\\row}");
    const auto& cell = bordered.body[0]->table()->rows[0].cells[0];
    ASSERT_TRUE(cell.props->borders && cell.props->borders->bottom);
    EXPECT_EQ(cell.props->borders->bottom->style, doc::props::BorderStyle::single);
    EXPECT_FALSE(cell.props->borders->top);
    EXPECT_FALSE(cell.blocks[0]->para()->props->borders);

    // A table at the very end of the input, its row never closed, is kept.
    EXPECT_EQ(text_of("{\\rtf1 \\trowd\\cellx1000\\intbl a\\cell}"), "[a]");

    // A row of 70 cells keeps the first 63, and the text of the rest is gone.
    std::string wide = "{\\rtf1 \\trowd";
    for (int i = 1; i <= 70; ++i) wide += "\\cellx" + std::to_string(i * 100);
    for (int i = 1; i <= 70; ++i) wide += "\\intbl c" + std::to_string(i) + "\\cell ";
    wide += "\\row}";
    const std::string all = text_of(wide);
    EXPECT_NE(all.find("|c63]"), std::string::npos) << all;
    EXPECT_EQ(all.find("c64"), std::string::npos) << all;
}

// A table in a cell is read as paragraphs of the cell that holds it: \nestcell ends a paragraph
// of that cell, the nested row's properties (\nesttableprops) and \nestrow are passed over, and
// the outer rows keep their own definitions.
TEST(RtfRead, NestedTablesBecomeParagraphsOfTheirCell) {
    const std::string inner_row = "{\\*\\nesttableprops\\trowd\\cellx1500\\cellx3000\\nestrow}{\\nonesttables\\par}";
    doc::Document d = read(
        "{\\rtf1 \\trowd\\clbrdrt\\brdrs\\cellx3000\\clbrdrt\\brdrs\\cellx6000"
        "\\pard\\intbl A1\\cell"
        "\\pard\\intbl\\itap2 x1\\nestcell x2\\nestcell " +
        inner_row + "\\pard\\intbl\\itap2 y1\\nestcell y2\\nestcell " + inner_row +
        "\\pard\\intbl after inner\\cell"
        "{\\trowd\\clbrdrt\\brdrs\\cellx3000\\clbrdrt\\brdrs\\cellx6000\\row}"
        "\\trowd\\clbrdrb\\brdrs\\cellx3000\\clbrdrb\\brdrs\\cellx6000"
        "\\pard\\intbl B1\\cell\\pard\\intbl\\itap2 z\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}"
        "{\\nonesttables\\par}\\pard\\intbl\\cell\\row"
        "\\pard after\\par}");
    ASSERT_EQ(d.body.size(), 2u);
    const auto* t = d.body[0]->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(d.body[1]->para()->plain_text(), "after");
    ASSERT_EQ(t->rows.size(), 2u);
    auto paras = [&](std::size_t r, std::size_t c) {
        std::vector<std::string> out;
        for (const auto& b : t->rows[r].cells[c].blocks) {
            EXPECT_EQ(b->table(), nullptr) << "row " << r << " cell " << c;
            if (const auto* p = b->para()) out.push_back(p->plain_text());
        }
        return out;
    };
    ASSERT_EQ(t->rows[0].cells.size(), 2u);
    ASSERT_EQ(t->rows[1].cells.size(), 2u);
    using V = std::vector<std::string>;
    EXPECT_EQ(paras(0, 0), V{"A1"});
    EXPECT_EQ(paras(0, 1), (V{"x1", "x2", "", "y1", "y2", "", "after inner"}));
    EXPECT_EQ(paras(1, 0), V{"B1"});
    EXPECT_EQ(paras(1, 1), (V{"z", "", ""}));
    EXPECT_EQ(t->grid, (std::vector<float>{150, 150}));
    for (const auto& c : t->rows[0].cells) {
        ASSERT_TRUE(c.props->borders);
        EXPECT_TRUE(c.props->borders->top);
    }
    for (const auto& c : t->rows[1].cells) {
        ASSERT_TRUE(c.props->borders);
        EXPECT_TRUE(c.props->borders->bottom);
    }
}

TEST(RtfRead, HeadingLevelFromTheStyleName) {
    struct Case {
        const char* name;
        const char* style;  // nullptr: not a heading
    };
    const Case cases[] = {{"heading", "Heading1"},    {"heading 0", "Heading1"}, {"heading 0004", "Heading4"},
                          {"heading +2", "Heading2"}, {"Heading 9", "Heading6"}, {"heading 00000000255", "Heading6"},
                          {"heading 256", nullptr},   {"heading -1", nullptr},   {"heading +", nullptr},
                          {"heading 2a", nullptr}};
    for (const Case& c : cases) {
        const doc::Document d =
            read(std::string("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 ") + c.name + ";}}\\pard\\s1 t\\par}");
        const std::string style = d.body[0]->para()->props->style.value_or("");
        if (c.style)
            EXPECT_EQ(style, c.style) << c.name;
        else
            for (const char* level : {"Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6"})
                EXPECT_NE(style, level) << c.name;
    }
}

TEST(RtfRead, ParagraphKindsSpacingAndLists) {
    doc::Document d = read(
        "{\\rtf1{\\stylesheet{\\s1 heading 3;}{\\s2 Quote;}{\\s3 Heading 300;}}"
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc23}{\\listlevel\\levelnfc0}\\listid5}}"
        "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}"
        "\\pard\\s1{\\b\\fs40 H}\\par\\pard\\s2{\\i q}\\par\\pard\\s3\\outlinelevel7 o\\par"
        "\\pard\\sb-100\\sa40000\\li-400\\sl-10 s\\par\\pard\\sl1\\slmult x\\par"
        "\\pard\\ls1\\ilvl1 n\\par\\pard\\ls1 b\\par\\pard\\ls9\\ilvl12 u\\par\\pard\\brdrb\\brdrs\\par}");
    auto para = [&](std::size_t i) { return d.body[i]->para(); };
    EXPECT_EQ(para(0)->props->style, "Heading3");
    EXPECT_FALSE(para(0)->runs[0].props->bold);
    EXPECT_EQ(para(1)->props->style, "Quote");
    EXPECT_FALSE(para(1)->runs[0].props->italic);
    EXPECT_EQ(para(2)->props->style, "Heading6");
    EXPECT_EQ(d.styles.resolve_para_in(*para(3)->props).spaceBefore, 0.0f);
    EXPECT_EQ(para(3)->props->spaceAfter, 1584.0f);
    EXPECT_EQ(para(3)->props->indentLeft, -20.0f);
    EXPECT_EQ(para(3)->props->lineSpacing, (doc::props::LineSpacing{doc::props::LineSpacing::Rule::exactly, 1.0f}));
    EXPECT_EQ(para(4)->props->lineSpacing->value, 0.06f);
    ASSERT_TRUE(para(5)->props->numbering);
    EXPECT_EQ(para(5)->props->numbering->level, 1);
    auto level_format = [&](std::size_t i) {
        const auto& n = *para(i)->props->numbering;
        return d.numbering.level(n.num, n.level)->format;
    };
    EXPECT_NE(level_format(5), doc::NumFormat::bullet);
    EXPECT_EQ(level_format(6), doc::NumFormat::bullet);
    EXPECT_EQ(para(7)->props->numbering->level, 8);
    EXPECT_EQ(level_format(7), doc::NumFormat::bullet);
    ASSERT_TRUE(para(8)->props->borders);
    EXPECT_TRUE(para(8)->props->borders->bottom);
}

// The office suite's files keep the looks they show: TocOffice.rtf's headings take its Heading 1
// entry's look (12 points, italic, not bold), and CustomPropsOffice.rtf's list items leave out the
// space between them (\contextualspace).
TEST(RtfRead, TheOfficeSuitesHeadingLookAndCloseListItems) {
    const auto dir = std::filesystem::path(testing::testdata_dir()) / "rtf";
    const doc::Document toc = read(testing::file_bytes(dir / "TocOffice.rtf"));
    const doc::para::Paragraph* article = nullptr;
    for (const auto& b : toc.body)
        if (const auto* p = b->para(); p && !article && p->plain_text().starts_with("Article 2") &&
                                       p->plain_text().find('\t') == std::string::npos)
            article = p;
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->props->style, "Heading1");
    const auto look = toc.styles.resolve_char_in(article->props->style, nullptr, run_at(*article, 0));
    EXPECT_EQ(look.size, 12.0f);
    EXPECT_TRUE(look.italic);
    EXPECT_FALSE(look.bold);

    const doc::Document props = read(testing::file_bytes(dir / "CustomPropsOffice.rtf"));
    std::size_t items = 0;
    for (const auto& b : props.body)
        if (const auto* p = b->para(); p && p->props->numbering) {
            ++items;
            EXPECT_TRUE(props.styles.resolve_para_in(*p->props).contextualSpacing) << p->plain_text();
        }
    EXPECT_GE(items, 6u);
}

// A list item leaves out the space to its neighbours only where it says so (\contextualspace):
// \pard sets that off, so items without it keep their space after, although the style list
// items come to leaves it out.
TEST(RtfRead, ListItemsKeepTheirSpaceUnlessTheySayOtherwise) {
    const doc::Document d = read(
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid5}}"
        "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}"
        "\\pard\\ls1\\sa120 a\\par\\pard\\ls1\\sa120 b\\par"
        "\\pard\\ls1\\sa120\\contextualspace c\\par\\pard\\ls1\\sa120\\contextualspace d\\par}");
    ASSERT_EQ(d.body.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& props = *d.body[i]->para()->props;
        ASSERT_TRUE(props.numbering) << i;
        EXPECT_EQ(d.styles.resolve_para_in(props).contextualSpacing, i >= 2) << i;
    }
}

// A list definition written outside its table is read as a definition, not as body text: its
// level text and name never show, and the paragraphs that use it are numbered by it.
TEST(RtfRead, AListOutsideItsTableIsNoText) {
    doc::Document d = read(
        "{\\rtf1{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}"
        "{\\listname List1382206859_1;}\\listid7}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
        "\\pard\\ls1 item\\par\\pard after\\par}");
    ASSERT_EQ(d.body.size(), 2u);
    EXPECT_EQ(d.body[0]->para()->text, "item");
    EXPECT_EQ(d.body[1]->para()->text, "after");
    ASSERT_TRUE(d.body[0]->para()->props->numbering);
    const auto& n = *d.body[0]->para()->props->numbering;
    EXPECT_EQ(d.numbering.level(n.num, n.level)->format, doc::NumFormat::bullet);
}

TEST(RtfRead, PageSetup) {
    struct Case {
        std::string_view words;
        float w, h;
        bool landscape;
        float margin_left;
    } cases[] = {
        {"", 612, 792, false, 72},
        {"\\paperw15840\\paperh12240\\landscape", 792, 612, true, 72},
        {"\\paperw12240\\paperh15840\\landscape", 792, 612, true, 72},
        {"\\landscape\\pgwsxn12240\\pghsxn15840", 612, 792, false, 72},
        {"\\paperw1000", 612, 792, false, 72},
        {"\\margl20000", 612, 792, false, 72},
        {"\\margl4000\\margr4000", 612, 792, false, 200},
        {"\\margl5500\\margr5500", 612, 792, false, 72},
    };
    for (const Case& c : cases) {
        doc::Document d = read("{\\rtf1" + std::string(c.words) + " x}");
        EXPECT_EQ(d.lastSection.pageW, c.w) << c.words;
        EXPECT_EQ(d.lastSection.pageH, c.h) << c.words;
        EXPECT_EQ(d.lastSection.landscape, c.landscape) << c.words;
        EXPECT_EQ(d.lastSection.marginLeft, c.margin_left) << c.words;
    }
    doc::Document cols = read("{\\rtf1\\cols60\\colsx-100\\pgnrestart a\\sect b}");
    EXPECT_EQ(cols.lastSection.columns.count, 45u);
    EXPECT_EQ(cols.lastSection.columns.space, 0.0f);
    EXPECT_EQ(cols.lastSection.pageNumStart, 1u);
    EXPECT_EQ(cols.body[0]->para()->section->columns.count, 45u);
}

TEST(RtfRead, Pictures) {
    // A 2 x 1 pixel PNG.
    const std::string png =
        "89504e470d0a1a0a0000000d494844520000000200000001080600000"
        "0f478d4fa0000000d49444154789c63f8cfc0f01f0005000201e6c8d6e60000000049454e44ae426082";
    doc::Document d = read("{\\rtf1 {\\pict\\pngblip\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley200 " + png +
                           "}{\\pict\\wmetafile8 0100}{\\pict\\pngblip " + png + "}}");
    const auto& p = *d.body[0]->para();
    ASSERT_EQ(p.objects.size(), 2u);
    const auto* a = p.objects[0].as<doc::para::obj::Image>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->w, 36);
    EXPECT_EQ(a->h, 72);
    const auto* b = p.objects[1].as<doc::para::obj::Image>();
    EXPECT_EQ(b->w, 1.5f);
    EXPECT_EQ(b->h, 1.0f);
    EXPECT_EQ(d.media.size(), 1u);
}

// The data of a picture however it is written: hexadecimal digits with anything between them (a
// digit waiting for its partner across groups and control words), raw bytes after \bin, an odd
// last digit dropped; the goal size kept to 1 .. 31,680 twips before the page's own limits; the
// format taken from the bytes.
TEST(RtfRead, PictureDataAndSizes) {
    const std::string png =
        "89504e470d0a1a0a0000000d494844520000000200000001080600000"
        "0f478d4fa0000000d49444154789c63f8cfc0f01f0005000201e6c8d6e60000000049454e44ae426082";
    std::string png_bytes;
    for (std::size_t i = 0; i < png.size(); i += 2)
        png_bytes += static_cast<char>(std::stoi(png.substr(i, 2), nullptr, 16));
    std::string broken;
    for (std::size_t i = 0; i < png.size(); ++i)
        broken += png.substr(i, 1) + (i % 7 == 3 ? " \r\n" : i % 11 == 5 ? "\n" : "");
    const std::string gif = "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b";
    struct Case {
        const char* what;
        std::string pict;  // the group's words and data
        float w, h;
        const char* starts;  // the first bytes of the picture kept
    };
    const Case cases[] = {
        {"unbroken", "\\pngblip\\picwgoal1440\\pichgoal720 " + png, 72, 36, "\x89PNG"},
        {"broken by spaces and line ends", "\\pngblip\\picwgoal1440\\pichgoal720 " + broken + "7", 72, 36, "\x89PNG"},
        {"split by a group and a word", "\\pngblip\\picwgoal1440\\pichgoal720 8{9}5\\picw2 " + png.substr(3), 72, 36,
         "\x89PNG"},
        {"raw bytes", "\\pngblip\\picwgoal1440\\pichgoal720\\bin" + std::to_string(png_bytes.size()) + " " + png_bytes,
         72, 36, "\x89PNG"},
        {"a goal width beyond its range (the page then narrows the picture)",
         "\\pngblip\\picwgoal100000\\pichgoal7200 " + png, 468, 360 * 468 / 1584.0f, "\x89PNG"},
        {"a goal width of nothing", "\\pngblip\\picwgoal0\\pichgoal720 " + png, 1, 36, "\x89PNG"},
        {"a GIF declared as PNG", "\\pngblip\\picwgoal300\\pichgoal300 " + gif, 15, 15, "GIF89a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const doc::Document d = read("{\\rtf1 {\\pict" + c.pict + "}}");
        const auto& p = *d.body[0]->para();
        ASSERT_EQ(p.objects.size(), 1u);
        const auto* image = p.objects[0].as<doc::para::obj::Image>();
        ASSERT_TRUE(image);
        EXPECT_FLOAT_EQ(image->w, c.w);
        EXPECT_FLOAT_EQ(image->h, c.h);
        ASSERT_EQ(d.media.size(), 1u);
        const std::vector<std::uint8_t>& bytes = *d.media.begin()->second;
        const std::string_view starts(c.starts);
        ASSERT_GE(bytes.size(), starts.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(starts.size())), starts);
        if (starts[0] == '\x89') {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), png_bytes);
        }
    }
    // A picture with no data, or without a declared kind, leaves nothing in the paragraph.
    for (const std::string& pict : {std::string("\\pngblip"), std::string(" ") + png})
        EXPECT_TRUE(read("{\\rtf1 {\\pict" + pict + "}}").body[0]->para()->objects.empty()) << pict;
}

// An embedded object's data is passed over and what it last showed (\result) stands in its
// place: the word processor's preview picture of an embedded document, or text.
TEST(RtfRead, AnEmbeddedObjectShowsItsResult) {
    const doc::Document word =
        read(testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "rtf" / "testRTFEmbeddedLink.rtf"));
    std::size_t images = 0;
    for (const auto& b : word.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (o.as<doc::para::obj::Image>()) ++images;
    EXPECT_EQ(images, 1u);
    EXPECT_EQ(word.media.size(), 1u);
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 a{\\object\\objemb{\\*\\objclass Word.Document.8}\\objw100{\\*\\objdata 0105}{\\result b}}c}", "abc"},
        // Text of the object's own, and a result group deeper down, are not its result.
        {"{\\rtf1 a{\\object\\objemb x{\\objalias{\\result y}}{\\result b}}c}", "abc"},
        // Once the object has ended, a result group in another passed-over group stays passed over.
        {"{\\rtf1 a{\\object{\\result b}}{\\*\\objdata{\\result z}}c}", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.rtf), c.text) << c.rtf;
}

// Real files: the words we read equal those unrtf, another RTF reader, finds in them (its text
// output is Latin-1, so the files hold no other characters; list labels and unrtf's lines of
// document information are left out).
std::vector<std::string> words_of(std::string_view text, bool skip_info) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        if (skip_info &&
            (line.starts_with("###") || line.starts_with("-----") || line.find(": ") != std::string_view::npos))
            continue;
        std::string word;
        for (std::size_t i = 0; i <= line.size(); ++i) {
            const unsigned char c = i < line.size() ? static_cast<unsigned char>(line[i]) : ' ';
            if (c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) {
                word += static_cast<char>(c);
            } else if (!word.empty()) {
                out.push_back(std::move(word));
                word.clear();
            }
        }
    }
    return out;
}

TEST(RtfRead, RealFilesAgreeWithUnrtf) {
    if (!testing::tool_present(testing::have_program("unrtf"), "unrtf")) return;
    for (std::string name : {"testRTFTableCellSeparation.rtf", "ListGoogle.rtf"}) {
        const auto path = std::filesystem::path(testing::testdata_dir()) / "rtf" / name;
        auto d = import(testing::file_bytes(path));
        ASSERT_TRUE(d) << name;
        auto [rc, out] = testing::run("unrtf --text '" + path.string() + "' 2>/dev/null | iconv -f latin1 -t utf-8");
        ASSERT_EQ(rc, 0);
        std::vector<std::string> ours = words_of(txt::export_(*d), false);
        std::erase_if(ours, [](const std::string& w) { return w == "\u2022" || w == "\u25E6" || w == "\u25AA"; });
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, words_of(out, true)) << name;
    }
}

// \\pard ends the code page of the font chosen before it: the default font's page, else the
// file's, applies until a font is chosen again.
TEST(RtfRead, PardGoesBackToTheDefaultPage) {
    struct Case {
        std::string_view rtf;
        std::vector<std::string> texts;
    } cases[] = {
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\f1\\'c4\\'e3\\par\\pard\\f1\\'ba\\'c3\\par\\pard\\'e9\\par}",
         {"\u4F60", "\u597D", "\u00E9"}},
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f2\\fcharset161 G;}}\\f2\\'e1\\par\\pard\\'e9}", {"\u03B1", "\u0439"}},
        {"{\\rtf1\\deff2{\\fonttbl{\\f1\\fcharset204 X;}{\\f2\\fcharset161 G;}}\\f1\\'e9\\par\\pard\\'e1}",
         {"\u0439", "\u03B1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(read(c.rtf)), c.texts) << c.rtf;
}

// Pages other than the Windows ones and the East Asian double-byte ones are not read: the word
// naming one is ignored and the bytes stay in windows-1252 (or the page named before).
TEST(RtfRead, OtherCodePagesAreIgnored) {
    struct Case {
        std::string_view rtf, text;
    } cases[] = {
        {"{\\rtf1\\mac \\'8a\\'8e}", "\u0160\u017D"},
        {"{\\rtf1\\ansi\\ansicpg10000 \\'8a\\'d5}", "\u0160\u00D5"},
        {"{\\rtf1\\pc \\'82}", "\u201A"},
        {"{\\rtf1\\pca \\'d5}", "\u00D5"},
        {"{\\rtf1\\ansicpg866 \\'a0}", "\u00A0"},
        {"{\\rtf1\\ansicpg1251\\mac \\'e9}", "\u0439"},
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f1\\fcharset77 Geneva;}}\\f1\\'e9}", "\u0439"},
        {"{\\rtf1\\ansicpg1252\\ansicpg10099 \\'e9}", "\u00E9"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.rtf), c.text) << c.rtf;
}

TEST(RtfRead, JapaneseCodePage932) {
    const auto path = std::filesystem::path(testing::testdata_dir()) / "rtf" / "testRTF-ms932.rtf";
    doc::Document d = read(testing::file_bytes(path));
    EXPECT_EQ(d.core.title, "\u30BF\u30A4\u30C8\u30EB");
    const auto t = texts(d);
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(t[1], "\u3053\u3093\u306B\u3061\u306F");
    EXPECT_EQ(t[3], "\u30C6\u30B9\u30C8");
}

// A phonetic guide kept as an EQ field shows its base text and guide through its instruction
// alone: its result is empty (so the office suite writes it from a binary document). It becomes
// the guide over its base text, in the field's formatting, where any other field that shows
// nothing still leaves nothing.
TEST(RtfRead, APhoneticGuideFieldKeepsItsBaseText) {
    namespace obj = doc::para::obj;
    const auto path = std::filesystem::path(testing::testdata_dir()) / "rtf" / "PhoneticGuideOffice.rtf";
    const doc::Document d = read(testing::file_bytes(path));
    ASSERT_FALSE(d.body.empty());
    const auto* p = d.body[0]->para();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->objects.size(), 1u);
    const auto* r = p->objects[0].as<obj::Ruby>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->base, "\u6771\u4EAC");
    EXPECT_EQ(r->ruby, "\u3068\u3046\u304D\u3087\u3046");
    EXPECT_EQ(r->align, doc::para::RubyAlign::distributeSpace);
    EXPECT_FLOAT_EQ(r->size, 5.5f);
    EXPECT_FLOAT_EQ(r->raise, 10.0f);
    EXPECT_EQ(p->plain_text(), "\u6771\u4EAC");
    EXPECT_EQ(run_at(*p, 0).size, std::optional<float>(10.5f));  // the text's \fs21

    const struct {
        std::string_view rtf, text;
    } cases[] = {
        {R"({\rtf1 a{\field{\*\fldinst EQ \\o\\ad(\\s\\up 9(b),c)}{\fldrslt }}d})", "acd"},
        {R"({\rtf1 a{\field{\*\fldinst EQ \\o\\ad(\\s\\up 9(b),c)}{\fldrslt X}}d})", "aXd"},
        {R"({\rtf1 a{\field{\*\fldinst EQ \\o\\ad(\\s\\up 9(b),c)}}d})", "acd"},
        {R"({\rtf1 a{\field{\*\fldinst PAGE}{\fldrslt }}d})", "ad"},
        {R"({\rtf1 a{\field{\*\fldinst EQ \\f(1,2)}{\fldrslt }}d})", "ad"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(c.rtf), c.text) << c.rtf;
}

// A form's check box is a field whose form data says so: its state, or its default where the
// state says "the default", and its name, in the formatting around it. A text field without a
// result shows nothing.
TEST(RtfRead, FormCheckBoxesKeepTheirStateAndName) {
    const struct {
        std::string_view form;
        bool checked;
        std::string name;
    } cases[] = {
        {R"({\*\formfield{\fftype1\ffres1\fftypetxt0\ffhps20{\*\ffname Check1}})", true, "Check1"},
        {R"({\*\formfield{\fftype1\ffres0\fftypetxt0{\*\ffname B\u246?x}})", false, "B\u00f6x"},
        {R"({\*\formfield{\fftype1\ffres25\ffdefres1\fftypetxt0})", true, ""},
        {R"({\*\formfield{\fftype1\ffres25\fftypetxt0})", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const std::string rtf = std::string(R"({\rtf1 a {\b{\field{\*\fldinst { FORMCHECKBOX })") +
                                std::string(c.form) + R"(}{\fldrslt }}} b\par})";
        const doc::Document d = read(rtf);
        const auto boxes = doc::form::enabled_fields(d);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].data.kind, doc::form::FormKind::checkBox);
        EXPECT_EQ(boxes[0].data.checked, c.checked);
        EXPECT_EQ(boxes[0].data.name, c.name);
        const auto* p = d.para(boxes[0].at.story, boxes[0].at.path);
        ASSERT_TRUE(p);
        EXPECT_TRUE(run_at(*p, boxes[0].at.off).bold.value_or(false)) << "in the formatting around it";
        EXPECT_EQ(text_of(rtf), "a  b") << "the box is the field's, not the text's";
    }
    EXPECT_EQ(text_of(R"({\rtf1 a{\field{\*\fldinst { FORMTEXT }{\*\formfield{\fftype0}}}{\fldrslt }}b})"), "ab");
}

TEST(RtfRead, EastAsianCodePages) {
    struct Case {
        std::string_view rtf, text;
    } cases[] = {
        {"{\\rtf1\\ansicpg932 \\'82\\'a0}", "\u3042"},
        {"{\\rtf1\\ansicpg932 \\'95\\\\}", "\u8868"},  // a trail byte that is a backslash
        {"{\\rtf1\\ansicpg932 \\'81f}", "\u2019"},     // a trail byte written as text
        {"{\\rtf1\\ansicpg932 \\'b1}", "\uFF71"},      // a single half-width byte
        {"{\\rtf1\\ansicpg936 \\'c4\\'e3}", "\u4F60"},
        {"{\\rtf1\\ansicpg949 \\'c7\\'d1}", "\uD55C"},
        {"{\\rtf1\\ansicpg950 \\'a7\\'41}", "\u4F60"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset128 M;}{\\f2\\fcharset134 S;}{\\f3\\fcharset129 K;}{\\f4\\fcharset136 B;}}"
         "\\f1\\'82\\'a0\\f2\\'c4\\'e3\\f3\\'c7\\'d1\\f4\\'a7\\'41}",
         "\u3042\u4F60\uD55C\u4F60"},
        {"{\\rtf1\\ansicpg932\\uc2\\u12354\\'82\\'a0x}", "\u3042x"},
        {"{\\rtf1\\ansicpg932 \\'82}", "\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.rtf), c.text) << c.rtf;
}

// A Western font (\fcharset0) reads its bytes as Windows-1252 in a document of any page, as Word
// writes its Latin fonts in Japanese, Chinese and Cyrillic documents; the East Asian font and text
// without a font of its own keep the document's page; names outside the body are in the file's page.
TEST(RtfRead, AWesternFontReadsWindows1252WhateverThePage) {
    struct Case {
        std::string_view rtf, text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset0 Century;}{\\f1\\fcharset128 Mincho;}}"
         "\\f0 \\'93quoted\\'94 caf\\'e9\\f1 \\'82\\'a0}",
         "\u201Cquoted\u201D caf\u00E9\u3042"},
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
         "\\f0 na\\'efve\\f1  \\'e4\\'e0}",
         "na\u00EFve \u0434\u0430"},
        {"{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fcharset0 Times;}{\\f1\\fcharset134 SimSun;}}"
         "\\'93a\\'94{\\f1 \\'c4\\'e3}}",
         "\u201Ca\u201D\u4F60"},
        // No font table: the document's page.
        {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", "\u3042"},
        // \fcharset1 (the default set) and an unknown font keep the document's page.
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 Arial;}}\\f0\\'e4\\f7\\'e4}", "\u0434\u0434"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.rtf), c.text) << c.rtf;
    // The title and the East Asian font's own name stay in the file's page under a Western default font.
    const doc::Document d = read(
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset0 Century;}"
        "{\\f1\\fcharset128 \\'82\\'6c\\'82\\'72;}}{\\info{\\title \\'83\\'5e}}{\\f1 \\'82\\'a0}}");
    EXPECT_EQ(d.core.title, "\u30BF");
    ASSERT_FALSE(d.body.empty());
    EXPECT_EQ(run_at(*d.body[0]->para(), 0).font, "\uFF2D\uFF33");
}

// A paragraph shows the spacing, indents and alignment its own words give, over RTF's own
// defaults (no space, single spacing): neither the default paragraph properties (\defpap), nor
// Normal's entry in the style sheet, nor a cell's table style (\yts) give it any. The word
// processor's paragraphs spell theirs out: testRTFVarious.rtf's body text shows its 10 points after
// and 1.15 lines, the cells of its table none and single spacing, as the office suite draws them.
TEST(RtfRead, AParagraphShowsItsOwnSpacingOverRtfsDefaults) {
    using LS = doc::props::LineSpacing;
    const LS single{LS::Rule::multiple, 1.0f}, wide{LS::Rule::multiple, 276 / 240.0f};
    const doc::Document word =
        read(testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "rtf" / "testRTFVarious.rtf"));
    EXPECT_EQ(word.styles.defaultPara.spaceBefore, 0);
    EXPECT_EQ(word.styles.defaultPara.spaceAfter, 0);
    EXPECT_EQ(word.styles.defaultPara.lineSpacing, single);
    const doc::table::Table* table = nullptr;
    const doc::para::Paragraph* list_intro = nullptr;
    for (const auto& b : word.body) {
        if (!table) table = b->table();
        if (const auto* p = b->para(); p && p->plain_text() == "Here is a list:") list_intro = p;
    }
    ASSERT_NE(list_intro, nullptr);
    const auto body = word.styles.resolve_para_in(*list_intro->props);
    EXPECT_EQ(body.spaceAfter, 10);
    EXPECT_EQ(body.lineSpacing, wide);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 2u);
    for (const auto& row : table->rows)
        for (const auto& cell : row.cells) {
            ASSERT_FALSE(cell.blocks.empty());
            const auto* p = cell.blocks.front()->para();
            ASSERT_NE(p, nullptr);
            const auto r = word.styles.resolve_para_in(*p->props);
            EXPECT_EQ(r.spaceAfter, 0) << p->plain_text();
            EXPECT_EQ(r.spaceBefore, 0) << p->plain_text();
            EXPECT_EQ(r.lineSpacing, single) << p->plain_text();
        }
    const doc::Document lists =
        read(testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "rtf" / "testRTFListDesktop.rtf"));
    ASSERT_FALSE(lists.body.empty());
    ASSERT_EQ(lists.body[0]->para()->text, "A short ordered list:");
    const auto first = lists.styles.resolve_para_in(*lists.body[0]->para()->props);
    EXPECT_EQ(first.spaceAfter, 0);
    EXPECT_EQ(first.lineSpacing, single);

    struct Case {
        const char* head;  // what stands before the body
        const char* para;  // the paragraph's words before its text
        float before, after, left;
        LS line;
        doc::props::Align align;
    };
    using A = doc::props::Align;
    const char* defaults = "{\\*\\defpap \\sb60\\sa240\\sl360\\slmult1\\li360\\qc}";
    const char* sheet =
        "{\\stylesheet{\\sa200\\sl276\\slmult1\\li360 Normal;}{\\*\\ts9\\tsrowd\\sa60\\sl280 Table Wide;}}";
    const Case cases[] = {
        {"", "\\pard ", 0, 0, 0, single, A::left},
        {defaults, "\\pard ", 0, 0, 0, single, A::left},
        {sheet, "\\pard ", 0, 0, 0, single, A::left},
        {sheet, "\\pard\\intbl\\yts9 ", 0, 0, 0, single, A::left},
        {defaults, "\\pard\\sb60\\sa240\\sl360\\slmult1\\li360\\qc ", 3, 12, 18, LS{LS::Rule::multiple, 1.5f},
         A::center},
        {sheet, "\\pard\\sa200\\sl276\\slmult1 ", 0, 10, 0, wide, A::left},
        {"", "\\pard\\intbl\\sa120\\sl-240 ", 0, 6, 0, LS{LS::Rule::exactly, 12}, A::left},
    };
    for (const Case& c : cases) {
        const bool cell = std::string_view(c.para).find("intbl") != std::string_view::npos;
        const std::string rtf = std::string("{\\rtf1\\ansi") + c.head + (cell ? "\\trowd\\cellx2000 " : "") + c.para +
                                "One" + (cell ? "\\cell\\row}" : "\\par}");
        const doc::Document d = read(rtf);
        ASSERT_FALSE(d.body.empty()) << rtf;
        const doc::para::Paragraph* p = d.body[0]->para();
        if (const auto* t = d.body[0]->table()) p = t->rows[0].cells[0].blocks[0]->para();
        ASSERT_NE(p, nullptr) << rtf;
        const auto r = d.styles.resolve_para_in(*p->props);
        EXPECT_EQ(r.spaceBefore, c.before) << rtf;
        EXPECT_EQ(r.spaceAfter, c.after) << rtf;
        EXPECT_EQ(r.indentLeft, c.left) << rtf;
        EXPECT_EQ(r.lineSpacing, c.line) << rtf;
        EXPECT_EQ(r.align, c.align) << rtf;
    }
}

// Normal's entry gives the body text's size: the office suite's CustomPropsOffice.rtf and
// ListGoogle.rtf leave it to Normal (11 points) in their runs. A run keeps the size it gives
// itself; the default character properties (\defchp) give none.
TEST(RtfRead, NormalsEntryGivesTheTextsSize) {
    for (const char* file : {"CustomPropsOffice.rtf", "ListGoogle.rtf"}) {
        const doc::Document d =
            read(testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "rtf" / file));
        EXPECT_EQ(d.styles.defaultChr.size, 11.0f) << file;
        ASSERT_FALSE(d.body.empty()) << file;
        const auto* p = d.body[0]->para();
        ASSERT_NE(p, nullptr) << file;
        EXPECT_EQ(d.styles.resolve_char_in(p->props->style, nullptr, run_at(*p, 0)).size, 11.0f) << file;
    }
    const std::string file =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Calibri;}}{\\*\\defchp \\fs22}"
        "{\\stylesheet{\\ql \\fs22 \\snext0 Normal;}}"
        "\\pard\\plain \\fs22 Body {\\fs32 large}\\par}";
    const auto read = import(file);
    ASSERT_TRUE(read) << read.error();
    const doc::Document& d = *read;
    EXPECT_EQ(d.styles.defaultChr.size, 11.0f);
    ASSERT_EQ(d.body.size(), 1u);
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(run_at(p, 0).size, 11.0f);
    EXPECT_EQ(run_at(p, p.text.find("large")).size, 16.0f);
    // Only the default character properties give it: the document keeps its own default.
    const auto bare = import("{\\rtf1\\ansi{\\*\\defchp\\fs20}\\pard\\plain Text\\par}");
    ASSERT_TRUE(bare) << bare.error();
    const auto plain = import("{\\rtf1\\ansi\\pard\\plain Text\\par}");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(bare->styles.defaultChr.size, plain->styles.defaultChr.size);
}

}  // namespace
}  // namespace quirewell::formats::rtf
