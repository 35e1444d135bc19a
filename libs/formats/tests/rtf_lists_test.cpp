// RTF lists read with their list table: each level's number format, label text and start, one
// list counting on across another list between its items, and overrides that start afresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/numbering.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/text/txt.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::rtf {
namespace {

using Item = std::pair<std::string, std::string>;  // (paragraph text, label; "" for no list item)

// Every body paragraph with the label the document gives it, counted in reading order as the
// page shows them.
std::vector<Item> labelled(const doc::Document& d) {
    std::vector<Item> out;
    doc::numbering::Counters counters;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p || p->plain_text().empty()) continue;
        std::string label;
        if (const auto& n = p->props.get().numbering)
            if (auto l = counters.next_label(d.numbering, n->num, n->level)) label = l->text;
        out.emplace_back(p->plain_text(), label);
    }
    return out;
}

doc::Document read_file(const char* name) {
    const auto path = std::filesystem::path(testing::testdata_dir()) / "rtf" / name;
    auto d = import(testing::file_bytes(path));
    EXPECT_TRUE(d) << name;
    return d ? std::move(*d) : doc::Document();
}

std::vector<std::string> labels_of(const std::vector<Item>& items, std::size_t from, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < from + count && i < items.size(); ++i) out.push_back(items[i].second);
    return out;
}

// The nested list: "a", "b" and "c" are items of list 1 at its decimal second level, with a
// list of another override ("aa", "ab", whose bullet is a hyphen) between "a" and "b". The
// bullets are the characters the file gives: an en dash, a hyphen.
TEST(RtfLists, TheDesktopFilesNestedItemsCountOnAcrossTheListBetweenThem) {
    const doc::Document d = read_file("testRTFListDesktop.rtf");
    const std::vector<Item> items = labelled(d);
    const std::vector<Item> want = {
        {"A short ordered list:", ""},
        {"one", "1."},
        {"two", "2."},
        {"three", "3."},
        {"A short unordered list:", ""},
        {"first", "\u2013"},
        {"second", "\u2013"},
        {"third", "\u2013"},
        {"A nested list:", ""},
        {"a", "1."},
        {"aa", "-"},
        {"ab", "-"},
        {"b", "2."},
        {"c", "3."},
    };
    EXPECT_EQ(items, want);
    // "b" is in the same list as "a", at the same level.
    const auto& body = d.body;
    std::vector<std::uint32_t> nums;
    for (const auto& b : body)
        if (const auto* p = b->para(); p && (p->plain_text() == "a" || p->plain_text() == "b"))
            nums.push_back(p->props.get().numbering->num);
    ASSERT_EQ(nums.size(), 2u);
    EXPECT_EQ(nums[0], nums[1]);
    // The text export labels them alike.
    const std::string text = txt::export_(d);
    for (const char* line : {"\t1.\ta\r\n", "\t2.\tb\r\n", "\t3.\tc\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The numbered list of this file writes its level text as "number, closing parenthesis".
TEST(RtfLists, TheLevelTextOfTheVariousFileKeepsItsParenthesis) {
    const doc::Document d = read_file("testRTFVarious.rtf");
    std::vector<std::string> labels;
    for (const auto& [text, label] : labelled(d))
        if (text.starts_with("Number bullet")) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1)", "2)", "3)"}));
    const std::string text = txt::export_(d);
    EXPECT_NE(text.find("2)\tNumber bullet 2"), std::string::npos);
}

// One list of two levels; `level0` and `level1` are the list words of each level, `body` the
// paragraphs (override 1 and, where used, override 2 of the same list).
std::string list_rtf(const std::string& level0, const std::string& level1, const std::string& overrides,
                     const std::string& body) {
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
           "{\\*\\listtable{\\list\\listtemplateid9{\\listlevel" +
           level0 + "}{\\listlevel" + level1 + "}\\listid7}}{\\*\\listoverridetable" + overrides + "}" + body + "}";
}

