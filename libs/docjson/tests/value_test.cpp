// The value form: the same records as in-memory JSON values for commands, and back.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "docjson/value.hpp"
#include "docjson/value_text.hpp"
#include "geom/units.hpp"
#include "value_failure.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;

// JSON objects of the library keep their members sorted by name, so the expected text lists bold,
// color, font and size whatever order the record assigns them in.
TEST(ValueForm, MembersPrintInNameOrderWithWidenedFloats) {
    doc::props::CharProps c;
    c.size = 0.1f;
    c.bold = true;
    c.font = "Aptos";
    c.color = doc::props::TextColor::of({192, 0, 0});
    json v = docjson::to_value(c);
    // The size is a 32-bit float widened to 64 bits before it is written. The float nearest 0.1 is
    // therefore printed with its own digits, 0.10000000149011612, and not rounded back to 0.1.
    EXPECT_EQ(v.dump(), R"({"bold":true,"color":{"Rgb":[192,0,0]},"font":"Aptos","size":0.10000000149011612})");

    doc::props::Border b;
    // JSON has no number for NaN, so the width has to come out as null.
    b.width = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(docjson::to_value(b)["width"].is_null());
    EXPECT_EQ(docjson::to_value(doc::PartKind::textBox), json("textBox"));

    json r = docjson::to_value(doc::resolve::ResolvedChar{});
    // A colour without data is a bare string, while one with data is an object named after its
    // variant, as in {"Rgb":[192,0,0]} above.
    EXPECT_EQ(r["color"], json("Auto"));
    EXPECT_TRUE(r["highlight"].is_null());
    EXPECT_FALSE(r.contains("textEffects"));
    EXPECT_FALSE(r.contains("fontEa"));
    // The East Asian language and the font hint are the run's, not members of the resolved form.
    doc::resolve::ResolvedChar east;
    // Both values are set to something other than the blank record's, so a writer that let them
    // through would show up in the checks below.
    east.langEa = "zh-CN";
    east.fontHint = doc::props::FontHint::eastAsia;
    const json ev = docjson::to_value(east);
    EXPECT_FALSE(ev.contains("langEa")) << ev.dump();
    EXPECT_FALSE(ev.contains("fontHint")) << ev.dump();
    // Equal sizes rule out an additional member under some other name, which the two lookups by
    // name would not notice.
    EXPECT_EQ(ev.size(), r.size());
    json p = docjson::to_value(doc::resolve::ResolvedPara{});
    // A default paragraph still writes its line spacing in full, as a rule and a value, and its
    // tabs as an empty array.
    EXPECT_EQ(p["lineSpacing"].dump(), R"({"rule":"multiple","value":1.0})");
    EXPECT_EQ(p["tabs"], json::array());
}

