// Optional members of the records: the literal null reads as absent, everything else goes to the
// member's own reader, from the JSON text and from a command's parsed value alike.
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;

// The document's default character and paragraph properties, read from the JSON text.
std::expected<doc::Document, std::string> with_defaults(const std::string& chr, const std::string& para = "") {
    // The arguments are member lists without their braces: `"size": 12` becomes `{"styles":
    // {"defaultChr": {"size": 12}}}`. An empty `para` leaves `defaultPara` out altogether instead
    // of writing an empty object.
    std::string text = R"({"styles": {"defaultChr": {)" + chr + "}";
    if (!para.empty()) text += R"(, "defaultPara": {)" + para + "}";
    auto d = docjson::document_from_json(text + "}}");
    if (!d) return std::unexpected(d.error().message);
    // The result has another error type than `d`, so a new `expected` is built; the move spares a
    // copy of the whole document.
    return std::move(*d);
}

TEST(OptionalMembers, NullInTheTextIsAbsentAndEverythingElseIsAValue) {
    // Each row states both members, so a row that sets one also checks that the other stays
    // absent.
    struct Case {
        std::string member;
        std::optional<float> size;
        std::optional<bool> bold;
    };
    // The rows with odd spacing put whitespace before the colon, around the literal and before the
    // closing brace. `1.5e1` reads as 15, and `false` and 0 must come back as set values, distinct
    // from absent.
    const Case cases[] = {
        {R"("size": null)", std::nullopt, std::nullopt},
        {R"("size":null)", std::nullopt, std::nullopt},
        {"\"size\" :\r\n\t null \n", std::nullopt, std::nullopt},
        {R"("size": 12)", 12.0f, std::nullopt},
        {R"("size": 12.5)", 12.5f, std::nullopt},
        {R"("size": 1.5e1)", 15.0f, std::nullopt},
        {R"("bold": false)", std::nullopt, false},
        {R"("bold": null, "size": 0)", 0.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        auto d = with_defaults(c.member);
        ASSERT_TRUE(d) << c.member << ": " << d.error();
        // Optional is compared with optional, so a size of 0 does not match a missing one.
        EXPECT_EQ(d->styles.defaultChr.size, c.size) << c.member;
        EXPECT_EQ(d->styles.defaultChr.bold, c.bold) << c.member;
    }
    // An empty text and an empty list are values, not absent.
    auto d = with_defaults(R"("style": "")", R"("tabs": [])");
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->styles.defaultChr.style, std::optional<std::string>(""));
    ASSERT_TRUE(d->styles.defaultPara.tabs);
    EXPECT_TRUE(d->styles.defaultPara.tabs->empty());
    // The first argument is empty, which gives `"defaultChr": {}`; only the paragraph side is
    // under test here.
    auto none = with_defaults("", R"("tabs": null)");
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(none->styles.defaultPara.tabs);
}

TEST(OptionalMembers, WhatIsNotTheLiteralNullFailsWithItsReadersError) {
    struct Case {
        std::string chr, para;
        std::string message;
    };
    // A lowercase `n` commits the reader to the literal, hence `expected ident` for `nul` and
    // `nulx`, while a capital `N` starts no value at all. In `nullx` the literal is complete and
    // the stray `x` stands where a comma or brace must follow. For u8 members `1.0` is refused by
    // its written form, although its value is whole.
    const Case cases[] = {
        // The literal itself, cut short, misspelt or followed by more letters.
        {R"("bold": nul)", "", "expected ident"},
        {R"("bold": nulx)", "", "expected ident"},
        {R"("bold": Null)", "", "expected value"},
        {R"("bold": NULL)", "", "expected value"},
        {R"("bold": nullx)", "", "expected `,` or `}`"},
        // The readers of plain values.
        {R"("size": "12")", "", "invalid type: string \"12\", expected f32"},
        {R"("size": true)", "", "invalid type: boolean `true`, expected f32"},
        {R"("bold": 1)", "", "invalid type: integer `1`, expected a boolean"},
        {R"("style": 5)", "", "invalid type: integer `5`, expected a string"},
        {"", R"("outlineLevel": 256)", "invalid value: integer `256`, expected u8"},
        {"", R"("outlineLevel": -1)", "invalid value: integer `-1`, expected u8"},
        {"", R"("outlineLevel": 1.0)", "invalid type: floating point `1.0`, expected u8"},
        {"", R"("tabs": {})", "invalid type: map, expected a sequence"},
    };
    for (const Case& c : cases) {
        // Each row fills only one of the two fragments, so the error can come from that side
        // alone.
        auto d = with_defaults(c.chr, c.para);
        ASSERT_FALSE(d) << c.chr << c.para;
        EXPECT_EQ(d.error(), c.message) << c.chr << c.para;
    }
    // The text ending inside the literal.
    for (const char* cut : {R"({"styles": {"defaultChr": {"bold": nul)", R"({"styles": {"defaultChr": {"bold": n)",
                            R"({"styles": {"defaultChr": {"bold": )"}) {
        // These texts bypass `with_defaults`, whose closing braces would follow the cut literal:
        // `nul` before a brace gives `expected ident`, while `nul` at the end of the input gives
        // the EOF message.
        auto d = docjson::document_from_json(cut);
        ASSERT_FALSE(d) << cut;
        EXPECT_EQ(d.error().message, "EOF while parsing a value") << cut;
    }
    // The counterpart of the refused 256 and -1: nine fits a u8, and the reader applies no tighter
    // limit on outline levels.
    auto level = with_defaults("", R"("outlineLevel": 9)");
    ASSERT_TRUE(level) << level.error();
    EXPECT_EQ(level->styles.defaultPara.outlineLevel, std::optional<std::uint8_t>(9));
}