TEST(RtfLists, NumberFormatsLevelTextsAndStarts) {
    struct Case {
        const char* name;
        std::string level0, level1, body;
        std::vector<std::string> labels;
    } cases[] = {
        {"upper roman", "\\levelnfc1{\\leveltext\\'02\\'00.;}", "", "\\ls1 x\\par\\ls1 y\\par", {"I.", "II."}},
        {"lower roman", "\\levelnfc2{\\leveltext\\'02\\'00.;}", "", "\\ls1 x\\par", {"i."}},
        {"upper letter", "\\levelnfc3{\\leveltext\\'02\\'00.;}", "", "\\ls1 x\\par\\ls1 y\\par", {"A.", "B."}},
        {"letter in parentheses", "\\levelnfc4{\\leveltext\\'03(\\'00);}", "", "\\ls1 x\\par", {"(a)"}},
        {"leading zero", "\\levelnfc22{\\leveltext\\'02\\'00.;}", "", "\\ls1 x\\par", {"01."}},
        {"start at 5",
         "\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}",
         "",
         "\\ls1 x\\par\\ls1 y\\par",
         {"5.", "6."}},
        {"symbol bullet", "\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1", "", "\\ls1 x\\par", {"\u2022"}},
        {"bullet of the text", "\\levelnfc23{\\leveltext\\'01\\u9679 ?;}", "", "\\ls1 x\\par", {"\u25CF"}},
        {"both levels' numbers",
         "\\levelnfc0{\\leveltext\\'02\\'00.;}",
         "\\levelnfc0{\\leveltext\\'03\\'00.\\'01;}",
         "\\ls1 x\\par\\ls1\\ilvl1 y\\par\\ls1\\ilvl1 z\\par",
         {"1.", "1.1", "1.2"}},
        {"no number: no list item", "\\levelnfc255{\\leveltext\\'00;}", "", "\\ls1 x\\par", {""}},
        {"a count beyond the text", "\\levelnfc0{\\leveltext\\'09\\'00);}", "", "\\ls1 x\\par", {"1)"}},
        {"an override the table does not have: a bullet",
         "\\levelnfc0{\\leveltext\\'02\\'00.;}",
         "",
         "\\ls5 x\\par",
         {"\u2022"}},
    };
    for (const Case& c : cases) {
        const std::string rtf =
            list_rtf(c.level0, c.level1, "{\\listoverride\\listid7\\listoverridecount0\\ls1}", c.body);
        auto d = import(rtf);
        ASSERT_TRUE(d) << c.name;
        const auto items = labelled(*d);
        EXPECT_EQ(labels_of(items, 0, items.size()), c.labels) << c.name;
    }
}

// Two overrides of one list: the second counts on from the first unless it starts its level
// afresh; a paragraph of another list between items of one does not restart it.
TEST(RtfLists, OverridesContinueOrStartAfresh) {
    const std::string level = "\\levelnfc0{\\leveltext\\'02\\'00.;}";
    const std::string body = "\\ls1 a\\par\\ls1 b\\par\\ls3 bullet\\par\\ls1 c\\par\\ls2 d\\par";
    const std::string bullets =
        "{\\list\\listtemplateid10{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid8}";
    auto rtf_with = [&](const std::string& second) {
        std::string rtf = list_rtf(level, "",
                                   "{\\listoverride\\listid7\\listoverridecount0\\ls1}" + second +
                                       "{\\listoverride\\listid8\\listoverridecount0\\ls3}",
                                   body);
        rtf.insert(rtf.find("}}{\\*\\listoverridetable"), "}" + bullets);
        rtf.erase(rtf.find("}{\\*\\listoverridetable") - 1, 1);
        return rtf;
    };
    struct Case {
        const char* name;
        std::string second;
        std::vector<std::string> labels;
    } cases[] = {
        {"continues", "{\\listoverride\\listid7\\listoverridecount0\\ls2}", {"1.", "2.", "\u2022", "3.", "4."}},
        {"starts afresh",
         "{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat1}\\ls2}",
         {"1.", "2.", "\u2022", "3.", "1."}},
    };
    for (const Case& c : cases) {
        auto d = import(rtf_with(c.second));
        ASSERT_TRUE(d) << c.name;
        const auto items = labelled(*d);
        EXPECT_EQ(labels_of(items, 0, items.size()), c.labels) << c.name << "\n" << rtf_with(c.second);
    }
}

// Saved as RTF and read back, the nested items still count 1, 2, 3 across the other list
// between them (in the writer's own formats: the second level in letters, bullets plain).
TEST(RtfLists, TheDesktopFilesListsSurviveASaveAsRtf) {
    const doc::Document d = read_file("testRTFListDesktop.rtf");
    auto back = import(export_(d));
    ASSERT_TRUE(back);
    std::vector<std::string> labels;
    for (const auto& [text, label] : labelled(*back))
        if (!label.empty()) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "3.", "\u2022", "\u2022", "\u2022", "a.", "\u2022",
                                                "\u2022", "b.", "c."}));
}

}  // namespace
}  // namespace quirewell::formats::rtf
