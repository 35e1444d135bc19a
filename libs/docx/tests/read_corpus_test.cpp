// Real documents written by other programs: each opens, and its body text, paragraph by
// paragraph with table cells in reading order, equals what python-docx extracted from it
// (testdata/docx/extract_text.py, kept beside the fixtures as <name>.expected.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "docx/forms/xml_entry.hpp"
#include "docx/read/read.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

struct CorpusCase {
    const char* file;
    // Why our text differs from the extraction, when it does; the lines listed in `skip` (0-based)
    // are left out of the comparison.
    const char* reason = "";
    std::vector<std::size_t> skip = {};
};

const CorpusCase kCorpus[] = {
    {"Comment002.docx"},
    {"ComplexNumberedLists.docx"},
    {"DiffFirstPageHeadFoot.docx"},
    {"FieldCodes.docx"},
    {"Headers.docx"},
    {"MERGEFIELD.docx"},
    {"SmartArt.docx"},
    {"Strict01.docx"},
    {"TestTableColumns.docx"},
    {"Tika-792.docx"},
    {"VariousPictures.docx"},
    {"arabic_align.docx"},
    {"bib-chernigovka_17459.docx"},
    {"bug65649.docx"},
    {"bullet-picture.docx"},
    {"delins.docx"},
    {"drawing.docx"},
    {"endnote_section_restart.docx"},
    {"equation-1.docx"},
    {"equation.docx"},
    {"ftEdNote.docx"},
    {"mailmerge.docx"},
    {"testComment.docx"},
    {"testWPSAttachment.docx"},
    {"test_2006ml.docx"},
    {"test_EMFAndAttachments.docx"},
    {"test_charts.docx"},
    {"test_text_box.docx"},
    {"test_various.docx"},
    {"text_direction_tbRl.docx"},
    {"toc.docx"},
    {"watermark_chinese.docx"},
};

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

