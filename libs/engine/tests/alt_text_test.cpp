// Alternative text: the description, title and decorative flag of the selected object, and the
// title and description of the table around the caret.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/alt_text.hpp"

namespace quirewell::engine {
namespace alt_text_tests {

using nlohmann::json;
namespace obj = doc::para::obj;

class AltText : public testing::CommandTest {
protected:
    // "x", a picture and a text box shape; the picture selected.
    void objects() {
        load("x");
        obj::Image picture;
        picture.w = picture.h = 20;
        picture.alt = "old";
        ASSERT_TRUE(edit_para(0).insert_object(1, picture, {}));
        obj::Shape shape;
        shape.w = shape.h = 20;
        ASSERT_TRUE(edit_para(0).insert_object(4, shape, {}));
        select(0, 1, 0, 7);
    }
    const doc::para::InlineObject& object(uint64_t off) const { return *para(0).object_at(off); }
};

TEST_F(AltText, ObjectDescriptionTitleAndDecorative) {
    objects();
    const std::string long_text = std::string(9'999, 'a') + "\xC3\xA9\xC3\xA9";  // 10,001 characters
    const json r = run("object.altText", {{"text", long_text}, {"title", "T"}});
    ASSERT_TRUE(r.contains("object"));
    EXPECT_EQ(object(1).as<obj::Image>()->alt, std::string(9'999, 'a') + "\xC3\xA9");  // cut by characters
    EXPECT_EQ(object(1).float_()->alt.title, "T");
    EXPECT_FALSE(object(1).float_()->alt.decorative);
    run("object.altText", {{"decorative", true}, {"title", 5}});  // a title that is not text is no title
    EXPECT_TRUE(object(1).float_()->alt.decorative);
    EXPECT_EQ(object(1).float_()->alt.title, "T");
    run("object.altText", {{"text", ""}});
    EXPECT_EQ(object(1).as<obj::Image>()->alt, "");

    // A shape keeps its description in its placement's alternative text; only the first object counts.
    select(0, 4, 0, 7);
    run("object.altText", {{"text", "box"}});
    EXPECT_EQ(object(4).float_()->alt.text, "box");

    const struct {
        const char* id;
        json args;
        const char* error;
    } failures[] = {
        {"object.altText", {{"title", 5}}, "bad parameters: `text`, `title` or `decorative` is required"},
        {"object.altText", json::array(), "bad parameters: `text`, `title` or `decorative` is required"},
        {"picture.altText", {{"title", "t"}}, "bad parameters: `text` (string) is required"},
    };
    select(0, 1, 0, 4);  // the picture: picture.altText addresses pictures only
    for (const auto& f : failures) EXPECT_EQ(fails(f.id, f.args), f.error) << f.args.dump();
    select(0, 4, 0, 7);
    EXPECT_EQ(fails("picture.altText", {{"text", "t"}}), "not available: picture.altText: select a picture first");
    caret(0, 1);  // a caret just before the picture addresses it
    run("object.altText", {{"text", "beside"}});
    EXPECT_EQ(object(1).as<obj::Image>()->alt, "beside");
    caret(0, 0);
    EXPECT_EQ(fails("object.altText", {{"text", "t"}}),
              "not available: object.altText: select a picture or shape first");
}

TEST_F(AltText, TableTitleAndDescriptionOfTheInnermostTable) {
    load("x");
    doc::table::Table outer(1, 2, 200);
    outer.rows[0].cells[1].blocks.push_back(doc::Block(doc::table::Table(1, 1, 80)));
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(outer))));
    const doc::StoryRef body = doc::StoryRef::Body();
    s.selection = Selection::caret(doc::Pos{body, doc::Path{1, 0, 0, 0}, 0});
    ASSERT_EQ(cmd::table::focus_table(s), (doc::Path{1}));
    const auto before = para(0).rev;
    run("table.altText", {{"title", "Sales"}, {"text", std::string(12'000, 'd')}});
    const auto& props = s.doc.table(body, doc::Path{1})->props;
    EXPECT_EQ(props->caption, "Sales");
    EXPECT_EQ(props->description->size(), 10'000u);
    EXPECT_EQ(para(0).rev, before);  // paragraphs outside the table keep their stamps
    run("table.altText", {{"title", "  "}});
    EXPECT_FALSE(s.doc.table(body, doc::Path{1})->props->caption);
    EXPECT_TRUE(s.doc.table(body, doc::Path{1})->props->description);

    // In the nested table's cell the nested table is described.
    s.selection = Selection::caret(doc::Pos{body, doc::Path{1, 0, 1, 1, 0, 0, 0}, 0});
    ASSERT_EQ(cmd::table::focus_table(s), (doc::Path{1, 0, 1, 1}));
    run("table.altText", {{"text", "inner"}});
    EXPECT_EQ(s.doc.table(body, doc::Path{1, 0, 1, 1})->props->description, "inner");

    EXPECT_EQ(fails("table.altText", {{"title", 5}}), "bad parameters: `text` or `title` (string) is required");
    caret(0);
    EXPECT_EQ(fails("table.altText", {{"title", "t"}}), "not available: table.altText: the cursor isn't in a table");
    // A cell path that leads to no table: the model's failure to open it, as for the other
    // table settings.
    s.selection = Selection::caret(doc::Pos{body, doc::Path{0, 0, 0, 0}, 0});
    EXPECT_EQ(fails("table.altText", {{"title", "t"}}), "no paragraph at 0");
    EXPECT_EQ(fails("table.rtl", {{"value", true}}), "no paragraph at 0");
}

}  // namespace alt_text_tests
}  // namespace quirewell::engine
