// Records read from JSON arrays: members by position in declaration order, the defaults of
// positions the array leaves out, and the errors of short, long and mistyped arrays.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/model/document.hpp"
#include "doc/props/section_props.hpp"
#include "docjson/value.hpp"
#include "value_failure.hpp"

namespace array_form_test {

using namespace quirewell;
using nlohmann::json;
namespace p = doc::props;

using docjson::testing::failure;

// Reads a value that must succeed. A failure is recorded with the JSON and the error's text, and
// the test carries on with a default T, so T must be default constructible. A later comparison
// against defaults can then still hold, but the test has already been marked failed. The error is
// touched only when there is one, since an expected that holds a value has none to give.
template <class T>
T read(const json& v) {
    auto r = docjson::from_value<T>(v);
    EXPECT_TRUE(r) << v.dump() << ": " << (r ? "" : r.error().text());
    return r ? *r : T{};
}

// Each check sets what the reader fills in for left-out positions against the member initialisers
// of the C++ type, so changing a default on one side alone breaks a test.
TEST(ArrayForm, EmptyArraysGiveTheDefaultsOfEmptyObjects) {
    EXPECT_EQ(read<p::CharProps>(json::array()), p::CharProps{});
    EXPECT_EQ(read<p::ParaProps>(json::array()), p::ParaProps{});
    EXPECT_EQ(read<p::Borders>(json::array()), p::Borders{});
    EXPECT_EQ(read<doc::wordart::TextEffects>(json::array()), doc::wordart::TextEffects{});
    EXPECT_EQ(read<doc::math_edit::MathPos>(json::array()), doc::math_edit::MathPos{});

    // Equality with a default SectionProps would still hold if reader and type changed together.
    // The literals below it pin the actual numbers.
    const auto section = read<doc::section::SectionProps>(json::array());
    EXPECT_EQ(section, doc::section::SectionProps{});
    EXPECT_EQ(section.pageW, 612);
    EXPECT_EQ(section.pageH, 792);
    EXPECT_EQ(section.marginTop, 72);
    EXPECT_EQ(section.columns.count, 1u);
    EXPECT_EQ(section.columns.space, 36);

    // Effects nested in the array form of their record.
    const auto fx =
        read<doc::wordart::TextEffects>(json::array({nullptr, json::array(), json::array(), json::array()}));
    // An empty nested array switches its effect on with that effect's defaults, which is different
    // from leaving the position out. The assertion is fatal because the lines after it dereference
    // all three optionals.
    ASSERT_TRUE(fx.shadow && fx.glow && fx.outline);
    EXPECT_EQ(*fx.shadow, doc::effects::Shadow{});
    EXPECT_EQ(fx.shadow->transparency, 60);
    EXPECT_EQ(fx.shadow->blur, 4);
    EXPECT_EQ(fx.glow->color, (p::Rgb{21, 96, 130}));
    EXPECT_EQ(fx.glow->size, 5);
    // A missing outline colour is black; a null one is no colour.
    EXPECT_EQ(fx.outline->color, (p::Rgb{0, 0, 0}));
    // 0.75 is exactly representable in a float, so plain equality is enough here.
    EXPECT_EQ(fx.outline->width, 0.75f);
    // The outer null fills the first position and the inner array is the outline. Its own null is
    // the colour, and the width, being left out, still becomes 0.75.
    const auto bare = read<doc::wordart::TextEffects>(json::array({nullptr, json::array({nullptr})}));
    ASSERT_TRUE(bare.outline);
    EXPECT_FALSE(bare.outline->color);
    EXPECT_EQ(bare.outline->width, 0.75f);
}

TEST(ArrayForm, PositionsFillMembersInOrder) {
    // Reading the same stop from an array and from named members ties the positions to the order
    // pos, align, leader. Swapping two members would break the equality or fail the read.
    const auto stop = read<p::TabStop>(json::array({72, "right", "dot"}));
    EXPECT_EQ(stop.pos, 72);
    EXPECT_EQ(stop, read<p::TabStop>(json{{"pos", 72}, {"align", "right"}, {"leader", "dot"}}));
    // A stop's kind and leader may be left off: a left stop with no leader.
    for (const json& bare : {json::array({72}), json{{"pos", 72}}})
        EXPECT_EQ(read<p::TabStop>(bare), (p::TabStop{72, p::TabAlign::left, p::TabLeader::none})) << bare.dump();
    EXPECT_EQ(read<p::TabStop>(json::array({72, "right"})), (p::TabStop{72, p::TabAlign::right, p::TabLeader::none}));

    // One element sets the count alone. The spacing of 36, the separator and the widths come from
    // the defaults, just as for an empty array.
    const auto cols = read<doc::section::Columns>(json::array({2}));
    EXPECT_EQ(cols.count, 2u);
    EXPECT_EQ(cols.space, 36);
    EXPECT_FALSE(cols.separator);
    EXPECT_TRUE(cols.widths.empty());

    // Only the first position is required to be present here. Comparing with a Source that has
    // nothing but its tag set shows that no other member was touched.
    const auto source = read<doc::Source>(json::array({"Smith2020"}));
    EXPECT_EQ(source.tag, "Smith2020");
    doc::Source only_tag;
    only_tag.tag = "Smith2020";
    EXPECT_EQ(source, only_tag);

    // The null in the first position counts as a member not given, so the result equals an object
    // that names the font alone. This is how an array reaches a later member without setting the
    // earlier ones.
    const auto chr = read<p::CharProps>(json::array({nullptr, "Aptos"}));
    EXPECT_EQ(chr.font, "Aptos");
    EXPECT_EQ(chr, read<p::CharProps>(json{{"font", "Aptos"}}));

    // A float position takes an integer.
    EXPECT_EQ(read<p::Border>(json::array({"single", 2})).width, 2.0f);
}

// An array that ends before a required member names the record and its full number of positions,
// while one that runs past the end reports its own length. Elements are read before the surplus is
// judged: the five-element border has one too many, yet the error is about "wide" in its second
// position. A null is not the same as leaving a position out: the columns' widths may be missing
// but not null.
TEST(ArrayForm, RefusedArrays) {
    const std::pair<std::string, std::string> cases[] = {
        {failure<doc::Pos>(json::array()), "invalid length 0, expected struct Pos with 3 elements"},
        {failure<doc::Pos>(json::array({"body", json::array({0}), 0, nullptr})),
         "invalid length 4, expected fewer elements in array"},
        {failure<p::TabStop>(json::array()), "invalid length 0, expected struct TabStop with 3 elements"},
        {failure<p::TabStop>(json::array({72, "left", "none", "dot"})),
         "invalid length 4, expected fewer elements in array"},
        {failure<p::NumRef>(json::array({5, 300})), "invalid value: integer `300`, expected u8"},
        {failure<doc::section::Columns>(json::array({2, 36, false, nullptr})),
         "invalid type: null, expected a sequence"},
        {failure<doc::section::Columns>(json::array({2, 36, false, json::array({json::array({200})})})),
         "invalid length 1, expected a tuple of size 2"},
        {failure<doc::Source>(json::array({nullptr})), "invalid type: null, expected a string"},
        // An error in a position wins over the surplus.
        {failure<p::Border>(json::array({"single", "wide", nullptr, 0, 1})),
         "invalid type: string \"wide\", expected f32"},
        // Integer positions take no number written with a fraction.
        {failure<doc::math_edit::MathPos>(json::array({json::array(), 2.0})),
         "invalid type: floating point `2.0`, expected usize"},
        {failure<doc::section::SectionProps>(json("x")), "invalid type: string \"x\", expected struct SectionProps"},
        {failure<doc::math_edit::MathPos>(json(true)), "invalid type: boolean `true`, expected struct MathPos"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

// Only the type is required of a chart; the other five members have defaults, and a null legend
// reads like a missing one. The array order begins with type, categories, series, title, so "T" in
// the fourth position is the title.
TEST(ArrayForm, ChartSpecifications) {
    namespace c = doc::chart;
    const auto pie = read<c::ChartSpec>(json{{"type", "pie"}});
    EXPECT_EQ(pie.type, c::ChartType::pie);
    EXPECT_TRUE(pie.categories.empty() && pie.series.empty() && !pie.title && !pie.legend && !pie.dataLabels);
    EXPECT_EQ(read<c::ChartSpec>(json::array({"pie"})), pie);
    EXPECT_EQ(read<c::ChartSpec>(json{{"type", "line"}, {"legend", nullptr}}).legend, std::nullopt);
    EXPECT_EQ(read<c::ChartSpec>(json{{"type", "line"}, {"legend", "bottom"}}).legend, c::LegendPos::bottom);
    EXPECT_EQ(read<c::ChartSpec>(json::array({"barStacked", json::array({"a"}), json::array(), "T"})).title, "T");

    // Series keep as many values as they were given, missing points included.
    const auto chart =
        read<c::ChartSpec>(json{{"type", "column"},
                                {"categories", {"a"}},
                                {"series", json::array({json::array({"S", json::array({1, nullptr, 2.5})})})}});
    ASSERT_EQ(chart.series.size(), 1u);
    // The null stays in its place as an empty optional, so 2.5 keeps index 2 and does not slide to
    // index 1. Three values under a single category are accepted: the reader does not match the
    // two lengths.
    EXPECT_EQ(chart.series[0].values, (std::vector<std::optional<double>>{1.0, std::nullopt, 2.5}));

    // A missing type is worded by form: the array reports its length, the object the absent field.
    // In nlohmann's brace lists, a list made up of pairs that start with a string becomes an
    // object, so the nested braces after "series" give an array of one object that has values but
    // no name.
    const std::pair<std::string, std::string> cases[] = {
        {failure<c::ChartSpec>(json::array()), "invalid length 0, expected struct ChartSpec with 6 elements"},
        {failure<c::ChartSpec>(json::object()), "missing field `type`"},
        {failure<c::ChartSpec>(json{{"type", "column"}, {"series", {json::array()}}}),
         "invalid length 0, expected struct ChartSeries with 2 elements"},
        {failure<c::ChartSpec>(json{{"type", "column"}, {"series", {{{"values", {1}}}}}}), "missing field `name`"},
        {failure<c::ChartSpec>(json::array({"pie", json::array(), json::array(), nullptr, nullptr, false, 0})),
         "invalid length 7, expected fewer elements in array"},
        {failure<c::ChartSpec>(json{{"type", "column"}, {"dataLabels", "yes"}}),
         "invalid type: string \"yes\", expected a boolean"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
    // Names are matched exactly.
    for (const char* name : {"Pie", " pie"})
        EXPECT_EQ(failure<c::ChartSpec>(json{{"type", name}}).substr(0, 17), "unknown variant `") << name;
    // The first 17 characters end with the opening backtick, so the check does not depend on the
    // name or on the text after it.
    EXPECT_EQ(failure<c::ChartSpec>(json{{"type", "line"}, {"legend", "Bottom"}}).substr(0, 17), "unknown variant `");
}

// The array forms hold the positional members alone: members added to a record since its array
// form was fixed are given by name only, so an array with one element too many is refused, never
// read into a later member.
TEST(ArrayForm, AddedMembersTakeNoPosition) {
    namespace g = doc::graphic;
    // Thirty-seven nulls and then true: snapToGrid is the last position. Inserting or removing a
    // positional member before it would shift the true away from it.
    const json para_full =
        json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true});
    EXPECT_EQ(read<p::ParaProps>(para_full).snapToGrid, true) << "thirty-eight positions";
    json para_over = para_full;
    para_over.push_back(12);
    const json style_full = json::array({"S1", "Style", "paragraph", nullptr, nullptr, nullptr, json::object(),
                                         json::object(), nullptr, false, false, false, false, false, nullptr});
    // If the read fails, a default Style stands in, so the failure shows up as a wrong id.
    EXPECT_EQ(docjson::testing::record_from_value<doc::styles::Style>(style_full).value_or(doc::styles::Style{}).id,
              "S1")
        << "fifteen positions";
    json style_over = style_full;
    style_over.push_back(json::array({"alias"}));
    const json graphic_over = json::array({"ink", json::array(), 1, 1, nullptr, nullptr, nullptr, nullptr});
    // The graphic is in object form but its shape is an array with a tag. The tag is not counted:
    // six elements follow "shape" where five are allowed, and the error is worded differently from
    // that of an untagged record.
    const json shape_over = json{
        {"kind", "ink"},
        {"items",
         json::array({json::array({"shape", json::array({0, 0, 1, 1}), "rectangle", nullptr, nullptr, 0, nullptr})})}};
    const std::pair<std::string, std::string> cases[] = {
        {failure<p::ParaProps>(para_over), "invalid length 39, expected fewer elements in array"},
        {failure<p::Border>(json::array({"single", 1, nullptr, 0, "dotted"})),
         "invalid length 5, expected fewer elements in array"},
        {docjson::testing::record_from_value<doc::styles::Style>(style_over).error().text(),
         "invalid length 16, expected fewer elements in array"},
        {failure<g::Graphic>(graphic_over), "invalid length 8, expected fewer elements in array"},
        {failure<g::Graphic>(shape_over), "invalid length 6, expected 5 elements in sequence"},
        {failure<doc::TextBody>(json::array({"horz", "top", nullptr, nullptr, false, true})),
         "invalid length 6, expected fewer elements in array"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
    // By name the added members are read as before.
    EXPECT_EQ(read<p::Border>(json{{"line", "outset"}}).line, "outset");
    // noWrap can be set by name, while a true in the sixth position of the array form was refused
    // above. The next line fills all five positions a text body has.
    EXPECT_TRUE(read<doc::TextBody>(json{{"noWrap", true}}).noWrap);
    EXPECT_EQ(read<doc::TextBody>(json::array({"vert", "center", 3, nullptr, true})).vert, doc::TextVert::vert);
    // Names a border does not have are skipped with their values.
    EXPECT_EQ(read<p::Border>(json{{"shadow", true}, {"frame", true}, {"colorTheme", {{"name", "accent1"}}}}),
              p::Border{});
}

}  // namespace array_form_test
