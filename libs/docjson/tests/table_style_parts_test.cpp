// The conditional parts of a table style as the document form reads them: the object and array
// forms, members left out, repeated and unknown members, and the errors of wrong values.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docjson/docjson.hpp"
#include "docjson/records.hpp"
#include "docjson/value.hpp"
#include "value_failure.hpp"

namespace table_style_parts_tests {

using namespace quirewell;
using Parts = doc::styles::TableStyleParts;
using nlohmann::json;

// The record read as a table style's parts from a native document's text, written back
// compactly, or the error's text.
std::string parts_read(const std::string& text) {
    doc::Document d;
    doc::styles::Style style;
    style.id = "PartsUnderTest";
    style.table = Parts{};
    d.styles.styles.push_back(style);
    auto native = docjson::write_native(d);
    if (!native) return "not written";
    std::string doc_text = *native;
    // The style's parts object, found by its braces, gives way to the text.
    const std::size_t named = doc_text.find("\"PartsUnderTest\"");
    const std::size_t at = doc_text.find("\"table\":", named);
    const std::size_t open = doc_text.find('{', at);
    std::size_t close = open;
    for (int depth = 0; close < doc_text.size(); ++close) {
        depth += doc_text[close] == '{' ? 1 : doc_text[close] == '}' ? -1 : 0;
        if (depth == 0) break;
    }
    doc_text.replace(open, close + 1 - open, text);
    auto back = docjson::document_from_json(doc_text);
    if (!back) return back.error().text();
    const auto* read = back->styles.find("PartsUnderTest");
    if (!read) return "no style";
    return docjson::testing::record_value(*read)["table"].dump();
}

std::string blank_parts() {
    doc::styles::Style s;
    s.table = Parts{};
    return docjson::testing::record_value(s)["table"].dump();
}

TEST(TableStyleParts, EmptyFormsGiveTheDefaultRecord) {
    const std::string blank = blank_parts();
    EXPECT_EQ(parts_read("{}"), blank);
    EXPECT_EQ(parts_read("[]"), blank);
    EXPECT_EQ(parts_read(R"({"Fill": [1, 2, 3]})"), blank) << "names are matched with their case";
    EXPECT_EQ(parts_read(R"({"extra": 1, "extra": {"a": [1]}})"), blank) << "unknown members are skipped, twice too";
    EXPECT_EQ(parts_read(R"({"cellSpacing": 1.5})"), blank) << "spacing between cells is no member";
}

TEST(TableStyleParts, MembersReadAndWrongValuesFail) {
    struct Case {
        const char* text;
        const char* expected;  // a member of the record read, or the error's start
    };
    const Case cases[] = {
        {R"({"bandSize": 0})", R"("bandSize":0)"},
        {R"({"bandSize": 7000})", R"("bandSize":7000)"},
        {R"({"cellMargins": [0, 5.4, 0, -5.4]})", R"("cellMargins":[0.0,5.400000095367432,0.0,-5.400000095367432])"},
        {R"({"headerChr": {}})", R"("headerChr":{})"},
        {R"([null, "00ff00"])", R"("fill":[0,255,0])"},
        {R"([null, "00ff00", [1, 2, 3, 4]])", R"("cellMargins":[1.0,2.0,3.0,4.0])"},
        {R"({"fill": null, "fill": "ffffff"})", "duplicate field `fill`"},
        {R"({"headerChr": null})", "invalid type: null, expected struct CharProps"},
        {R"({"bandSize": -1})", "invalid value: integer `-1`"},
        {R"({"bandSize": 2.5})", "invalid type: floating point `2.5`"},
        {R"({"cellMargins": [0, 5.4, 0]})", "invalid length 3, expected an array of length 4"},
        {R"("table")", "invalid type: string \"table\", expected struct TableStyleParts"},
        {R"(12)", "invalid type: integer `12`, expected struct TableStyleParts"},
    };
    for (const Case& c : cases) {
        const std::string got = parts_read(c.text);
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.text << " → " << got;
    }
    // Twenty-four elements are one too many.
    json many = json::array();
    for (int i = 0; i < 24; ++i) many.push_back(nullptr);
    for (std::size_t chr : {4u, 7u, 10u, 11u, 16u, 21u}) many[chr] = json::object();
    EXPECT_NE(parts_read(many.dump()).find("trailing characters"), std::string::npos) << parts_read(many.dump());
    many.erase(23);
    EXPECT_EQ(parts_read(many.dump()), blank_parts());
}

// Parts with nothing set are written with all twenty-three members in their declared order (not
// grouped by region): the seventeen optional ones as null and the six character sets as {}.
TEST(TableStyleParts, NothingSetWritesEveryMemberInDeclaredOrder) {
    doc::Document d;
    doc::styles::Style style;
    style.id = "PartsUnderTest";
    style.table = Parts{};
    d.styles.styles = {style};
    auto native = docjson::write_native(d);
    ASSERT_TRUE(native);
    const auto doc_value = nlohmann::ordered_json::parse(*native);
    const auto& parts = doc_value["styles"]["styles"][0]["table"];
    const char* order[] = {"borders",       "fill",       "cellMargins",    "headerFill",   "headerChr",
                           "headerBorders", "bandFill",   "bandChr",        "bandBorders",  "bandSize",
                           "firstColChr",   "totalChr",   "totalBorderTop", "firstColFill", "firstColBorders",
                           "lastColFill",   "lastColChr", "lastColBorders", "totalFill",    "totalBorders",
                           "colBandFill",   "colBandChr", "colBandBorders"};
    ASSERT_EQ(parts.size(), std::size(order)) << parts.dump();
    std::size_t i = 0;
    for (const auto& [name, value] : parts.items()) {
        EXPECT_EQ(name, order[i]) << i;
        const bool chr = std::string_view(name).ends_with("Chr");
        if (chr)
            EXPECT_EQ(value, nlohmann::ordered_json::object()) << name;
        else
            EXPECT_TRUE(value.is_null()) << name;
        ++i;
    }
    // The text itself lays them out so: the empty character sets as {} on the line of their name.
    EXPECT_NE(native->find("\"headerChr\": {},\n"), std::string::npos);
}

}  // namespace table_style_parts_tests
