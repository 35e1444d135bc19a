// Reading errors of the JSON form: exact texts and positions for malformed and hostile input.
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/control/content_control.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/eq/math.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/docjson_internal.hpp"
#include "docjson/limits.hpp"
#include "docjson/snapshot.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;

// One input that must be refused, and how. A row that leaves out the last two members keeps `line`
// at 0 and is compared by message alone. Reported lines start at 1, even for empty input, so 0
// cannot be mistaken for a real one.
struct Bad {
    std::string json;
    std::string message;
    std::uint32_t line = 0;  // 0: position not checked
    std::uint32_t column = 0;
};

// The size is deduced from the array, so a table is passed by name alone. The function returns
// void because `ASSERT_FALSE` leaves the enclosing function on failure: an input that unexpectedly
// reads ends its table, while the calling test goes on.
template <std::size_t N>
void expect_failures(const Bad (&cases)[N]) {
    for (const auto& c : cases) {
        auto d = docjson::document_from_json(c.json);
        ASSERT_FALSE(d) << c.json;
        EXPECT_EQ(d.error().message, c.message) << c.json;
        if (c.line) {
            EXPECT_EQ(d.error().line, c.line) << c.json;
            EXPECT_EQ(d.error().column, c.column) << c.json;
        }
    }
}

TEST(ReaderErrors, MalformedTextFailsWithItsExactMessageAndPosition) {
    const Bad cases[] = {
        {"", "EOF while parsing a value", 1, 0},
        {"  \n ", "EOF while parsing a value", 2, 1},
        {"{} x", "trailing characters", 1, 4},
        {"{}\n{}", "trailing characters", 2, 1},
        {R"({"body": [}])", "expected value", 1, 11},
        {R"({"revisions": [{}, ]})", "trailing comma", 1, 20},
        {R"({"settings": {"trackChanges": tru}})", "expected ident", 1, 34},
        {R"({"core": {"title": "a\qb"}})", "invalid escape", 1, 23},
        {R"({"core": {"title": "\ud800"}})", "unexpected end of hex escape", 1, 27},
        {R"({"core": {"title": "\udc00"}})", "lone leading surrogate in hex escape", 1, 26},
        {R"({"core": {"title": "\ud800\u0041"}})", "lone leading surrogate in hex escape", 1, 32},
        {"{\"core\": {\"title\": \"\xff\"}}", "invalid unicode code point", 1, 21},
        {"{\"core\": {\"title\": \"\xed\xa0\x80\"}}", "invalid unicode code point", 1, 21},
        {"{\"core\": {\"title\": \"a\x01\"}}", "control character (\\u0000-\\u001F) found while parsing a string", 1,
         22},
        {R"({"core": {"title": "a")", "EOF while parsing an object", 1, 22},
        {R"({"revisions": [{})", "EOF while parsing a list", 1, 17},
        {R"({"core": {"title": "abc)", "EOF while parsing a string", 1, 23},
        {R"({"core" {}})", "expected `:`", 1, 9},
        {R"({"revisions": [{} {}]})", "expected `,` or `]`", 1, 19},
        {R"({"core": {} "x": 1})", "expected `,` or `}`", 1, 13},
        {R"({1: 2})", "key must be a string", 1, 2},
        {R"({"settings": {"defaultTab": 01}})", "invalid number", 1, 30},
        {R"({"settings": {"defaultTab": 1.}})", "invalid number", 1, 31},
        {R"({"settings": {"defaultTab": -}})", "invalid number", 1, 30},
    };
    expect_failures(cases);
}

TEST(ReaderErrors, RecordsWordTheirTypeValueMemberAndVariantFailures) {
    // "Invalid type" means the wrong kind of JSON value, "invalid value" the right kind out of
    // range. For a u32, 4294967296 (2^32) and -1 are invalid values, while 1.5, 1e16 and -0 count
    // as floating point and are invalid types. The duplicate title is reported at column 31, the
    // closing quote of the second name; the missing `kind` at column 30, the brace that ends the
    // part. Keys of `parts` are numbers in quotes, so a leading zero, a space or a trailing letter
    // each fails in its own way.
    const Bad cases[] = {
        {R"({"core": {"revision": 1.5}})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"core": {"revision": 1e16}})", "invalid type: floating point `1e16`, expected u32"},
        {R"({"core": {"revision": -1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"core": {"revision": -0}})", "invalid type: floating point `-0.0`, expected u32"},
        {R"({"body": [{"kind": "para", "text": "", "runs": [], "section": {"pageNumStart": -0}}]})",
         "invalid type: floating point `-0.0`, expected u32"},
        {R"({"body": [{"kind": "para", "text": "", "runs": [], "section": {"docGrid": {"charSpace": -0}}}]})",
         "invalid type: floating point `-0.0`, expected i32"},
        {R"({"core": {"revision": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"core": {"title": 5}})", "invalid type: integer `5`, expected a string"},
        {R"({"core": {"title": null}})", "invalid type: null, expected a string"},
        {R"({"core": {"title": ["x"]}})", "invalid type: sequence, expected a string"},
        {R"({"core": "x\"y"})", "invalid type: string \"x\\\"y\", expected struct CoreProps"},
        {R"({"revisions": null})", "invalid type: null, expected a sequence"},
        {R"({"settings": {"trackChanges": 1}})", "invalid type: integer `1`, expected a boolean"},
        {R"({"core": {"title": "a", "title": "b"}})", "duplicate field `title`", 1, 31},
        {R"({"parts": {"1": {"blocks": []}}})", "missing field `kind`", 1, 30},
        {R"({"parts": {"1": {}}})", "missing field `kind`"},
        {R"({"parts": {"1": {"kind": "header"}}})", "missing field `blocks`"},
        {R"({"parts": {"1": []}})", "invalid length 0, expected struct Part with 3 elements"},
        {R"({"parts": {"01": {}}})", "invalid number"},
        {R"({"parts": {" 1": {}}})", "invalid value: expected key to be a number in quotes"},
        {R"({"parts": {"1a": {}}})", "expected `\"`"},
        {R"({"parts": {"1.0": {}}})", "invalid type: floating point `1.0`, expected u32"},
        {R"({"parts": {"4294967296": {}}})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"parts": {"1": {"kind": "headr", "blocks": []}}})",
         "unknown variant `headr`, expected one of `header`, `footer`, `footnote`, `endnote`, `comment`, `textBox`"},
        {R"({"parts": {"1": {"kind": 3, "blocks": []}}})", "expected value"},
        {R"({"body": [{"text": "a", "runs": []}]})", "missing field `kind`"},
        {R"({"body": [{"kind": "para", "kind": "para", "text": "", "runs": []}]})", "duplicate field `kind`"},
        {R"({"body": [{"text": "", "kind": "para", "runs": [], "kind": "para"}]})", "duplicate field `kind`"},
        {R"({"body": [{"kind": "list"}]})", "unknown variant `list`, expected `para` or `table`"},
        {R"({"body": [{"kind": "para"}]})", "missing field `text`"},
        {R"({"body": [{"kind": "para", "text": ""}]})", "missing field `runs`"},
        {R"({"body": [5]})", "invalid type: integer `5`, expected internally tagged enum Block"},
        {R"({"body": [["para", ""]]})", "invalid length 1, expected struct Paragraph with 6 elements"},
        {R"({"settings": {"zoom": []}})", "invalid length 0, expected struct Zoom with 2 elements"},
        {R"({"settings": {"zoom": [150]}})", "invalid length 1, expected struct Zoom with 2 elements"},
        {R"({"settings": {"zoom": [100, null, 3]}})", "trailing characters"},
        {R"({"parts": {"1": {"kind": "textBox", "blocks": [], "body": ["horz", "top", null, null, false, true]}}})",
         "trailing characters"},
        {R"({"settings": {"zoom": {"fit": "onePage"}}})", "missing field `percent`"},
        {R"({"settings": {"zoom": {"percent": 90, "fit": {"pageWidth": 1}}}})",
         "invalid type: integer `1`, expected unit"},
        {R"({"media": {"a": [1, 256]}})", "invalid value: integer `256`, expected u8"},
        {R"({"media": {"a": [1, 2.0]}})", "invalid type: floating point `2.0`, expected u8"},
        {R"({"media": {"a": "AAEC"}})", "invalid type: string \"AAEC\", expected a sequence"},
        {R"({"lastSection": {"pageW": null}})", "invalid type: null, expected f32"},
    };
    expect_failures(cases);
}

// A part's kind is one of six names, matched byte for byte, or its one-member object whose value
// is null; anything else, or text that ends inside it, fails where the reader stands.
TEST(ReaderErrors, PartKindsByNameOrOneMemberObject) {
    // The last spelling has white space around the braces, the name and the colon, which must not
    // matter in the one-member object.
    for (const char* kind : {R"("textBox")", R"({"textBox": null})", R"( { "textBox" :null } )"}) {
        auto d =
            docjson::document_from_json(std::string(R"({"parts": {"1": {"kind": )") + kind + R"(, "blocks": []}}})");
        ASSERT_TRUE(d) << kind << ": " << d.error().text();
        // `at` throws when key 1 is missing, so a part that was dropped shows up as a failure too.
        EXPECT_EQ(d->parts.at(1).kind, doc::PartKind::textBox) << kind;
    }
    // The list keeps the order in which the reader names the kinds; the two rows that use it
    // compare the whole message, so a new or reordered kind changes this string.
    const std::string six = "one of `header`, `footer`, `footnote`, `endnote`, `comment`, `textBox`";
    // A number, an array or a second member gives "expected value", the wording for text that
    // cannot be a kind at all. A wrong name is reported with the six right ones, and a known name
    // with a value other than null gets the complaint about a unit.
    const Bad cases[] = {
        {R"({"parts": {"1": {"kind": "TextBox", "blocks": []}}})", "unknown variant `TextBox`, expected " + six},
        {R"({"parts": {"1": {"kind": "text_box", "blocks": []}}})", "unknown variant `text_box`, expected " + six},
        {R"({"parts": {"1": {"kind": {"header": 1}, "blocks": []}}})", "invalid type: integer `1`, expected unit"},
        {R"({"parts": {"1": {"kind": {"header": null, "x": 1}, "blocks": []}}})", "expected value"},
        {R"({"parts": {"1": {"kind": 0, "blocks": []}}})", "expected value"},
        {R"({"parts": {"1": {"kind": [], "blocks": []}}})", "expected value"},
        {R"({"parts": {"1": {"kind": )", "EOF while parsing a value"},
        {R"({"parts": {"1": {"kind": {"header": null)", "EOF while parsing an object"},
    };
    expect_failures(cases);
    auto d = docjson::document_from_json(R"({"parts": {"1": {"kind": "x", "blocks": []}}})");
    ASSERT_FALSE(d);
    // Without the ASSERT above, `error()` would be called on a document that was read. Only a
    // nonzero line is asked for here, not a particular place.
    EXPECT_NE(d.error().line, 0u) << "the message carries the position";
}

