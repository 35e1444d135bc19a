// The reading budget: a small file that would expand past it (a package of many empty
// paragraphs, one line of megabytes) is refused with a message naming the limit, never read into
// a document too large to lay out.
#include <gtest/gtest.h>

#include <string>

#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/latex/latex.hpp"
#include "formats/text/txt.hpp"
#include "zip/package.hpp"

namespace quirewell::formats {
namespace {

std::string odt_with(std::string_view body) {
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml",
                       R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                       R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>)" +
                           std::string(body) + "</office:text></office:body></office:document-content>");
    return *zip::zip_entries(parts);
}

std::string repeated(std::string_view piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

constexpr std::string_view kParagraphs = "too large to open: more than 1,000,000 paragraphs";
constexpr std::string_view kLongParagraph = "too large to open: a paragraph of more than 4 MiB of text";

TEST(ReadingBudget, FilesPastALimitAreRefusedNamingIt) {
    const std::string line(doc::budget::kMaxParagraphText + 1, 'a');
    struct Case {
        const char* ext;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"odt", odt_with(repeated("<text:p/>", doc::budget::kMaxParagraphs + 1)), "ODT: " + std::string(kParagraphs)},
        {"odt", odt_with("<text:p>" + line + "</text:p>"), "ODT: " + std::string(kLongParagraph)},
        {"md", line + "\n", std::string(kLongParagraph)},
        // Markdown is held to its lines before it is parsed.
        {"md", repeated("a\n", doc::budget::kMaxLines + 1), "too large to open: more than 2,000,000 lines"},
        {"txt", "first\n" + line, std::string(kLongParagraph)},
        {"html", repeated("<p>a</p>", doc::budget::kMaxParagraphs + 1), std::string(kParagraphs)},
        {"rtf", "{\\rtf1 " + repeated("a\\par ", doc::budget::kMaxParagraphs + 1) + "}", std::string(kParagraphs)},
        {"txt", repeated("\r\n", doc::budget::kMaxParagraphs), std::string(kParagraphs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        auto d = import(c.ext, c.bytes);
        ASSERT_TRUE(d);
        ASSERT_FALSE(*d);
        EXPECT_EQ(d->error(), c.error);
    }
    // At the limit a paragraph is read.
    auto at_limit = import("md", std::string(doc::budget::kMaxParagraphText, 'a'));
    ASSERT_TRUE(at_limit && *at_limit) << (at_limit ? at_limit->error() : "");
}

TEST(ReadingBudget, TheWholeTextIsHeldToItsLimitToo) {
    doc::budget::Budget b;
    const std::size_t each = doc::budget::kMaxParagraphText;
    std::size_t n = 0;
    while (b.paragraph(each)) ++n;
    EXPECT_EQ(n, doc::budget::kMaxText / each);
    EXPECT_EQ(b.message(), "too large to open: more than 32 MiB of text");
}

// What a writer makes of a paragraph within the budget reads again, however long its markup:
// 1,500,000 characters bold and not in turn are a Markdown line of 4.5 MB.
TEST(ReadingBudget, ALongParagraphFormattedAtEveryCharacterReadsAgain) {
    constexpr std::size_t kChars = 1'500'000;
    auto p = doc::para::Paragraph::with_text("", {});
    p.text.assign(kChars, 'a');
    doc::props::CharProps bold;
    bold.bold = true;
    const doc::Cow<doc::props::CharProps> bolded(bold), plain;
    std::vector<doc::para::Run> runs(kChars);
    for (std::size_t i = 0; i < kChars; ++i) runs[i] = {1, i % 2 ? bolded : plain};
    p.runs = std::move(runs);
    doc::Document d = doc::Document::from_text("");
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    for (const char* ext : {"md", "rtf", "odt", "html"}) {
        SCOPED_TRACE(ext);
        auto written = export_(ext, d);
        ASSERT_TRUE(written && *written);
        if (std::string_view(ext) == "md") {
            ASSERT_GT((*written)->size(), doc::budget::kMaxParagraphText);
        }
        auto read = import(ext, **written);
        ASSERT_TRUE(read);
        ASSERT_TRUE(*read) << read->error();
        const doc::para::Paragraph& back = *(**read).body[0]->para();
        EXPECT_EQ(back.text, std::string(kChars, 'a'));
        ASSERT_EQ(back.runs.size(), kChars);
        EXPECT_NE(back.runs[0].props->bold, true);
        EXPECT_EQ(back.runs[1].props->bold, true);
        EXPECT_EQ(back.runs[kChars - 1].props->bold, true);
    }
}

// A long book is no attack: five thousand pages of some 2,900 bytes each open.
TEST(ReadingBudget, FiveThousandPagesOfTextOpen) {
    const std::string line(95, 'w');
    std::string text;
    for (int i = 0; i < 5000 * 30; ++i) text.append(line).append("\n");
    ASSERT_GT(text.size(), std::size_t{13} << 20);
    auto d = import("txt", text);
    ASSERT_TRUE(d);
    EXPECT_TRUE(*d) << d->error();
}

// A reader counts the blocks it has just built: from an index on, tables' cells included, and
// none from past the end (a reader that joined a block into the one before it).
TEST(ReadingBudget, BlocksAreCountedFromAnIndex) {
    const doc::Document d = doc::Document::from_text("one\ntwo\nthree");
    doc::budget::Budget b;
    EXPECT_TRUE(b.blocks(d.body, 1));
    EXPECT_TRUE(b.blocks(d.body, 7));
    for (std::size_t i = 2; i < doc::budget::kMaxParagraphs; ++i) ASSERT_TRUE(b.paragraph(0));
    EXPECT_TRUE(b.blocks(d.body, 3));
    EXPECT_FALSE(b.blocks(d.body, 2));
    EXPECT_EQ(b.message(), kParagraphs);
}

// Plain text counts its paragraphs as it reads them, and stops at the limit: nothing of a text
// past it is built.
TEST(ReadingBudget, TextStopsAtTheLimitAsItReads) {
    std::string over;
    const doc::Document text = txt::import(repeated("a\n", doc::budget::kMaxParagraphs) + "last", &over);
    EXPECT_EQ(over, kParagraphs);
    EXPECT_LE(text.body.size(), 1u);
    // Without a place for the message, the readers read everything, as before.
    EXPECT_EQ(txt::import("a\nb\n").body.size(), 3u);
    // At the limit a text is read.
    over.clear();
    EXPECT_EQ(txt::import(repeated("a\n", doc::budget::kMaxParagraphs - 1) + "last", &over).body.size(),
              doc::budget::kMaxParagraphs);
    EXPECT_EQ(over, "");
}

std::string numbered_paragraphs(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "p" + std::to_string(i) + "\n\n";
    return out;
}

// LaTeX never refuses a source: it stops at the limit as it reads and keeps what came before it,
// in order, so that the document opens within the budget wherever the limit fell (the body's last
// paragraph after a table included).
TEST(ReadingBudget, LatexKeepsWhatItReadBeforeTheLimit) {
    constexpr std::size_t kMax = doc::budget::kMaxParagraphs;
    auto opened = [](const std::string& source) {
        auto d = import("tex", source);
        EXPECT_TRUE(d);
        EXPECT_TRUE(d && *d) << (d && !*d ? d->error() : "");
        return d && *d ? std::move(**d) : doc::Document::from_text("");
    };
    {
        const doc::Document d = opened(numbered_paragraphs(kMax + 5));
        ASSERT_EQ(d.body.size(), kMax - 1);
        EXPECT_EQ(d.body[0]->para()->text, "p0");
        EXPECT_EQ(d.body[kMax - 2]->para()->text, "p" + std::to_string(kMax - 2));
        // The reader alone gives the same, without the hub.
        EXPECT_EQ(latex::import(numbered_paragraphs(kMax + 5)).body.size(), kMax - 1);
    }
    {
        // The limit falls inside a table's cell: the cell keeps its paragraphs before it.
        const doc::Document d = opened("\\begin{tabular}{l}" + numbered_paragraphs(kMax + 1) + "\\end{tabular}");
        ASSERT_EQ(d.body.size(), 2u);
        const auto* t = d.body[0]->table();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->rows.size(), 1u);
        ASSERT_EQ(t->rows[0].cells.size(), 1u);
        EXPECT_EQ(t->rows[0].cells[0].blocks.size(), kMax - 1);
    }
    {
        // Between two cells of a row: the row keeps its first cell, the rows after it go.
        const doc::Document d =
            opened(numbered_paragraphs(kMax - 2) + "\\begin{tabular}{ll} x & y \\\\ z & w \\end{tabular}");
        ASSERT_EQ(d.body.size(), kMax);
        EXPECT_EQ(d.body[kMax - 3]->para()->text, "p" + std::to_string(kMax - 3));
        const auto* t = d.body[kMax - 2]->table();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->rows.size(), 1u);
        ASSERT_EQ(t->rows[0].cells.size(), 1u);
        EXPECT_EQ(t->rows[0].cells[0].blocks[0]->para()->text, "x");
    }
}

}  // namespace
}  // namespace quirewell::formats
