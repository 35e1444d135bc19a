// The feature catalogue held against command registries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/catalog.hpp"
#include "engine/cmd/records.hpp"

// The reading of catalogue texts other than the compiled-in one.
namespace quirewell::engine::catalog::detail {
// Declared here by the test itself, so the namespace, name and parameter type must match the
// definition: a changed parameter type fails at link time, while a changed return type may pass
// unnoticed.
std::vector<Row> rows_of(std::string_view text);
}  // namespace quirewell::engine::catalog::detail

using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Copies the full registry except for the listed ids. An id that matches no command is ignored, so
// a misspelt one gives back the complete registry.
Registry without(std::initializer_list<std::string_view> ids) {
    std::vector<CommandSpec> kept;
    const Registry full = cmd::registry();
    for (const CommandSpec& command : full.records())
        if (std::find(ids.begin(), ids.end(), command.id) == ids.end()) kept.push_back(command);
    return Registry(std::move(kept));
}

// Returns a reference into the report, so the report must be a named variable that outlives it.
// The first entry with the name wins.
const json& tab(const json& report, const std::string& name) {
    for (const json& t : report["tabs"])
        if (t["tab"] == name) return t;
    // Static, so that the reference returned for an unknown tab stays valid after the call.
    static const json none;
    return none;
}

TEST(Catalog, RowsTabsAndTheCompleteRegistry) {
    const auto rows = catalog::entries();
    ASSERT_EQ(rows.size(), 504u);
    std::set<std::string> ids, tabs, groups;
    for (const auto& r : rows) {
        ids.insert(r.command);
        tabs.insert(r.tab);
        // Keyed with the tab, so groups of the same name on two tabs count as two.
        groups.insert(r.tab + "/" + r.group);
        EXPECT_FALSE(r.label.empty()) << r.command;
    }
    // 504 rows but 482 ids: 22 rows repeat a command that another row already has.
    EXPECT_EQ(ids.size(), 482u);
    EXPECT_EQ(tabs.size(), 24u);
    EXPECT_EQ(groups.size(), 106u);

    const json report = catalog::parity(cmd::registry());
    EXPECT_EQ(report["total"], 504);
    ASSERT_EQ(report["tabs"].size(), 24u);
    EXPECT_EQ(report["tabs"][0]["tab"], "File");
    EXPECT_EQ(report["tabs"][0]["total"], 22);
    // Features that no command of this program carries.
    const json& insert = tab(report, "Insert");
    EXPECT_EQ(insert["total"], 53);
    ASSERT_FALSE(insert["missing"].empty());
    EXPECT_EQ(insert["missing"][0], "Illustrations \u203A Online Pictures (`insert.onlinePicture`)");
    EXPECT_EQ(tab(report, "Equation")["missing"], json::array({"Tools \u203A Ink Equation (`insert.inkEquation`)"}));
    EXPECT_EQ(report["live"], 489);
    // 489 of 504 is 97.02 percent; the exact comparison holds because the report gives a rounded
    // figure.
    EXPECT_EQ(report["percent"], 97.0);
}

TEST(Catalog, MissingCommandsCountPerRow) {
    const json no_structures = catalog::parity(without({"equation.insertStructure"}));
    const json& equation = tab(no_structures, "Equation");
    // With the full registry one Equation row is missing, so 11 rows of this tab share the removed
    // command.
    ASSERT_EQ(equation["missing"].size(), 12u) << equation.dump();
    EXPECT_EQ(equation["missing"][3], "Structures \u203A Radical (`equation.insertStructure`)");
    const json no_properties = catalog::parity(without({"file.properties"}));
    // One id removed costs two live rows, 489 down to 487.
    EXPECT_EQ(no_properties["live"], 487);
    EXPECT_EQ(tab(no_properties, "View")["missing"].size(), 5u);
}

TEST(Catalog, LinesThatAreNoRows) {
    // A fifth piece is dropped and the row kept; lines with fewer than four pieces are skipped;
    // the last line needs no line end.
    const auto rows = catalog::detail::rows_of("a|b|c|d|extra\r\nshort|line\n\nT|G|L|x.y");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].command, "d");
    EXPECT_EQ(rows[1].command, "x.y");
    const Registry full = cmd::registry();
    Registry two({full.records()[0], full.records()[1]});
    const json r = catalog::parity(two);
    // The total counts catalogue rows, so a registry of two commands leaves it unchanged.
    EXPECT_EQ(r["total"], 504);
}

TEST(Catalog, LineEndsAndPieces) {
    struct Case {
        std::string_view text;
        std::vector<std::string> commands;
    };
    // A carriage return is dropped only right before a line feed; elsewhere it stays in the
    // command. Four empty pieces still make a row, three pieces don't.
    const Case cases[] = {
        {"T|G|L|a.b\r\n", {"a.b"}}, {"T|G|L|a.b\r", {"a.b\r"}},
        {"T|G|L|a\rb\n", {"a\rb"}}, {"T|G|L|a.b\nT|G|L|c.d", {"a.b", "c.d"}},
        {"T|G|L|a.b\n", {"a.b"}},   {"|||", {""}},
        {"T|G|L\n\r\n", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& row : catalog::detail::rows_of(c.text)) got.push_back(row.command);
        EXPECT_EQ(got, c.commands) << json(std::string(c.text)).dump();
    }
    const auto bare = catalog::detail::rows_of(" T | G |L|x ");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].tab, " T ");
    EXPECT_EQ(bare[0].group, " G ");
    EXPECT_EQ(bare[0].command, "x ");
}

}  // namespace