// A block of a story is held until it ends: its own failures are reported where the story's list
// stands after it (past the comma and white space that follow it, or past the list's bracket),
// unless splitting it from the text fails first; held members take tag indices, count their
// nesting and word surplus array elements as an invalid length.
TEST(ReaderHeld, FailuresInsideABlockAreReportedAfterIt) {
    // A complete paragraph used as a second block, so that the failing block before it is followed
    // by a comma and a space and not by the closing bracket.
    const std::string para = R"({"kind": "para", "text": "", "runs": []})";
    // The opening of a table down to the inside of its first cell's block list, with everything
    // left open. A case that uses it must supply the closing `]}]}]}` for the cell, the row and
    // the table, and then `]}` for the body and the document.
    const std::string cell_of = R"({"kind": "table", "grid": [1], "rows": [{"cells": [{"blocks": [)";
    // The member stands three levels down: a value this deep passes the limit before its innermost levels.
    const std::size_t deep_levels = docjson::limits::kMaxNesting - 1;
    // Balanced brackets, so the syntax is right and nesting is the one thing that can fail.
    const std::string deep = std::string(deep_levels, '[') + std::string(deep_levels, ']');
    // In the first row the wrong 5 stands at column 36, but the failure is reported at 51, the
    // space before the next block. The block without `text` ends at column 38 as the last of its
    // list, and its failure is reported at 39, on the closing bracket. In the nesting row the
    // skipped value starts at column 61, so the expected column is that of its bracket number
    // `kMaxNesting - 2`; with the document, the list and the block around it, that bracket opens
    // level `kMaxNesting + 1`.
    const Bad cases[] = {
        // Member failures: after the block and the comma and space that follow it...
        {R"({"body": [{"kind": "para", "text": 5, "runs": []}, )" + para + "]}",
         "invalid type: integer `5`, expected a string", 1, 51},
        // ... or past the list's closing bracket for the last block.
        {R"({"body": [{"runs": [], "kind": "para"}]})", "missing field `text`", 1, 39},
        {R"({"body": [{"kind": "para", "text": "", "runs": [{"len": 0, "len": 0}]}]})", "duplicate field `len`", 1, 71},
        {"{\"body\": [" + cell_of + R"({"kind": 2}]}]}]}]})",
         "invalid value: integer `2`, expected variant index 0 <= i < 2", 1, 91},
        {"{\"body\": [" + cell_of + R"({"kind": -1}]}]}]}]})",
         "invalid type: integer `-1`, expected variant identifier", 1, 92},
        {R"({"body": [["para", "", [], {}, {}, [], null, 5]]})", "invalid length 7, expected 6 elements in sequence", 1,
         48},
        {R"({"body": [{"kind": "para", "text": "", "runs": [{"len": 0, "props": {"color": {"Rgb": [1, 2, 3, 4]}}}]}]})",
         "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`", 1, 104},
        {R"({"body": [{"kind": "para", "text": "", "runs": [{"len": 0, "props": {"underline": 5}}]}]})",
         "invalid type: integer `5`, expected string or map", 1, 88},
        {R"({"body": [{"kind": "para", "text": "", "runs": [{"len": 0, "props": {"underline": {}}}]}]})",
         "invalid value: map, expected map with a single key", 1, 89},
        {R"({"body": [{"kind": "para", "text": "", "runs": [{"len": 0, "props": {"color": {"Rgb": [1, 2, 3], "x": 1}}}]}]})",
         "invalid value: map, expected map with a single key", 1, 109},
        // The splitting of the block: its syntax (even after a member failure), its tag, its nesting.
        {R"({"body": [{"kind": "para", "text": 5, "runs": [}]})", "expected value", 1, 48},
        {R"({"body": [{"kind": 1, "grid": [1], "rows": []}]})",
         "invalid type: integer `1`, expected variant identifier", 1, 20},
        {R"({"body": [{"kind": "para", "text": "", "kind": "para", "runs": []}]})", "duplicate field `kind`", 1, 45},
        {R"({"body": [{"kind": "para", "kind"  : "para"}]})", "duplicate field `kind`", 1, 33},
        {R"({"body": [{"text": "", "runs": []}]})", "missing field `kind`", 1, 34},
        {R"({"body": [{"kind": "para", "text": "", "runs": [], "later": )" + deep + "}]}", "recursion limit exceeded",
         1, static_cast<std::uint32_t>(60 + docjson::limits::kMaxNesting - 2)},
    };
    expect_failures(cases);
}

TEST(ReaderHeld, HeldRecordsTakeWhatTheTextDoesNot) {
    // A tag index inside a table cell; the members of a field end left unread; ["fieldEnd"].
    auto d = docjson::document_from_json(
        R"({"body": [{"kind": "table", "grid": [1], "rows": [{"cells": [{"blocks": [[0, "", []], {"kind": 1, "grid": [1], "rows": []}]}]}]},
            {"kind": "para", "text": "\uFFFC\uFFFC", "runs": [{"len": 6}],
             "objects": [{"type": "fieldEnd", "anything": [1, {"x": 2}]}, ["controlEnd"]]}]})");
    // Both blocks have to be read for this to hold: the table whose cell names its blocks by
    // index, and the paragraph whose field end carries an unread member.
    ASSERT_TRUE(d) << d.error().text();
    ASSERT_EQ(d->body.size(), 2u);
    ASSERT_TRUE(d->body[0]->table());
    // Index 0 is a paragraph, here in array form, and index 1 a table, here in object form; both
    // stand in the same cell.
    EXPECT_EQ(d->body[0]->table()->rows[0].cells[0].blocks.size(), 2u);
    ASSERT_EQ(d->body[1]->para()->objects.size(), 2u);
    // A field end has no members, so the two values after its tag are both surplus. The count
    // leaves out the tag, hence 2 and not 3.
    auto surplus = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [["fieldEnd", 1, 2]]}]})");
    ASSERT_FALSE(surplus);
    EXPECT_EQ(surplus.error().message, "invalid length 2, expected 0 elements in sequence");
    // Outside a block the same forms keep the text's rules.
    auto zoom = docjson::document_from_json(R"({"settings": {"zoom": [100, null, 3]}})");
    ASSERT_FALSE(zoom);
    EXPECT_EQ(zoom.error().message, "trailing characters");
    // A member skipped outside a block takes none of the text's nesting budget.
    auto skipped = docjson::document_from_json(R"({"x": )" + std::string(500, '[') + std::string(500, ']') + "}");
    EXPECT_TRUE(skipped) << skipped.error().text();
}

// Enumerations, colours, text colours, line spacings and path segments by source: JSON text
// (a style's properties), held content (a paragraph block's) and a command's parsed value.
TEST(ReaderForms, ValueFormsByTheirSource) {
    // One member is tried from three sources that may disagree on purpose. The last three strings
    // are the messages from the text, from held content and from a parsed value, in that order, so
    // a row with `""` among messages says that this source accepts what the others refuse.
    struct Case {
        std::string member;  // a member of character properties, or of paragraph properties
        bool para;
        std::string text, held, value;  // the failure from each source; empty: it reads
    };
    // The fragments shared by several rows. They are whole messages or the tails of messages, so a
    // change of wording in the reader is followed up here once.
    const std::string unit_map = "invalid type: map, expected unit";
    const std::string single = "invalid value: map, expected map with a single key";
    const std::string colour = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
    const std::string spacing = "adjacently tagged enum LineSpacing";
    const std::string unknown_rule = "unknown variant `single`, expected one of `multiple`, `atLeast`, `exactly`";
    const std::string unknown_underline =
        "unknown variant `Single`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
        "`dotDash`, `dotDotDash`, `wave`, `doubleWave`";
    // Where the value column alone is empty or differs, look at `nlohmann::json::parse`: it keeps
    // the last of repeated names before the reader sees them. `{"value": "12", "value": 1}`
    // arrives as `{"value": 1}`, so the duplicate is gone and the missing `rule` is what remains
    // to complain about. An index as a tag works in held content alone: `[1, 14]` is `atLeast` 14
    // there, and 3 is out of range for three rules. A colour array of six numbers is reported with
    // length 4, since counting stops at the first number too many.
    const Case cases[] = {
        {R"("underline": "single")", false, "", "", ""},
        {R"("underline": {"single": null})", false, "", "", ""},
        {R"("underline": {"single": {}})", false, unit_map, "", unit_map},
        {R"("underline": {"single": 1})", false, "invalid type: integer `1`, expected unit",
         "invalid type: integer `1`, expected unit", "invalid type: integer `1`, expected unit"},
        {R"("underline": {})", false, "expected value", single, single},
        {R"("underline": {"single": null, "double": null})", false, "expected value", single, single},
        {R"("underline": 5)", false, "expected value", "invalid type: integer `5`, expected string or map",
         "invalid type: integer `5`, expected string or map"},
        {R"("underline": {"Single": null})", false, unknown_underline, unknown_underline, unknown_underline},
        {R"("shading": "#ff8000")", false, "", "", ""},
        {R"("shading": [1, 2])", false, "invalid length 2, expected " + colour, "invalid length 2, expected " + colour,
         "invalid length 2, expected " + colour},
        {R"("shading": [1, 2, 3, 4, 5, 6])", false, "invalid length 4, expected " + colour,
         "invalid length 4, expected " + colour, "invalid length 4, expected " + colour},
        {R"("shading": "12345")", false, "invalid value: string \"12345\", expected " + colour,
         "invalid value: string \"12345\", expected " + colour, "invalid value: string \"12345\", expected " + colour},
        {R"("shading": {})", false, "invalid type: map, expected " + colour, "invalid type: map, expected " + colour,
         "invalid type: map, expected " + colour},
        // A text colour is taken whole first, in every source.
        {R"("color": "AUTOMATIC")", false, "", "", ""},
        {R"("color": {"Rgb": "#00FF00"})", false, "", "", ""},
        {R"("color": {"Rgb": [1, 2, 3], "Rgb": [4, 5, 6]})", false, "", "", ""},
        {R"("color": [1, 2, 3])", false, "invalid type: sequence, expected string or map",
         "invalid type: sequence, expected string or map", "invalid type: sequence, expected string or map"},
        {R"("color": {"Auto": null, "Rgb": [1, 2, 3]})", false, single, single, single},
        {R"("color": {"Auto": {}})", false, unit_map, unit_map, unit_map},
        {R"("color": {"auto": null})", false, "unknown variant `auto`, expected `Auto` or `Rgb`",
         "unknown variant `auto`, expected `Auto` or `Rgb`", "unknown variant `auto`, expected `Auto` or `Rgb`"},
        {R"("color": " auto")", false, "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`",
         "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`",
         "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        // A line spacing's array form takes its rule as a tag.
        {R"("lineSpacing": ["atLeast", 14])", true, "", "", ""},
        {R"("lineSpacing": {"value": 12, "rule": "exactly"})", true, "", "", ""},
        {R"("lineSpacing": [1, 14])", true, "invalid type: integer `1`, expected variant identifier", "",
         "invalid type: integer `1`, expected variant identifier"},
        {R"("lineSpacing": [3, 14])", true, "invalid type: integer `3`, expected variant identifier",
         "invalid value: integer `3`, expected variant index 0 <= i < 3",
         "invalid type: integer `3`, expected variant identifier"},
        {R"("lineSpacing": [])", true, "invalid length 0, expected " + spacing, "invalid length 0, expected " + spacing,
         "invalid length 0, expected " + spacing},
        {R"("lineSpacing": ["atLeast"])", true, "invalid length 1, expected " + spacing,
         "invalid length 1, expected " + spacing, "invalid length 1, expected " + spacing},
        {R"("lineSpacing": ["atLeast", 14, 1])", true, "trailing characters",
         "invalid length 3, expected 2 elements in sequence", "invalid length 3, expected fewer elements in array"},
        {R"("lineSpacing": "exactly")", true, "invalid type: string \"exactly\", expected " + spacing,
         "invalid type: string \"exactly\", expected " + spacing,
         "invalid type: string \"exactly\", expected " + spacing},
        {R"("lineSpacing": {"rule": "exactly", "rule": "exactly", "value": 1})", true, "duplicate field `rule`",
         "duplicate field `rule`", ""},
        // A value given before its rule is held whole and read as a number once the rule is known.
        {R"("lineSpacing": {"value": "12"})", true, "missing field `rule`", "missing field `rule`",
         "missing field `rule`"},
        {R"("lineSpacing": {"value": "12", "value": 1})", true, "duplicate field `value`", "duplicate field `value`",
         "missing field `rule`"},
        {R"("lineSpacing": {"value": "12", "rule": "single"})", true, unknown_rule, unknown_rule, unknown_rule},
        {R"("lineSpacing": {"value": [1, {"a": 2}], "note": 1, "rule": "exactly"})", true,
         "invalid type: sequence, expected f32", "invalid type: sequence, expected f32",
         "invalid type: sequence, expected f32"},
        {R"("lineSpacing": {"value": 14, "note": [1], "rule": "atLeast", "note": 2})", true, "", "", ""},
        {R"("lineSpacing": {"value": 14, "rule": "atLeast", "value": 2})", true, "duplicate field `value`",
         "duplicate field `value`", ""},
        // Tracked changes of formatting and numbering: surplus elements by source, repeated and
        // missing members, and a change nested in the old properties read as a record of its own.
        {R"("fmtChange": [1, {}, 2])", false, "trailing characters",
         "invalid length 3, expected 2 elements in sequence", "invalid length 3, expected fewer elements in array"},
        {R"("numChange": [1, "1.", 2])", true, "trailing characters",
         "invalid length 3, expected 2 elements in sequence", "invalid length 3, expected fewer elements in array"},
        {R"("fmtChange": {"rev": 4, "old": {}, "old": {}})", false, "duplicate field `old`", "duplicate field `old`",
         ""},
        {R"("fmtChange": {"old": {"fmtChange": {"rev": 2}}, "rev": 1})", true, "missing field `old`",
         "missing field `old`", "missing field `old`"},
        {R"("fmtChange": {"rev": "4", "old": {}})", false, "invalid type: string \"4\", expected u32",
         "invalid type: string \"4\", expected u32", "invalid type: string \"4\", expected u32"},
        {R"("numChange": {"rev": 2, "original": null})", true, "invalid type: null, expected a string",
         "invalid type: null, expected a string", "invalid type: null, expected a string"},
        {R"("numChange": [])", true, "", "", ""},
    };
    for (const auto& c : cases) {
        // The same member is placed in a style's default properties, which are read straight from
        // the text, and in a paragraph block, where it is held first. Character properties sit
        // under `mark` in a block, paragraph properties under `props`.
        const std::string props = c.para ? "defaultPara" : "defaultChr";
        const std::string in_block = c.para ? "props" : "mark";
        auto text = docjson::document_from_json(R"({"styles": {")" + props + R"(": {)" + c.member + "}}}");
        auto held = docjson::document_from_json(R"({"body": [{"kind": "para", "text": "", "runs": [], ")" + in_block +
                                                R"(": {)" + c.member + "}}]}");
        // The parse must accept each member, for it throws on bad syntax. That is why every row is
        // well-formed JSON and only its meaning is wrong.
        const nlohmann::json value = nlohmann::json::parse("{" + c.member + "}");
        // Stays empty when the value reads, which matches the empty string that a row uses for
        // success.
        std::string from_value;
        // The two property records are different types, so the call has to be chosen per row; some
        // member names, `fmtChange` among them, occur in both.
        if (c.para) {
            auto v = docjson::from_value<doc::props::ParaProps>(value);
            if (!v) from_value = v.error().text();
        } else {
            auto v = docjson::from_value<doc::props::CharProps>(value);
            if (!v) from_value = v.error().text();
        }
        // A document that reads is turned into an empty string first, so success and failure are
        // compared in one step and a row can be wrong in either direction.
        EXPECT_EQ(text ? std::string() : text.error().message, c.text) << "text " << c.member;
        EXPECT_EQ(held ? std::string() : held.error().message, c.held) << "held " << c.member;
        EXPECT_EQ(from_value, c.value) << "value " << c.member;
    }
    // The value of a text colour that fails is reported after it, where its object stands.
    auto after = docjson::document_from_json(R"({"styles": {"defaultChr": {"color": 5 }}})");
    ASSERT_FALSE(after);
    // The 5 stands at column 37 and the reported 39 is the brace that closes the properties: the
    // reader has taken the value and the space after it before it judges the kind.
    EXPECT_EQ(after.error().text(), "invalid type: integer `5`, expected string or map at line 1 column 39");
    // A line spacing's value that comes before its rule fails after the rule, where it is read.
    auto spacing_value = docjson::document_from_json(R"({"styles": {"defaultPara": {"lineSpacing": )"
                                                     R"({"value": "12", "rule": "exactly"}}}})");
    ASSERT_FALSE(spacing_value);
    // The string "12" ends at column 57, yet the failure is at 76, the closing quote of
    // `"exactly"`. The rule is what tells the reader to expect a number.
    EXPECT_EQ(spacing_value.error().text(), "invalid type: string \"12\", expected f32 at line 1 column 76");
}

