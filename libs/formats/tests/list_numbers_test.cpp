// The writers of formats that give lists their start keep the numbers of a document's lists: a
// list that starts again at 1 after 5 and a new list that starts at 10 read back, through pandoc,
// with the numbers the document shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/flow.hpp"
#include "formats/tests/numbered_lists.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats {
namespace list_numbers_test {

using numbered_lists::item;

// Five items; the same list restarted (two items); a new instance of it starting at 10 (two
// items, the second with a nested item under it that counts from 1).
doc::Document numbered_lists() {
    doc::Document d;
    const auto lists = numbered_lists::add_to(d);
    std::vector<doc::SharedBlock> body;
    for (const char* t : {"one", "two", "three", "four", "five"}) body.push_back(item(t, lists.list));
    body.push_back(item("again", lists.again));
    body.push_back(item("after", lists.again));
    body.push_back(item("ten", lists.ten));
    body.push_back(item("eleven", lists.ten));
    body.push_back(item("nested", lists.ten, 1));
    d.body = doc::Blocks(std::move(body));
    return d;
}

TEST(ListNumbers, TheFlowCarriesEachItemsNumber) {
    const model::Flow f = model::flow_of(numbered_lists(), false);
    std::vector<std::uint32_t> numbers;
    for (const auto& b : f.blocks) numbers.push_back(b.para()->list->number);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 1, 2, 10, 11, 1}));
}

// Plain text counts the items itself: one run of items is one list, whatever the document says.
TEST(ListNumbers, PlainTextCountsTheItemsItself) {
    const auto out = export_("txt", numbered_lists());
    ASSERT_TRUE(out && *out);
    EXPECT_NE((*out)->find("5.\tfive\r\n6.\tagain\r\n7.\tafter\r\n8.\tten\r\n9.\televen\r\n\ta.\tnested"),
              std::string::npos)
        << **out;
}

// pandoc's plain text numbers each list from its start value, so it shows what each format kept.
TEST(ListNumbers, PandocReadsTheNumbersOfEveryFormat) {
    QW_NEED_TOOL(testing::have_program("pandoc"), "pandoc");
    const auto dir = std::filesystem::temp_directory_path() / ("qw-list-numbers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const doc::Document d = numbered_lists();
    struct Case {
        const char* ext;
        const char* reader;
    };
    // Markdown numbers every list from 1 and plain text counts its items itself.
    for (const Case c : {Case{"odt", "odt"}, Case{"rtf", "rtf"}, Case{"html", "html"}, Case{"tex", "latex"}}) {
        SCOPED_TRACE(c.ext);
        const auto out = export_(c.ext, d);
        ASSERT_TRUE(out && *out);
        const auto path = dir / (std::string("lists.") + c.ext);
        std::ofstream(path, std::ios::binary) << **out;
        std::string text =
            testing::output_of(std::string("pandoc -f ") + c.reader + " -t plain --wrap=none " + path.string());
        // Only the numbers matter here: pandoc's spacing after them differs between list kinds.
        std::string squeezed;
        for (char ch : text)
            if (ch != ' ') squeezed += ch;
        for (const char* want : {"1.one", "5.five", "1.again", "2.after", "10.ten", "11.eleven"})
            EXPECT_NE(squeezed.find(want), std::string::npos) << want << " in\n" << text;
        EXPECT_EQ(squeezed.find("6.again"), std::string::npos) << text;
        EXPECT_EQ(squeezed.find("8.ten"), std::string::npos) << text;
        EXPECT_EQ(squeezed.find("3.ten"), std::string::npos) << text;
    }
    if (std::getenv("QW_KEEP") == nullptr) std::filesystem::remove_all(dir);
}

}  // namespace list_numbers_test
}  // namespace quirewell::formats