TEST(ValueForm, RecordsReadBackEqual) {
    // The members chosen cover different kinds of value: a float that is inexact in decimal, an
    // enumerator, a revision number, a string, and a hint whose value is itself called default.
    doc::props::CharProps c;
    c.size = 0.1f;
    c.underline = doc::props::Underline::dotDash;
    c.ins = 3;
    c.lang_ea = "zh-CN";
    c.font_hint = doc::props::FontHint::default_;
    json cv = docjson::to_value(c);
    // A hint set to default is written by name, which keeps it distinct from a hint that was not
    // set.
    EXPECT_EQ(cv["fontHint"], json("default"));
    auto back = docjson::from_value<doc::props::CharProps>(cv);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);

    // The same character properties travel once more inside a paragraph, so the nested path is
    // compared with the record read on its own above.
    doc::para::Paragraph p = doc::para::Paragraph::with_text("Hello", c);
    auto para = docjson::from_value<doc::para::Paragraph>(docjson::to_value(p));
    ASSERT_TRUE(para) << para.error().text();
    EXPECT_EQ(*para, p);

    // What the file gave that the model keeps: the markup a shape was read from and its gradient.
    doc::props::CharProps themed;
    themed.color = doc::props::TextColor::of({1, 2, 3});
    themed.font = "SimSun";
    themed.font_latin = doc::props::LatinFaces{"SimSun", "Times New Roman"};
    // The two Latin faces differ here, so a form that kept a single name, or swapped the two,
    // would not match.
    EXPECT_EQ(docjson::to_value(themed)["fontLatin"].dump(), R"({"ascii":"SimSun","hAnsi":"Times New Roman"})");
    doc::para::obj::Shape shape;
    shape.w = 10;
    doc::fill::Gradient gradient;
    // The second stop ends in 0.5 and the first in 1, and the four focus numbers all differ, so a
    // value lost or put in the wrong place breaks the equality at the end.
    gradient.stops = {{0, {1, 2, 3}, 1}, {100, {4, 5, 6}, 0.5f}};
    gradient.path = doc::fill::GradientPath::circle;
    gradient.focus = {10, 20, 30, 40};
    shape.gradient = base::Shared<doc::fill::Gradient>(gradient);
    doc::para::ShapeSource source;
    source.markup = doc::graphic::Embedded{"<w:drawing/>", {{"rId1", "image", "media/a.png", false}}};
    // The object is assigned while the shape has no source yet. Giving the shape its source first
    // would nest one source inside another.
    source.object = shape;
    shape.source = base::Shared<doc::para::ShapeSource>(std::move(source));
    doc::para::Paragraph kept = doc::para::Paragraph::with_text("a", themed);
    // The text is one letter long, so offset 1 is its end. The shape goes in there first and the
    // field at offset 0 second; the other way round, the field would shift the letter and offset 1
    // would no longer mean the end of the text.
    ASSERT_TRUE(kept.insert_object(1, shape, themed));
    ASSERT_TRUE(kept.insert_object(0, doc::para::obj::Field{"PAGE", "1", false, false, ""}, themed));
    json kv = docjson::to_value(kept);
    auto kback = docjson::from_value<doc::para::Paragraph>(kv);
    // Reading must succeed before the result is dereferenced, hence an assertion that stops the
    // test and prints the error's text.
    ASSERT_TRUE(kback) << kback.error().text();
    EXPECT_EQ(*kback, kept);
    // Whether a field or field start came as a simple field, and the markup a picture or group was
    // read from, are no members of these objects: read, they are skipped.
    const std::pair<const char*, const char*> skipped[] = {
        {R"({"type": "field", "instr": "PAGE", "result": "1", "locked": false, "simple": true})", "simple"},
        {R"({"type": "fieldStart", "instr": "TOC", "locked": true, "simple": true})", "simple"},
        {R"({"type": "image", "media": "a.png", "w": 1, "h": 1, "source": {"markup": {}, "image": {}}})", "source"},
        {R"({"type": "group", "w": 1, "h": 1, "ch_w": 1, "ch_h": 1, "children": [], "source": {"markup": {}}})",
         "source"},
    };
    // Each form is read twice, with the additional member and with it erased. Equal results show
    // that the member left no trace in the object, and the check on the written form shows that it
    // does not come back out.
    for (const auto& [form, member] : skipped) {
        auto o = docjson::from_value<doc::para::InlineObject>(json::parse(form));
        ASSERT_TRUE(o) << form << ": " << o.error().text();
        EXPECT_FALSE(docjson::to_value(*o).contains(member)) << form;
        json plain = json::parse(form);
        plain.erase(member);
        auto want = docjson::from_value<doc::para::InlineObject>(plain);
        ASSERT_TRUE(want) << form;
        EXPECT_EQ(*o, *want) << form;
    }

    // The markup a table style was read with is no member of a style: read, it is skipped.
    doc::styles::Style table;
    table.id = "Grid";
    table.kind = doc::styles::StyleKind::table;
    table.table = doc::styles::TableStyleParts{};
    // One part is filled in, so that the comparison at the end covers a table style with content
    // and not just an empty set of parts.
    table.table->headerFill = doc::props::Rgb{1, 2, 3};
    json tv = docjson::testing::record_value(table);
    // This check has to come before the next statement, which itself adds a member of that name to
    // the value.
    EXPECT_FALSE(tv.contains("source")) << tv.dump();
    tv["source"] = json::parse(R"({"xml": "<w:tblStylePr w:type=\"nwCell\"/>", "ownChr": {"bold": true}})");
    auto tback = docjson::testing::record_from_value<doc::styles::Style>(tv);
    ASSERT_TRUE(tback) << tback.error().text();
    EXPECT_EQ(*tback, table);

    // Other names, automatic updating, unhiding marks and a lone list level are no members of a
    // style: read, they are skipped.
    doc::styles::Style quote;
    quote.id = quote.name = "Quote";
    json qv = docjson::testing::record_value(quote);
    // Merging adds these members to the written style and leaves the style's own members as they
    // were, so the value still describes the same style.
    qv.update(json::parse(
        R"({"aliases": "Q", "autoRedefine": true, "unhideWhenUsed": true, "hiddenAlways": true, "listLevelOnly": 2})"));
    auto qback = docjson::testing::record_from_value<doc::styles::Style>(qv);
    ASSERT_TRUE(qback) << qback.error().text();
    EXPECT_EQ(*qback, quote);

    doc::section::SectionProps s;
    // Each column is a pair, written as an array of two numbers and not as an object with names.
    // Whole floats keep their fraction, so 200 prints as 200.0.
    s.columns.widths = {{200, 36}, {150, 0}};
    json sv = docjson::to_value(s);
    EXPECT_EQ(sv["columns"]["widths"].dump(), "[[200.0,36.0],[150.0,0.0]]");
    auto sback = docjson::from_value<doc::section::SectionProps>(sv);
    ASSERT_TRUE(sback);
    EXPECT_EQ(*sback, s);
}