TEST(ReaderForms, PathSegmentsCarryTheirNumbers) {
    // Wraps the segments in a path inside a graphic. The whole result is returned, not a string,
    // so that callers can look at either the value or the error.
    auto graphic = [](const std::string& segs) {
        return docjson::from_value<doc::graphic::Graphic>(nlohmann::json::parse(
            R"({"kind": "ink", "w": 1, "h": 1, "items": [{"type": "path", "segs": [)" + segs + "]}]}"));
    };
    // Each segment kind once with its right number of values: two for a move or a line, six for a
    // cubic. A close has none and may be written as a bare name or as an object with null.
    auto ok =
        graphic(R"({"move": [0, 0]}, {"line": [10, 0]}, {"cubic": [10, 5, 5, 10, 0, 10]}, "close", {"close": null})");
    ASSERT_TRUE(ok) << ok.error().text();
    // No row gives a position, and none is read: a parsed value has no lines. `move` as a bare
    // name fails since it must carry numbers. Too few numbers name the segment and its count, too
    // many give the general wording for a sequence.
    const Bad cases[] = {
        {R"("move")", "invalid type: unit variant, expected tuple variant"},
        {R"({"line": 5})", "invalid type: integer `5`, expected tuple variant"},
        {R"({"line": [1]})", "invalid length 1, expected tuple variant PathSeg::Line with 2 elements"},
        {R"({"cubic": [1, 2, 3]})", "invalid length 3, expected tuple variant PathSeg::Cubic with 6 elements"},
        {R"({"move": [1, 2, 3]})", "invalid length 3, expected 2 elements in sequence"},
        {R"({"move": ["1", 2]})", "invalid type: string \"1\", expected f32"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"(5)", "invalid type: integer `5`, expected string or map"},
    };
    for (const auto& c : cases) {
        auto bad = graphic(c.json);
        ASSERT_FALSE(bad) << c.json;
        // `text()` is compared here and not `message`, which shows that an error from a parsed
        // value adds no "at line" to its text.
        EXPECT_EQ(bad.error().text(), c.message) << c.json;
    }
}

// Members a record cannot do without: absent from the object form they are the missing-field
// error; the array form that stops before them names the variant and its member count.
TEST(ReaderForms, RecordsNameTheMembersTheyNeed) {
    // Gives an empty string for an object that reads, so that the rows for complete records can
    // stand in the same table as those for incomplete ones.
    auto object = [](const std::string& obj) {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)" + obj + "]}]}");
        return d ? std::string() : d.error().message;
    };
    // When several members are missing, the message names one: `{"type": "image", "h": 80}` lacks
    // both `media` and `w` and reports `media`. Rows with an empty message show the smallest
    // record that reads; the ellipse with `strokeWidth` is among them because an unknown name is
    // no failure.
    const std::pair<std::string, std::string> objects[] = {
        {R"({"type": "image", "media": "m", "w": 120, "h": 80})", ""},
        {R"({"type": "image", "media": "m", "w": 120})", "missing field `h`"},
        {R"({"type": "image", "h": 80})", "missing field `media`"},
        {R"(["image", "m", 120])", "invalid length 2, expected struct variant InlineObject::Image with 7 elements"},
        {R"(["image", "m", 120, 80])", ""},
        {R"({"type": "shape", "w": 50, "h": 50})", "missing field `kind`"},
        {R"({"type": "shape", "kind": "ellipse", "w": 50, "h": 50, "strokeWidth": 3})", ""},
        {R"({"type": "graphic", "w": 1, "h": 1})", "missing field `graphic`"},
        {R"({"type": "group", "w": 1, "h": 1, "ch_w": 1, "ch_h": 1})", "missing field `children`"},
        {R"({"type": "group", "w": 1, "h": 1, "ch_w": 1, "ch_h": 1, "children": [{"x": 0, "y": 0}]})",
         "missing field `obj`"},
        {R"({"type": "field"})", "missing field `instr`"},
        {R"({"type": "fieldStart", "locked": true})", "missing field `instr`"},
        {R"({"type": "controlStart"})", "missing field `control`"},
        {R"({"type": "noteRef", "kind": "footnote"})", "missing field `id`"},
        {R"(["noteRef", "endnote"])",
         "invalid length 1, expected struct variant InlineObject::NoteRef with 3 elements"},
        {R"({"type": "bookmarkStart"})", "missing field `name`"},
        {R"({"type": "commentEnd"})", "missing field `id`"},
        {R"({"type": "permStart", "group": "everyone"})", "missing field `id`"},
        {R"({"type": "equation"})", "missing field `linear`"},
        {R"({"type": "equation", "linear": "a+b"})", ""},
        {R"({"type": "ruby", "base": "x", "ruby": "y", "size": 5})", "missing field `raise`"},
        {R"({"type": "opaque", "format": "docx"})", "missing field `xml`"},
    };
    for (const auto& [obj, message] : objects) EXPECT_EQ(object(obj), message) << obj;

    // Reads the graphic on its own from a parsed value, without a document around it, so the
    // messages concern the graphic's records alone.
    auto graphic = [](const std::string& g) {
        auto v = docjson::from_value<doc::graphic::Graphic>(nlohmann::json::parse(g));
        return v ? std::string() : v.error().message;
    };
    // A shape in array form must go on to its fifth element. `["shape", [0, 0, 1, 1], "ellipse",
    // null]` stops at three after the tag and is refused, although its fourth member was null in
    // the row that reads; one more null is enough. The object form may leave both out.
    const std::pair<std::string, std::string> graphics[] = {
        {R"({"items": []})", "missing field `kind`"},
        {R"(["ink"])", ""},
        {R"({"kind": "ink", "items": [{"type": "shape", "rect": [0, 0, 1, 1]}]})", "missing field `kind`"},
        {R"({"kind": "ink", "items": [{"type": "shape", "rect": [0, 0, 1, 1], "kind": "ellipse"}]})", ""},
        {R"({"kind": "ink", "items": [["shape", [0, 0, 1, 1], "ellipse", null]]})",
         "invalid length 3, expected struct variant GraphicItem::Shape with 5 elements"},
        {R"({"kind": "ink", "items": [["shape", [0, 0, 1, 1], "ellipse", null, null]]})", ""},
        {R"({"kind": "ink", "items": [{"type": "path"}]})", "missing field `segs`"},
        {R"({"kind": "ink", "items": [{"type": "text", "rect": [0, 0, 1, 1], "text": "a", "size": 9}]})",
         "missing field `color`"},
        {R"({"kind": "ink", "items": [["image", [0, 0, 1, 1]]]})",
         "invalid length 1, expected struct variant GraphicItem::Image with 2 elements"},
        {R"({"kind": "ink", "items": [{"type": "Image", "rect": [0, 0, 1, 1], "media": "m"}]})",
         "unknown variant `Image`, expected one of `shape`, `path`, `text`, `image`"},
        {R"({"kind": "chart", "chart": {"series": []}})", "missing field `type`"},
        {R"({"kind": "chart", "chart": {"type": "pie", "series": [{"values": [1]}]}})", "missing field `name`"},
        {R"({"kind": "diagram", "smartArt": {"items": [], "colors": "colorful"}})", "missing field `layout`"},
        {R"({"kind": "ink", "source": {"xml": "<x/>"}})", "missing field `refs`"},
        {R"({"kind": "ink", "source": {"xml": "<x/>", "refs": [{"id": "r", "kind": "k", "target": "t"}]}})",
         "missing field `external`"},
    };
    for (const auto& [g, message] : graphics) EXPECT_EQ(graphic(g), message) << g;

    // The argument becomes the `kind` member of a content control. The record's other members are
    // left out, and the date row shows that it reads without them.
    auto control = [](const std::string& kind) {
        auto v = docjson::from_value<doc::control::ContentControl>(nlohmann::json::parse(R"({"kind": )" + kind + "}"));
        return v ? std::string() : v.error().message;
    };
    // `checked` is given, so the next member without a default is the one named.
    EXPECT_EQ(control(R"({"type": "checkBox", "checked": true})"), "missing field `checkedChar`");
    EXPECT_EQ(control(R"({"type": "dropDown"})"), "missing field `items`");
    // The tag is not counted, and the array ends right after it, hence length 0 of 2.
    EXPECT_EQ(control(R"(["comboBox"])"),
              "invalid length 0, expected struct variant ControlKind::ComboBox with 2 elements");
    EXPECT_EQ(control(R"({"type": "date"})"), "");
    // A solid fill cannot do without its colour, in contrast to the outline, whose absent colour
    // has a default.
    auto fill = docjson::from_value<doc::wordart::TextEffects>(nlohmann::json::parse(R"({"fill": {"type": "solid"}})"));
    ASSERT_FALSE(fill);
    EXPECT_EQ(fill.error().message, "missing field `color`");
    // Only held content takes a tag's index: from a command's value, as from the text, it is refused.
    auto by_index = docjson::from_value<doc::wordart::TextEffects>(
        nlohmann::json::parse(R"({"fill": {"type": 1, "color": [255, 0, 0]}})"));
    // The same fill is read three times, from a value, from a block and from a style. The tag is
    // written as the number 1 in each, so the differing outcomes come from the source alone.
    ASSERT_FALSE(by_index);
    EXPECT_EQ(by_index.error().message, "invalid type: integer `1`, expected variant identifier");
    auto held = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "", "runs": [], "mark": {"textEffects": {"fill": {"type": 1, "color": [255, 0, 0]}}}}]})");
    // A paragraph's `mark` lies inside a block and is therefore held content, which is why the
    // index is accepted here.
    ASSERT_TRUE(held) << held.error().text();
    auto text = docjson::document_from_json(
        R"({"styles": {"defaultChr": {"textEffects": {"fill": {"type": 1, "color": [255, 0, 0]}}}}})");
    // Style properties are read straight from the text, so the number is refused with the same
    // message as from a value.
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message, "invalid type: integer `1`, expected variant identifier");
}

