// Paragraph formatting read from values: what an absent, null, short or repeated member gives,
// and the failures the records report for the forms they refuse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/records.hpp"
#include "docjson/value.hpp"
#include "value_failure.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;
namespace p = doc::props;

using docjson::testing::failure;

TEST(ParaPropsForm, AbsentNullAndEmptyMembers) {
    auto empty = docjson::from_value<p::ParaProps>(json::object());
    ASSERT_TRUE(empty) << empty.error().text();
    EXPECT_EQ(*empty, p::ParaProps{});
    auto tabs = docjson::from_value<p::ParaProps>(json{{"tabs", json::array()}, {"dropCap", 0}, {"style", nullptr}});
    ASSERT_TRUE(tabs) << tabs.error().text();
    ASSERT_TRUE(tabs->tabs.has_value());
    EXPECT_TRUE(tabs->tabs->empty());
    EXPECT_EQ(tabs->dropCap, std::optional<std::uint8_t>(0));
    EXPECT_FALSE(tabs->style.has_value());
    EXPECT_NE(*tabs, *empty);

    auto stop = docjson::from_value<p::TabStop>(json{{"pos", 36}, {"align", "clear"}, {"leader", "dot"}});
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->align, p::TabAlign::clear);
    EXPECT_EQ(stop->leader, p::TabLeader::dot);
    // Only the position is needed: the kind and the leader default to a left stop without leader,
    // in the object and the array form alike, from a value and from document text.
    const json given_position_only[] = {json{{"pos", 36}}, json::array({36}), json{{"pos", 36}, {"other", 1}}};
    for (const json& v : given_position_only) {
        auto plain = docjson::from_value<p::TabStop>(v);
        ASSERT_TRUE(plain) << v.dump() << ": " << plain.error().text();
        EXPECT_EQ(*plain, (p::TabStop{36, p::TabAlign::left, p::TabLeader::none})) << v.dump();
    }
    auto kind_only = docjson::from_value<p::TabStop>(json{{"pos", 9}, {"align", "right"}});
    ASSERT_TRUE(kind_only) << kind_only.error().text();
    EXPECT_EQ(*kind_only, (p::TabStop{9, p::TabAlign::right, p::TabLeader::none}));
    auto leader_only = docjson::from_value<p::TabStop>(json::array({9, "decimal"}));
    ASSERT_TRUE(leader_only) << leader_only.error().text();
    EXPECT_EQ(*leader_only, (p::TabStop{9, p::TabAlign::decimal, p::TabLeader::none}));
    auto in_text = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "", "runs": [], "props": {"tabs": [{"pos": 72}, [144, "center"]]}}]})");
    ASSERT_TRUE(in_text) << in_text.error().text();
    const auto& read_tabs = in_text->body[0]->para()->props->tabs;
    ASSERT_TRUE(read_tabs.has_value());
    EXPECT_EQ(*read_tabs, (std::vector<p::TabStop>{{72, p::TabAlign::left, p::TabLeader::none},
                                                   {144, p::TabAlign::center, p::TabLeader::none}}));

    auto border = docjson::from_value<p::Border>(json::object());
    ASSERT_TRUE(border);
    EXPECT_EQ(*border, p::Border{});
    auto sides = docjson::from_value<p::Borders>(json{{"insideV", {{"width", 1}}}, {"inside_v", {{"width", 2}}}});
    ASSERT_TRUE(sides) << sides.error().text();
    ASSERT_TRUE(sides->inside_v.has_value());
    EXPECT_EQ(sides->inside_v->width, 2);
    EXPECT_FALSE(sides->top.has_value());

    auto num = docjson::from_value<p::NumRef>(json{{"level", 9}, {"num", 4000000000u}});
    ASSERT_TRUE(num) << num.error().text();
    EXPECT_EQ(num->num, 4000000000u);
    EXPECT_EQ(num->level, 9);

    auto frame = docjson::from_value<p::TextFrame>(json{{"w", nullptr}, {"wrap", "around"}});
    ASSERT_TRUE(frame) << frame.error().text();
    EXPECT_FALSE(frame->w.has_value());
    EXPECT_FALSE(frame->hExact);
    EXPECT_EQ(frame->wrap, "around");
    // Keywords left out are empty, not the anchor or wrapping a file's frame defaults to.
    auto bare = docjson::from_value<p::TextFrame>(json::object());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->hAnchor, "");
    EXPECT_EQ(bare->vAnchor, "");
    EXPECT_EQ(bare->wrap, "");
    EXPECT_FALSE(bare->xAlign.has_value());
    EXPECT_EQ(bare->x, 0);
    auto in_para = docjson::from_value<p::ParaProps>(json{{"frame", {{"w", 100}}}});
    ASSERT_TRUE(in_para && in_para->frame);
    EXPECT_EQ(in_para->frame->hAnchor, "");
    EXPECT_EQ(*in_para->frame->w, 100);
    // A frame without an alignment keyword is written with null for it; a native document holding
    // one opens again with the keyword still unset.
    doc::Document with_frame;
    p::TextFrame positioned;
    positioned.x = 30;
    doc::unshare(with_frame.body[0]).para()->props.mut().frame = positioned;
    auto native = docjson::write_native(with_frame);
    ASSERT_TRUE(native) << native.error().text();
    ASSERT_NE(native->find(R"("xAlign": null)"), std::string::npos) << *native;
    auto reopened = docjson::document_from_json(*native);
    ASSERT_TRUE(reopened) << reopened.error().text();
    const auto& frame_back = reopened->body[0]->para()->props->frame;
    ASSERT_TRUE(frame_back);
    EXPECT_FALSE(frame_back->xAlign.has_value());
    EXPECT_EQ(frame_back->x, 30);

    auto before = docjson::from_value<p::LineSpacing>(json{{"value", 14}, {"rule", "exactly"}});
    auto after = docjson::from_value<p::LineSpacing>(json{{"rule", "exactly"}, {"value", 14}});
    auto array = docjson::from_value<p::LineSpacing>(json{"exactly", 14});
    ASSERT_TRUE(before && after && array);
    EXPECT_EQ(*before, *after);
    EXPECT_EQ(*array, *after);
}

