// The style sheet read from a document: members left out take the built-in sheet's values, a
// member given replaces the built-in value whole, the short array form, and the failures.
#include <string>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docjson/docjson.hpp"

namespace sheet_read {

using namespace quirewell;

std::string read_sheet(const std::string& sheet, doc::styles::StyleSheet* out = nullptr) {
    auto d = docjson::document_from_json(R"({"styles": )" + sheet + "}");
    if (!d) return d.error().message;
    if (out) *out = d->styles;
    return "(read)";
}

TEST(StyleSheetRead, LeftOutMembersAreTheBuiltInSheets) {
    const doc::styles::StyleSheet builtin = doc::styles::StyleSheet::builtin();
    ASSERT_FALSE(builtin.styles.empty());
    for (const char* whole : {"{}", "[]", R"({"surplus": 1, "surplus": [2]})"}) {
        doc::styles::StyleSheet got;
        ASSERT_EQ(read_sheet(whole, &got), "(read)") << whole;
        EXPECT_EQ(got, builtin) << whole;
    }

    // A list given replaces the built-in styles: an empty one stays empty.
    doc::styles::StyleSheet got;
    ASSERT_EQ(read_sheet(R"({"styles": []})", &got), "(read)");
    EXPECT_TRUE(got.styles.empty());
    EXPECT_EQ(got.defaultChr, builtin.defaultChr);
    EXPECT_EQ(got.defaultPara, builtin.defaultPara);
    EXPECT_TRUE(got.defaultParaPresent);
    EXPECT_FALSE(got.latentStyles);

    // Two styles of one id are both kept, in their order; nothing is added to them.
    ASSERT_EQ(read_sheet(R"({"styles": [{"id": "Normal", "name": "A"}, {"id": "Normal", "name": "B"}]})", &got),
              "(read)");
    ASSERT_EQ(got.styles.size(), 2u);
    EXPECT_EQ(got.styles[0].name, "A");
    EXPECT_EQ(got.styles[1].name, "B");

    // Empty character defaults replace the built-in ones rather than completing them.
    ASSERT_NE(builtin.defaultChr, doc::props::CharProps{});
    ASSERT_EQ(
        read_sheet(R"({"defaultChr": {}, "defaultParaPresent": false, "latentStyles": "<w:latentStyles/>"})", &got),
        "(read)");
    EXPECT_EQ(got.defaultChr, doc::props::CharProps{});
    EXPECT_FALSE(got.defaultParaPresent);
    EXPECT_EQ(got.latentStyles, "<w:latentStyles/>");
    EXPECT_EQ(got.styles, builtin.styles);
    ASSERT_EQ(read_sheet(R"({"latentStyles": null})", &got), "(read)");
    EXPECT_FALSE(got.latentStyles);

    // The array form by position; what it leaves out at the end is the built-in sheet's.
    ASSERT_EQ(read_sheet("[{}]", &got), "(read)");
    EXPECT_EQ(got.defaultChr, doc::props::CharProps{});
    EXPECT_EQ(got.defaultPara, builtin.defaultPara);
    EXPECT_EQ(got.styles, builtin.styles);
    EXPECT_TRUE(got.defaultParaPresent);
    ASSERT_EQ(read_sheet(R"([{}, {}, false, [], "x"])", &got), "(read)");
    EXPECT_FALSE(got.defaultParaPresent);
    EXPECT_TRUE(got.styles.empty());
    EXPECT_EQ(got.latentStyles, "x");
}

TEST(StyleSheetRead, Failures) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("sheet")", "invalid type: string \"sheet\", expected struct StyleSheet"},
        {R"({"defaultChr": null})", "invalid type: null, expected struct CharProps"},
        {R"({"defaultPara": null})", "invalid type: null, expected struct ParaProps"},
        {R"({"defaultParaPresent": null})", "invalid type: null, expected a boolean"},
        {R"({"styles": null})", "invalid type: null, expected a sequence"},
        {R"({"styles": {}})", "invalid type: map, expected a sequence"},
        {R"({"latentStyles": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"styles": [], "styles": []})", "duplicate field `styles`"},
        {R"([{}, {}, true, [], null, 1])", "trailing characters"},
    };
    for (const auto& [sheet, message] : cases) EXPECT_EQ(read_sheet(sheet), message) << sheet;
    // A repeated member is reported just after its name, before its value is read.
    auto twice = docjson::document_from_json(R"({"styles": {"styles": [], "styles": [}})");
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().text(), "duplicate field `styles` at line 1 column 34");
}

}  // namespace sheet_read