// An array form that ends too early is counted at the first member it lacks that has no
// default: members with defaults before it count too.
TEST(ReaderForms, ShortArraysCountToTheMemberTheyLack) {
    // The equation is placed inside a paragraph block, so its nodes are held content and surplus
    // elements are worded with a length, not as trailing characters.
    auto node = [](const std::string& n) {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "equation", "linear": "", "math": {"nodes": [)" +
            n + "]}}]}]}");
        return d ? std::string() : d.error().message;
    };
    // In `["frac"]` the kind has a default and the numerator has none, so the count is 1 of 3.
    // `["rad"]` passes over two defaults and reports 2. `["delim", "(", ")"]` has two elements
    // given and three defaults after them, so it stops at 5 of 6. That row needs the `~` in its
    // raw string because its text contains `)"`, which would otherwise end the literal.
    const std::pair<std::string, std::string> nodes[] = {
        {R"(["frac", "skewed", [], []])", ""},
        {R"(["frac"])", "invalid length 1, expected struct variant MNode::Frac with 3 elements"},
        {R"(["frac", "bar", [], [], []])", "invalid length 4, expected 3 elements in sequence"},
        {R"(["rad"])", "invalid length 2, expected struct variant MNode::Rad with 3 elements"},
        {R"(["lim", true, []])", "invalid length 2, expected struct variant MNode::Lim with 3 elements"},
        {R"~(["delim", "(", ")"])~", "invalid length 5, expected struct variant MNode::Delim with 6 elements"},
        {R"(["phant"])", "invalid length 4, expected struct variant MNode::Phant with 5 elements"},
        {R"(["func", [], [], []])", "invalid length 3, expected 2 elements in sequence"},
        {R"(["boxed", [], []])", "invalid length 2, expected 1 element in sequence"},
        {R"(["boxed"])", "invalid length 0, expected struct variant MNode::Boxed with 1 element"},
        {R"(["eqArr"])", "invalid length 0, expected struct variant MNode::EqArr with 1 element"},
        // A run's members are those of its record, so the record names the count.
        {R"(["run"])", "invalid length 0, expected struct MRun with 9 elements"},
        {R"(["run", "x"])", ""},
        {R"(["run", "x", null, "roman", false, false, null, null, null, null, 1])",
         "invalid length 10, expected 9 elements in sequence"},
    };
    for (const auto& [n, message] : nodes) EXPECT_EQ(node(n), message) << n;
    // The same rule for paragraphs and their runs. A paragraph given as `["para", "Hi"]` has one
    // member after the tag and lacks `runs`. Run lengths are whole numbers: 2.0 is refused as
    // floating point even though it has no fraction.
    const Bad runs[] = {
        {R"({"body": [["para"]]})", "invalid length 0, expected struct Paragraph with 6 elements"},
        {R"({"body": [["para", "Hi"]]})", "invalid length 1, expected struct Paragraph with 6 elements"},
        {R"({"body": [["para", "Hi", [[2]], {}, {}, [], null, 1, 2]]})",
         "invalid length 8, expected 6 elements in sequence"},
        {R"({"body": [{"kind": "para", "text": "ab", "runs": [{"len": 2.0}]}]})",
         "invalid type: floating point `2.0`, expected usize"},
        {R"({"body": [{"kind": "para", "text": "ab", "runs": [{"len": -1}]}]})",
         "invalid value: integer `-1`, expected usize"},
        {R"({"body": [{"kind": "para", "text": "ab", "runs": [2]}]})",
         "invalid type: integer `2`, expected struct Run"},
    };
    expect_failures(runs);
    // The shortest paragraph in array form: tag, text and runs, where the one run is itself an
    // array holding just its length of 2 for the two bytes of "Hi".
    EXPECT_TRUE(docjson::document_from_json(R"({"body": [["para", "Hi", [[2]]]]})"));
}

// Records whose absent members read as something other than the model's zero values.
TEST(ReaderForms, AbsentMembersTakeTheFormsDefaults) {
    // The watermark names one member, and it is set against its default, so the checks below can
    // tell a default from a value that was read. Of the two outlines, the object leaves the colour
    // out while the array gives null in the colour's place.
    auto d = docjson::document_from_json(R"({"settings": {"watermark": {"diagonal": false}},
        "body": [{"kind": "para", "text": "", "runs": [], "mark": {"textEffects": {"outline": {}}}},
                 {"kind": "para", "text": "", "runs": [], "mark": {"textEffects": {"outline": [null]}}}]})");
    ASSERT_TRUE(d) << d.error().text();
    ASSERT_TRUE(d->settings.watermark);
    // The reference is taken after the check that the optional holds a watermark; dereferencing it
    // empty would be undefined.
    const doc::Watermark& w = *d->settings.watermark;
    EXPECT_EQ(w.text, "DRAFT");
    EXPECT_EQ(w.font, "Aptos");
    EXPECT_EQ(w.color, (doc::props::Rgb{192, 192, 192}));
    EXPECT_FALSE(w.diagonal);
    EXPECT_TRUE(w.semitransparent);
    // An outline without a colour member is black; with null it has no colour.
    const auto& black = d->body[0]->para()->mark->text_effects;
    // Both levels are optional, the effects and the outline in them, and both must be present
    // before the members are looked at.
    ASSERT_TRUE(black && black->outline);
    EXPECT_EQ(black->outline->color, (doc::props::Rgb{0, 0, 0}));
    EXPECT_EQ(black->outline->width, 0.75f);
    const auto& none = d->body[1]->para()->mark->text_effects;
    ASSERT_TRUE(none && none->outline);
    // The contrast to the black outline above: an explicit null is kept as "no colour" and is not
    // replaced by the default.
    EXPECT_FALSE(none->outline->color);
    // A list level's empty object or array: "%1." at 36 pt with an 18 pt hanging indent.
    for (const char* level : {"{}", "[]", "[3, \"upperRoman\"]"}) {
        auto n = docjson::document_from_json(std::string(R"({"numbering": {"abstracts": [{"id": 1, "levels": [)") +
                                             level + "]}]}}");
        ASSERT_TRUE(n) << level << ": " << n.error().text();
        // `at` makes an empty list of numberings or levels throw instead of reading past its end.
        const auto& l = n->numbering.abstracts.at(0).levels.at(0);
        EXPECT_EQ(l.text, "%1.") << level;
        EXPECT_EQ(l.indent, 36.0f) << level;
        EXPECT_EQ(l.hanging, 18.0f) << level;
        EXPECT_TRUE(l.restart) << level;
    }
}

TEST(ReaderForms, AbsentMembersComeFromANewDocumentAndOtherFormsAreAccepted) {
    auto empty = docjson::document_from_json("{}");
    ASSERT_TRUE(empty);
    // The comparison is with a newly made document, so a default changed in the model alone, or in
    // the reader alone, is noticed here.
    EXPECT_EQ(*empty, doc::Document());
    // The array form of the document may be empty too, and white space before, inside and after it
    // is ignored.
    auto empty_array = docjson::document_from_json(" [ ] ");
    ASSERT_TRUE(empty_array);
    EXPECT_EQ(*empty_array, doc::Document());

    auto d = docjson::document_from_json(R"({
        "Body": 1, "unknown": [[[{"deep": [1, 2, {"x": null}]}]]],
        "b\u006fdy": [{"runs": [{"len": 2}], "text": "Hi", "kind": "para"}, ["para", "", []]],
        "settings": {"zoom": {"percent": 90, "fit": {"pageWidth": null}}, "pageColor": "#FF8000"},
        "parts": {"7": ["footer", []], "3": {"kind": "header", "blocks": []}, "7": ["header", []]}
    })");
    ASSERT_TRUE(d) << d.error().text();
    // Two blocks, one from the object form and one from the array form.
    ASSERT_EQ(d->body.size(), 2u);
    EXPECT_EQ(d->body[0]->para()->text, "Hi");
    ASSERT_TRUE(d->settings.zoom);
    EXPECT_EQ(d->settings.zoom->fit, doc::ZoomFit::pageWidth);
    // The six digits are the same number as the hexadecimal constant, red in the highest byte.
    EXPECT_EQ(d->settings.pageColor, doc::props::Rgb::from_u32(0xFF8000));
    // Three entries were given, but two share the key 7.
    ASSERT_EQ(d->parts.size(), 2u);
    EXPECT_EQ(d->parts.at(7).kind, doc::PartKind::header);  // the later entry wins
    // The parts are ordered by key and not by their place in the text, where 7 comes first.
    EXPECT_EQ(d->parts.begin()->first, 3u);
}

// Builds the text from the inside out, starting with one empty paragraph. Each turn of the loop
// puts a table around it, which adds six levels of JSON: the table, its rows, the row, its cells,
// the cell and its blocks.
std::string nested_table_json(int levels) {
    std::string inner = R"({"kind": "para", "text": "", "runs": []})";
    for (int i = 0; i < levels; ++i)
        inner = R"({"kind": "table", "grid": [1], "rows": [{"cells": [{"blocks": [)" + inner + "]}]}]}";
    return R"({"body": [)" + inner + "]}";
}

TEST(ReaderHostile, NestingBeyondTheBudgetFailsButSkippedValuesMayNestDeeply) {
    // Six levels per table make `kMaxNesting / 6 + 1` tables exceed the limit whatever its
    // remainder by six: with an illustrative limit of 100 that is 17 tables and 102 levels, before
    // the document and its body are counted.
    auto deep = docjson::document_from_json(nested_table_json(docjson::limits::kMaxNesting / 6 + 1));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "recursion limit exceeded");
    // Twenty-four tables nest 144 levels and more, and must still read; a lower limit would break
    // this line first.
    EXPECT_TRUE(docjson::document_from_json(nested_table_json(24)));

    // A member the document does not know is skipped with a stack of its own, however deeply
    // its arrays and objects nest; only its syntax is checked.
    const auto skipped = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    // The document's own object takes one level, so a value of this depth would just fill the
    // limit if skipped values counted. The loop tries that depth, one more, and one far beyond it.
    const std::size_t room = docjson::limits::kMaxNesting - 1;
    // The braces around 100000 give all three numbers the type `std::size_t`, which the list needs
    // in order to have a single element type.
    for (std::size_t levels : {room, room + 1, std::size_t{100000}}) {
        auto read = docjson::document_from_json(R"({"x": )" + skipped(levels) + "}");
        EXPECT_TRUE(read) << levels << ": " << read.error().text();
    }
    // The same holds further in: an unknown member of a style's properties is skipped without a
    // limit as well, because it does not lie in a block.
    auto inner = docjson::document_from_json(R"({"styles": {"defaultChr": {"x": )" + skipped(100000) + "}}}");
    EXPECT_TRUE(inner) << inner.error().text();
    // Inside a block the record's members are held first, and a skipped member's nesting counts.
    auto held =
        docjson::document_from_json(R"({"body": [{"kind": "para", "text": "", "x": )" + skipped(100000) + "}]}");
    // Here the depth equals that of the style case above; the one difference is that the value
    // stands in a block.
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error().message, "recursion limit exceeded");
    // An unclosed skipped value fails where the text ends.
    auto eof = docjson::document_from_json(R"({"x": )" + std::string(100000, '['));
    ASSERT_FALSE(eof);
    EXPECT_EQ(eof.error().message, "EOF while parsing a list");
    // `body` is a known member, so its content is read and not skipped. The brackets are neither
    // closed nor valid blocks, and this checks just that reading comes back with a failure,
    // whichever it is.
    std::string body = R"({"body": )" + std::string(100000, '[');
    auto budget = docjson::document_from_json(body);
    ASSERT_FALSE(budget);
}

TEST(ReaderHostile, HugeStringsAndNumbersAreBoundedByTheInput) {
    // The shift makes 104857600 bytes, 100 MiB, in a single string.
    std::string big(100u << 20, 'a');
    auto title = docjson::document_from_json(R"({"core": {"title": ")" + big + R"("}})");
    ASSERT_TRUE(title);
    // The size is compared rather than the text, which keeps a failure from printing the whole
    // string.
    EXPECT_EQ(title->core.title.size(), big.size());
    // The same string without its closing quote: the reader runs through it to the end of the
    // input and must report the end there.
    auto open = docjson::document_from_json(R"({"core": {"title": ")" + big);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().message, "EOF while parsing a string");
    // Ten thousand digits are beyond what even a double can hold, so the number fails by its size
    // before its type is considered.
    auto digits = docjson::document_from_json(R"({"core": {"revision": )" + std::string(10000, '7') + "}}");
    ASSERT_FALSE(digits);
    EXPECT_EQ(digits.error().message, "number out of range");
    // With "0." in front the same digits give a value below 1, which is in range but not an
    // integer. The message contains the number as it was read, so only its first 28 characters,
    // the length of "invalid type: floating point", are compared.
    auto small = docjson::document_from_json(R"({"core": {"revision": 0.)" + std::string(10000, '7') + "}}");
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().message.substr(0, 28), "invalid type: floating point");
}

TEST(ReaderErrors, TheTextOfAnErrorCarriesItsPosition) {
    auto d = docjson::document_from_json("{\n  \"core\": 1\n}");
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().text(), "invalid type: integer `1`, expected struct CoreProps at line 2 column 11");
}

// An array form holding an element past its record's members is refused where that element
// begins, past the comma and the white space before it.
TEST(ReaderErrors, ASurplusElementIsReportedWhereItBegins) {
    const Bad cases[] = {
        {R"({"settings": {"zoom": [100,null,3]}})", "trailing characters", 1, 33},
        {R"({"settings": {"zoom": [100, null,   3]}})", "trailing characters", 1, 37},
        {"{\"settings\": {\"zoom\": [100, null,\n  3]}}", "trailing characters", 2, 3},
        {R"({"numbering": [[], [], []]})", "trailing characters", 1, 24},
        {R"({"styles": {"defaultPara": {"lineSpacing": ["atLeast", 14, 3]}}})", "trailing characters", 1, 60},
        {R"({"settings": {"zoom": [100, null, ]}})", "trailing comma", 1, 35},
    };
    expect_failures(cases);
}

}  // namespace

