// The secondary-story records of the JSON form: parts, text-box settings and note separators.
#include <string>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"

namespace {

using namespace quirewell;

// Splices JSON fragments into a minimal document, reads it with document_from_json and compares
// either the resulting model or the words of the refusal. The helper with_part places a fragment
// under the member name "1", which the reading test then looks up as the integer key 1. The tests
// keep their inputs and expectations in tables and read a new document for each row, so no row
// depends on an earlier one. Part records, note separators and the buffers at the document root
// are covered in turn.
std::string with_part(const std::string& part) { return R"({"parts": {"1": )" + part + "}}"; }

TEST(StoryRecords, PartsAndTheirBoxSettingsRead) {
    struct Case {
        std::string part;
        doc::PartKind kind;
        std::size_t blocks;
        doc::TextBody body;
    };
    // The expected value of the last two rows, one written as an object and one as an array, so
    // both spellings must lead to the same settings. In the array the positions stand for vert,
    // anchor, next, inset and autoFit, in that order.
    doc::TextBody chained;
    // The largest value a u32 holds. One more, 4294967296, is refused in the failure table, so the
    // two tests together pin the upper limit of next.
    chained.next = 4294967295u;
    chained.inset = std::array<std::uint32_t, 4>{91440, 45720, 91440, 45720};
    chained.autoFit = true;
    chained.vert = doc::TextVert::vert270;
    chained.anchor = doc::props::VAlign::bottom;
    // An expected body of {} is a default TextBody. A body left out, an empty object, an empty
    // array, null for next and inset, and a member of an unknown name must therefore end in the
    // same value. The array form may also stop after the blocks.
    const Case cases[] = {
        {R"({"kind": "header", "blocks": []})", doc::PartKind::header, 0, {}},
        {R"({"kind": {"textBox": null}, "blocks": []})", doc::PartKind::textBox, 0, {}},
        {R"(["textBox", []])", doc::PartKind::textBox, 0, {}},
        {R"({"kind": "footnote", "blocks": [], "body": {}})", doc::PartKind::footnote, 0, {}},
        {R"({"kind": "endnote", "blocks": [], "body": []})", doc::PartKind::endnote, 0, {}},
        {R"({"kind": "comment", "note": {"a": 1}, "blocks": [{"kind": "para", "text": "x", "runs": []}],
             "body": {"next": null, "inset": null, "note": {}}})",
         doc::PartKind::comment,
         1,
         {}},
        {R"({"kind": "textBox", "blocks": [], "body": {"vert": "vert270", "anchor": "bottom",
             "next": 4294967295, "inset": [91440, 45720, 91440, 45720], "autoFit": true}})",
         doc::PartKind::textBox, 0, chained},
        {R"(["textBox", [], ["vert270", "bottom", 4294967295, [91440, 45720, 91440, 45720], true]])",
         doc::PartKind::textBox, 0, chained},
    };
    for (const auto& c : cases) {
        auto d = docjson::document_from_json(with_part(c.part));
        // The assertion has to come before d is dereferenced below, because a failed read holds an
        // error and no document. It also ends the whole test at the first row that fails to read,
        // whereas the EXPECT checks let later rows run.
        ASSERT_TRUE(d) << c.part << ": " << d.error().text();
        const doc::Part& p = d->parts.at(1);
        EXPECT_EQ(p.kind, c.kind) << c.part;
        EXPECT_EQ(p.blocks.size(), c.blocks) << c.part;
        EXPECT_EQ(p.body, c.body) << c.part;
    }
}

// Messages are compared whole, so rewording one in the reader breaks this test. In the array form
// kind and blocks are required: one element gives "invalid length 1", while two are accepted in
// the test above. A fourth element is reported as trailing characters rather than as a wrong
// length.
TEST(StoryRecords, PartFailuresNameWhatIsWrong) {
    struct Case {
        std::string part;
        std::string message;
    };
    // Null is treated member by member. The test above accepts it for next and inset, but here it
    // is refused for body, autoFit and vert, and vert has a message of its own. Variant names
    // match by case, so "Header" is unknown although "header" is valid.
    const Case cases[] = {
        {R"({"blocks": []})", "missing field `kind`"},
        {R"({"kind": "footer"})", "missing field `blocks`"},
        {R"({"kind": "Header", "blocks": []})",
         "unknown variant `Header`, expected one of `header`, `footer`, `footnote`, `endnote`, `comment`, `textBox`"},
        {R"({"kind": "header", "kind": "footer", "blocks": []})", "duplicate field `kind`"},
        {R"(["textBox"])", "invalid length 1, expected struct Part with 3 elements"},
        {R"([])", "invalid length 0, expected struct Part with 3 elements"},
        {R"(["header", [], {}, 5])", "trailing characters"},
        {R"("header")", R"(invalid type: string "header", expected struct Part)"},
        {R"({"kind": "header", "blocks": {}})", "invalid type: map, expected a sequence"},
        {R"({"kind": "header", "blocks": [], "body": null})", "invalid type: null, expected struct TextBody"},
        {R"({"kind": "textBox", "blocks": [], "body": {"next": 4294967296}})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"kind": "textBox", "blocks": [], "body": {"next": -1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"kind": "textBox", "blocks": [], "body": {"inset": [1, 2, 3]}})",
         "invalid length 3, expected an array of length 4"},
        {R"({"kind": "textBox", "blocks": [], "body": {"inset": 5}})",
         "invalid type: integer `5`, expected an array of length 4"},
        {R"({"kind": "textBox", "blocks": [], "body": {"autoFit": null}})", "invalid type: null, expected a boolean"},
        {R"({"kind": "textBox", "blocks": [], "body": {"autoFit": 1}})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"kind": "textBox", "blocks": [], "body": {"vert": null}})", "expected value"},
        {R"({"kind": "textBox", "blocks": [], "body": {"anchor": "middle"}})",
         "unknown variant `middle`, expected one of `top`, `center`, `bottom`"},
        {R"({"kind": "textBox", "blocks": [], "body": {"autoFit": true, "autoFit": true}})",
         "duplicate field `autoFit`"},
    };
    for (const auto& c : cases) {
        auto d = docjson::document_from_json(with_part(c.part));
        ASSERT_FALSE(d) << c.part;
        // Compares message, which carries no position, rather than text(), which adds the line and
        // column. The expectations therefore do not depend on the length of the wrapper around the
        // part.
        EXPECT_EQ(d.error().message, c.message) << c.part;
    }
}

