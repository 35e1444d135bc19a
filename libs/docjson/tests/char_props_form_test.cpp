// Character formatting in the JSON form: the members written in each form, the forty places of
// the array form, and the values kept as they are stored.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/records.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;
namespace p = doc::props;

std::string compact(const p::CharProps& props) {
    docjson::Writer w(docjson::Form::compact, std::uint64_t{1} << 24, "over");
    docjson::detail::write_value(w, props);
    return w.buffer();
}

// The array form gives the forty members in their written order; link, ins, del and fmtChange
// close it, and a forty-first element is refused. Members kept from files beyond those forty
// are read by name only.
TEST(CharPropsForm, TheArrayFormHoldsFortyMembersInOrder) {
    json a = json::array();
    for (int i = 0; i < 40; ++i) a.push_back(nullptr);
    a[0] = "Strong";
    a[2] = 11;
    a[5] = "double";
    a[9] = "Auto";
    a[13] = "superscript";
    a[35] = "ar-SA";
    a[36] = "https://example.org/";
    a[37] = 2;
    a[38] = 3;
    a[39] = {{"rev", 1}, {"old", {{"bold", true}}}};
    auto c = docjson::from_value<p::CharProps>(a);
    ASSERT_TRUE(c) << c.error().text();
    EXPECT_EQ(c->style, std::optional<std::string>("Strong"));
    EXPECT_EQ(c->size, std::optional<float>(11));
    EXPECT_EQ(c->underline, p::Underline::double_);
    EXPECT_EQ(c->color, p::TextColor::automatic());
    EXPECT_EQ(c->vert_align, p::VertAlign::superscript);
    EXPECT_EQ(c->lang_bidi, std::optional<std::string>("ar-SA"));
    EXPECT_EQ(c->link, std::optional<std::string>("https://example.org/"));
    EXPECT_EQ(c->ins, std::optional<std::uint32_t>(2));
    EXPECT_EQ(c->del, std::optional<std::uint32_t>(3));
    ASSERT_TRUE(c->fmt_change);
    EXPECT_EQ(c->fmt_change->rev, 1u);
    EXPECT_FALSE(c->lang_ea);

    // The same through the document reader.
    auto d = docjson::document_from_json(R"({"styles": {"defaultChr": )" + a.dump() + "}}");
    ASSERT_TRUE(d) << d.error().message;
    EXPECT_EQ(d->styles.defaultChr, *c);

    a.push_back(nullptr);
    EXPECT_FALSE(docjson::from_value<p::CharProps>(a));
    EXPECT_FALSE(docjson::document_from_json(R"({"styles": {"defaultChr": )" + a.dump() + "}}"));

    // A member beyond the forty goes by its name, and what is written reads back.
    auto named = docjson::from_value<p::CharProps>(json{{"langEa", "zh-CN"}, {"link", "x"}, {"fontHint", "eastAsia"}});
    ASSERT_TRUE(named) << named.error().text();
    EXPECT_EQ(named->lang_ea, std::optional<std::string>("zh-CN"));
    EXPECT_EQ(named->font_hint, p::FontHint::eastAsia);
    EXPECT_EQ(docjson::from_value<p::CharProps>(docjson::to_value(*named)).value(), *named);
}

TEST(CharPropsForm, SetMembersAreWrittenAsStoredInTheirOrder) {
    const p::CharProps none;
    EXPECT_TRUE(none.is_empty());
    EXPECT_EQ(compact(none), "{}");
    EXPECT_EQ(docjson::to_value(none), json::object());

    p::CharProps c;
    c.underline = p::Underline::none;
    c.highlight = p::Highlight::none;
    c.color = p::TextColor::automatic();
    c.scale = 800;
    c.size = 2000;
    c.kern = -3;
    c.link = "x";
    c.lang_ea = "ja-JP";
    c.del = 4;
    EXPECT_FALSE(c.is_empty());
    EXPECT_EQ(compact(c),
              R"({"size":2000.0,"underline":"none","color":"Auto","highlight":"none","scale":800.0,"kern":-3.0,)"
              R"("link":"x","del":4,"langEa":"ja-JP"})");
    const json v = docjson::to_value(c);
    EXPECT_EQ(v.size(), 9u);
    EXPECT_EQ(v["underline"], "none");
    EXPECT_EQ(v["color"], "Auto");
    EXPECT_EQ(v["scale"], 800.0);

    p::CharProps red;
    red.color = p::TextColor::of(p::Rgb{255, 0, 0});
    EXPECT_EQ(compact(red), R"({"color":{"Rgb":[255,0,0]}})");

    p::CharProps only_change;
    only_change.fmt_change = p::PropChange<p::CharProps>{};
    EXPECT_FALSE(only_change.is_empty());
    EXPECT_EQ(docjson::to_value(only_change).size(), 1u);
}

// One element past a record's array form: the text of a document refuses the surplus element,
// a paragraph block (read whole before its records) names the length and the member count, and
// its failure takes the place after the block. A full array reads in both.
TEST(CharPropsForm, ASurplusElementIsRefusedInTheTextAndInABlock) {
    auto nulls = [](int n) {
        std::string s = "[";
        for (int i = 0; i < n; ++i) s += i ? ", null" : "null";
        return s + "]";
    };
    struct Case {
        bool chr;           // character properties, else paragraph properties
        std::string value;  // the properties
        std::string held;   // what the block's reading says
    };
    const Case cases[] = {
        {true, nulls(41), "invalid length 41, expected 40 elements in sequence"},
        {true, R"({"border": ["single", 1, null, 0, 2]})", "invalid length 5, expected 4 elements in sequence"},
        {true, R"({"fmtChange": [0, {}, 1]})", "invalid length 3, expected 2 elements in sequence"},
        {false, R"({"borders": [null, null, null, null, null, null, {}]})",
         "invalid length 7, expected 6 elements in sequence"},
        {false, R"({"numChange": [0, "1.", 2]})", "invalid length 3, expected 2 elements in sequence"},
    };
    const std::string revisions = R"("revisions": [{"kind": "format", "author": "a", "date": ""}])";
    for (const Case& c : cases) {
        const std::string text = "{" + revisions + R"(, "styles": {)" +
                                 (c.chr ? R"("defaultChr": )" : R"("defaultPara": )") + c.value + "}}";
        const std::string block = "{" + revisions + R"(, "body": [{"kind": "para", "text": "", "runs": [], )" +
                                  (c.chr ? R"("mark": )" : R"("props": )") + c.value + "}]}";
        auto from_text = docjson::document_from_json(text);
        ASSERT_FALSE(from_text) << c.value;
        EXPECT_EQ(from_text.error().message, "trailing characters") << c.value;
        auto from_block = docjson::document_from_json(block);
        ASSERT_FALSE(from_block) << c.value;
        EXPECT_EQ(from_block.error().message, c.held) << c.value;
        EXPECT_EQ(from_block.error().line, 1u) << c.value;
        EXPECT_EQ(from_block.error().column, block.size() - 1) << c.value << ": after the block and its list";
    }
    for (const std::string& v : {nulls(40), std::string(R"({"border": ["single", 1, null, 0]})")}) {
        EXPECT_TRUE(docjson::document_from_json(R"({"styles": {"defaultChr": )" + v + "}}")) << v;
        EXPECT_TRUE(
            docjson::document_from_json(R"({"body": [{"kind": "para", "text": "", "runs": [], "mark": )" + v + "}]}"))
            << v;
    }
}

}  // namespace