TEST(OptionalMembers, ACommandsValueReadsNullAsAbsentWithoutAPosition) {
    // An initializer list of pairs that each begin with a string becomes a JSON object, so this is
    // `{"size": null, "bold": null}`.
    auto absent = docjson::from_value<doc::props::CharProps>(nlohmann::json{{"size", nullptr}, {"bold", nullptr}});
    ASSERT_TRUE(absent) << absent.error().text();
    EXPECT_FALSE(absent->size);
    EXPECT_FALSE(absent->bold);
    auto refused = docjson::from_value<doc::props::CharProps>(nlohmann::json{{"size", true}});
    ASSERT_FALSE(refused);
    // The complete `text()` is compared, not just a message, so a position added to it would fail
    // the test.
    EXPECT_EQ(refused.error().text(), "invalid type: boolean `true`, expected f32");
    auto underline = docjson::from_value<doc::props::CharProps>(nlohmann::json{{"underline", nullptr}});
    ASSERT_TRUE(underline) << underline.error().text();
    EXPECT_FALSE(underline->underline);
}

// The character properties record read from a command's value and from the document's text:
// every member optional, null as absent, names exact, colours in their forms, and the array form
// by position.
TEST(OptionalMembers, CharacterPropertiesByMemberAndByPosition) {
    using doc::props::CharProps;
    // Success and failure both come back as one string, the record written out again or the error
    // text, which lets a single table hold both kinds of row.
    auto value = [](const std::string& text) -> std::string {
        auto v = docjson::from_value<CharProps>(nlohmann::json::parse(text));
        return v ? docjson::to_value(*v).dump() : v.error().text();
    };
    // Shared by the members that take only a plain colour. `color` also accepts the automatic
    // forms in any of the tested spellings, so its refusal carries a different message.
    const std::string rgb = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
    // `Bold` does not match `bold` and is ignored as an unknown member, giving `{}`. In the array
    // form a short list leaves the remaining members absent, so `[null, "Arial"]` sets the font
    // alone, and the long row pads with nulls to reach the last four members: link, ins, del and
    // fmtChange. 4294967295 is the largest u32 and 4294967296 the first refused value.
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "{}"},
        {R"({"style": null, "bold": null, "color": null, "border": null, "textEffects": null, "fmtChange": null})",
         "{}"},
        {R"({"Bold": true})", "{}"},
        {R"({"color": "AUTO"})", R"({"color":"Auto"})"},
        {R"({"color": "Automatic"})", R"({"color":"Auto"})"},
        {R"({"color": {"Rgb": [1, 2, 3]}})", R"({"color":{"Rgb":[1,2,3]}})"},
        {R"({"color": "blue"})", "invalid value: string \"blue\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor": "auto"})", "invalid value: string \"auto\", expected " + rgb},
        {R"({"shading": " #ffff00 "})", R"({"shading":[255,255,0]})"},
        {R"({"shading": [255, 255, 0]})", R"({"shading":[255,255,0]})"},
        {R"({"shading": [255, 255]})", "invalid length 2, expected " + rgb},
        {R"({"shading": [255, 255, 0, 0]})", "invalid length 4, expected " + rgb},
        {R"({"shading": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
        {R"({"size": 11})", R"({"size":11.0})"},
        {R"({"size": 10.5, "scale": 0, "spacing": -3})", R"({"scale":0.0,"size":10.5,"spacing":-3.0})"},
        {R"({"size": "11"})", "invalid type: string \"11\", expected f32"},
        {R"({"ins": 4294967295})", R"({"ins":4294967295})"},
        {R"({"ins": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"del": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"ins": 2.0})", "invalid type: floating point `2.0`, expected u32"},
        {R"({"lang": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"fmtChange": {"rev": 1}})", "missing field `old`"},
        {R"({"fmtChange": {"old": {}}})", "missing field `rev`"},
        {R"([null, "Arial"])", R"({"font":"Arial"})"},
        {R"([null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
             null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
             null, null, "https://example.org/", 7, 8, {"rev": 2, "old": {"bold": true}}])",
         R"({"del":8,"fmtChange":{"old":{"bold":true},"rev":2},"ins":7,"link":"https://example.org/"})"},
        {"null", "invalid type: null, expected struct CharProps"},
        {R"("bold")", "invalid type: string \"bold\", expected struct CharProps"},
    };
    for (const auto& [in, want] : cases) {
        // Expected records start with a brace and error texts do not. Records are parsed and
        // dumped again, so key order and spacing in the table cannot cause a mismatch.
        const std::string expected = want.starts_with('{') ? nlohmann::json::parse(want).dump() : want;
        EXPECT_EQ(value(in), expected) << in;
    }
    // An empty border object is a border with its defaults, not an absent one.
    auto border = docjson::from_value<CharProps>(nlohmann::json::parse(R"({"border": {}})"));
    ASSERT_TRUE(border) << border.error().text();
    EXPECT_EQ(border->border, std::optional<doc::props::Border>(doc::props::Border{}));
    // In the document's text a member given twice is refused even when the first was null.
    auto twice = docjson::document_from_json(R"({"styles": {"defaultChr": {"bold": null, "bold": true}}})");
    // This has to be tested from text: a parsed JSON object holds one entry per key, so the
    // repetition would be gone before `from_value` saw it.
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message, "duplicate field `bold`");
}