// An empty list and null mean different things here: [] sets a separator that has no content, null
// leaves it unset. In the array form position decides, so [[], null] sets the separator and leaves
// the continuation separator unset.
TEST(StoryRecords, NoteSeparatorsSetOnlyWhatTheyHold) {
    struct Case {
        const char* json;
        bool separator, continuation, notice;
    };
    const Case cases[] = {
        {"{}", false, false, false},
        {"[]", false, false, false},
        {R"({"separator": null})", false, false, false},
        {R"({"continuationNotice": []})", false, false, true},
        {R"([[], null])", true, false, false},
        {R"({"separator": [], "other": {"x": 1}})", true, false, false},
    };
    for (const auto& c : cases) {
        // The same fragment goes under both member names, so one row checks footnotes and endnotes
        // alike. The leading std::string is needed because two plain character pointers cannot be
        // joined with +.
        auto d = docjson::document_from_json(std::string(R"({"footnoteSeparators": )") + c.json +
                                             R"(, "endnoteSeparators": )" + c.json + "}");
        ASSERT_TRUE(d) << c.json << ": " << d.error().text();
        // Pointers let the loop visit both members in place, where a braced list of the objects
        // themselves would copy them.
        for (const doc::NoteSeparators* s : {&d->footnoteSeparators, &d->endnoteSeparators}) {
            EXPECT_EQ(bool(s->separator), c.separator) << c.json;
            EXPECT_EQ(bool(s->continuationSeparator), c.continuation) << c.json;
            EXPECT_EQ(bool(s->continuationNotice), c.notice) << c.json;
        }
    }
    auto bad = docjson::document_from_json(R"({"footnoteSeparators": 3})");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "invalid type: integer `3`, expected struct NoteSeparators");
    // A repeated known name is refused even though both values are the same empty list.
    auto dup = docjson::document_from_json(R"({"endnoteSeparators": {"separator": [], "separator": []}})");
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error().message, "duplicate field `separator`");
}

}  // namespace

namespace {

// The document root: byte buffers of pictures and carried parts, alternatives named as one-member
// objects, and members of other names skipped.
TEST(StoryRecords, RootBuffersAndAlternativeNamesRead) {
    // "Body" differs from "body" by case, so it counts as an unknown name and its value 5 does no
    // harm. The part key 3 shows that numbering need not start at 1.
    auto d = quirewell::docjson::document_from_json(
        R"({"media": {"b.png": [0, 255, 7], "a.png": []}, "passthrough": {"word/x.xml": [60]}, "Body": 5,
            "parts": {"3": {"kind": {"textBox": null}, "blocks": [], "body": {"vert": {"vert270": null}}}}})");
    ASSERT_TRUE(d) << d.error().text();
    ASSERT_EQ(d->media.size(), 2u);
    EXPECT_EQ(d->media.at("b.png")->size(), 3u);
    // 255 is the top of the byte range, and the table below has 256 and -1 refused on either side
    // of it.
    EXPECT_EQ((*d->media.at("b.png"))[1], 255);
    // An empty array still makes an entry, one whose buffer has no bytes.
    EXPECT_TRUE(d->media.at("a.png")->empty());
    EXPECT_EQ(d->passthrough.at("word/x.xml")->size(), 1u);
    EXPECT_EQ(d->parts.at(3).kind, quirewell::doc::PartKind::textBox);
    EXPECT_EQ(d->parts.at(3).body.vert, quirewell::doc::TextVert::vert270);

    const std::pair<const char*, const char*> bad[] = {
        {R"({"media": {"a": [256]}})", "invalid value: integer `256`, expected u8"},
        {R"({"media": {"a": [-1]}})", "invalid value: integer `-1`, expected u8"},
        {R"({"media": {"a": "AAEC"}})", ""},
        {R"({"passthrough": {"a": [1.5]}})", ""},
        {R"({"parts": {"1": {"kind": "header", "blocks": [], "body": {"vert": "Vert"}}}})",
         "unknown variant `Vert`, expected one of `horz`, `vert`, `vert270`, `stacked`"},
    };
    for (const auto& [text, message] : bad) {
        auto e = quirewell::docjson::document_from_json(text);
        ASSERT_FALSE(e) << text;
        // Looks at the first character of the message: if that is the terminator, the row checks
        // just that the read fails and leaves the wording open.
        if (*message) {
            EXPECT_EQ(e.error().message, message) << text;
        }
    }
}

}  // namespace