TEST(ValueForm, ReadingFailuresCarryNoPosition) {
    // In the library's brace syntax a list of pairs that begin with a string becomes an object, so
    // this is {"bold":1}. A number is not taken as a boolean, not even 0 or 1.
    auto bad = docjson::from_value<doc::props::CharProps>(json{{"bold", 1}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(), "invalid type: integer `1`, expected a boolean");
    auto tabs = docjson::from_value<doc::props::TabStop>(json::array());
    ASSERT_FALSE(tabs);
    // The message names the full count of three elements, although two are enough, as the pair
    // below shows.
    EXPECT_EQ(tabs.error().text(), "invalid length 0, expected struct TabStop with 3 elements");
    // Line spacing is an object with a rule and a value. A bare number is not accepted as a
    // shorthand for a multiple.
    auto spacing = docjson::from_value<doc::props::LineSpacing>(json(2));
    ASSERT_FALSE(spacing);
    EXPECT_EQ(spacing.error().text(), "invalid type: integer `2`, expected adjacently tagged enum LineSpacing");
    // These braces hold no pairs, so the value is the array [72,"center"]. The third element, the
    // leader, may be left out and then reads as none.
    auto pair = docjson::from_value<doc::props::TabStop>(json{72, "center"});
    ASSERT_TRUE(pair) << pair.error().text();
    EXPECT_EQ(pair->leader, doc::props::TabLeader::none);
    auto triple = docjson::from_value<doc::props::TabStop>(json{72, "center", "dot"});
    ASSERT_TRUE(triple);
    EXPECT_EQ(triple->align, doc::props::TabAlign::center);
}

// A 32-bit float of a parsed value is rounded once from the 64-bit number the value holds; the
// text of a document is rounded once from its decimal. 1 + 2^-24 lies halfway between two floats:
// as a 64-bit number it rounds to the even one, 1, while its shortest decimal lies just above it.
TEST(ValueForm, FloatsRoundFromTheValuesNumber) {
    // The sum is exact in 64 bits. The neighbouring floats are 1 and 1 + 2^-23, about 1.00000012,
    // and the shortest decimal of the sum is 1.0000000596046448.
    const double halfway = 1.0 + std::ldexp(1.0, -24);
    auto value = docjson::from_value<doc::props::CharProps>(json{{"size", halfway}});
    ASSERT_TRUE(value) << value.error().text();
    // Going through the decimal text would give the upper neighbour, about 1.00000012, so this
    // equality tells the two ways of rounding apart.
    EXPECT_EQ(*value->size, 1.0f);
    // The same number goes in as an array element, since members of objects and elements of arrays
    // must round alike.
    auto list = docjson::from_value<doc::props::TabStop>(json{halfway, "left", "none"});
    ASSERT_TRUE(list) << list.error().text();
    EXPECT_EQ(list->pos, 1.0f);
    auto text = docjson::from_value<doc::props::CharProps>(json{{"size", 2.5}});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text->size, 2.5f);
    // An integer is accepted where a float is expected: 7 reads as 7.0.
    auto whole = docjson::from_value<doc::props::CharProps>(json{{"size", 7}});
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole->size, 7.0f);
    // A magnitude past the 32-bit range is refused, not kept as an infinite size or indent.
    for (double beyond : {1e300, -1e39}) {
        // The largest finite 32-bit float is about 3.4e38. The value 1e300 lies far past it and
        // -1e39 just past it on the negative side, so both signs are covered.
        auto refused = docjson::from_value<doc::props::ParaProps>(json{{"indentLeft", beyond}});
        ASSERT_FALSE(refused) << beyond;
        EXPECT_EQ(refused.error().text(), "number out of range") << beyond;
    }
    // The range is checked for section properties as well, not just for those of a paragraph.
    auto page = docjson::from_value<doc::section::SectionProps>(json{{"pageW", 1e39}});
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error().text(), "number out of range");
}

