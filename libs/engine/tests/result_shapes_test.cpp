// The records that command results carry reach scripts through the control channel: each keeps
// its fixed set of members (present even when empty or null), in name order, with its values in
// their JSON kinds. One table over the commands that answer with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using json = nlohmann::json;

// Inside quirewell::engine the name `testing` means the engine's own test namespace, not
// GoogleTest's, which would have to be written `::testing`.
class ResultShapes : public testing::CommandTest {};

// The member names of an object in the order the object lists them.
std::vector<std::string> listed_members(const json& object) {
    // nlohmann::json keeps object members sorted by name, not in the order they were added. The
    // expected lists in the table must therefore be alphabetical.
    std::vector<std::string> out;
    for (const auto& [name, value] : object.items()) out.push_back(name);
    return out;
}

// "b" boolean, "n" number, "s" string, "a" array, "o" object, "0" null, for each member in order.
std::string member_kinds(const json& object) {
    // Walks the members in the same order as listed_members, so letter and name match by position:
    // an outline state with an array, two booleans and a number gives "abbn". Whole and fractional
    // numbers both count as "n", and whatever matches no test becomes "0".
    std::string out;
    for (const auto& [name, v] : object.items())
        out += v.is_boolean()  ? 'b'
               : v.is_number() ? 'n'
               : v.is_string() ? 's'
               : v.is_array()  ? 'a'
               : v.is_object() ? 'o'
                               : '0';
    return out;
}

TEST_F(ResultShapes, RecordsInResultsKeepTheirMembers) {
    // One row runs one command and checks one object in its result. `members` and `kinds` run in
    // parallel, so a new member needs its name in alphabetical place and its letter at the same
    // index.
    struct Case {
        const char* what;
        const char* id;
        json args;
        const char* pointer;  // to the record within the result
        std::vector<std::string> members;
        const char* kinds;
    };
    // An empty pointer takes the whole result, "/outline" one member of it and "/0" the first
    // element of an array. Members without a value are listed too: the text box row has "0" for
    // `inset` and `next`, and the source row gives only a tag and a title but expects all 18
    // members as strings, day and year included.
    const Case cases[] = {
        {"view state: every member, also the panes that are closed",
         "view.state",
         json::object(),
         "",
         {"accessibilityPane",
          "altTextPane",
          "clipboardPane",
          "commentsPane",
          "darkMode",
          "designMode",
          "draw",
          "fieldCodes",
          "fit",
          "focusMode",
          "fullScreen",
          "gridlines",
          "hideInk",
          "hideWhiteSpace",
          "marks",
          "mode",
          "multiPage",
          "navPane",
          "numeral",
          "outline",
          "proofing",
          "readMode",
          "ruler",
          "showMarkup",
          "singleColumn",
          "smartArtPane",
          "styleInspector",
          "stylesPane",
          "tableGridlines",
          "trackChangesPane",
          "webWidth",
          "zoom"},
         "bbbbbbobsbbbbbbsbbsobbbbbbbbbbnn"},
        {"outline state of the view",
         "view.state",
         json::object(),
         "/outline",
         {"collapsed", "firstLineOnly", "hideFormatting", "showLevel"},
         "abbn"},
        {"key map without customisation",
         "tools.customizeKeyboard",
         json{{"reset", false}},
         "/custom",
         {"assigned", "removed"},
         "oa"},
        {"built-in ribbon tab: no custom, hidden or groups member",
         "tools.customizeRibbon",
         json::object(),
         "/tabs/0",
         {"name"},
         "s"},
        {"text box body without a next box or insets",
         "shape.textDirection",
         json{{"direction", "vert"}},
         "/body",
         {"anchor", "autoFit", "inset", "next", "vert"},
         "sb00s"},
        {"document properties",
         "file.properties",
         json::object(),
         "",
         {"category", "created", "creator", "custom", "description", "keywords", "lastModifiedBy", "modified",
          "revision", "subject", "title"},
         "sssassssnss"},
        {"effective note options",
         "references.noteOptions",
         json::object(),
         "/footnote",
         {"numFmt", "numRestart", "numStart", "pos"},
         "ssns"},
        {"bibliography source",
         "references.sources",
         json{{"add", {{"tag", "A1"}, {"title", "T"}}}},
         "/0",
         {"accessed", "author", "city", "day", "doi", "edition", "editor", "issue", "journal", "kind", "month", "pages",
          "publisher", "tag", "title", "url", "volume", "year"},
         "ssssssssssssssssss"},
        {"section columns",
         "layout.columns",
         json{{"count", 2}},
         "/columns",
         {"count", "separator", "space", "widths"},
         "nbna"},
        {"section header set", "layout.columns", json{{"count", 2}}, "/headers", {"default", "even", "first"}, "000"},
    };
    for (const Case& c : cases) {
        // Every row starts from a newly loaded document, so that what one command inserts or sets
        // in the text does not reach the next row.
        load("x");
        // The text direction command needs a text box to work on, and the loaded text has none.
        if (std::string_view(c.id) == "shape.textDirection") run("insert.textBox");
        const json result = run(c.id, c.args);
        const json::json_pointer at(c.pointer);
        // `at` throws when the pointer leads nowhere, so its presence is asserted first. A miss
        // ends the whole test and leaves the later rows unchecked, while the two comparisons below
        // let the loop go on.
        ASSERT_TRUE(result.contains(at)) << c.what << ": " << result.dump();
        const json& record = result.at(at);
        EXPECT_EQ(listed_members(record), c.members) << c.what << ": " << record.dump();
        EXPECT_EQ(member_kinds(record), c.kinds) << c.what << ": " << record.dump();
    }
}

}  // namespace
}  // namespace quirewell::engine
