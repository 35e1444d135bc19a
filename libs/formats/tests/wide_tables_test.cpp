// Tables wider than the model keeps, read by every lightweight reader: each names the table it
// cut, so that the file layer can warn on opening and ask before a save over the file.
#include <gtest/gtest.h>

#include <string>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "formats/hub/dispatch.hpp"
#include "zip/package.hpp"

namespace quirewell::formats {
namespace {

// Counts from 1, so the first cell reads "c1" in whatever markup surrounds it; the cut test looks
// for that text in the reported loss.
std::string cells(std::size_t n, std::string_view before, std::string_view after) {
    std::string out;
    for (std::size_t i = 1; i <= n; ++i) out += std::string(before) + "c" + std::to_string(i) + std::string(after);
    return out;
}

std::string html(std::size_t n) { return "<table><tr>" + cells(n, "<td>", "</td>") + "</tr></table><p>after</p>"; }

// Writes a heading row, a rule and one body row. The rule needs as many columns as the heading, or
// the lines would not be a table: for n = 2 it is "|---|---|".
std::string markdown(std::size_t n) {
    std::string rule = "|";
    for (std::size_t i = 0; i < n; ++i) rule += "---|";
    return "|" + cells(n, " ", " |") + "\n" + rule + "\n|" + cells(n, " ", " |") + "\n\nafter\n";
}

std::string odt(std::size_t n) {
    const std::string content =
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:text>)"
        "<table:table><table:table-row>" +
        cells(n, "<table:table-cell><text:p>", "</text:p></table:table-cell>") +
        "</table:table-row></table:table><text:p>after</text:p></office:text></office:body></office:document-content>";
    zip::PartList parts;
    // OpenDocument wants the mimetype entry first in the package, so the order of these two calls
    // matters.
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml", content);
    return *zip::zip_entries(parts);
}

std::string rtf(std::size_t n) {
    std::string row = "\\trowd";
    // Each \cellx gives a cell's right edge measured from the left, not its width, so the values
    // must rise: 100, 200 and so on to 7000 for 70 cells.
    for (std::size_t i = 1; i <= n; ++i) row += "\\cellx" + std::to_string(100 * i);
    return "{\\rtf1\\ansi " + row + cells(n, "\\intbl ", "\\cell ") + "\\row\\pard after\\par}";
}

std::string latex(std::size_t n) {
    // One column letter for each cell, so that the declared width and the row agree.
    std::string cols(n, 'l');
    std::string row;
    for (std::size_t i = 1; i <= n; ++i) row += (i > 1 ? " & c" : "c") + std::to_string(i);
    return "\\documentclass{article}\\begin{document}\\begin{tabular}{" + cols + "}" + row +
           " \\\\\n\\end{tabular}\n\nafter\n\\end{document}\n";
}

// Pairs the extension that picks the reader in import() with the function that writes a table of
// the given width in that format.
struct Reader {
    const char* ext;
    std::string (*source)(std::size_t);
};
constexpr Reader kReaders[] = {
    {"html", html}, {"md", markdown}, {"odt", odt}, {"rtf", rtf}, {"tex", latex},
};

const doc::table::Table* first_table(const doc::Document& d) {
    for (const auto& b : d.body)
        if (const auto* t = b->table()) return t;
    return nullptr;
}

TEST(WideTables, EveryReaderNamesTheTableItCut) {
    for (const Reader& r : kReaders) {
        SCOPED_TRACE(r.ext);
        doc::Losses losses;
        auto d = import(r.ext, r.source(70), &losses);
        ASSERT_TRUE(d && *d) << (d ? d->error() : "no reader");
        const auto* table = first_table(**d);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->grid.size(), 63u);
        // All but 63 of the 70 columns are dropped, but the report keeps the source's width and
        // its first cell's text. One entry is expected even for Markdown, whose table has two rows
        // over the limit.
        EXPECT_EQ(losses.tables, (std::vector<doc::CutTable>{{1, 70, "c1"}}));
    }
}

TEST(WideTables, ATableAtTheLimitLosesNothing) {
    for (const Reader& r : kReaders) {
        SCOPED_TRACE(r.ext);
        doc::Losses losses;
        // 63 is the widest table kept whole, so this and the 70 above test both sides of the
        // limit.
        auto d = import(r.ext, r.source(63), &losses);
        ASSERT_TRUE(d && *d) << (d ? d->error() : "no reader");
        // Without this check, a reader that found no table at all would also report no losses and
        // pass.
        ASSERT_NE(first_table(**d), nullptr);
        EXPECT_TRUE(losses.empty());
    }
}

}  // namespace
}  // namespace quirewell::formats
