// Members that records gained after their array form was fixed: they are read by name from the
// object form, and the array form keeps its length, so that an element beyond it is refused.
#include <string>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"

namespace added_members_test {

using namespace quirewell;

std::string failure(const std::string& text) {
    auto d = docjson::document_from_json(text);
    return d ? std::string("(read)") : d.error().message;
}

// A paragraph holding one inline object given as `object`.
std::string with_object(const std::string& object) {
    return R"({"body": [{"kind": "para", "text": "\ufffc", "runs": [{"len": 3}], "objects": [)" + object + "]}]}";
}

TEST(AddedMembers, ArrayFormsKeepTheirLength) {
    struct Case {
        std::string json;
        std::string message;
    };
    const Case cases[] = {
        // A watermark is text, font, colour and the two flags.
        {R"({"settings": {"watermark": ["X", "F", [1, 2, 3], true, true]}})", "(read)"},
        {R"({"settings": {"watermark": ["X", "F", [1, 2, 3], true, true, 100]}})", "trailing characters"},
        // The list definitions and instances.
        {R"({"numbering": [[], []]})", "(read)"},
        {R"({"numbering": [[], [], []]})", "trailing characters"},
        {R"({"numbering": {"abstracts": [[1, null, [], null, null, null]]}})", "(read)"},
        {R"({"numbering": {"abstracts": [[1, null, [], null, null, null, "x"]]}})", "trailing characters"},
        // Inline pictures, shapes and groups, after their tag.
        {with_object(R"(["image", "m", 1, 1, "", {}, [0, 0, 0, 0], null])"), "(read)"},
        {with_object(R"(["image", "m", 1, 1, "", {}, [0, 0, 0, 0], null, null])"),
         "invalid length 8, expected 7 elements in sequence"},
        {with_object(R"(["shape", "ellipse", 1, 1, null, null, 0, {}, null, null, {}, {}])"), "(read)"},
        {with_object(R"(["shape", "ellipse", 1, 1, null, null, 0, {}, null, null, {}, {}, null])"),
         "invalid length 12, expected 11 elements in sequence"},
        {with_object(R"(["group", 10, 20])"),
         "invalid length 3, expected struct variant InlineObject::Group with 7 elements"},
        {with_object(R"(["group", 10, 20, {}, 10, 20, [], null])"), "(read)"},
        {with_object(R"(["group", 10, 20, {}, 10, 20, [], null, null])"),
         "invalid length 8, expected 7 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.json), c.message) << c.json;
}

TEST(AddedMembers, TheObjectFormStillReadsThem) {
    auto d = docjson::document_from_json(
        R"({"settings": {"watermark": {"text": "X"}},
            "numbering": {"abstracts": [{"id": 1, "name": "N"}],
                          "picBullets": [{"id": 2, "media": "b.png"}]}})");
    ASSERT_TRUE(d) << d.error().text();
    ASSERT_TRUE(d->settings.watermark);
    EXPECT_EQ(d->settings.watermark->text, "X");
    ASSERT_EQ(d->numbering.abstracts.size(), 1u);
    EXPECT_EQ(d->numbering.abstracts[0].name, "N");
    ASSERT_EQ(d->numbering.picBullets.size(), 1u);
    EXPECT_EQ(d->numbering.picBullets[0].media, "b.png");
}

// The header and footer parts a file's watermark is drawn with go out and come back by name.
TEST(AddedMembers, WatermarkPartsComeBack) {
    for (const std::vector<std::uint32_t>& parts : {std::vector<std::uint32_t>{3, 7}, std::vector<std::uint32_t>{}}) {
        doc::Document d;
        d.settings.watermark = doc::Watermark{"X", "F", {1, 2, 3}, true, true};
        d.settings.watermark->parts = parts;
        auto text = docjson::write_native(d);
        ASSERT_TRUE(text);
        auto back = docjson::document_from_json(*text);
        ASSERT_TRUE(back && back->settings.watermark) << *text;
        EXPECT_EQ(back->settings.watermark->parts, parts);
    }
}

}  // namespace added_members_test