// The array form of paragraph properties gives the members in the order they are written.
TEST(ParaPropsForm, ArrayFormFollowsTheWrittenOrder) {
    json a = json::array();
    for (int i = 0; i < 38; ++i) a.push_back(nullptr);
    a[0] = "Heading1";
    a[1] = "center";
    a[2] = 36;
    a[12] = {{"rule", "exactly"}, {"value", 14}};
    a[22] = {10, 20, 30};
    a[23] = {{"top", {{"style", "single"}}}};
    a[37] = true;
    auto p = docjson::from_value<p::ParaProps>(a);
    ASSERT_TRUE(p) << p.error().text();
    EXPECT_EQ(p->style, std::optional<std::string>("Heading1"));
    EXPECT_EQ(p->indentLeft, std::optional<float>(36));
    ASSERT_TRUE(p->lineSpacing);
    EXPECT_EQ(*p->lineSpacing, (docjson::from_value<p::LineSpacing>(json{"exactly", 14}).value()));
    ASSERT_TRUE(p->shading);
    EXPECT_EQ(p->shading->g, 20);
    ASSERT_TRUE(p->borders && p->borders->top);
    EXPECT_EQ(p->snapToGrid, std::optional<bool>(true));
    EXPECT_FALSE(p->spaceBeforeLines);
    // What is written comes back in the same places.
    json written = docjson::to_value(*p);
    EXPECT_EQ(docjson::from_value<p::ParaProps>(written).value(), *p);
}