namespace {

// Colour texts: six hexadecimal digits in either case, after any number of number signs, with
// white space around; a pair is two digits, and a plus sign is no digit.
TEST(ReaderForms, ColourTexts) {
    using quirewell::doc::props::Rgb;
    // The tail of each refusal here. It names the array form too, although this table tries
    // strings alone.
    const std::string colour = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
    struct Case {
        const char* text;
        std::optional<Rgb> rgb;  // none: refused as an invalid value
    };
    // `+F+F+F` has six characters and would pass a mere length check, and a number parser that
    // allows a sign would take each pair. White space is dropped from the ends of the text, but
    // not from behind a number sign, so `# FF0000` is refused. In `00000a` the last pair is 0a,
    // which is 10.
    const Case cases[] = {
        {"#FF0000", Rgb{255, 0, 0}},  {"ff0000", Rgb{255, 0, 0}}, {"  FF0000  ", Rgb{255, 0, 0}},
        {"##FF0000", Rgb{255, 0, 0}}, {"+F+F+F", std::nullopt},   {"00000a", Rgb{0, 0, 10}},
        {"FF000", std::nullopt},      {"FF00000", std::nullopt},  {"# FF0000", std::nullopt},
        {"red", std::nullopt},        {"", std::nullopt},         {"FFF", std::nullopt},
        {"FF+-00", std::nullopt},     {"FF00+", std::nullopt},    {"#1A+22B", std::nullopt},
        {"1A++2B", std::nullopt},     {"1A2B3+", std::nullopt},
    };
    for (const Case& c : cases) {
        // A text colour reads the same colour texts.
        auto text_colour = quirewell::docjson::from_value<quirewell::doc::props::TextColor>(nlohmann::json(c.text));
        // Both readers must agree on what is a colour; the table contains no `auto`, which a text
        // colour would take and a plain colour would not.
        EXPECT_EQ(text_colour.has_value(), c.rgb.has_value()) << c.text;
        if (text_colour && c.rgb) {
            // The text colour's `rgb` is compared as an optional, so a result without a colour of
            // its own fails here.
            EXPECT_EQ(text_colour->rgb, c.rgb) << c.text;
        }
        auto read = quirewell::docjson::from_value<Rgb>(nlohmann::json(c.text));
        if (c.rgb) {
            ASSERT_TRUE(read) << c.text << ": " << read.error().text();
            EXPECT_EQ(*read, *c.rgb) << c.text;
        } else {
            ASSERT_FALSE(read) << c.text;
            // The message quotes the text as it was given, with its spaces and signs, not the
            // trimmed form.
            EXPECT_EQ(read.error().text(), "invalid value: string \"" + std::string(c.text) + "\", expected " + colour)
                << c.text;
        }
    }
}

// An equation record and its runs read back: what an absent member gives, the forms each member
// takes, and the names of the equation enumerations, which are the JSON form's own spellings
// (not the office markup's abbreviations).
TEST(ReaderForms, EquationRecordsAndTheirRuns) {
    // The equation object's `math` member, read inside a block; the result is the value form
    // of the equation read, or the failure's message.
    auto math = [](const std::string& m) {
        // The `linear` beside `math` belongs to the equation object and is a string, which it
        // requires. The `linear` used in the cases below is a member of the math record and is a
        // boolean.
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "equation", "linear": "", "math": )" +
            m + "}]}]}");
        if (!d) return d.error().message;
        // `std::get` throws if the object is another kind than an equation, so a wrong tag cannot
        // pass unnoticed.
        return docjson::to_value(std::get<doc::para::obj::Equation>(d->body[0]->para()->objects[0].v).math).dump();
    };
    const std::string empty = "{}";  // the value form leaves out what has its default
    // `run` writes an input with one run as its node; `read_run` writes what should come back. The
    // two differ by spaces alone, and keeping them apart shows in each row which side is the
    // input.
    auto run = [](const std::string& members) { return R"({"nodes": [{"t": "run", )" + members + "}]}"; };
    auto read_run = [&](const std::string& members) { return R"({"nodes":[{"t":"run",)" + members + "}]}"; };
    // The array form fixes the order: nodes, omml, jc, linear. `brk` is an 8-bit number, so 0 and
    // 255 read and 256 does not, and 0 is written back, being different from an absent one; so is
    // a black colour. In the phantom row `zeroWid` is an unknown name and `zero_wid` stays false,
    // while `zero_asc` takes effect. For `sty` null means absent, but for `scr` it is refused,
    // since that member has a default and not an absent state.
    const std::pair<std::string, std::string> cases[] = {
        {"{}", empty},
        {"[]", empty},
        {R"([[], "<m:oMath/>", "right", true])", R"({"jc":"right","linear":true,"omml":"<m:oMath/>"})"},
        {R"([[], "", "left", false, 1])", "invalid length 5, expected 4 elements in sequence"},
        {R"({"jc": "left"})", R"({"jc":"left"})"},
        {R"({"jc": "Left"})", "unknown variant `Left`, expected one of `centerGroup`, `center`, `left`, `right`"},
        {R"({"jc": {"right": null}})", R"({"jc":"right"})"},
        {R"({"jc": {"right": {}}})", R"({"jc":"right"})"},
        {R"({"jc": {"right": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"jc": {}})", "invalid value: map, expected map with a single key"},
        {R"({"jc": null})", "invalid type: null, expected string or map"},
        {R"({"linear": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"nodes": null})", "invalid type: null, expected a sequence"},
        {R"({"omml": "a", "omml": "b"})", "duplicate field `omml`"},
        {R"({"surplus": 1})", empty},
        {"5", "invalid type: integer `5`, expected struct Math"},
        // A run needs only its text; every other member may be left out or null where it may
        // be absent.
        {run(R"("text": "x")"), read_run(R"("text":"x")")},
        {run(R"("text": "")"), read_run(R"("text":"")")},
        {run(R"("sty": "bold")"), "missing field `text`"},
        {run(R"("text": "x", "text": "y")"), "duplicate field `text`"},
        {run(R"("text": "x", "sty": null, "size": null, "color": null, "font": null, "brk": null)"),
         read_run(R"("text":"x")")},
        {run(R"("text": "x", "sty": "boldItalic", "scr": "doubleStruck", "nor": true, "lit": true)"),
         read_run(R"("lit":true,"nor":true,"scr":"doubleStruck","sty":"boldItalic","text":"x")")},
        {run(R"("text": "x", "scr": null)"), "invalid type: null, expected string or map"},
        {run(R"("text": "x", "scr": "double-struck")"),
         "unknown variant `double-struck`, expected one of `roman`, `script`, `fraktur`, `doubleStruck`, "
         "`sansSerif`, `monospace`"},
        {run(R"("text": "x", "nor": 1)"), "invalid type: integer `1`, expected a boolean"},
        {run(R"("text": "x", "brk": 0)"), read_run(R"("brk":0,"text":"x")")},
        {run(R"("text": "x", "brk": 255)"), read_run(R"("brk":255,"text":"x")")},
        {run(R"("text": "x", "brk": 256)"), "invalid value: integer `256`, expected u8"},
        {run(R"("text": "x", "brk": -1)"), "invalid value: integer `-1`, expected u8"},
        {run(R"("text": "x", "brk": 1.5)"), "invalid type: floating point `1.5`, expected u8"},
        {run(R"("text": "x", "size": -3)"), read_run(R"("size":-3.0,"text":"x")")},
        {run(R"("text": "x", "size": "12")"), "invalid type: string \"12\", expected f32"},
        {run(R"("text": "x", "color": "#000000")"), read_run(R"("color":[0,0,0],"text":"x")")},
        {run(R"("text": "x", "color": [0, 0, 0])"), read_run(R"("color":[0,0,0],"text":"x")")},
        // The fraction and script kinds and the limit placement by their JSON names.
        {R"({"nodes": [{"t": "frac", "kind": "skw", "num": [], "den": []}]})",
         "unknown variant `skw`, expected one of `bar`, `skewed`, `linear`, `noBar`"},
        {R"({"nodes": [{"t": "nary", "chr": "∑", "lim_loc": "undovr", "sub": [], "sup": [], "e": []}]})",
         "unknown variant `undovr`, expected `undOvr` or `subSup`"},
        {R"({"nodes": [{"t": "script", "kind": "subsup", "base": []}]})",
         "unknown variant `subsup`, expected one of `sup`, `sub`, `subSup`, `pre`"},
        // Spellings are exact and belong to their own enumeration; the name is checked before
        // its value, and only an optional member reads null as absent.
        {R"({"nodes": [{"t": "frac", "kind": {"skewed": 1}, "num": [], "den": []}]})",
         "invalid type: integer `1`, expected unit"},
        {R"({"nodes": [{"t": "frac", "kind": {"skewed": null, "bar": null}, "num": [], "den": []}]})",
         "invalid value: map, expected map with a single key"},
        {R"({"nodes": [{"t": "frac", "kind": 1, "num": [], "den": []}]})",
         "invalid type: integer `1`, expected string or map"},
        {R"({"nodes": [{"t": "frac", "kind": true, "num": [], "den": []}]})",
         "invalid type: boolean `true`, expected string or map"},
        {R"({"nodes": [{"t": "frac", "kind": ["bar"], "num": [], "den": []}]})",
         "invalid type: sequence, expected string or map"},
        {R"({"nodes": [{"t": "frac", "kind": null, "num": [], "den": []}]})",
         "invalid type: null, expected string or map"},
        {R"({"nodes": [{"t": "script", "kind": {"bogus": 5}, "base": []}]})",
         "unknown variant `bogus`, expected one of `sup`, `sub`, `subSup`, `pre`"},
        {R"({"nodes": [{"t": "nary", "chr": "∑", "lim_loc": "under", "sub": [], "sup": [], "e": []}]})",
         "unknown variant `under`, expected `undOvr` or `subSup`"},
        {R"({"nodes": [{"t": "matrix", "rows": [], "col_jc": ["left", "centerGroup"]}]})",
         "unknown variant `centerGroup`, expected one of `center`, `left`, `right`"},
        {R"({"nodes": [{"t": "matrix", "rows": [], "col_jc": [" center"]}]})",
         "unknown variant ` center`, expected one of `center`, `left`, `right`"},
        {R"({"jc": "centre"})", "unknown variant `centre`, expected one of `centerGroup`, `center`, `left`, `right`"},
        // A phantom's and a delimiter's members by their snake-case names only.
        {R"({"nodes": [{"t": "phant", "show": true, "zeroWid": true, "zero_asc": true, "e": []}]})",
         R"({"nodes":[{"e":[],"show":true,"t":"phant","zero_asc":true,"zero_desc":false,"zero_wid":false}]})"},
        {R"({"nodes": [{"t": "delim", "beg": "[", "end": "]", "sep": null, "grow": true, "shpMatch": true, "elems": []}]})",
         R"({"nodes":[{"beg":"[","elems":[],"end":"]","grow":true,"sep":null,"shp_match":false,"t":"delim"}]})"},
    };
    // No failure message begins with a brace, so the first character tells the two kinds of
    // expectation apart.
    for (const auto& [m, expected] : cases) {
        // A record read is compared as JSON, a failure by its message.
        const std::string want = expected.starts_with('{') ? nlohmann::json::parse(expected).dump() : expected;
        EXPECT_EQ(math(m), want) << m;
    }
    // A fraction kind written as an empty object reads as its name; a null limit placement as none.
    EXPECT_EQ(math(R"({"nodes": [{"t": "frac", "kind": {"skewed": {}}, "num": [], "den": []}]})"),
              math(R"({"nodes": [{"t": "frac", "kind": "skewed", "num": [], "den": []}]})"));
    // Comparing two readings with each other avoids writing out the value form of the operator,
    // which has members that the row does not mention.
    EXPECT_EQ(math(R"({"nodes": [{"t": "nary", "chr": "∑", "lim_loc": null, "sub": [], "sup": [], "e": []}]})"),
              math(R"({"nodes": [{"t": "nary", "chr": "∑", "sub": [], "sup": [], "e": []}]})"));
}

// One equation node, read inside a paragraph: its value form, or the failure's message. The tag
// is read by its spelling (exact) or its index, and each structure's members by the common
// rules: object or array form, defaults for what is left out, the first required member named.
TEST(ReaderForms, EquationNodesByTagAndTheirMembers) {
    // The lambda has one return type written out, since it returns a message on one path and a
    // dump on the other.
    auto node = [](const std::string& n) -> std::string {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "equation", "linear": "", "math": {"nodes": [)" +
            n + "]}}]}]}");
        if (!d) return d.error().message;
        const auto& math = std::get<doc::para::obj::Equation>(d->body[0]->para()->objects[0].v).math;
        // Only the first node is returned, without the record around it, so the expected texts are
        // those of the node alone. Each input supplies exactly one node.
        return docjson::to_value(math)["nodes"][0].dump();
    };
    // The position in this list is the index a tag may be given by, counted from 0: `run` is 0,
    // `frac` 1 and `phant` 15, so 16 is the first one refused.
    const std::string spellings =
        "`run`, `frac`, `script`, `rad`, `nary`, `delim`, `func`, `lim`, `acc`, `bar`, `borderBox`, `boxed`, "
        "`groupChr`, `eqArr`, `matrix`, `phant`";
    // A fraction without a kind is a bar fraction. Several rows share this result since they
    // differ only in where and how the tag is written.
    const std::string frac = R"({"den":[],"kind":"bar","num":[],"t":"frac"})";
    // A tag may come after the members it governs, yet a repeated tag is found even when a member
    // between the two is wrong. An operator's `chr` must be one character: the letter 𝔸 takes four
    // bytes in UTF-8 and passes, while "ab" and the empty string do not. `["nary", "∑"]` passes
    // over six members with defaults and stops at the eighth, `e`, so it reports 7 of 8. A
    // delimiter's `grow` is true unless given, unlike the operator's, which is false.
    const std::pair<std::string, std::string> cases[] = {
        // The tag.
        {R"({"t": "frac", "num": [], "den": []})", frac},
        {R"({"num": [], "den": [], "t": "frac"})", frac},
        {R"({"t": 1, "num": [], "den": []})", frac},
        {R"({"t": 0, "text": "x"})", R"({"t":"run","text":"x"})"},
        {R"({"t": 16})", "invalid value: integer `16`, expected variant index 0 <= i < 16"},
        {R"({"t": -1})", "invalid type: integer `-1`, expected variant identifier"},
        {R"({"t": 1.0})", "invalid type: floating point `1.0`, expected variant identifier"},
        {R"({"t": null})", "invalid type: null, expected variant identifier"},
        {R"({"t": "Frac", "num": [], "den": []})", "unknown variant `Frac`, expected one of " + spellings},
        {R"({"t": "frac", "t": "frac", "num": [], "den": []})", "duplicate field `t`"},
        {R"({"t": "frac", "num": null, "t": "frac", "den": []})", "duplicate field `t`"},
        {R"({"kind": "bar", "num": [], "den": []})", "missing field `t`"},
        {"[]", "missing field `t`"},
        {R"("frac")", "invalid type: string \"frac\", expected internally tagged enum MNode"},
        {"3", "invalid type: integer `3`, expected internally tagged enum MNode"},
        {"true", "invalid type: boolean `true`, expected internally tagged enum MNode"},
        {"null", "invalid type: null, expected internally tagged enum MNode"},
        {R"({"t": "frac", "num": null, "den": []})", "invalid type: null, expected a sequence"},
        {R"(["frac", "skewed", [], []])", R"({"den":[],"kind":"skewed","num":[],"t":"frac"})"},
        {R"({"t": "boxed", "e": [], "color": "red"})", R"({"e":[],"t":"boxed"})"},
        // N-ary operators: the character is required, the limit placement optional.
        {R"({"t": "nary", "chr": "∑", "e": []})",
         R"({"chr":"∑","e":[],"grow":false,"lim_loc":null,"sub":[],"sub_hide":false,"sup":[],"sup_hide":false,"t":"nary"})"},
        {R"({"t": "nary", "chr": "∑", "lim_loc": "subSup", "e": []})",
         R"({"chr":"∑","e":[],"grow":false,"lim_loc":"subSup","sub":[],"sub_hide":false,"sup":[],"sup_hide":false,"t":"nary"})"},
        {R"({"t": "nary", "e": []})", "missing field `chr`"},
        {R"({"t": "nary"})", "missing field `chr`"},
        {R"({"t": "nary", "chr": "", "e": []})", "invalid value: string \"\", expected a character"},
        {R"({"t": "nary", "chr": "ab", "e": []})", "invalid value: string \"ab\", expected a character"},
        {R"({"t": "nary", "chr": null, "e": []})", "invalid type: null, expected a character"},
        {R"({"t": "nary", "chr": "𝔸", "e": []})",
         R"({"chr":"𝔸","e":[],"grow":false,"lim_loc":null,"sub":[],"sub_hide":false,"sup":[],"sup_hide":false,"t":"nary"})"},
        {R"({"t": "nary", "chr": "∫", "grow": null, "e": []})", "invalid type: null, expected a boolean"},
        {R"(["nary", "∑"])", "invalid length 7, expected struct variant MNode::Nary with 8 elements"},
        {R"(["nary"])", "invalid length 0, expected struct variant MNode::Nary with 8 elements"},
        // Delimiters: growing unless told otherwise, no characters unless given.
        {R"({"t": "delim", "elems": [[]]})",
         R"({"beg":null,"elems":[[]],"end":null,"grow":true,"sep":null,"shp_match":false,"t":"delim"})"},
        {R"({"t": "delim", "beg": null, "elems": []})",
         R"({"beg":null,"elems":[],"end":null,"grow":true,"sep":null,"shp_match":false,"t":"delim"})"},
        {R"({"t": "delim", "elems": null})", "invalid type: null, expected a sequence"},
        {R"({"t": "delim", "elems": [null]})", "invalid type: null, expected a sequence"},
        {R"({"t": "delim"})", "missing field `elems`"},
        {R"({"t": "delim", "sep": "|", "elems": [[]]})",
         R"({"beg":null,"elems":[[]],"end":null,"grow":true,"sep":"|","shp_match":false,"t":"delim"})"},
        // Accents, bars and grouping characters: every member required.
        {R"({"t": "acc", "chr": "̂", "e": []})", R"({"chr":"̂","e":[],"t":"acc"})"},
        {R"({"t": "acc", "e": []})", "missing field `chr`"},
        {R"(["acc", "̂", [], []])", "invalid length 3, expected 2 elements in sequence"},
        {R"(["acc", "̂"])", "invalid length 1, expected struct variant MNode::Acc with 2 elements"},
        {R"({"t": "bar", "e": []})", "missing field `top`"},
        {R"(["bar", false, []])", R"({"e":[],"t":"bar","top":false})"},
        {R"(["bar"])", "invalid length 0, expected struct variant MNode::Bar with 2 elements"},
        {R"({"t": "groupChr"})", "missing field `chr`"},
        {R"(["groupChr", "⏟", false, []])", R"({"chr":"⏟","e":[],"t":"groupChr","top":false})"},
        {R"(["groupChr", "⏟", true])", "invalid length 2, expected struct variant MNode::GroupChr with 3 elements"},
    };
    for (const auto& [n, expected] : cases) {
        const std::string want = expected.starts_with('{') ? nlohmann::json::parse(expected).dump() : expected;
        // The input is streamed into the failure, because the result alone may not show which row
        // it came from.
        EXPECT_EQ(node(n), want) << n;
    }
}

// The kind of an inline object inside a block: its name, exactly as written, or its index
// among the nineteen kinds; members are matched by their exact names, so a shape's outline width
// is "stroke_width" and a drawing canvas's is "strokeWidth".
// Equation nodes and graphic items are always read as held content, so a command's parsed
// value names their variant by its tag text or by its index, as the document's text does.
TEST(ReaderForms, EquationNodeAndGraphicItemTagsFromACommandsValue) {
    // Reads the math record directly, with no document or block around it, which is what makes the
    // source a parsed value.
    const auto node = [](const std::string& n) -> std::string {
        auto m = docjson::from_value<doc::math::Math>(nlohmann::json::parse(R"({"nodes": [)" + n + "]}"));
        if (!m) return m.error().text();
        return docjson::to_value(*m)["nodes"][0].dump();
    };
    // The graphic's kind is `chart` here although it holds drawing items; for these items the kind
    // makes no difference to how they are read.
    const auto item = [](const std::string& i) -> std::string {
        auto g = docjson::from_value<doc::graphic::Graphic>(
            nlohmann::json::parse(R"({"kind": "chart", "w": 10, "h": 10, "items": [)" + i + "]}"));
        if (!g) return g.error().text();
        return docjson::to_value(*g)["items"][0].dump();
    };
    const std::string frac = R"({"den":[],"kind":"bar","num":[],"t":"frac"})";
    const std::string image = R"({"media":"m","rect":[0.0,0.0,1.0,1.0],"type":"image"})";
    // `[1, "bar", [], []]` uses the index as the first element of the array form. Numbers below
    // zero and fractions are refused as a wrong type of tag, whereas 16 is a proper index that is
    // out of range.
    const std::pair<std::string, std::string> nodes[] = {
        {R"({"t": "frac", "num": [], "den": []})", frac},
        {R"({"t": 1, "num": [], "den": []})", frac},
        {R"([1, "bar", [], []])", frac},
        {R"({"t": 16})", "invalid value: integer `16`, expected variant index 0 <= i < 16"},
        {R"({"t": -1})", "invalid type: integer `-1`, expected variant identifier"},
        {R"({"t": 1.5})", "invalid type: floating point `1.5`, expected variant identifier"},
        {R"({"t": true})", "invalid type: boolean `true`, expected variant identifier"},
    };
    for (const auto& [json, want] : nodes) EXPECT_EQ(node(json), want) << json;
    // Four kinds give the indices 0 to 3, so 3 is the image and 4 is refused. The ellipse shows a
    // tag that comes last and the defaults of a shape: no fill, no stroke and a stroke width of 0.
    // An empty array lacks its tag and is reported like an object without one.
    const std::pair<std::string, std::string> items[] = {
        {R"({"type": "image", "rect": [0, 0, 1, 1], "media": "m"})", image},
        {R"({"type": 3, "rect": [0, 0, 1, 1], "media": "m"})", image},
        {R"({"type": 4})", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        {R"({"type": -1})", "invalid type: integer `-1`, expected variant identifier"},
        {R"({"kind": "ellipse", "rect": [0, 0, 1, 1], "type": "shape"})",
         R"({"fill":null,"kind":"ellipse","rect":[0.0,0.0,1.0,1.0],"stroke":null,"stroke_width":0.0,"type":"shape"})"},
        {R"({"rect": [0, 0, 1, 1], "kind": "ellipse"})", "missing field `type`"},
        {R"([])", "missing field `type`"},
        {R"({"type": "Shape", "rect": [0, 0, 1, 1], "kind": "ellipse"})",
         "unknown variant `Shape`, expected one of `shape`, `path`, `text`, `image`"},
        {R"("shape")", "invalid type: string \"shape\", expected internally tagged enum GraphicItem"},
    };
    for (const auto& [json, want] : items) EXPECT_EQ(item(json), want) << json;
}

// Inline objects and the kinds of content controls are read only inside blocks, so a command's
// value names them by text or by index, as a block's content does.
TEST(ReaderForms, InlineObjectAndControlKindTagsFromACommandsValue) {
    // Reads an inline object with no paragraph around it and writes it back, so index and name can
    // be seen to reach the same kind.
    const auto object = [](const std::string& o) -> std::string {
        auto v = docjson::from_value<doc::para::InlineObject>(nlohmann::json::parse(o));
        return v ? docjson::to_value(*v).dump() : v.error().text();
    };
    const auto control_kind = [](const std::string& k) -> std::string {
        // The kind is read as a member of a content control and then taken out again, which leaves
        // the control's other members out of the comparison.
        auto c = docjson::from_value<doc::control::ContentControl>(nlohmann::json::parse(R"({"kind": )" + k + "}"));
        return c ? docjson::to_value(*c)["kind"].dump() : c.error().text();
    };
    // Index 9 is a note reference and 10 the start of a bookmark, counting the nineteen kinds from
    // 0. `[6]` is the array form of a field end: a tag with nothing after it.
    const std::pair<std::string, std::string> objects[] = {
        {R"({"type": 10, "name": "intro"})", R"({"name":"intro","type":"bookmarkStart"})"},
        {R"({"type": 9, "kind": "endnote", "id": 2})", R"({"custom":"","id":2,"kind":"endnote","type":"noteRef"})"},
        {R"([6])", R"({"type":"fieldEnd"})"},
        {R"({"type": 19})", "invalid value: integer `19`, expected variant index 0 <= i < 19"},
        {R"({"type": -1})", "invalid type: integer `-1`, expected variant identifier"},
        {R"({"type": 1.5})", "invalid type: floating point `1.5`, expected variant identifier"},
    };
    for (const auto& [json, want] : objects) EXPECT_EQ(object(json), want) << json;
    // Ten kinds, so 9 is the last index. The same number means different things in the two tables:
    // 6 is a picture control here and a field end among the inline objects.
    const std::pair<std::string, std::string> kinds[] = {
        {R"({"type": 6})", R"({"type":"picture"})"},
        {R"({"type": 1, "multiLine": true})", R"({"multiLine":true,"type":"text"})"},
        {R"([9])", R"({"type":"repeatingSectionItem"})"},
        {R"({"type": 10})", "invalid value: integer `10`, expected variant index 0 <= i < 10"},
        {R"({"type": "Picture"})",
         "unknown variant `Picture`, expected one of `richText`, `text`, `checkBox`, `comboBox`, `dropDown`, `date`, "
         "`picture`, `gallery`, `repeatingSection`, `repeatingSectionItem`"},
    };
    for (const auto& [json, want] : kinds) EXPECT_EQ(control_kind(json), want) << json;
}

TEST(ReaderHeld, InlineObjectKindsByNameOrIndex) {
    // Reads through a document, in contrast to the lambdas above, so the tag passes through a
    // block's held content.
    auto object = [](const std::string& obj) -> std::string {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)" + obj + "]}]}");
        if (!d) return d.error().message;
        return docjson::to_value(d->body[0]->para()->objects.at(0)).dump();
    };
    // In the order of the indices, from `image` at 0 to `opaque` at 18; the message for a wrong
    // name lists them in just this order.
    const std::string kinds =
        "`image`, `graphic`, `shape`, `group`, `field`, `fieldStart`, `fieldEnd`, `controlStart`, `controlEnd`, "
        "`noteRef`, `bookmarkStart`, `bookmarkEnd`, `commentStart`, `commentEnd`, `permStart`, `permEnd`, "
        "`equation`, `ruby`, `opaque`";
    // Index 3 is the group. The result is parsed again to look at its type alone, since a group's
    // value form has further members.
    EXPECT_EQ(
        nlohmann::json::parse(object(R"({"type": 3, "w": 1, "h": 1, "ch_w": 1, "ch_h": 1, "children": []})"))["type"],
        "group");
    EXPECT_EQ(object(R"({"type": 19})"), "invalid value: integer `19`, expected variant index 0 <= i < 19");
    EXPECT_EQ(object(R"({"type": "Image"})"), "unknown variant `Image`, expected one of " + kinds);
    EXPECT_EQ(object(R"({"type": "image", "type": "shape"})"), "duplicate field `type`");
    EXPECT_EQ(object(R"({"w": 1})"), "missing field `type`");
    // A field end has no members, so `instr` is left unread and does not come back.
    EXPECT_EQ(object(R"({"type": "fieldEnd", "instr": "x"})"), R"({"type":"fieldEnd"})");
    // Both spellings are given with different numbers, 3 and 2, so the check shows which one was
    // taken and not merely that something was.
    const auto shape = nlohmann::json::parse(
        object(R"({"type": "shape", "kind": "rectangle", "w": 1, "h": 1, "strokeWidth": 3, "stroke_width": 2})"));
    EXPECT_EQ(shape["stroke_width"], 2.0);
    // The reverse of the shape above: in a canvas the camel-case name counts and the other is
    // skipped, so 4 must come back and not 9.
    const auto canvas = nlohmann::json::parse(object(
        R"({"type": "group", "w": 1, "h": 1, "ch_w": 1, "ch_h": 1, "children": [], "canvas": {"stroke_width": 9, "strokeWidth": 4}})"));
    EXPECT_EQ(canvas["canvas"]["strokeWidth"], 4.0);
    // From a command's value too the kind is a name or an index.
    auto value = docjson::from_value<doc::para::InlineObject>(nlohmann::json::parse(R"({"type": 6})"));
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(docjson::to_value(*value).dump(), R"({"type":"fieldEnd"})");
}

}  // namespace