// A tracked change of section properties and a text fill, as objects and as arrays: the members
// each needs, the defaults of the others, and the refusals in the order they are judged.
TEST(ValueForm, ChangeRecordsAndTextFillsReadFromObjectsAndArrays) {
    // A change is read as the `fmtChange` of section properties.
    auto read_change =
        [](const json& v) -> std::expected<doc::props::PropChange<doc::section::SectionProps>, std::string> {
        // The change is wrapped as {"fmtChange": v}, so it is read where it occurs in a document.
        // A null there could read as no change at all, which the lambda reports as an error of its
        // own to keep the dereference below valid.
        auto props = docjson::from_value<doc::section::SectionProps>(json{{"fmtChange", v}});
        if (!props) return std::unexpected(props.error().message);
        if (!props->fmtChange) return std::unexpected(std::string("no change"));
        return *props->fmtChange;
    };
    struct Refusal {
        const char* what;
        json value;
        std::string message;
    };
    // Elements of an array are read before its length is judged: ["x"] fails on the string, not on
    // having one element. Members of an object are read in name order, so with both wrong the old
    // properties fail before the revision. Absent members are reported in declared order instead:
    // an empty object lacks `rev` first.
    const Refusal changes[] = {
        {"no element", json::array(), "invalid length 0, expected struct PropChange with 2 elements"},
        {"the revision alone", json::array({5}), "invalid length 1, expected struct PropChange with 2 elements"},
        {"a bad revision before the length", json::array({"x"}), "invalid type: string \"x\", expected u32"},
        {"three elements", json::array({5, json::object(), 1}), "invalid length 3, expected fewer elements in array"},
        {"neither member", json::object(), "missing field `rev`"},
        {"no old properties", json{{"rev", 1}}, "missing field `old`"},
        {"old sorts before rev", json{{"rev", "x"}, {"old", 3}},
         "invalid type: integer `3`, expected struct SectionProps"},
        {"a negative revision", json{{"rev", -1}, {"old", json::object()}},
         "invalid value: integer `-1`, expected u32"},
        {"a revision past 32 bits", json{{"rev", 4294967296}, {"old", json::object()}},
         "invalid value: integer `4294967296`, expected u32"},
        {"a string", json("x"), "invalid type: string \"x\", expected struct PropChange"},
    };
    for (const Refusal& r : changes) {
        auto read = read_change(r.value);
        ASSERT_FALSE(read) << r.what;
        EXPECT_EQ(read.error(), r.message) << r.what;
    }
    // 4294967295 is 2^32 - 1, the largest revision that fits; one more is refused above. The
    // unknown member `note` is skipped.
    auto widest = read_change(json{{"rev", 4294967295u}, {"old", json::object()}, {"note", "x"}});
    ASSERT_TRUE(widest) << widest.error();
    EXPECT_EQ(widest->rev, 4294967295u);
    // In an array the revision comes first and the old properties second, the declared order and
    // not the order of names.
    auto by_place = read_change(json::array({7, json{{"landscape", true}}}));
    ASSERT_TRUE(by_place) << by_place.error();
    EXPECT_EQ(by_place->rev, 7u);
    EXPECT_TRUE(by_place->old.landscape);

    using doc::wordart::TextFill;
    // The colour is produced by the writer, so these cases do not depend on how a colour is laid
    // out.
    const json orange = docjson::to_value(doc::props::Rgb{255, 128, 0});
    // The last number is compared as the transparency of a solid fill and as the angle of a
    // gradient. For no fill it is not looked at.
    struct Fill {
        const char* what;
        json value;
        TextFill::Kind kind;
        float transparency_or_angle;
    };
    // In an array the tag comes first and the variant's own values follow. A transparency or angle
    // left out reads as 0. With the type `none` the other members are not read, so a colour of 5,
    // which is no colour, does no harm.
    const Fill fills[] = {
        {"a solid fill of a colour only", json{{"type", "solid"}, {"color", orange}}, TextFill::Kind::solid, 0},
        {"the same as an array", json::array({"solid", orange}), TextFill::Kind::solid, 0},
        {"a solid fill with its transparency", json::array({"solid", orange, 0.25}), TextFill::Kind::solid, 0.25f},
        {"no fill as an array", json::array({"none"}), TextFill::Kind::none, 0},
        {"no fill with other members", json{{"type", "none"}, {"color", 5}}, TextFill::Kind::none, 0},
        {"a gradient without an angle", json{{"type", "gradient"}, {"stops", json::array()}}, TextFill::Kind::gradient,
         0},
        {"a gradient with one", json::array({"gradient", json::array(), 30}), TextFill::Kind::gradient, 30},
    };
    // A fill is read as the `fill` of text effects.
    auto read_fill = [](const json& v) -> std::expected<TextFill, std::string> {
        // The fill is wrapped as {"fill": v}, and an absent fill becomes an error, in the same way
        // as for a change above.
        auto effects = docjson::from_value<doc::wordart::TextEffects>(json{{"fill", v}});
        if (!effects) return std::unexpected(effects.error().message);
        if (!effects->fill) return std::unexpected(std::string("no fill"));
        return *effects->fill;
    };
    for (const Fill& f : fills) {
        auto read = read_fill(f.value);
        ASSERT_TRUE(read) << f.what << ": " << read.error();
        EXPECT_EQ(read->kind(), f.kind) << f.what;
        // The colour and transparency belong to the solid kind alone, so they are looked at just
        // for cases that expect it; the same holds for the angle of a gradient below.
        if (f.kind == TextFill::Kind::solid) {
            EXPECT_EQ(read->as<TextFill::Solid>()->color, (doc::props::Rgb{255, 128, 0})) << f.what;
            EXPECT_EQ(read->as<TextFill::Solid>()->transparency, f.transparency_or_angle) << f.what;
        }
        if (f.kind == TextFill::Kind::gradient) {
            EXPECT_EQ(read->as<TextFill::Gradient>()->angle, f.transparency_or_angle) << f.what;
        }
    }
    // Lengths in these messages leave out the tag: ["none", 1] has length 1 and ["gradient", [],
    // 1, 2] has length 3. An empty array has no tag to read, so it fails like an object without
    // `type` and not on its length.
    const Refusal bad_fills[] = {
        {"a bare name", json("none"), "invalid type: string \"none\", expected internally tagged enum TextFill"},
        {"no tag", json{{"color", orange}}, "missing field `type`"},
        {"an empty array", json::array(), "missing field `type`"},
        {"a capital letter", json{{"type", "Solid"}, {"color", orange}},
         "unknown variant `Solid`, expected one of `none`, `solid`, `gradient`"},
        {"a tag that is no string", json::array({3}), "invalid type: integer `3`, expected variant identifier"},
        {"no fill with an element", json::array({"none", 1}), "invalid length 1, expected 0 elements in sequence"},
        {"a solid fill without colour", json::array({"solid"}),
         "invalid length 0, expected struct variant TextFill::Solid with 2 elements"},
        {"a gradient without stops", json::array({"gradient"}),
         "invalid length 0, expected struct variant TextFill::Gradient with 2 elements"},
        {"a gradient of three elements", json::array({"gradient", json::array(), 1, 2}),
         "invalid length 3, expected 2 elements in sequence"},
        {"a solid object without colour", json{{"type", "solid"}}, "missing field `color`"},
        {"a transparency that is a string", json{{"type", "solid"}, {"color", orange}, {"transparency", "x"}},
         "invalid type: string \"x\", expected f32"},
    };
    // The whole message is compared, not just its start, so a change of wording in the reader
    // shows up here.
    for (const Refusal& r : bad_fills) {
        auto read = read_fill(r.value);
        ASSERT_FALSE(read) << r.what;
        EXPECT_EQ(read.error(), r.message) << r.what;
    }
}