std::vector<std::string> expected_lines(const std::string& file) {
    std::string name = file.substr(0, file.size() - 5) + ".expected.txt";
    std::istringstream in(read_fixture("docx/" + name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Corpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(Corpus, OpensAndBodyTextMatchesIndependentExtraction) {
    const CorpusCase& c = GetParam();
    std::string bytes = read_fixture(std::string("docx/") + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    auto doc = read::read(bytes);
    ASSERT_TRUE(doc.has_value()) << c.file << ": " << doc.error().message();
    std::vector<std::string> got;
    body_lines(doc->body, got);
    for (auto& l : got) l = escape_line(l);
    auto want = expected_lines(c.file);
    // The reader gives a body that ends in a table one more empty paragraph.
    while (got.size() > want.size() && got.back().empty()) got.pop_back();
    ASSERT_EQ(got.size(), want.size()) << c.file << (c.reason[0] ? std::string(": ") + c.reason : "");
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::find(c.skip.begin(), c.skip.end(), i) != c.skip.end()) continue;
        EXPECT_EQ(got[i], want[i]) << c.file << " paragraph " << i << (c.reason[0] ? std::string(": ") + c.reason : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Docx, Corpus, ::testing::ValuesIn(kCorpus), [](const auto& info) {
    std::string n = info.param.file;
    n = n.substr(0, n.size() - 5);
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The flat single-file packages open too; the flat twin of a package reads as the package does.
TEST(CorpusFlat, FlatPackagesOpen) {
    for (const char* name : {"HelloWorldFlatOpc.xml", "header_first-and-odd-even.xml", "test_2006ml.xml"}) {
        auto doc = read_xml(read_fixture(std::string("docx-flat/") + name));
        ASSERT_TRUE(doc.has_value()) << name << ": " << doc.error().message();
        EXPECT_FALSE(doc->body.empty()) << name;
    }
    auto flat = read_xml(read_fixture("docx-flat/test_2006ml.xml"));
    auto zipped = read::read(read_fixture("docx/test_2006ml.docx"));
    ASSERT_TRUE(flat && zipped);
    std::vector<std::string> a, b;
    body_lines(flat->body, a);
    body_lines(zipped->body, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(flat->core.creator, "This is the Author");
    EXPECT_EQ(flat->core.title, "My Document Title");
}

// Page borders are kept as distances from the page edge, the way the pages draw them: a word
// processor's file measured from the page keeps its spaces; the office suite's file measured from
// the text gets the margin less the space.
TEST(CorpusSections, PageBordersMeasuredFromThePageOrTheText) {
    struct Case {
        const char* file;
        float edge;  // every side's distance from the page edge
    } cases[] = {{"bib-chernigovka_17459.docx", 24}, {"page-borders-from-text.docx", 72.9f - 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto doc = read::read(read_fixture(std::string("docx/") + c.file));
        ASSERT_TRUE(doc.has_value()) << doc.error().message();
        const auto& borders = doc->sections().front().second->pageBorders;
        ASSERT_TRUE(borders);
        for (const auto* side : {&borders->top, &borders->left, &borders->bottom, &borders->right}) {
            ASSERT_TRUE(*side);
            EXPECT_NEAR((*side)->space, c.edge, 0.01);
        }
    }
}

// Document properties as python-docx reads them from the same files.
TEST(CorpusProperties, CoreAuthorAndTitle) {
    struct Case {
        const char* file;
        const char* creator;
        const char* title;
    };
    const Case cases[] = {
        {"TestTableColumns.docx", "Nick Burch", "Test Doc"},
        {"arabic_align.docx", "alaa.alqadi", "Attested Residential Tenancy Contract"},
        {"bib-chernigovka_17459.docx", "МБУ МЦБ", ""},
        {"equation-1.docx", "ysr", "漳 州 师 范 学 院 教 案 纸"},
        {"test_2006ml.docx", "This is the Author", "My Document Title"},
        {"test_charts.docx", "Allison, Timothy B.", ""},
        {"Tika-792.docx", "", ""},
        {"toc.docx", "Frohmader",
         "United Nations Declaration on the Elimination of All Forms of Racial Discrimination"},
    };
    for (const auto& c : cases) {
        auto doc = read::read(read_fixture(std::string("docx/") + c.file));
        ASSERT_TRUE(doc.has_value()) << c.file;
        EXPECT_EQ(doc->core.creator, c.creator) << c.file;
        EXPECT_EQ(doc->core.title, c.title) << c.file;
    }
}

// A real package's moved text: the move's two halves carry the name of their ranges, a change
// nested in a move shares its record with an equal change elsewhere, and every run refers to
// the records of its own wrappers.
TEST(CorpusRevisions, MovesKeepTheirNameAndEqualChangesShareOneRecord) {
    auto doc = read::read(read_fixture("docx/Tika-792.docx"));
    ASSERT_TRUE(doc.has_value());
    using K = doc::RevisionKind;
    const std::optional<std::string> move = "move256509658";
    ASSERT_EQ(doc->revisions.size(), 5u);
    struct Expected {
        std::string text;  // the run's text
        std::optional<doc::Revision> ins, del;
    };
    const doc::Revision deleted{K::delete_, "Author", "", std::nullopt};
    const Expected runs[] = {
        {"s", std::nullopt, deleted},
        {".", doc::Revision{K::insert, "Author", "", move}, deleted},
        {"b", doc::Revision{K::insert, "Author", "", std::nullopt}, doc::Revision{K::delete_, "Author", "", move}},
    };
    std::vector<std::pair<std::string, const doc::props::CharProps*>> found;
    for (const auto& block : doc->body) {
        const auto* p = block->para();
        if (!p) continue;
        std::size_t at = 0;
        for (const auto& r : p->runs) {
            const std::string text = p->text.substr(at, r.len);
            // The bookmark's placeholders carry no change.
            if (!text.empty() && text.find_first_not_of("\xEF\xBF\xBC") != std::string::npos)
                found.emplace_back(text, &*r.props);
            at += r.len;
        }
    }
    ASSERT_EQ(found.size(), std::size(runs));
    const auto revision = [&](std::optional<std::uint32_t> i) -> std::optional<doc::Revision> {
        if (!i || *i >= doc->revisions.size()) return std::nullopt;
        return doc->revisions[*i];
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].first, runs[i].text);
        EXPECT_EQ(revision(found[i].second->ins), runs[i].ins) << runs[i].text;
        EXPECT_EQ(revision(found[i].second->del), runs[i].del) << runs[i].text;
    }
    EXPECT_EQ(found[0].second->del, found[1].second->del) << "one record for the equal deletions";
    // The moved run's former colour is a formatting change of its own.
    const auto& former = found[2].second->fmt_change;
    ASSERT_TRUE(former);
    EXPECT_EQ(revision(former->rev), (doc::Revision{K::format, "Author", "", std::nullopt}));
    EXPECT_EQ(former->old.color, doc::props::TextColor::of(doc::props::Rgb{255, 0, 0}));
}

}  // namespace
}  // namespace quirewell::docx::testing
