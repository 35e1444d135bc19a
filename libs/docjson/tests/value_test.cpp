// The value form: the same records as in-memory JSON values for commands, and back.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;

TEST(ValueForm, MembersPrintInNameOrderWithWidenedFloats) {
    doc::props::CharProps c;
    c.size = 0.1f;
    c.bold = true;
    c.font = "Aptos";
    c.color = doc::props::TextColor::of({192, 0, 0});
    json v = docjson::to_value(c);
    EXPECT_EQ(v.dump(), R"({"bold":true,"color":{"Rgb":[192,0,0]},"font":"Aptos","size":0.10000000149011612})");

    doc::props::Border b;
    b.width = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(docjson::to_value(b)["width"].is_null());
    EXPECT_EQ(docjson::to_value(doc::PartKind::textBox), json("textBox"));

    json r = docjson::to_value(doc::resolve::ResolvedChar{});
    EXPECT_EQ(r["color"], json("Auto"));
    EXPECT_TRUE(r["highlight"].is_null());
    EXPECT_FALSE(r.contains("textEffects"));
    EXPECT_FALSE(r.contains("fontEa"));
    json p = docjson::to_value(doc::resolve::ResolvedPara{});
    EXPECT_EQ(p["lineSpacing"].dump(), R"({"rule":"multiple","value":1.0})");
    EXPECT_EQ(p["tabs"], json::array());
}

TEST(ValueForm, RecordsReadBackEqual) {
    doc::props::CharProps c;
    c.size = 0.1f;
    c.underline = doc::props::Underline::dotDash;
    c.ins = 3;
    auto back = docjson::from_value<doc::props::CharProps>(docjson::to_value(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);

    doc::para::Paragraph p = doc::para::Paragraph::with_text("Hello", c);
    auto para = docjson::from_value<doc::para::Paragraph>(docjson::to_value(p));
    ASSERT_TRUE(para) << para.error().text();
    EXPECT_EQ(*para, p);

    doc::section::SectionProps s;
    s.columns.widths = {{200, 36}, {150, 0}};
    json sv = docjson::to_value(s);
    EXPECT_EQ(sv["columns"]["widths"].dump(), "[[200.0,36.0],[150.0,0.0]]");
    auto sback = docjson::from_value<doc::section::SectionProps>(sv);
    ASSERT_TRUE(sback);
    EXPECT_EQ(*sback, s);
}

TEST(ValueForm, ReadingFailuresCarryNoPosition) {
    auto bad = docjson::from_value<doc::props::CharProps>(json{{"bold", 1}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(), "invalid type: integer `1`, expected a boolean");
    auto tabs = docjson::from_value<doc::props::TabStop>(json::array());
    ASSERT_FALSE(tabs);
    EXPECT_EQ(tabs.error().text(), "invalid length 0, expected struct TabStop with 3 elements");
    auto spacing = docjson::from_value<doc::props::LineSpacing>(json(2));
    ASSERT_FALSE(spacing);
    EXPECT_EQ(spacing.error().text(), "invalid type: integer `2`, expected adjacently tagged enum LineSpacing");
    auto pair = docjson::from_value<doc::props::TabStop>(json{72, "center"});
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->align, doc::props::TabAlign::center);
}

}  // namespace