TEST(ValueForm, PositionsWrite) {
    using doc::Path, doc::Pos, doc::StoryRef;
    // Members appear in name order, off, path, story, though the record is built as story, path,
    // offset. The main story is a bare string, while a part needs its number and becomes an
    // object.
    EXPECT_EQ(docjson::to_value(Pos{StoryRef::Body(), Path{0}, 5}).dump(), R"({"off":5,"path":[0],"story":"body"})");
    EXPECT_EQ(docjson::to_value(Pos{StoryRef::Part(3), Path{1, 0, 2, 0}, 0}).dump(),
              R"({"off":0,"path":[1,0,2,0],"story":{"part":3}})");
    // Each step of this path is a pair of numbers, so the path is an array of arrays and not the
    // flat list of a document position.
    doc::math_edit::MathPos m{{{0, 1}, {2, 0}}, 3};
    EXPECT_EQ(docjson::to_value(m).dump(), R"({"off":3,"path":[[0,1],[2,0]]})");
    EXPECT_EQ(docjson::to_value(geom::Unit(geom::Unit::picas)), json("picas"));
}

// A story is "body" or a one-member object; a path is an array of unsigned 32-bit indices, read
// as given. Failures from a value carry no position.
// Each value fails to read as T with its message, which carries no position.
template <class T, std::size_t N>
void expect_faults(const std::pair<const char*, const char*> (&cases)[N]) {
    for (const auto& [in, message] : cases) {
        auto got = docjson::from_value<T>(json::parse(in));
        // An assertion of this kind returns from the helper alone. The cases after the failed one
        // are skipped, but the calling test goes on with its next statement.
        ASSERT_FALSE(got) << in;
        EXPECT_EQ(got.error().text(), message) << in;
    }
}

TEST(ValueForm, StoriesAndPathsRead) {
    using doc::Path, doc::StoryRef;
    // The object form with null is another spelling of the bare "body". Any other value under that
    // name is refused, as the first fault below shows.
    EXPECT_EQ(docjson::from_value<StoryRef>(json::parse(R"({"body": null})")), StoryRef::Body());
    EXPECT_EQ(docjson::from_value<StoryRef>(json::parse(R"({"part": 0})")), StoryRef::Part(0));
    // Part numbers run over the full unsigned 32-bit range, and 4294967295 is its last value.
    // Nothing is checked against a document, since none is given.
    EXPECT_EQ(docjson::from_value<StoryRef>(json::parse(R"({"part": 4294967295})")), StoryRef::Part(4294967295u));
    EXPECT_EQ(docjson::from_value<Path>(json::parse("[]")), Path{});
    EXPECT_EQ(docjson::from_value<Path>(json::parse("[0, 1]")), (Path{0, 1}));
    // Numbers are judged by their kind as well as their value: 3.0 is whole but still a floating
    // point number, so it is no part number. Names are matched with their case.
    const std::pair<const char*, const char*> story_faults[] = {
        {R"({"body": 0})", "invalid type: integer `0`, expected unit"},
        {R"({"part": 3.0})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"part": "3"})", R"(invalid type: string "3", expected u32)"},
        {R"("PART")", "unknown variant `PART`, expected `body` or `part`"},
        {"null", "invalid type: null, expected string or map"},
        {"1", "invalid type: integer `1`, expected string or map"},
        {"[]", "invalid type: sequence, expected string or map"},
    };
    expect_faults<StoryRef>(story_faults);
    // A path has no text shorthand, and an empty object is not taken for an empty path.
    const std::pair<const char*, const char*> path_faults[] = {
        {R"("0/1/2")", R"(invalid type: string "0/1/2", expected a sequence)"},
        {"{}", "invalid type: map, expected a sequence"},
        {"[1, -1]", "invalid value: integer `-1`, expected u32"},
    };
    expect_faults<Path>(path_faults);
}

