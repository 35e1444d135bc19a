// OpenDocument table cells as the office suite shows them: their padding and lines, the space
// of the paragraphs at their edges as the document's settings say, and our own files keeping
// all of these.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/odt/odt.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

namespace quirewell::formats::odt {
// Its own namespace: these helpers would clash with the other reader tests' in one unit.
namespace cells_test {

namespace fs = std::filesystem;

std::string real_file(const char* name) {
    std::ifstream f(fs::path(testing::testdata_dir()) / "odt" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

constexpr std::string_view kNs =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0")";

// A package of the given office:styles content, office:text body and, when not empty, the
// items of the settings.
std::string package(std::string_view styles, std::string_view body, std::string_view settings = {}) {
    std::vector<testing::ZipItem> items;
    items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
    if (!settings.empty())
        items.emplace_back(
            "settings.xml",
            "<office:document-settings " + std::string(kNs) +
                R"(><office:settings><config:config-item-set config:name="ooo:configuration-settings">)" +
                std::string(settings) + "</config:config-item-set></office:settings></office:document-settings>");
    items.emplace_back("styles.xml", "<office:document-styles " + std::string(kNs) + "><office:styles>" +
                                         std::string(styles) + "</office:styles></office:document-styles>");
    items.emplace_back("content.xml", "<office:document-content " + std::string(kNs) + "><office:body><office:text>" +
                                          std::string(body) + "</office:text></office:body></office:document-content>");
    return testing::build_zip(items);
}

std::vector<const doc::table::Table*> tables(const doc::Document& d) {
    std::vector<const doc::table::Table*> out;
    for (const auto& b : d.body)
        if (b->is_table()) out.push_back(b->table());
    return out;
}

// The margins of a cell as the layout takes them: its own, else the table's defaults.
std::array<float, 4> margins(const doc::table::Cell& c) {
    return c.props->margins.value_or(std::array<float, 4>{0, 5.4f, 0, 5.4f});
}

bool lined(const doc::table::Table& t, const doc::table::Cell& c) {
    return t.props->style || (t.props->borders && t.props->borders->any_visible()) ||
           (c.props->borders && c.props->borders->any_visible());
}

// The title page's table of compdocfileformat: every cell 0.097 cm of padding and no lines, and
// the space of its paragraphs (0.101 cm above and below) left out at the cells' edges as the
// file's settings say; a table with lines keeps them.
TEST(OdtCells, ARealFilesCellsHaveTheirPaddingAndLines) {
    auto d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    const auto ts = tables(*d);
    ASSERT_FALSE(ts.empty());
    const doc::table::Table& title = *ts.front();
    ASSERT_GE(title.rows.size(), 8u);
    for (const auto& row : title.rows)
        for (const auto& cell : row.cells) {
            for (float m : margins(cell)) EXPECT_NEAR(m, 0.097f / 2.54f * 72, 0.01);
            EXPECT_FALSE(lined(title, cell));
            ASSERT_FALSE(cell.blocks.empty());
            const auto* first = cell.blocks.front()->para();
            const auto* last = cell.blocks.back()->para();
            ASSERT_TRUE(first && last);
            EXPECT_EQ(first->props->spaceBefore.value_or(-1), 0) << first->text;
            EXPECT_EQ(last->props->spaceAfter.value_or(-1), 0) << last->text;
        }
    // Some table of the file draws lines around its cells.
    bool any_lined = false;
    for (const auto* t : ts)
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells) any_lined = any_lined || lined(*t, cell);
    EXPECT_TRUE(any_lined);
}

// The text of a table's first cell.
std::string first_text(const doc::table::Table& t) {
    if (t.rows.empty() || t.rows[0].cells.empty() || t.rows[0].cells[0].blocks.empty()) return {};
    const auto* p = t.rows[0].cells[0].blocks.front()->para();
    return p ? p->plain_text() : std::string();
}

// Real files' tables stand where their styles put them and divide as their columns say: the
// sector diagram centred, the table of the header's fields with narrow columns for offsets and
// sizes, a table a little left of the margin so that its cells' text lines up with the text
// above.
TEST(OdtCells, ARealFilesTablesStandAndDivideAsTheirStylesSay) {
    auto d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    const doc::table::Table* diagram = nullptr;
    const doc::table::Table* fields = nullptr;
    for (const auto* t : tables(*d)) {
        if (!diagram && first_text(*t) == "HEADER") diagram = t;
        if (!fields && first_text(*t) == "Offset") fields = t;
    }
    ASSERT_TRUE(diagram && fields);
    EXPECT_EQ(diagram->props->align, std::optional(doc::props::Align::center));
    ASSERT_EQ(fields->grid.size(), 3u);
    EXPECT_LT(fields->grid[0] * 4, fields->grid[2]);
    EXPECT_LT(fields->grid[1] * 4, fields->grid[2]);

    d = import(real_file("CustomPropsOffice.odt"));
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(tables(*d).size(), 1u);
    const doc::table::Table& t = *tables(*d).front();
    EXPECT_NEAR(t.props->indent.value_or(0), -0.075f * 72, 0.01);
}

// Padding all round or per side, through the parent style, none without; lines per side, a
// style's "none", a parent's lines.
// The tabs that elements give at a paragraph's ends are its content: each contents line of a real
// file begins with the tab that puts its number at the first tab stop.
TEST(OdtCells, ARealFilesContentsLinesKeepTheirLeadingTab) {
    auto d = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    std::vector<std::string> lines;
    for (const auto& b : d->body)
        if (b->is_para() && b->para()->text.find("\t1.1\t") == 0) lines.push_back(b->para()->text);
    EXPECT_EQ(lines, (std::vector<std::string>{"\t1.1\tLicense Notices\t3"}));
}

TEST(OdtCells, PaddingAndLinesOfCellStyles) {
    const std::string styles =
        R"(<style:style style:name="Pad" style:family="table-cell"><style:table-cell-properties fo:padding="0.1in" fo:padding-left="2pt" fo:border="0.5pt solid #ff0000"/></style:style>)"
        R"(<style:style style:name="Child" style:family="table-cell" style:parent-style-name="Pad"><style:table-cell-properties fo:padding-top="1cm" fo:border="none"/></style:style>)"
        R"(<style:style style:name="Grand" style:family="table-cell" style:parent-style-name="Pad"><style:table-cell-properties fo:background-color="#00ff00"/></style:style>)"
        R"(<style:style style:name="Side" style:family="table-cell"><style:table-cell-properties fo:border-bottom="1pt solid #000000"/></style:style>)";
    struct Case {
        const char* cell;
        std::array<float, 4> margins;  // top, left, bottom, right
        bool top, bottom;              // lines
    };
    const Case cases[] = {
        {R"(<table:table-cell table:style-name="Pad">)", {7.2f, 2, 7.2f, 7.2f}, true, true},
        {R"(<table:table-cell table:style-name="Child">)", {28.35f, 2, 7.2f, 7.2f}, false, false},
        {R"(<table:table-cell table:style-name="Grand">)", {7.2f, 2, 7.2f, 7.2f}, true, true},
        {R"(<table:table-cell table:style-name="Side">)", {0, 0, 0, 0}, false, true},
        {R"(<table:table-cell>)", {0, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        auto d = import(package(styles, std::string("<table:table><table:table-row>") + c.cell +
                                            "<text:p>x</text:p></table:table-cell></table:table-row></table:table>"));
        ASSERT_TRUE(d) << d.error();
        const auto ts = tables(*d);
        ASSERT_EQ(ts.size(), 1u);
        const auto& t = *ts[0];
        const auto& cell = t.rows.at(0).cells.at(0);
        const auto m = margins(cell);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(m[k], c.margins[k], 0.01) << k;
        EXPECT_FALSE(t.props->style) << "the table draws no lines of its own";
        const auto& b = cell.props->borders;
        EXPECT_EQ(b && b->top.has_value(), c.top);
        EXPECT_EQ(b && b->bottom.has_value(), c.bottom);
        if (c.top) {
            EXPECT_EQ(b->top->color, std::optional(doc::props::Rgb{0xff, 0, 0}));
            EXPECT_FLOAT_EQ(b->top->width, 0.5f);
        }
    }
}

// The space above a cell's first paragraph and below its last counts unless the settings leave
// it out; paragraphs between keep theirs, and paragraphs outside tables always do.
TEST(OdtCells, TheSettingsSayWhetherSpaceAtACellsEdgesCounts) {
    const std::string styles =
        R"(<style:style style:name="S" style:family="paragraph"><style:paragraph-properties fo:margin-top="5pt" fo:margin-bottom="7pt"/></style:style>)";
    const std::string body =
        R"(<text:p text:style-name="S">out</text:p><table:table><table:table-row><table:table-cell>)"
        R"(<text:p text:style-name="S">a</text:p><text:p text:style-name="S">b</text:p></table:table-cell></table:table-row></table:table>)";
    auto item = [](const char* name, bool v) {
        return std::string(R"(<config:config-item config:name=")") + name + R"(" config:type="boolean">)" +
               (v ? "true" : "false") + "</config:config-item>";
    };
    struct Case {
        std::string settings;
        float a_before, b_after;
    };
    const Case cases[] = {
        {"", 5, 7},
        {item("AddParaTableSpacingAtStart", false), 0, 7},
        {item("AddParaSpacingToTableCells", false), 5, 0},
        {item("AddParaTableSpacingAtStart", false) + item("AddParaSpacingToTableCells", false), 0, 0},
        {item("AddParaTableSpacingAtStart", true) + item("AddParaSpacingToTableCells", true), 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        auto d = import(package(styles, body, c.settings));
        ASSERT_TRUE(d) << d.error();
        const auto ts = tables(*d);
        ASSERT_EQ(ts.size(), 1u);
        const auto& blocks = ts[0]->rows.at(0).cells.at(0).blocks;
        ASSERT_EQ(blocks.size(), 2u);
        // The paragraphs' own spacing over their style's.
        const auto a = d->styles.resolve_para_in(*blocks[0]->para()->props);
        const auto b = d->styles.resolve_para_in(*blocks[1]->para()->props);
        EXPECT_EQ(a.spaceBefore, c.a_before);
        EXPECT_EQ(a.spaceAfter, 7);
        EXPECT_EQ(b.spaceBefore, 5);
        EXPECT_EQ(b.spaceAfter, c.b_after);
        const auto* out = d->body.front()->para();
        ASSERT_TRUE(out);
        const auto o = d->styles.resolve_para_in(*out->props);
        EXPECT_EQ(o.spaceBefore, 5);
        EXPECT_EQ(o.spaceAfter, 7);
    }
}

// Our own file gives every cell the padding and lines it had: real files read, written and read
// again.
TEST(OdtCells, OurOwnFileKeepsTheCellsPaddingAndLines) {
    for (const char* file : {"compdocfileformat.odt", "foreignElementSplit.odt", "mergedCells.odt"}) {
        SCOPED_TRACE(file);
        auto d = import(real_file(file));
        ASSERT_TRUE(d) << d.error();
        auto bytes = export_(*d);
        ASSERT_TRUE(bytes) << bytes.error();
        auto again = import(*bytes);
        ASSERT_TRUE(again) << again.error();
        const auto ta = tables(*d), tb = tables(*again);
        ASSERT_EQ(ta.size(), tb.size());
        std::size_t lined_cells = 0;
        for (std::size_t i = 0; i < ta.size(); ++i) {
            ASSERT_EQ(ta[i]->rows.size(), tb[i]->rows.size()) << i;
            for (std::size_t r = 0; r < ta[i]->rows.size(); ++r) {
                const auto &ra = ta[i]->rows[r].cells, &rb = tb[i]->rows[r].cells;
                ASSERT_EQ(ra.size(), rb.size()) << i << "/" << r;
                for (std::size_t c = 0; c < ra.size(); ++c) {
                    const auto ma = margins(ra[c]), mb = margins(rb[c]);
                    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(mb[k], ma[k], 0.01) << i << "/" << r << "/" << c;
                    EXPECT_EQ(lined(*tb[i], rb[c]), lined(*ta[i], ra[c])) << i << "/" << r << "/" << c;
                    if (lined(*ta[i], ra[c])) ++lined_cells;
                    const auto &ba = ra[c].props->borders, &bb = rb[c].props->borders;
                    if (ba && bb) {
                        EXPECT_EQ(bb->top.has_value(), ba->top.has_value());
                        EXPECT_EQ(bb->left.has_value(), ba->left.has_value());
                        EXPECT_EQ(bb->bottom.has_value(), ba->bottom.has_value());
                        EXPECT_EQ(bb->right.has_value(), ba->right.has_value());
                    }
                }
            }
        }
        EXPECT_GT(lined_cells, 0u);
    }
}

// Whether the space below a paragraph and above the next add up (AddParaTableSpacing, else they
// do) is the document's; our own file says it again, so that another reader sets the paragraphs out as we do.
TEST(OdtCells, TheSettingsSayWhetherParagraphSpacingAddsUp) {
    auto item = [](bool v) {
        return std::string(R"(<config:config-item config:name="AddParaTableSpacing" config:type="boolean">)") +
               (v ? "true" : "false") + "</config:config-item>";
    };
    struct Case {
        std::string settings;
        bool adds;
    };
    // Without the setting (no settings part, or none of this item) they add up.
    const Case cases[] = {
        {item(true), true},
        {item(false), false},
        {"", true},
        {R"(<config:config-item config:name="PrintTables" config:type="boolean">true</config:config-item>)", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        auto d = import(package("", "<text:p>a</text:p>", c.settings));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(d->settings.sumParagraphSpacing, c.adds);
        auto bytes = export_(*d);
        ASSERT_TRUE(bytes) << bytes.error();
        auto again = import(*bytes);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->settings.sumParagraphSpacing, c.adds);
    }
    // Real files: compdocfileformat's paragraphs share their spacing, foreignElementSplit's add it up.
    auto shared = import(real_file("compdocfileformat.odt"));
    ASSERT_TRUE(shared) << shared.error();
    EXPECT_FALSE(shared->settings.sumParagraphSpacing);
    auto adds = import(real_file("foreignElementSplit.odt"));
    ASSERT_TRUE(adds) << adds.error();
    EXPECT_TRUE(adds->settings.sumParagraphSpacing);
}

}  // namespace cells_test
}  // namespace quirewell::formats::odt