TEST(ParaPropsForm, RefusedForms) {
    struct Case {
        std::string got;
        std::string want;
    };
    const Case cases[] = {
        {failure<p::ParaProps>(json(nullptr)), "invalid type: null, expected struct ParaProps"},
        {failure<p::TabStop>(json{{"align", "center"}, {"leader", "none"}}), "missing field `pos`"},
        {failure<p::TabStop>(json{{"pos", 1}, {"align", nullptr}}), "invalid type: null, expected string or map"},
        {failure<p::NumRef>(json{{"num", 3}}), "missing field `level`"},
        {failure<p::NumRef>(json::object()), "missing field `num`"},
        {failure<p::NumRef>(json{3}), "invalid length 1, expected struct NumRef with 2 elements"},
        {failure<p::TextFrame>(json{{"x", nullptr}}), "invalid type: null, expected f32"},
        {failure<p::LineSpacing>(json{{"rule", "exactly"}}), "missing field `value`"},
        {failure<p::LineSpacing>(json{{"value", 3}}), "missing field `rule`"},
        {failure<p::LineSpacing>(json::object()), "missing field `rule`"},
        {failure<p::LineSpacing>(json{"exactly"}), "invalid length 1, expected adjacently tagged enum LineSpacing"},
        {failure<p::Border>(json{{"color", "zz"}}),
         "invalid value: string \"zz\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // One element past the 38 members: inside a paragraph block the length is named, in the
    // style sheet's text the surplus element.
    std::string nulls = "null";
    for (int i = 1; i < 39; ++i) nulls += ", null";
    auto in_block = docjson::document_from_json(R"({"body": [{"kind": "para", "text": "", "runs": [], "props": [)" +
                                                nulls + "]}]}");
    ASSERT_FALSE(in_block);
    EXPECT_EQ(in_block.error().message.substr(0, 51), "invalid length 39, expected 38 elements in sequence")
        << in_block.error().message;
    auto in_text = docjson::document_from_json(R"({"styles": {"defaultPara": [)" + nulls + "]}}");
    ASSERT_FALSE(in_text);
    EXPECT_EQ(in_text.error().message.substr(0, 19), "trailing characters") << in_text.error().message;
    EXPECT_EQ(failure<p::NumRef>(json{{"num", 1}, {"level", 256}}).substr(0, 15), "invalid value: ");
    EXPECT_EQ(failure<p::LineSpacing>(json{{"rule", "single"}, {"value", 1}}).substr(0, 17), "unknown variant `");
}

// Written, a set member is there whatever its value (an empty tab list, a false flag), a line
// spacing is its rule and value, and a frame gives all twelve members with null for what it
// lacks; the former formatting nests without members of its own left absent.
TEST(ParaPropsForm, PresentMembersAreWrittenInTheirOrder) {
    auto compact = [](const p::ParaProps& props) {
        docjson::Writer w(docjson::Form::compact, std::uint64_t{1} << 24, "over");
        docjson::detail::write_value(w, props);
        return w.buffer();
    };
    p::ParaProps a;
    a.align = p::Align::distribute;
    a.lineSpacing = p::LineSpacing{p::LineSpacing::Rule::multiple, 1.5f};
    a.tabs = std::vector<p::TabStop>{};
    a.frame = p::TextFrame{};
    EXPECT_EQ(compact(a), R"({"align":"distribute","lineSpacing":{"rule":"multiple","value":1.5},"tabs":[],)"
                          R"("frame":{"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,)"
                          R"("hAnchor":"page","vAnchor":"page","wrap":"auto","hSpace":0.0,"vSpace":0.0}})");
    p::ParaProps b;
    b.lineSpacing = p::LineSpacing{p::LineSpacing::Rule::exactly, 12};
    b.fmtChange = p::PropChange<p::ParaProps>{5, a};
    EXPECT_EQ(compact(b),
              R"({"lineSpacing":{"rule":"exactly","value":12.0},"fmtChange":{"rev":5,"old":)" + compact(a) + "}}");
    // A frame whose file left its anchors out says so after the twelve members, and reads back
    // the same; one that names its anchors writes no such members (above).
    p::ParaProps c;
    c.frame = p::TextFrame{};
    c.frame->hAnchorOmitted = true;
    c.frame->vAnchorOmitted = true;
    const std::string with_flag = compact(c);
    EXPECT_NE(with_flag.find(R"("vSpace":0.0,"hAnchorOmitted":true,"vAnchorOmitted":true})"), std::string::npos)
        << with_flag;
    auto back = docjson::from_value<p::ParaProps>(json::parse(with_flag));
    ASSERT_TRUE(back && back->frame) << with_flag;
    EXPECT_TRUE(back->frame->hAnchorOmitted);
    EXPECT_TRUE(back->frame->vAnchorOmitted);
    EXPECT_EQ(*back, c);
    const json v = docjson::to_value(b);
    EXPECT_EQ(v["lineSpacing"], (json{{"rule", "exactly"}, {"value", 12.0}}));
    EXPECT_FALSE(v["fmtChange"]["old"].contains("fmtChange"));
    EXPECT_EQ(failure<p::ParaProps>(json{{"align", "Justify"}}).substr(0, 27), "unknown variant `Justify`, ");
    EXPECT_EQ(failure<p::ParaProps>(json{{"numbering", {{"num", 1}}}}), "missing field `level`");
}

}  // namespace
