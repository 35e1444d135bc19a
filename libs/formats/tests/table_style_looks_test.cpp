// A table in a style of its own through the lightweight formats: OpenDocument, RTF and HTML have
// no table styles that other programs read, so each cell is written with the lines, fill and text
// formatting its style gives it where it stands (heading row, first column, banded rows), and the
// copy shows the table as the document does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/tests/package_part.hpp"
#include "testing/files.hpp"
#include "testing/office_suite.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats {
// Its own namespace: these helpers would clash with the other tests' in one unit.
namespace table_style_looks_test {

namespace fs = std::filesystem;
using doc::props::Rgb;

std::string testdata(const char* name) { return testing::file_bytes(fs::path(testing::testdata_dir()) / name); }

const doc::table::Table* first_table(const doc::Document& d) {
    for (const auto& b : d.body)
        if (const auto* t = b->table()) return t;
    return nullptr;
}

// How one cell of a table without a style of its own shows: its fill, the colour of its top and
// left lines (none where it has no such line), and its first run's weight and colour.
struct CellLook {
    std::optional<Rgb> fill;
    std::optional<Rgb> top;
    std::optional<Rgb> left;
    bool bold = false;
    std::optional<Rgb> color;
    float space_after = -1;  // of its first paragraph, points
    bool operator==(const CellLook&) const = default;
};

std::optional<Rgb> line_color(const std::optional<doc::props::Border>& b) {
    if (!b || b->style == doc::props::BorderStyle::none || !(b->width > 0)) return std::nullopt;
    return b->color.value_or(Rgb{0, 0, 0});
}

CellLook look_of(const doc::Document& d, const doc::table::Cell& c) {
    CellLook out;
    out.fill = c.props->shading;
    if (c.props->borders) {
        out.top = line_color(c.props->borders->top);
        out.left = line_color(c.props->borders->left);
    }
    for (const auto& b : c.blocks) {
        const auto* p = b->para();
        if (!p || p->runs.empty()) continue;
        out.space_after = d.styles.resolve_para_in(*p->props).spaceAfter;
        for (const auto& run : p->runs) {
            if (run.len == 0) continue;
            const auto look = d.styles.resolve_char_in(p->props->style, nullptr, run.props.get());
            out.bold = look.bold;
            out.color = look.color.rgb;
            return out;
        }
    }
    return out;
}

// Grid Table 4 Accent 5 as Strict01.docx shows it (heading row and first column on, banded rows,
// no banded columns): the heading row white and bold on the accent with lines in the accent, the
// first, third … body rows on the light band, every other line the style's light accent (the
// heading row's bottom line is its own), the first column bold, and no space after the cells'
// paragraphs. Text without a colour of its
// own may come back black from a reader that writes every colour out (`any_dark`). The band is the
// theme's accent tinted as the style says (the file's stand-in beside it, D9E2F3, rounds otherwise).
constexpr Rgb kAccent{0x44, 0x72, 0xC4}, kLight{0x8E, 0xAA, 0xDB}, kBand{0xDA, 0xE3, 0xF3}, kWhite{0xFF, 0xFF, 0xFF};
const CellLook kHeadFirst{kAccent, kAccent, kAccent, true, kWhite};
const CellLook kHead{kAccent, kAccent, kLight, true, kWhite};
const CellLook kBandFirst{kBand, kLight, kLight, true, std::nullopt};
const CellLook kBandOther{kBand, kLight, kLight, false, std::nullopt};
const CellLook kPlainFirst{std::nullopt, kLight, kLight, true, std::nullopt};
const CellLook kPlainOther{std::nullopt, kLight, kLight, false, std::nullopt};

void expect_the_styles_look(const doc::Document& d, bool any_dark = false) {
    const auto* t = first_table(d);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        ASSERT_GE(t->rows[r].cells.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " cell " + std::to_string(c));
            const CellLook want = r == 0   ? (c == 0 ? kHeadFirst : kHead)
                                  : r == 1 ? (c == 0 ? kBandFirst : kBandOther)
                                           : (c == 0 ? kPlainFirst : kPlainOther);
            const CellLook got = look_of(d, t->rows[r].cells[c]);
            EXPECT_EQ(got.fill, want.fill);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.bold, want.bold);
            // The style's paragraphs have no space after them (the document's others have 8 pt).
            EXPECT_NEAR(got.space_after, 0, 0.05);
            if (any_dark && !want.color && got.color == Rgb{0, 0, 0}) continue;
            EXPECT_EQ(got.color, want.color);
        }
    }
}

