// Reading the equation nodes that frame, hide or arrange their content: bordered boxes, plain
// boxes, phantoms, equation arrays and matrices, in the object and the array form, with the
// defaults of members left out and the messages of values that do not read, as a document's
// text gives them.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/eq/math.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"

namespace frame_nodes_read_test {

using namespace quirewell;
namespace m = quirewell::doc::math;
using nlohmann::json;

// A document whose one paragraph holds an equation of the one node.
std::expected<doc::Document, docjson::Error> document_with(const json& node) {
    // The text is the one object character U+FFFC, three bytes in UTF-8, which is why the single
    // run has a length of 3. The node's dump goes into `nodes` unchanged, so a value that is no
    // valid node still reaches the reader and draws its message.
    return docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "equation", )"
        R"("linear": "", "math": {"nodes": [)" +
        node.dump() + "]}}]}]}");
}

// A failed read is recorded with the node and the message, and a default node is returned so that
// the test runs on. The node is returned by value, since the document it was read from ends with
// this call.
m::MNode read(const json& node) {
    auto d = document_with(node);
    EXPECT_TRUE(d) << node.dump() << ": " << (d ? "" : d.error().message);
    if (!d) return {};
    return std::get<doc::para::obj::Equation>(d->body[0]->para()->objects[0].v).math.nodes.at(0);
}

// A document that does read gives "(read)", which equals none of the expected messages, so a case
// that wrongly succeeds shows up as a plain mismatch.
std::string failure(const json& node) {
    auto d = document_with(node);
    return d ? std::string("(read)") : d.error().message;
}

// `e` and `rows` are given even where they are empty, because they have no default: without them
// the read fails, as the last test of this file shows.
TEST(FrameNodesRead, MembersLeftOutTakeTheirDefaults) {
    const m::MNode box = read(json{{"t", "borderBox"}, {"e", json::array()}});
    const auto* b = std::get_if<m::BorderBox>(&box.v);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->hide, (std::array<bool, 4>{false, false, false, false})) << "every border drawn";
    EXPECT_EQ(b->strike, (std::array<bool, 4>{false, false, false, false})) << "no strike line";

    // One border hidden and three given as false shows that the list is taken position by
    // position.
    const m::MNode top_hidden =
        read(json{{"t", "borderBox"}, {"hide", {true, false, false, false}}, {"e", json::array()}});
    EXPECT_EQ(std::get<m::BorderBox>(top_hidden.v).hide, (std::array<bool, 4>{true, false, false, false}));

    const m::MNode phantom = read(json{{"t", "phant"}, {"e", json::array()}});
    const auto* p = std::get_if<m::Phant>(&phantom.v);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->show) << "a phantom without `show` is drawn";
    EXPECT_FALSE(p->zero_wid || p->zero_asc || p->zero_desc);
    EXPECT_FALSE(std::get<m::Phant>(read(json{{"t", "phant"}, {"show", false}, {"e", json::array()}}).v).show);

    EXPECT_TRUE(std::get<m::EqArr>(read(json{{"t", "eqArr"}, {"rows", json::array()}}).v).rows.empty());
    // Rows of a matrix may differ in length, and the justifications need not match the columns.
    const m::MNode matrix = read(json{{"t", "matrix"}, {"rows", {json::array({json::array()}), json::array()}}});
    // `mx` refers into `matrix`, so the node is kept in a variable here. The one-line checks above
    // can use a temporary because they finish with it in the same statement.
    const auto& mx = std::get<m::Matrix>(matrix.v);
    ASSERT_EQ(mx.rows.size(), 2u);
    // The first row holds one cell, itself an empty list of nodes; the second row holds no cell at
    // all.
    EXPECT_EQ(mx.rows[0].size(), 1u);
    EXPECT_TRUE(mx.rows[1].empty());
    EXPECT_TRUE(mx.col_jc.empty());
}

// The tag comes first and the members follow without names: `hide`, `strike`, `e` for a bordered
// box. The two lists differ here, so reading them in the wrong order would be noticed.
TEST(FrameNodesRead, ArrayFormsStandForTheMembersInOrder) {
    const m::MNode box =
        read(json::array({"borderBox", {false, true, false, false}, {true, false, false, false}, json::array()}));
    const auto& b = std::get<m::BorderBox>(box.v);
    EXPECT_EQ(b.hide, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(b.strike, (std::array<bool, 4>{true, false, false, false}));
    // The flags alternate, so swapping any two neighbours among `show`, `zero_wid`, `zero_asc` and
    // `zero_desc` would fail a check below.
    const m::MNode phantom = read(json::array({"phant", false, true, false, true, json::array()}));
    const auto& p = std::get<m::Phant>(phantom.v);
    EXPECT_FALSE(p.show);
    EXPECT_TRUE(p.zero_wid);
    EXPECT_FALSE(p.zero_asc);
    EXPECT_TRUE(p.zero_desc);
}

// A default stands in only for a member left out: a null given for `hide` or `show` is a type
// error.
TEST(FrameNodesRead, ValuesThatDoNotReadFailWithTheirMessages) {
    const json e = json::array();
    const struct {
        json value;
        // Lengths in the array form leave out the tag. When elements run out, the number is the
        // position of the first member without a default: `["phant"]` passes four flags and lacks
        // `e`, giving 4, and `["borderBox"]` passes two lists, giving 2. With too many elements it
        // is the full count, so three after "matrix" give 3 where 2 are expected.
        std::string message;
    } cases[] = {
        {json{{"t", "borderBox"}, {"hide", {true}}, {"e", e}}, "invalid length 1, expected an array of length 4"},
        {json{{"t", "borderBox"}, {"hide", {true, true, true, true, true}}, {"e", e}},
         "invalid length 5, expected 4 elements in sequence"},
        {json{{"t", "borderBox"}, {"hide", nullptr}, {"e", e}}, "invalid type: null, expected an array of length 4"},
        {json{{"t", "borderBox"}, {"strike", {1, false, false, false}}, {"e", e}},
         "invalid type: integer `1`, expected a boolean"},
        {json{{"t", "boxed"}}, "missing field `e`"},
        {json{{"t", "eqArr"}}, "missing field `rows`"},
        {json{{"t", "matrix"}, {"rows", {json::array({nullptr})}}}, "invalid type: null, expected a sequence"},
        {json{{"t", "phant"}, {"show", nullptr}, {"e", e}}, "invalid type: null, expected a boolean"},
        {json::array({"phant"}), "invalid length 4, expected struct variant MNode::Phant with 5 elements"},
        {json::array({"borderBox"}), "invalid length 2, expected struct variant MNode::BorderBox with 3 elements"},
        {json::array({"boxed"}), "invalid length 0, expected struct variant MNode::Boxed with 1 element"},
        {json::array({"boxed", e, e}), "invalid length 2, expected 1 element in sequence"},
        {json::array({"matrix", e, e, e}), "invalid length 3, expected 2 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.value), c.message) << c.value.dump();
}

}  // namespace frame_nodes_read_test