TEST(ValueForm, PositionsRead) {
    using doc::Path, doc::Pos, doc::StoryRef;
    // A case holds either the position wanted or, with no position, the exact error. For cases
    // that read, the error is left empty and is not looked at.
    struct Case {
        const char* in;
        std::optional<Pos> want;
        const char* error;
    };
    // The position needs all three members, in an object as in an array. Absent ones are reported
    // in declared order: {"off": 3} lacks both others and names `story` first. A story given as
    // the bare name "part" fails because that variant needs its number.
    const Case cases[] = {
        {R"({"story": "body", "path": [0], "off": 5})", Pos{StoryRef::Body(), Path{0}, 5}, ""},
        {R"(["body", [2, 0, 1, 0], 7])", Pos{StoryRef::Body(), Path{2, 0, 1, 0}, 7}, ""},
        {R"([{"part": 3}, [0], 0])", Pos{StoryRef::Part(3), Path{0}, 0}, ""},
        {R"({"story": {"body": null}, "path": [], "off": 0, "other": 1})", Pos{StoryRef::Body(), Path{}, 0}, ""},
        {R"(["body", [0]])", std::nullopt, "invalid length 2, expected struct Pos with 3 elements"},
        {R"(["body", [0], 1, 2])", std::nullopt, "invalid length 4, expected fewer elements in array"},
        {R"("body")", std::nullopt, R"(invalid type: string "body", expected struct Pos)"},
        {R"({"story": "part", "path": [0], "off": 0})", std::nullopt,
         "invalid type: unit variant, expected newtype variant"},
        {R"({"story": "Body", "path": [0], "off": 0})", std::nullopt,
         "unknown variant `Body`, expected `body` or `part`"},
        {R"({"story": {"body": 1}, "path": [0], "off": 0})", std::nullopt, "invalid type: integer `1`, expected unit"},
        {R"({"story": 1, "path": [0], "off": 0})", std::nullopt, "invalid type: integer `1`, expected string or map"},
        {R"({"story": {}, "path": [0], "off": 0})", std::nullopt, "invalid value: map, expected map with a single key"},
        {R"({"story": {"body": null, "part": 1}, "path": [0], "off": 0})", std::nullopt,
         "invalid value: map, expected map with a single key"},
        // Members are read in name order: "off" fails before "story".
        {R"({"story": 5, "off": -1, "path": [0]})", std::nullopt, "invalid value: integer `-1`, expected usize"},
        {R"({"story": "body", "path": [-1], "off": 0})", std::nullopt, "invalid value: integer `-1`, expected u32"},
        {R"({"off": 3})", std::nullopt, "missing field `story`"},
        {R"({"story": "body", "off": 3})", std::nullopt, "missing field `path`"},
        {R"({"story": {"part": -1}, "path": [0], "off": 0})", std::nullopt,
         "invalid value: integer `-1`, expected u32"},
        {R"({"story": {"part": 4294967296}, "path": [0], "off": 0})", std::nullopt,
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"story": "body", "path": "0", "off": 0})", std::nullopt,
         R"(invalid type: string "0", expected a sequence)"},
        {R"({"story": "body", "path": [0]})", std::nullopt, "missing field `off`"},
    };
    for (const auto& c : cases) {
        auto got = docjson::from_value<Pos>(json::parse(c.in));
        // Whether a position is wanted decides which half of the case is compared. The failed
        // read's text is put in the message, so a broken case explains itself.
        if (c.want) {
            ASSERT_TRUE(got) << c.in << ": " << got.error().text();
            EXPECT_EQ(*got, *c.want) << c.in;
        } else {
            ASSERT_FALSE(got) << c.in;
            EXPECT_EQ(got.error().text(), c.error) << c.in;
        }
    }
    // The outer array is the record itself: its first element is the path, here the single step
    // [1, 2], and its second is the offset 4.
    auto m = docjson::from_value<doc::math_edit::MathPos>(json::parse(R"([[[1, 2]], 4])"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (doc::math_edit::MathPos{{{1, 2}}, 4}));
    // Unlike a document position, this one has a default for its path and its offset, so an empty
    // object and an empty array both read as the default record.
    for (const char* start : {"{}", "[]"}) {
        auto top = docjson::from_value<doc::math_edit::MathPos>(json::parse(start));
        ASSERT_TRUE(top) << start << ": " << top.error().text();
        EXPECT_EQ(*top, doc::math_edit::MathPos{}) << start;
    }
    struct MathCase {
        const char* in;
        const char* error;
    };
    // A step must have exactly two elements, and too few and too many have different messages. Its
    // indices are unsigned: -1 is refused as `usize`, where the steps of a document path say
    // `u32`.
    const MathCase math_errors[] = {
        {R"({"path": [[0]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"path": [[0, 1, 2]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"path": [[0, -1]]})", "invalid value: integer `-1`, expected usize"},
        {R"([[], 0, 1])", "invalid length 3, expected fewer elements in array"},
        {R"({"path": 3})", "invalid type: integer `3`, expected a sequence"},
    };
    for (const auto& c : math_errors) {
        auto bad = docjson::from_value<doc::math_edit::MathPos>(json::parse(c.in));
        ASSERT_FALSE(bad) << c.in;
        EXPECT_EQ(bad.error().text(), c.error) << c.in;
    }
    auto story = docjson::from_value<StoryRef>(json::parse(R"({"part": 9})"));
    ASSERT_TRUE(story);
    EXPECT_EQ(*story, StoryRef::Part(9));
    auto path = docjson::from_value<Path>(json::parse("[1, 0, 0, 3]"));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (Path{1, 0, 0, 3}));
}

