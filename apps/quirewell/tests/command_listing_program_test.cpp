// The command catalogue of the control channel: a search keeps the commands whose id, title,
// location or parameter text holds the words in any letter case of A to Z; an empty search, or
// one that is not text, lists every command.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"

namespace quirewell::testing {
namespace command_listing_program_test {

using nlohmann::json;

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

TEST(CommandListingProgram, SearchFoldsOnlyAsciiLetters) {
    Program p;
    const json all = p.call("engine.commands")["result"];
    ASSERT_TRUE(all.is_array());
    ASSERT_GT(all.size(), 100u);
    EXPECT_EQ(p.call("engine.commands", {{"search", ""}})["result"].size(), all.size());
    EXPECT_EQ(p.call("engine.commands", {{"search", 5}})["result"].size(), all.size());

    const json bold = p.call("engine.commands", {{"search", "Bold"}})["result"];
    std::size_t expected = 0;
    for (const json& c : all) {
        bool has = false;
        for (const char* member : {"id", "label", "location", "params"})
            if (c[member].is_string() && ascii_lower(c[member].get<std::string>()).find("bold") != std::string::npos)
                has = true;
        expected += has;
    }
    EXPECT_EQ(bold.size(), expected);
    EXPECT_TRUE(std::any_of(bold.begin(), bold.end(), [](const json& c) { return c["id"] == "format.bold"; }));
    EXPECT_EQ(p.call("engine.commands", {{"search", "BOLD"}})["result"], bold);

    // Characters outside A to Z are compared as they are: the sign between the parts of every
    // location finds the commands that have a location.
    const json sign = p.call("engine.commands", {{"search", "\u203A"}})["result"];
    EXPECT_GT(sign.size(), 100u);
}

}  // namespace command_listing_program_test
}  // namespace quirewell::testing
