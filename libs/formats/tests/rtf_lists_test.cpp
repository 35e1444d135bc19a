// RTF lists read with their list table: each level's number format, label text and start, one
// list counting on across another list between its items and across its overrides.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/numbering.hpp"
#include "formats/odt/odt.hpp"
#include "formats/rtf/rtf.hpp"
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
}

// The numbered list of this file writes its level text as "number, closing parenthesis".
TEST(RtfLists, TheLevelTextOfTheVariousFileKeepsItsParenthesis) {
    const doc::Document d = read_file("testRTFVarious.rtf");
    std::vector<std::string> labels;
    for (const auto& [text, label] : labelled(d))
        if (text.starts_with("Number bullet")) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1)", "2)", "3)"}));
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

// Two overrides of one list: the second counts on from the first, also where it says it starts
// its level afresh (an override's own levels are not read); a paragraph of another list between
// items of one does not restart it.
TEST(RtfLists, OverridesOfOneListCountOnTogether) {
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
        {"its own start passed over",
         "{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat1}\\ls2}",
         {"1.", "2.", "\u2022", "3.", "4."}},
    };
    for (const Case& c : cases) {
        auto d = import(rtf_with(c.second));
        ASSERT_TRUE(d) << c.name;
        const auto items = labelled(*d);
        EXPECT_EQ(labels_of(items, 0, items.size()), c.labels) << c.name << "\n" << rtf_with(c.second);
    }
}

// The list table and the override table hold 4,096 entries each: once full, a later entry for an
// id already held changes nothing (as with fonts and styles); below that it replaces the earlier.
TEST(RtfLists, AFullListTableTakesNoFurtherEntry) {
    const std::string numbered = "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid1}";
    const std::string bulleted = "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid";
    std::string more_lists, more_overrides;
    for (int n = 2; n <= 4096; ++n) {
        more_lists += bulleted + std::to_string(n) + "}";
        more_overrides += "{\\listoverride\\listid2\\ls" + std::to_string(n) + "}";
    }
    struct Case {
        const char* name;
        bool full_lists, full_overrides;
        std::string late_lists, late_overrides;
        std::string label;
    } cases[] = {
        {"list redefined below the limit", false, false, bulleted + "1}", "", "\u2022"},
        {"list redefined in a full table", true, false, bulleted + "1}", "", "1."},
        {"override redefined below the limit", false, false, "", "{\\listoverride\\listid2\\ls1}", "\u2022"},
        {"override redefined in a full table", false, true, "", "{\\listoverride\\listid2\\ls1}", "1."},
    };
    for (const Case& c : cases) {
        const std::string rtf =
            "{\\rtf1\\ansi{\\*\\listtable" + numbered + (c.full_lists ? more_lists : bulleted + "2}") + c.late_lists +
            "}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}" +
            (c.full_overrides ? more_overrides : std::string()) + c.late_overrides + "}\\pard\\ls1 item\\par}";
        auto d = import(rtf);
        ASSERT_TRUE(d) << c.name;
        const auto items = labelled(*d);
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0].second, c.label) << c.name;
    }
}

// Saved as RTF and read back, every item has the label it had: the nested items still count 1,
// 2, 3 across the other list between them, in the file's own formats and bullets.
TEST(RtfLists, TheDesktopFilesListsSurviveASaveAsRtf) {
    const doc::Document d = read_file("testRTFListDesktop.rtf");
    auto back = import(export_(d));
    ASSERT_TRUE(back);
    EXPECT_EQ(labelled(*back), labelled(d));
    std::vector<std::string> labels;
    for (const auto& [text, label] : labelled(*back))
        if (!label.empty()) labels.push_back(label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"1.", "2.", "3.", "\u2013", "\u2013", "\u2013", "1.", "-", "-", "2.", "3."}));
}