namespace {

// A table block and the rows and cells in it: the members each needs, its array form, and what
// the reader leaves as the file gave it.
TEST(ReaderTables, TablesRowsAndCellsByMemberAndByPosition) {
    // A paragraph always follows the table, so a failure inside the table is met with more of the
    // body still to come. The document itself is returned; the callers need only its error.
    auto table = [](const std::string& t) {
        return docjson::document_from_json(R"({"body": [)" + t + R"(, {"kind": "para", "text": "", "runs": []}]})");
    };
    // With several members missing the first required one is named, `grid` before `rows`. In array
    // form the properties come before the grid, so `["table", {}]` has one member and lacks the
    // second. Rows and cells put their properties first as well, so a row `[{}]` has length 1 and
    // lacks its cells. The fourth member of a table may be left out, and a fifth is refused.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"kind": "table", "grid": [], "rows": []})", ""},
        {R"({"kind": "table", "rows": []})", "missing field `grid`"},
        {R"({"kind": "table", "grid": [72]})", "missing field `rows`"},
        {R"({"kind": "table"})", "missing field `grid`"},
        {R"({"kind": "table", "grid": [72], "rows": [{}]})", "missing field `cells`"},
        {R"({"kind": "table", "grid": [72], "rows": [{"cells": [{}]}]})", "missing field `blocks`"},
        {R"({"kind": "table", "grid": ["72"], "rows": []})", "invalid type: string \"72\", expected f32"},
        {R"({"kind": "table", "grid": 72, "rows": []})", "invalid type: integer `72`, expected a sequence"},
        {R"({"kind": "table", "grid": [], "rows": {}})", "invalid type: map, expected a sequence"},
        {R"({"kind": "table", "grid": [], "rows": [], "rows": []})", "duplicate field `rows`"},
        {R"({"kind": "table", "grid": [], "rows": [5]})", "invalid type: integer `5`, expected struct Row"},
        {R"({"kind": "table", "grid": [], "rows": [{"cells": [true]}]})",
         "invalid type: boolean `true`, expected struct Cell"},
        {R"({"kind": "table", "grid": [], "rows": [], "style": "x"})", ""},
        {R"(["table", {}, [72], []])", ""},
        {R"(["table", {}, [72], [], {}])", ""},
        {R"(["table", {}])", "invalid length 1, expected struct Table with 4 elements"},
        {R"(["table", {}, [72]])", "invalid length 2, expected struct Table with 4 elements"},
        {R"(["table", {}, [72], [], {}, 1])", "invalid length 5, expected 4 elements in sequence"},
        {R"(["table", {}, [72], [[{}]]])", "invalid length 1, expected struct Row with 3 elements"},
        {R"(["table", {}, [72], [[{}, [[{}]]]]])", "invalid length 1, expected struct Cell with 3 elements"},
        {R"(["table", {}, [72], [[{}, [[{}, [], {}, 0]]]]])", "invalid length 4, expected 3 elements in sequence"},
    };
    // An empty string in the table stands for a document that reads.
    for (const auto& [json, error] : cases) {
        auto d = table(json);
        EXPECT_EQ(d ? std::string() : d.error().message, error) << json;
    }
}