// Written by OpenDocument and RTF and read back, the cells carry the look their style gave them;
// HTML writes the style's fills and text formatting but not its lines.
TEST(TableStyleLooks, TheWritersKeepTheLookTheStyleGivesEachCell) {
    auto word = docx::read::read(testdata("docx/Strict01.docx"));
    ASSERT_TRUE(word) << word.error().message();
    ASSERT_TRUE(first_table(*word) && first_table(*word)->props->style);
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        auto bytes = export_(ext, *word);
        ASSERT_TRUE(bytes && *bytes);
        auto back = import(ext, **bytes);
        ASSERT_TRUE(back && *back) << (back && !*back ? (*back).error() : "no reader");
        expect_the_styles_look(**back);
    }
    auto html = export_("html", *word);
    ASSERT_TRUE(html && *html);
    for (const char* part : {"background-color:#4472C4", "background-color:#DAE3F3", "color:#FFFFFF"})
        EXPECT_NE((**html).find(part), std::string::npos) << part;
    EXPECT_EQ((**html).find("border-top:"), std::string::npos) << "the style's lines are not written";
}

// A table without a style whose lines are its own (arabic_align.docx: a single line all round
// and between its cells): each cell is written with the table's lines where it stands, where
// they were lost and the copies showed no line at all.
TEST(TableStyleLooks, ATableWithoutAStyleKeepsItsOwnLines) {
    auto word = docx::read::read(testdata("docx/arabic_align.docx"));
    ASSERT_TRUE(word) << word.error().message();
    const auto* t = first_table(*word);
    ASSERT_TRUE(t && !t->props->style && t->props->borders && !t->rows.empty());
    const auto odt = export_("odt", *word);
    ASSERT_TRUE(odt && *odt);
    const std::string content = package_part(**odt, "content.xml");
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.find(R"(fo:border="none")"), std::string::npos) << content;
    for (const char* side : {"top", "left", "bottom", "right"})
        EXPECT_NE(content.find(std::string("fo:border-") + side + R"(="0.5pt solid #000000")"), std::string::npos)
            << side;
    const auto rtf = export_("rtf", *word);
    ASSERT_TRUE(rtf && *rtf);
    EXPECT_NE((**rtf).find("\\trowd\\trgaph108\\trleft0\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                           "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"),
              std::string::npos)
        << **rtf;
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        auto back = import(ext, ext == std::string_view("odt") ? **odt : **rtf);
        ASSERT_TRUE(back && *back);
        const auto* again = first_table(**back);
        ASSERT_TRUE(again && !again->rows.empty());
        for (const auto& cell : again->rows[0].cells) {
            const CellLook got = look_of(**back, cell);
            EXPECT_EQ(got.top, (Rgb{0, 0, 0}));
            EXPECT_EQ(got.left, (Rgb{0, 0, 0}));
        }
    }
}

// The office suite, reading our OpenDocument and RTF copies and writing them as .docx, shows the
// table as the document did.
TEST(TableStyleLooks, TheOfficeSuiteShowsTheStylesLookInOurCopies) {
    QW_NEED_TOOL(testing::have_program("soffice"), "soffice");
    auto word = docx::read::read(testdata("docx/Strict01.docx"));
    ASSERT_TRUE(word) << word.error().message();
    const testing::TempFolder dir("qw-table-style-");
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto bytes = export_(ext, *word);
        ASSERT_TRUE(bytes && *bytes);
        const std::string name = std::string("ours_") + ext;
        std::ofstream(dir / (name + "." + ext), std::ios::binary) << **bytes;
        ASSERT_EQ(testing::office_convert({dir.path(), "docx", {name + "." + ext}}), "");
        auto back = docx::read::read(testing::file_bytes(dir / (name + ".docx")));
        ASSERT_TRUE(back) << back.error().message();
        expect_the_styles_look(*back, true);
    }
}

}  // namespace table_style_looks_test
}  // namespace quirewell::formats