// The lettered items and the list that starts at 5 of an OpenDocument file the office suite
// wrote keep their letters and numbers when we save it as RTF and open that again.
TEST(RtfLists, TheOfficeSuitesLettersAndStartsSurviveASaveAsRtf) {
    const auto odt_path = std::filesystem::path(testing::testdata_dir()) / "odt" / "feature_bullets_numbering.odt";
    auto odt = odt::import(testing::file_bytes(odt_path));
    ASSERT_TRUE(odt);
    auto saved = import(export_(*odt));
    ASSERT_TRUE(saved);
    const std::vector<Item> before = labelled(*odt), after = labelled(*saved);
    ASSERT_EQ(after.size(), before.size());
    std::size_t checked = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& label = before[i].second;
        if (label != "a." && label != "b." && label != "5." && label != "6.") continue;
        EXPECT_EQ(after[i], before[i]) << i;
        ++checked;
    }
    EXPECT_GE(checked, 4u);
}

// The "1)" of the numbered list stays "1)" through a save as RTF.
TEST(RtfLists, TheVariousFilesParenthesisSurvivesASaveAsRtf) {
    auto back = import(export_(read_file("testRTFVarious.rtf")));
    ASSERT_TRUE(back);
    std::vector<std::string> labels;
    for (const auto& [text, label] : labelled(*back))
        if (text.starts_with("Number bullet")) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1)", "2)", "3)"}));
}

doc::numbering::Level level_of(doc::NumFormat::Value format, std::string text, std::uint32_t start = 1,
                               float indent = 36, float hanging = 18) {
    doc::numbering::Level lv;
    lv.format = doc::NumFormat{format};
    lv.text = std::move(text);
    lv.start = start;
    lv.indent = indent;
    lv.hanging = hanging;
    return lv;
}

// A list written from the document's own level definitions reads back with the same format,
// label text and start at every level used, its items with the same labels and at the same
// indents (the label's alignment and the space after it are the level's words, not read).
TEST(RtfLists, EachLevelIsWrittenAsTheDocumentDefinesIt) {
    using NF = doc::NumFormat;
    using doc::numbering::LevelSuffix;
    auto centred = [](doc::numbering::Level lv) {
        lv.align = doc::props::Align::center;
        lv.suffix = LevelSuffix::space;
        return lv;
    };
    struct Case {
        const char* name;
        std::vector<doc::numbering::Level> levels;
        std::vector<std::uint8_t> items;  // the level of each item
        std::vector<std::string> labels;
    } cases[] = {
        {"closing parenthesis", {level_of(NF::decimal, "%1)")}, {0, 0}, {"1)", "2)"}},
        {"letters in parentheses from c", {level_of(NF::lowerLetter, "(%1)", 3)}, {0, 0}, {"(c)", "(d)"}},
        {"roman", {level_of(NF::upperRoman, "%1.", 1, 54, 27)}, {0, 0, 0}, {"I.", "II.", "III."}},
        {"leading zero", {level_of(NF::decimalZero, "%1.")}, {0}, {"01."}},
        {"both levels' numbers",
         {level_of(NF::decimal, "%1."), level_of(NF::decimal, "%1.%2.", 1, 72, 36)},
         {0, 1, 1, 0, 1},
         {"1.", "1.1.", "1.2.", "2.", "2.1."}},
        {"letters under numbers",
         {level_of(NF::decimal, "%1."), level_of(NF::lowerLetter, "%2)", 1, 72, 18)},
         {0, 1, 1},
         {"1.", "a)", "b)"}},
        {"a dash bullet", {level_of(NF::bullet, "\u2013")}, {0, 0}, {"\u2013", "\u2013"}},
        {"a label with text", {level_of(NF::decimal, "Step %1 {a}:")}, {0}, {"Step 1 {a}:"}},
        {"centred, a space after", {centred(level_of(NF::upperLetter, "%1"))}, {0, 0}, {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document d;
        const auto num = d.numbering.try_add_levels(c.levels, std::nullopt);
        ASSERT_TRUE(num);
        d.body.clear();
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            auto p = doc::para::Paragraph::with_text("item " + std::to_string(i), {});
            p.props.mut().numbering = doc::props::NumRef{*num, c.items[i]};
            d.body.push_back(doc::para_block(std::move(p)));
        }
        ASSERT_EQ(labels_of(labelled(d), 0, c.items.size()), c.labels);
        const std::string rtf = export_(d);
        auto back = import(rtf);
        ASSERT_TRUE(back);
        EXPECT_EQ(labels_of(labelled(*back), 0, c.items.size()), c.labels) << rtf;
        const auto* first = back->body.empty() ? nullptr : back->body[0]->para();
        ASSERT_TRUE(first && first->props.get().numbering) << rtf;
        for (std::uint8_t l = 0; l < c.levels.size(); ++l) {
            SCOPED_TRACE(int(l));
            const auto read = back->numbering.level(first->props.get().numbering->num, l);
            ASSERT_TRUE(read);
            const auto& want = c.levels[l];
            EXPECT_EQ(read->format.value, want.format.value);
            EXPECT_EQ(read->text, want.text);
            EXPECT_EQ(read->start, want.start);
        }
        // Each item stands where its level puts it: its paragraph carries the level's indents.
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(i);
            const auto* item = i < back->body.size() ? back->body[i]->para() : nullptr;
            ASSERT_TRUE(item);
            const auto& want = c.levels[c.items[i]];
            EXPECT_EQ(item->props.get().indentLeft, want.indent);
            EXPECT_EQ(item->props.get().indentFirst, -want.hanging);
        }
    }
}