// Each paragraph read has a stamp of its own, drawn while it was read and once its members were
// read, so in reading order: the paragraph of a cell between those of the body around its table,
// in either form.
TEST(ReaderTables, EachParagraphReadDrawsItsOwnStamp) {
    // The counter is shared by the whole process and is not at a known value here, so the stamps
    // are compared with readings taken around the call and not with fixed numbers.
    const std::uint64_t before = doc::para::REV.load();
    auto d = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "a", "runs": []},
                     {"kind": "table", "grid": [1], "rows": [{"cells": [{"blocks": [["para", "b", []]]}]}]},
                     {"runs": [], "text": "c", "kind": "para"}]})");
    const std::uint64_t after = doc::para::REV.load();
    ASSERT_TRUE(d) << d.error().message;
    // The three paragraphs are fetched in reading order: before the table, in its cell in array
    // form, and after it with the members in another order.
    const std::uint64_t first = d->body[0]->para()->rev;
    const std::uint64_t cell = d->body[1]->table()->rows[0].cells[0].blocks[0]->para()->rev;
    const std::uint64_t last = d->body[2]->para()->rev;
    // The first stamp may equal the count read before the call, hence "at least"; the last must be
    // below the count read after it.
    EXPECT_GE(first, before);
    // Strictly greater, so two paragraphs that shared a stamp would fail here.
    EXPECT_GT(cell, first);
    EXPECT_GT(last, cell);
    EXPECT_LT(last, after);
}

// Run lengths up to 2^64 - 1 are read as written, a lone run's too, and opening then cuts them at
// the end of the text; a snapshot read back rebuilds them the same way.
TEST(ReaderTables, RunLengthsOfEveryMachineWordRead) {
    // The lengths are 2^64 - 1, 2^63, and 2^63 - 1 followed by 2^64 - 1. The last pair cannot be
    // added in 64 bits without wrapping round, which is what the cutting below has to cope with. A
    // signed 64-bit integer could not hold the first two.
    const struct {
        const char* runs;
        std::uint64_t last;
    } cases[] = {
        {R"([{"len": 18446744073709551615}])", 18446744073709551615u},
        {R"([[9223372036854775808]])", 9223372036854775808u},
        {R"([{"len": 9223372036854775807}, {"len": 18446744073709551615, "props": {"bold": true}}])",
         18446744073709551615u},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(R"({"body": [{"kind": "para", "text": "ab", "runs": )") + c.runs + "}]}";
        auto d = docjson::document_from_json(text);
        ASSERT_TRUE(d) << c.runs << ": " << d.error().message;
        // Reading alone changes nothing: the length is still far larger than the text.
        EXPECT_EQ(d->body[0]->para()->runs.back().len, c.last) << c.runs;
        // The text "ab" has two bytes, so the first run is cut to 2. In the third case nothing is
        // left for the bold run behind it, which disappears, and one run remains.
        d->normalize_runs();
        ASSERT_EQ(d->body[0]->para()->runs.size(), 1u) << c.runs;
        EXPECT_EQ(d->body[0]->para()->runs[0].len, 2u) << c.runs;

        // The text is read a second time because `d` has already been cut and would no longer show
        // what mending does.
        auto copy = docjson::document_from_json(text);
        ASSERT_TRUE(copy);
        // Works on the document in place and must come to the same single run of length 2.
        docjson::mend_snapshot(*copy);
        ASSERT_EQ(copy->body[0]->para()->runs.size(), 1u) << c.runs;
        EXPECT_EQ(copy->body[0]->para()->runs[0].len, 2u) << c.runs;
    }
}

TEST(ReaderTables, WhatIsReadIsKeptAsGiven) {
    // Two grid columns, a row that spans more than the grid, a cell holding a nested table and
    // a row without cells.
    auto d = docjson::document_from_json(
        R"({"body": [{"kind": "table", "grid": [72, 144.5], "rows": [)"
        R"({"cells": [{"props": {"span": 5}, "blocks": [{"kind": "para", "text": "a", "runs": [{"len": 1}]}]},)"
        R"({"blocks": [{"kind": "table", "grid": [10], "rows": [{"cells": [{"blocks": []}]}]}]}]}, {"cells": []}]},)"
        R"({"kind": "para", "text": "", "runs": []}]})");
    // The reader does not compare spans or cell counts with the grid: a span of 5 over two columns
    // is no failure.
    ASSERT_TRUE(d) << d.error().message;
    ASSERT_TRUE(d->body[0]->is_table());
    // A reference into the document, so `d` has to outlive the checks below.
    const auto& t = *d->body[0]->table();
    // 144.5 is exact in a float, so the widths can be compared without a tolerance.
    EXPECT_EQ(t.grid, (std::vector<float>{72, 144.5f}));
    ASSERT_EQ(t.rows.size(), 2u);
    // The row without cells is neither removed nor given a cell.
    EXPECT_TRUE(t.rows[1].cells.empty());
    ASSERT_EQ(t.rows[0].cells.size(), 2u);
    // `props` is optional in a cell; the first cell gives it, the second leaves it out.
    EXPECT_EQ(t.rows[0].cells[0].props->span, 5u);
    const auto& holder = t.rows[0].cells[1].blocks;
    // Checked with ASSERT before the first block is used, since `holder[0]` on an empty list would
    // be undefined.
    ASSERT_FALSE(holder.empty());
    ASSERT_TRUE(holder[0]->is_table());
    const auto& nested = *holder[0]->table();
    EXPECT_EQ(nested.grid, (std::vector<float>{10}));
    ASSERT_EQ(nested.rows.size(), 1u);
    // The inner cell was given an empty block list, and no paragraph is added to it while reading.
    EXPECT_TRUE(nested.rows[0].cells[0].blocks.empty()) << "a nested table's cell is not filled";
}

}  // namespace

