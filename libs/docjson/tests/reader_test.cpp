// Reading errors of the JSON form: exact texts and positions for malformed and hostile input.
#include <string>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "docjson/docjson.hpp"

namespace {

using namespace quirewell;

struct Bad {
    std::string json;
    std::string message;
    std::uint32_t line = 0;  // 0: position not checked
    std::uint32_t column = 0;
};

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
    const Bad cases[] = {
        {R"({"core": {"revision": 1.5}})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"core": {"revision": 1e16}})", "invalid type: floating point `1e16`, expected u32"},
        {R"({"core": {"revision": -1}})", "invalid value: integer `-1`, expected u32"},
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
        {R"({"settings": {"zoom": [100, null, 3]}})", "trailing characters"},
        {R"({"settings": {"zoom": {"fit": "onePage"}}})", "missing field `percent`"},
        {R"({"settings": {"zoom": {"percent": 90, "fit": {"pageWidth": 1}}}})",
         "invalid type: integer `1`, expected unit variant"},
        {R"({"media": {"a": [1, 256]}})", "invalid value: integer `256`, expected u8"},
        {R"({"media": {"a": [1, 2.0]}})", "invalid type: floating point `2.0`, expected u8"},
        {R"({"media": {"a": "AAEC"}})", "invalid type: string \"AAEC\", expected a sequence"},
        {R"({"lastSection": {"pageW": null}})", "invalid type: null, expected f32"},
    };
    expect_failures(cases);
}

TEST(ReaderForms, AbsentMembersComeFromANewDocumentAndOtherFormsAreAccepted) {
    auto empty = docjson::document_from_json("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, doc::Document());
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
    ASSERT_EQ(d->body.size(), 2u);
    EXPECT_EQ(d->body[0]->para()->text, "Hi");
    ASSERT_TRUE(d->settings.zoom);
    EXPECT_EQ(d->settings.zoom->fit, doc::ZoomFit::pageWidth);
    EXPECT_EQ(d->settings.pageColor, doc::props::Rgb::from_u32(0xFF8000));
    ASSERT_EQ(d->parts.size(), 2u);
    EXPECT_EQ(d->parts.at(7).kind, doc::PartKind::header);  // the later entry wins
    EXPECT_EQ(d->parts.begin()->first, 3u);
}

std::string nested_table_json(int levels) {
    std::string inner = R"({"kind": "para", "text": "", "runs": []})";
    for (int i = 0; i < levels; ++i)
        inner = R"({"kind": "table", "grid": [1], "rows": [{"cells": [{"blocks": [)" + inner + "]}]}]}";
    return R"({"body": [)" + inner + "]}";
}

TEST(ReaderHostile, NestingBeyondTheBudgetFailsButSkippedValuesMayNestDeeply) {
    auto deep = docjson::document_from_json(nested_table_json(30));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "recursion limit exceeded");
    EXPECT_TRUE(docjson::document_from_json(nested_table_json(15)));

    std::string skipped = R"({"x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_TRUE(docjson::document_from_json(skipped));
    std::string unclosed = R"({"x": )" + std::string(100000, '[');
    auto eof = docjson::document_from_json(unclosed);
    ASSERT_FALSE(eof);
    EXPECT_EQ(eof.error().message, "EOF while parsing a list");
    std::string body = R"({"body": )" + std::string(100000, '[');
    auto budget = docjson::document_from_json(body);
    ASSERT_FALSE(budget);
}

TEST(ReaderHostile, HugeStringsAndNumbersAreBoundedByTheInput) {
    std::string big(100u << 20, 'a');
    auto title = docjson::document_from_json(R"({"core": {"title": ")" + big + R"("}})");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->core.title.size(), big.size());
    auto open = docjson::document_from_json(R"({"core": {"title": ")" + big);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().message, "EOF while parsing a string");
    auto digits = docjson::document_from_json(R"({"core": {"revision": )" + std::string(10000, '7') + "}}");
    ASSERT_FALSE(digits);
    EXPECT_EQ(digits.error().message, "number out of range");
    auto small = docjson::document_from_json(R"({"core": {"revision": 0.)" + std::string(10000, '7') + "}}");
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().message.substr(0, 28), "invalid type: floating point");
}

TEST(ReaderErrors, TheTextOfAnErrorCarriesItsPosition) {
    auto d = docjson::document_from_json("{\n  \"core\": 1\n}");
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().text(), "invalid type: integer `1`, expected struct CoreProps at line 2 column 11");
}

}  // namespace
