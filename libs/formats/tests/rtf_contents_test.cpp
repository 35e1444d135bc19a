// A table of contents through RTF: written as other programs write it, its TOC field over its
// entries in the contents styles, and read so from the office suite's file and from ours, so that
// the copy keeps a table that updates rather than paragraphs of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "testing/files.hpp"
#include "testing/office_suite.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats {
// Its own namespace: these helpers would clash with the other tests' in one unit.
namespace rtf_contents_test {

namespace fs = std::filesystem;
namespace obj = doc::para::obj;

std::string testdata(const char* name) { return testing::file_bytes(fs::path(testing::testdata_dir()) / name); }

// A document's table of contents: the instruction of its field (switches in any order, sorted
// words), and its entries as (level, first words).
struct Contents {
    std::vector<std::string> instr;
    std::vector<std::pair<int, std::string>> entries;
    bool operator==(const Contents&) const = default;
};

void PrintTo(const Contents& c, std::ostream* os) {
    *os << "field:";
    for (const auto& w : c.instr) *os << " " << w;
    *os << "; entries:";
    for (const auto& [level, words] : c.entries) *os << " " << level << ":" << words;
}

std::vector<std::string> words_of(std::string_view instr) {
    std::vector<std::string> out;
    for (auto w : base::white_space_words(instr)) out.emplace_back(w);
    std::sort(out.begin(), out.end());
    return out;
}

// The contents level of a paragraph style, by its id ("TOC1") or its name ("toc 1").
int contents_level(const doc::Document& d, const std::string& id) {
    const auto level = [](std::string_view s, std::string_view prefix) {
        const std::string lower = base::ascii_lower(s);
        return lower.size() == prefix.size() + 1 && lower.starts_with(prefix) && lower.back() >= '1' &&
                       lower.back() <= '9'
                   ? lower.back() - '0'
                   : 0;
    };
    if (int l = level(id, "toc")) return l;
    if (const auto* st = d.styles.get(id)) return level(st->name, "toc ");
    return 0;
}

Contents contents_of(const doc::Document& d) {
    Contents out;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        for (const auto& o : p->objects) {
            std::string_view instr;
            if (const auto* f = o.as<obj::Field>())
                instr = f->instr;
            else if (const auto* s = o.as<obj::FieldStart>())
                instr = s->instr;
            const std::string_view t = base::trim_white_space(instr);
            if (out.instr.empty() && t.size() >= 3 && base::ascii_iequal(t.substr(0, 3), "TOC"))
                out.instr = words_of(t);
        }
        // An entry's words before its page number, its fields shown by their results; the
        // empty paragraph a reader may keep after the last entry in the entries' style aside.
        std::string text = p->plain_text();
        for (std::size_t at; (at = text.find("\uFFFC")) != std::string::npos;) text.erase(at, 3);
        text = text.substr(0, text.find('\t'));
        if (const int l = p->props->style ? contents_level(d, *p->props->style) : 0; l && !text.empty())
            out.entries.emplace_back(l, text);
    }
    return out;
}

// The contents of toc.docx: its field and its eleven entries, all at the first level.
Contents expected_contents() {
    Contents c;
    c.instr = words_of("TOC \\o \"1-3\" \\h \\z \\u");
    for (int n = 1; n <= 11; ++n) c.entries.emplace_back(1, "Article " + std::to_string(n));
    return c;
}

TEST(RtfContents, TheOfficeSuitesContentsIsReadAsOne) {
    auto d = import("rtf", testdata("rtf/TocOffice.rtf"));
    ASSERT_TRUE(d && *d);
    EXPECT_EQ(contents_of(**d), expected_contents());
}

// Our RTF of the document holds the field over the entries, each in the contents style of its
// level, and reads back as the same table.
TEST(RtfContents, OurCopyIsTheFieldOverItsEntries) {
    auto word = docx::read::read(testdata("docx/toc.docx"));
    ASSERT_TRUE(word) << word.error().message();
    ASSERT_EQ(contents_of(*word), expected_contents());
    auto bytes = export_("rtf", *word);
    ASSERT_TRUE(bytes && *bytes);
    const std::string& rtf = **bytes;
    const std::size_t field = rtf.find("{\\field{\\*\\fldinst {TOC ");
    const std::size_t first = rtf.find("Article 1\\tab"), last = rtf.find("Article 11\\tab");
    ASSERT_NE(field, std::string::npos);
    EXPECT_LT(field, first);
    EXPECT_NE(rtf.find(" toc 1;}"), std::string::npos);
    auto back = import("rtf", rtf);
    ASSERT_TRUE(back && *back);
    EXPECT_EQ(contents_of(**back), expected_contents());
    // The field closes in the last entry, before the paragraph after the table.
    EXPECT_LT(last, rtf.find("}}\\par", last));
    EXPECT_EQ(rtf.find("\\par", last), rtf.find("}}\\par", last) + 2);
}

// The office suite reads our RTF copy's contents as a table of contents: writing it as .docx it
// gives the field and the entries in the contents style.
TEST(RtfContents, TheOfficeSuiteReadsOurCopysContents) {
    QW_NEED_TOOL(testing::have_program("soffice"), "soffice");
    auto word = docx::read::read(testdata("docx/toc.docx"));
    ASSERT_TRUE(word) << word.error().message();
    auto bytes = export_("rtf", *word);
    ASSERT_TRUE(bytes && *bytes);
    const testing::TempFolder dir("qw-rtf-contents-");
    std::ofstream(dir / "contents.rtf", std::ios::binary) << **bytes;
    ASSERT_EQ(testing::office_convert({dir.path(), "docx", {"contents.rtf"}}), "");
    auto back = docx::read::read(testing::file_bytes(dir / "contents.docx"));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(contents_of(*back), expected_contents());
}

}  // namespace rtf_contents_test
}  // namespace quirewell::formats