// A list that goes on below its top level after a paragraph of no list (or a table) keeps the
// numbers of the levels above: "2.2." after the break, not "1.2.", then "3." and "3.1.".
TEST(RtfLists, AListGoingOnAtALowerLevelKeepsTheNumbersAboveIt) {
    using NF = doc::NumFormat;
    doc::Document d;
    const auto num = d.numbering.try_add_levels({level_of(NF::decimal, "%1."), level_of(NF::decimal, "%1.%2.", 1, 72)},
                                                std::nullopt);
    ASSERT_TRUE(num);
    d.body.clear();
    // (text, level; -1 for a paragraph of no list)
    const std::pair<const char*, int> paras[] = {{"a", 0},  {"b", 0}, {"b1", 1}, {"between", -1},
                                                 {"b2", 1}, {"c", 0}, {"c1", 1}};
    for (const auto& [text, level] : paras) {
        auto p = doc::para::Paragraph::with_text(text, {});
        if (level >= 0) p.props.mut().numbering = doc::props::NumRef{*num, static_cast<std::uint8_t>(level)};
        d.body.push_back(doc::para_block(std::move(p)));
    }
    const std::vector<Item> want = {{"a", "1."},    {"b", "2."}, {"b1", "2.1."}, {"between", ""},
                                    {"b2", "2.2."}, {"c", "3."}, {"c1", "3.1."}};
    ASSERT_EQ(labelled(d), want);
    auto back = import(export_(d));
    ASSERT_TRUE(back);
    EXPECT_EQ(labelled(*back), want) << export_(d);
}

// A bullet that is a character of a symbol font (the private-use U+F0B7 of Symbol, as word
// processors write their round bullet) is written with that font, on the level and on the
// item's label, so that other programs draw the font's bullet; read back it is the bullet.
TEST(RtfLists, ASymbolFontBulletIsWrittenWithItsFont) {
    doc::Document d;
    auto lv = level_of(doc::NumFormat::bullet, "\uF0B7");
    lv.chr.font = "Symbol";
    const auto num = d.numbering.try_add_levels({lv}, std::nullopt);
    ASSERT_TRUE(num);
    d.body.clear();
    auto p = doc::para::Paragraph::with_text("item", {});
    p.props.mut().numbering = doc::props::NumRef{*num, 0};
    d.body.push_back(doc::para_block(std::move(p)));
    const std::string rtf = export_(d);
    // The font table's entry of the symbol font, and its index.
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(rtf, entry, std::regex(R"(\{\\f(\d+)\\f[a-z]+\\fcharset\d+ Symbol;\})"))) << rtf;
    const std::string index = entry[1];
    EXPECT_NE(rtf.find("{\\levelnumbers;}\\f" + index + "\\"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\listtext\\pard\\plain \\f" + index + " \\u-3913?\\tab}"), std::string::npos) << rtf;
    auto back = import(rtf);
    ASSERT_TRUE(back);
    EXPECT_EQ(labels_of(labelled(*back), 0, 1), (std::vector<std::string>{"\u2022"}));
}

}  // namespace
}  // namespace quirewell::formats::rtf