TEST(ValueForm, UnitNames) {
    auto cm = docjson::from_value<geom::Unit>(json("centimeters"));
    ASSERT_TRUE(cm);
    EXPECT_EQ(*cm, geom::Unit::centimeters);
    // Unit names are matched with their case, so the capital letter alone makes this one unknown.
    // The message lists the accepted names.
    auto bad = docjson::from_value<geom::Unit>(json("Inches"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(),
              "unknown variant `Inches`, expected one of `inches`, `centimeters`, `millimeters`, `points`, `picas`");
}

}  // namespace

namespace {

// Command results as the control channel sends them: one line, members in byte order of their
// names, floats in the 64-bit number text of the document form.
TEST(ValueText, FloatsUseTheDocumentNumberText) {
    struct Case {
        json value;
        const char* text;
    };
    // The pairs around each threshold show where the text changes form: 0.00001 is still written
    // out while 0.0000025 becomes 2.5e-6, and 1e15 is written out while 1e16 becomes 1e+16. A
    // positive exponent carries its sign. Whole floats keep ".0", which sets 12.0 apart from an
    // integer. 18446744073709551615 is 2^64 - 1 and must not pass through a float, which would
    // lose its last digits.
    const Case cases[] = {
        {json(0.00001), "0.00001"},
        {json(0.0000025), "2.5e-6"},
        {json(1e15), "1000000000000000.0"},
        {json(1e16), "1e+16"},
        {json(12.0), "12.0"},
        {json(-0.5), "-0.5"},
        {json(0.0), "0.0"},
        {json(static_cast<double>(0.1f)), "0.10000000149011612"},
        {json(std::numeric_limits<double>::infinity()), "null"},
        {json(std::numeric_limits<double>::quiet_NaN()), "null"},
        {json(-3), "-3"},
        {json(18446744073709551615ull), "18446744073709551615"},
        {json(nullptr), "null"},
        {json::array(), "[]"},
        {json::object(), "{}"},
    };
    // The library's own dump serves just as the label of a failed case. Its text can differ from
    // the expected one, since it writes 0.00001 as 1e-05.
    for (const auto& c : cases) EXPECT_EQ(docjson::value_text(c.value), c.text) << c.value.dump();
}

TEST(ValueText, NestedValuesAndStringsMatchTheLibraryBytes) {
    // Names sort by byte, so the capital B comes before a and b. The small number inside the
    // object shows that nested floats use the same number text as single ones.
    json v = {{"b", {1, 2.5, "x"}}, {"B", {{"z", true}, {"a", false}}}, {"a", 1e-7}};
    EXPECT_EQ(docjson::value_text(v), R"({"B":{"a":false,"z":true},"a":1e-7,"b":[1,2.5,"x"]})");

    // Escapes, non-ASCII text and invalid bytes come out as the JSON library writes them.
    for (std::string s : {std::string("q\"uote\\ tab\t nl\n \x01"), std::string("caf\xc3\xa9 \xe2\x82\xac"),
                          std::string("bad \xff\xfe end"), std::string("cut \xe2\x82")}) {
        // The string is used as the name and as the value, so one comparison covers the escaping
        // of both.
        json o = {{s, s}};
        // The arguments ask for one line, non-ASCII characters left as they are, and invalid bytes
        // replaced. With its default handler the library would throw on the last two strings
        // instead; the final one ends after two of the three bytes of a euro sign.
        EXPECT_EQ(docjson::value_text(o), o.dump(-1, ' ', false, json::error_handler_t::replace));
    }
}

}  // namespace