namespace {

// The markers of positions and ranges inside a block: their members, their array forms, their
// defaults and the refusals of tags, ids and surplus elements.
TEST(ReaderHeld, MarkerObjectsByMemberAndByPosition) {
    // Gives the marker's value form or the bare message, so the rows can mix both.
    auto object = [](const std::string& obj) -> std::string {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)" + obj + "]}]}");
        if (!d) return d.error().message;
        return docjson::to_value(d->body[0]->para()->objects.at(0)).dump();
    };
    // Markers without members, such as `fieldEnd`, ignore an unknown name in object form but
    // refuse an extra element in array form, since the array has no name to skip by. Ids are u32,
    // so 0 reads and 4294967296 does not. A field leaves `code` and `form` out of its value form
    // when they have their defaults, but writes `locked` and an empty `result`. A note's kind may
    // also be a one-member object, while its name must match in letter case.
    const std::pair<std::string, std::string> cases[] = {
        {R"(["fieldEnd"])", R"({"type":"fieldEnd"})"},
        {R"(["fieldEnd", 1])", "invalid length 1, expected 0 elements in sequence"},
        {R"(["controlEnd"])", R"({"type":"controlEnd"})"},
        {R"({"type": "controlEnd", "control": 5})", R"({"type":"controlEnd"})"},
        {R"({"type": "field", "instr": "PAGE"})", R"({"instr":"PAGE","locked":false,"result":"","type":"field"})"},
        {R"(["field", "PAGE", "3", true, true, "<x/>"])",
         R"({"code":true,"form":"<x/>","instr":"PAGE","locked":true,"result":"3","type":"field"})"},
        {R"(["field", "PAGE", "3", true, true, "<x/>", 1])", "invalid length 6, expected 5 elements in sequence"},
        {R"(["field"])", "invalid length 0, expected struct variant InlineObject::Field with 5 elements"},
        {R"({"type": "field", "instr": "PAGE", "locked": "yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"(["fieldStart", "REF x"])", R"({"instr":"REF x","locked":false,"type":"fieldStart"})"},
        {R"(["fieldStart"])", "invalid length 0, expected struct variant InlineObject::FieldStart with 2 elements"},
        {R"({"type": "Field", "instr": "x"})",
         "unknown variant `Field`, expected one of `image`, `graphic`, "
         "`shape`, `group`, `field`, `fieldStart`, `fieldEnd`, "
         "`controlStart`, `controlEnd`, `noteRef`, `bookmarkStart`, "
         "`bookmarkEnd`, `commentStart`, `commentEnd`, `permStart`, "
         "`permEnd`, `equation`, `ruby`, `opaque`"},
        {R"({"type": 9, "kind": "footnote", "id": 2})", R"({"custom":"","id":2,"kind":"footnote","type":"noteRef"})"},
        {R"({"type": -1})", "invalid type: integer `-1`, expected variant identifier"},
        {R"({"type": 1.5})", "invalid type: floating point `1.5`, expected variant identifier"},
        {R"({"type": null})", "invalid type: null, expected variant identifier"},
        {R"({"type": "noteRef", "kind": {"endnote": null}, "id": 3})",
         R"({"custom":"","id":3,"kind":"endnote","type":"noteRef"})"},
        {R"({"type": "noteRef", "kind": "Footnote", "id": 3})",
         "unknown variant `Footnote`, expected `footnote` or `endnote`"},
        {R"({"type": "noteRef", "id": 3})", "missing field `kind`"},
        {R"(["noteRef", "endnote", 7])", R"({"custom":"","id":7,"kind":"endnote","type":"noteRef"})"},
        {R"(["controlStart"])", "invalid length 0, expected struct variant InlineObject::ControlStart with 1 element"},
        {R"({"type": "controlStart", "control": null})", "invalid type: null, expected struct ContentControl"},
        {R"(["controlStart", null])", "invalid type: null, expected struct ContentControl"},
        {R"({"type": "commentStart", "id": 0})", R"({"id":0,"type":"commentStart"})"},
        {R"({"type": "commentStart", "id": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"type": "commentStart", "id": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"type": "commentStart", "id": 1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"(["commentEnd"])", "invalid length 0, expected struct variant InlineObject::CommentEnd with 1 element"},
        {R"(["bookmarkStart", "intro"])", R"({"name":"intro","type":"bookmarkStart"})"},
        {R"(["bookmarkStart"])",
         "invalid length 0, expected struct variant InlineObject::BookmarkStart with 1 element"},
        {R"(["bookmarkEnd"])", "invalid length 0, expected struct variant InlineObject::BookmarkEnd with 1 element"},
        {R"(["bookmarkStart", "a", "b"])", "invalid length 2, expected 1 element in sequence"},
        {R"({"type": "bookmarkStart", "name": "a", "name": "b"})", "duplicate field `name`"},
        {R"([])", "missing field `type`"},
        {R"("bookmarkStart")", "invalid type: string \"bookmarkStart\", expected internally tagged enum InlineObject"},
    };
    for (const auto& [obj, want] : cases) {
        // Normalises the expected value form as above; messages are compared unchanged.
        const std::string expected = want.starts_with('{') ? nlohmann::json::parse(want).dump() : want;
        EXPECT_EQ(object(obj), expected) << obj;
    }
}

}  // namespace

namespace {

// Content kept as read: the part's XML and its relationships, every member required, in the
// object form and in the array form; the strings are stored as written.
TEST(ReaderHeld, KeptContentAndItsRelationships) {
    // The source is placed in a graphic in a paragraph, so it is held content three records deep,
    // and its surplus elements are counted.
    auto source = [](const std::string& src) -> std::string {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)"
            R"({"type": "graphic", "w": 1, "h": 1, "graphic": {"kind": "ink", "source": )" +
            src + "}}]}]}");
        if (!d) return d.error().message;
        // Only the source is taken out of the written value; the graphic's own members do not
        // appear in the rows.
        return docjson::to_value(d->body[0]->para()->objects.at(0))["graphic"]["source"].dump();
    };
    // The XML is treated as a plain string: `<a><b>` is not balanced and is still kept letter for
    // letter. Unknown names are skipped in the source and in a relationship alike. A relationship
    // with nothing but a target lacks three members and reports `id`, the first of them. These
    // arrays carry no tag, so each element counts: `["r", "k", "t"]` has length 3 of 4.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"xml": "", "refs": []})", R"({"refs":[],"xml":""})"},
        {R"({"xml": "<a><b>", "refs": [], "other": 1})", R"({"refs":[],"xml":"<a><b>"})"},
        {R"(["<x/>", [["rId1", "t", "media/a.png", false]]])",
         R"({"refs":[{"external":false,"id":"rId1","kind":"t","target":"media/a.png"}],"xml":"<x/>"})"},
        {R"({"xml": "<x/>", "refs": [{"id": "r", "kind": "k", "target": "T", "external": true, "x": 0}]})",
         R"({"refs":[{"external":true,"id":"r","kind":"k","target":"T"}],"xml":"<x/>"})"},
        {R"({"xml": "<x/>"})", "missing field `refs`"},
        {R"({"refs": []})", "missing field `xml`"},
        {R"({"xml": "", "xml": "", "refs": []})", "duplicate field `xml`"},
        {R"({"xml": 5, "refs": []})", "invalid type: integer `5`, expected a string"},
        {R"({"xml": "", "refs": {}})", "invalid type: map, expected a sequence"},
        {R"(["<x/>"])", "invalid length 1, expected struct Embedded with 2 elements"},
        {R"(["<x/>", [], 1])", "invalid length 3, expected 2 elements in sequence"},
        {R"({"xml": "", "refs": [{"id": "r", "kind": "k", "target": "t"}]})", "missing field `external`"},
        {R"({"xml": "", "refs": [{"target": "t"}]})", "missing field `id`"},
        {R"({"xml": "", "refs": [{"id": "r", "kind": "k", "target": "t", "external": "no"}]})",
         "invalid type: string \"no\", expected a boolean"},
        {R"({"xml": "", "refs": [["r", "k", "t"]]})", "invalid length 3, expected struct EmbeddedRef with 4 elements"},
        {R"({"xml": "", "refs": [["r", "k", "t", false, 1]]})", "invalid length 5, expected 4 elements in sequence"},
    };
    for (const auto& [src, want] : cases) {
        const std::string expected = want.starts_with('{') ? nlohmann::json::parse(want).dump() : want;
        // For a row that fails, the printed source is the input, which the message alone would not
        // identify.
        EXPECT_EQ(source(src), expected) << src;
    }
}

}  // namespace

// Core and custom properties: both forms, defaults for what is left out, and the failures, read
// the same from a native document and from the document of a recovery snapshot.
TEST(ReadProperties, CoreAndCustomPropertiesInBothFormsAndBothReaders) {
    // The head that a snapshot needs around its document. The names `doc` and `docjson` resolve
    // here, outside the unnamed namespace, because its using directive also takes effect in the
    // scope around it.
    const std::string info = R"({"id": "x", "name": "n", "savedAt": "t"})";
    // Reads the same text as a document of its own and as the `document` member of a snapshot.
    // Every input below goes through this lambda, so each one also checks that the two readers
    // agree.
    auto read_both = [&](const std::string& doc_text) {
        auto native = docjson::document_from_json(doc_text);
        // The snapshot reader takes its input as a stream buffer that it owns, so the text is
        // copied into a new one.
        auto snap = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(
            std::string(R"({"version": 1, "info": )" + info + R"(, "generation": 1, "document": )" + doc_text + "}")));
        // The two branches compare only like with like. When one reader accepts and the other
        // refuses, neither branch runs and the check below them reports it.
        if (native && snap) {
            EXPECT_EQ(*native, snap->document) << doc_text;
        } else if (!native && !snap) {
            // Positions are left out of the comparison, since the document starts further along in
            // the snapshot's text.
            EXPECT_EQ(native.error().message, snap.error().message) << doc_text;
        }
        EXPECT_EQ(bool(native), bool(snap)) << doc_text;
        // The caller goes on with the native result; the snapshot's copy has been compared and is
        // dropped.
        return native;
    };
    // The same empty form is used for the core record and for the single custom property, so one
    // turn of the loop covers both.
    for (const char* empty : {"{}", "[]"}) {
        auto d = read_both(std::string(R"({"core": )") + empty + R"(, "customProps": [)" + empty + "]}");
        ASSERT_TRUE(d) << empty << ": " << d.error().text();
        EXPECT_EQ(d->core, doc::CoreProps{});
        EXPECT_EQ(d->core, doc::Document().core);
        // An empty property still counts as one: it is kept with empty strings and not dropped.
        ASSERT_EQ(d->customProps.size(), 1u);
        EXPECT_EQ(d->customProps[0], doc::CustomProp{});
    }
    auto some = read_both(R"({"core": {"title": "T", "Subject": "skipped", "revision": 4294967295,
        "created": "not a time"}, "customProps": [{"name": "A", "kind": "i4", "value": "3"},
        ["a", "", "x"], {"name": "A", "value": "again"}]})");
    // The names that follow are strings without a check of their content: `created` need not be a
    // time, and the same property name may occur twice, in two entries that are both kept in
    // order. The revision is the largest u32, 2^32 - 1.
    ASSERT_TRUE(some) << some.error().text();
    EXPECT_EQ(some->core.title, "T");
    EXPECT_EQ(some->core.subject, "") << "a name in another letter case is skipped";
    EXPECT_EQ(some->core.created, "not a time");
    EXPECT_EQ(some->core.revision, 4294967295u);
    EXPECT_EQ(some->core.creator, "");
    EXPECT_EQ(some->customProps, (std::vector<doc::CustomProp>{{"A", "i4", "3"}, {"a", "", "x"}, {"A", "", "again"}}));

    // All ten members by position, each with its own text, so two members that changed places
    // would be noticed. The seventh is `lastModifiedBy`, the ninth `modified` and the tenth the
    // revision.
    auto ten = read_both(R"({"core": ["t", "s", "c", "k", "d", "g", "l", "cr", "m", 5]})");
    ASSERT_TRUE(ten) << ten.error().text();
    EXPECT_EQ(ten->core.lastModifiedBy, "l");
    EXPECT_EQ(ten->core.modified, "m");
    EXPECT_EQ(ten->core.revision, 5u);
    // An array may stop early here, because each member of the record has a default.
    auto short_array = read_both(R"({"core": ["t", "s"]})");
    ASSERT_TRUE(short_array);
    EXPECT_EQ(short_array->core.subject, "s");
    EXPECT_EQ(short_array->core.revision, 0u);

    // Core and custom properties lie outside blocks, so an element too many is "trailing
    // characters": the eleventh of the core record, the fourth of a custom property. A revision of
    // 3.0 or "3" is refused although each spells a whole number.
    const std::pair<std::string, std::string> bad[] = {
        {R"({"core": ["t", "s", "c", "k", "d", "g", "l", "cr", "m", 5, "x"]})", "trailing characters"},
        {R"({"core": {"modified": "a", "modified": "a"}})", "duplicate field `modified`"},
        {R"({"core": {"revision": 3.0}})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"core": {"revision": "3"}})", "invalid type: string \"3\", expected u32"},
        {R"({"core": 5})", "invalid type: integer `5`, expected struct CoreProps"},
        {R"({"customProps": [5]})", "invalid type: integer `5`, expected struct CustomProp"},
        {R"({"customProps": [{"value": 3}]})", "invalid type: integer `3`, expected a string"},
        {R"({"customProps": [["n", "k", "v", "w"]]})", "trailing characters"},
        {R"({"customProps": [{"kind": null}]})", "invalid type: null, expected a string"},
        {R"({"customProps": [{"name": "a", "name": "b"}]})", "duplicate field `name`"},
        {R"({"customProps": {}})", "invalid type: map, expected a sequence"},
    };
    // The lambda has already compared the two readers' messages with each other; here the message
    // itself is compared with the expected one.
    for (const auto& [text, message] : bad) {
        auto d = read_both(text);
        ASSERT_FALSE(d) << text;
        EXPECT_EQ(d.error().message, message) << text;
    }
}