// Fixed arrays and enumeration names behind an optional member, from a command's value and from
// the document's text.
TEST(OptionalMembers, FixedArraysAndNamesBehindTheNullTest) {
    using doc::props::TableProps;
    // Only `cellMargins` is returned, so other members of the table record cannot affect the
    // comparison. An absent member shows up as `null`.
    auto table = [](const std::string& text) -> std::string {
        auto v = docjson::from_value<TableProps>(nlohmann::json::parse(text));
        return v ? docjson::to_value(*v)["cellMargins"].dump() : v.error().text();
    };
    // The margins are floats, so 1 is written back as `1.0` and `1e1` as `10.0`. The length must
    // be exactly four, and a wrong count is reported with the number found.
    const std::pair<std::string, std::string> values[] = {
        {R"({"cellMargins": [1, 2, 3, 4]})", "[1.0,2.0,3.0,4.0]"},
        {R"({"cellMargins": [0.5, 0, 0, 1e1]})", "[0.5,0.0,0.0,10.0]"},
        {R"({"cellMargins": null})", "null"},
        {R"({"cellMargins": [1, 2, 3]})", "invalid length 3, expected an array of length 4"},
        {R"({"cellMargins": 5})", "invalid type: integer `5`, expected an array of length 4"},
    };
    for (const auto& [in, want] : values) EXPECT_EQ(table(in), want) << in;
    auto chr = [](const std::string& text) -> std::string {
        auto v = docjson::from_value<doc::props::CharProps>(nlohmann::json::parse(text));
        return v ? docjson::to_value(*v).dump() : v.error().text();
    };
    // A bare name is shorthand for a map with that name as its single key and null as its content.
    EXPECT_EQ(chr(R"({"underline": "single"})"), chr(R"({"underline": {"single": null}})"));
    // Guards the equality above, which would also hold if both forms lost the underline and gave
    // `{}`.
    EXPECT_NE(chr(R"({"underline": "single"})"), "{}");
    EXPECT_EQ(chr(R"({"underline": 5})"), "invalid type: integer `5`, expected string or map");
    EXPECT_EQ(chr(R"({"underline": {}})"), "invalid value: map, expected map with a single key");
    // The name `single` carries no data, so its content must be null; the 1 is refused even though
    // the name is known.
    EXPECT_EQ(chr(R"({"underline": {"single": 1}})"), "invalid type: integer `1`, expected unit");
    // From the text a number is no name.
    auto d = with_defaults(R"("underline": 5)");
    ASSERT_FALSE(d);
    // The same 5 given as a command's value is reported as `invalid type`, so the two sources
    // differ in wording here and need separate expectations.
    EXPECT_EQ(d.error(), "expected value");
}

}  // namespace