namespace {

// Shape effects: every member of a shadow and a glow has its default, values are taken unchanged,
// and kinds, repeated members and array lengths are checked.
TEST(ValueForm, ShapeEffectsReadWithDefaultsAndCheckOnlyKinds) {
    using quirewell::doc::effects::Glow, quirewell::doc::effects::Shadow, quirewell::doc::effects::ShapeEffects;
    // The text is parsed to a value first, so what is tested is the reading of the value form and
    // not of document text.
    auto read = [](const char* text) { return docjson::from_value<ShapeEffects>(json::parse(text)); };

    // An empty object makes the effect present with all its defaults, which is not the same as
    // leaving it out. The unknown member `offset` is skipped.
    auto defaults = read(R"({"shadow": {}, "glow": {}, "offset": 3})");
    ASSERT_TRUE(defaults) << defaults.error().text();
    EXPECT_EQ(defaults->shadow, Shadow{});
    // The defaults are also spelled out as numbers, because the comparison with a fresh Shadow
    // would still hold if the defaults in the type changed.
    EXPECT_EQ(defaults->shadow->transparency, 60);
    EXPECT_EQ(defaults->shadow->blur, 4);
    EXPECT_EQ(defaults->shadow->distance, 3);
    EXPECT_EQ(defaults->shadow->angle, 45);
    EXPECT_EQ(defaults->glow, Glow{});
    EXPECT_EQ(defaults->glow->color, (doc::props::Rgb{21, 96, 130}));
    EXPECT_FALSE(defaults->softEdge);

    // For a whole effect null means absent, so this equals a record with nothing set. Null for a
    // member inside an effect is refused, as the faults below show.
    auto none = read(R"({"shadow": null, "softEdge": null})");
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, quirewell::doc::effects::ShapeEffects{});
    auto zero = read(R"({"softEdge": 0})");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->softEdge, 0.0f) << "a radius of 0 is present";
    // By place the elements are shadow, glow and soft edge, and null stands for an effect left
    // out.
    auto soft = read("[null, null, 2.5]");
    ASSERT_TRUE(soft);
    EXPECT_FALSE(soft->shadow);
    EXPECT_EQ(soft->softEdge, 2.5f);

    // No range is applied: 400 degrees is not turned into 40, and a negative blur is not raised to
    // 0. A colour may also be given as six hex digits, and members not named keep their defaults.
    auto unchanged = read(R"({"shadow": {"angle": 400, "blur": -2}, "glow": {"color": "FF0000"}})");
    ASSERT_TRUE(unchanged) << unchanged.error().text();
    EXPECT_EQ(unchanged->shadow->angle, 400);
    EXPECT_EQ(unchanged->shadow->blur, -2);
    EXPECT_EQ(unchanged->glow->color, (doc::props::Rgb{255, 0, 0}));
    EXPECT_EQ(unchanged->glow->size, 5);
    EXPECT_EQ(unchanged->glow->transparency, 60);

    // An array may stop early. Here it gives the colour and the transparency, and the blur and
    // what follows keep their defaults.
    auto short_shadow = read(R"({"shadow": [[255, 0, 0], 10]})");
    ASSERT_TRUE(short_shadow) << short_shadow.error().text();
    EXPECT_EQ(short_shadow->shadow->color, (doc::props::Rgb{255, 0, 0}));
    EXPECT_EQ(short_shadow->shadow->transparency, 10);
    EXPECT_EQ(short_shadow->shadow->blur, 4);

    // An empty message means that just the failure is checked and not its wording. The shadow with
    // seven elements has one more than the record takes.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"shadow": {"rotWithShape": 1}})", "invalid type: integer `1`, expected a boolean"},
        {R"({"shadow": {"distance": "3"}})", "invalid type: string \"3\", expected f32"},
        {R"({"shadow": {"color": null}})", ""},
        {R"({"glow": {"color": null}})", ""},
        {R"({"glow": {"size": null}})", ""},
        {R"({"shadow": [[0, 0, 0], 60, 4, 3, 45, false, 1]})", ""},
        {R"({"shadow": 5})", "invalid type: integer `5`, expected struct Shadow"},
        {R"({"glow": "x"})", "invalid type: string \"x\", expected struct Glow"},
        {"true", "invalid type: boolean `true`, expected struct ShapeEffects"},
        {"[null, null, null, null]", ""},
    };
    for (const auto& [text, message] : bad) {
        auto e = read(text);
        ASSERT_FALSE(e) << text;
        if (*message) {
            EXPECT_EQ(e.error().message, message) << text;
        }
    }
}

}  // namespace
