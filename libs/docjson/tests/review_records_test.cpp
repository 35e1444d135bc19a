// Comments and tracked changes read from the JSON form: every member may be left out, both the
// object and the array form read, and a wrong value fails with its exact text. The native
// document reader and the recovery snapshot reader agree on each case.
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"

namespace {

using namespace quirewell;

// The document holding `root_members`, read by both readers: the same document or the same error
// text from each.
std::expected<doc::Document, std::string> read_both(const std::string& root_members) {
    // The braces are added here, so a case gives only the inside of the root object: `"revisions":
    // [7]` is read as `{"revisions": [7]}`.
    const std::string doc_text = "{" + root_members + "}";
    auto native = docjson::document_from_json(doc_text);
    // The snapshot is given in its array form, with the same document text as the fourth element;
    // the three elements before it are fixed fillers. The reader takes ownership of the stream
    // buffer.
    auto snap = docjson::snapshot_from_json(
        std::make_unique<std::stringbuf>(std::string(R"([1, ["i", "n", "t"], 2, )" + doc_text + "]")));
    // This check is non-fatal because gtest's ASSERT macros need a function that returns void.
    // After a disagreement the function goes on, so the code below tests each result again before
    // using it.
    EXPECT_EQ(native.has_value(), snap.has_value()) << root_members;
    if (!native) {
        // Messages are compared only when both readers failed, since `error()` may not be called
        // on a result that holds a value. Places in the text are left out of the comparison: the
        // document starts later inside the snapshot.
        if (!snap) {
            EXPECT_EQ(native.error().message, snap.error().message) << root_members;
        }
        return std::unexpected(native.error().message);
    }
    if (snap) {
        EXPECT_EQ(native->comments, snap->document.comments) << root_members;
        EXPECT_EQ(native->revisions, snap->document.revisions) << root_members;
    }
    // `native` is not used again, so the whole document is moved out instead of copied.
    return std::move(*native);
}

// Reads `value` as the single comment of a document, stored under key 7, and hands back the
// comment alone. A refusal passes through with its text unchanged.
std::expected<doc::Comment, std::string> comment(const std::string& value) {
    auto d = read_both(R"("comments": {"7": )" + value + "}");
    if (!d) return std::unexpected(d.error());
    EXPECT_EQ(d->comments.size(), 1u);
    // The size check above records a wrong count but does not stop, so an empty map is caught here
    // before `begin()` is dereferenced.
    if (d->comments.empty()) return std::unexpected("no comment read");
    return d->comments.begin()->second;
}

// Tracked changes are a sequence, not a keyed map, so `value` becomes the one element of an array
// and is taken back with `front()`.
std::expected<doc::Revision, std::string> revision(const std::string& value) {
    auto d = read_both(R"("revisions": [)" + value + "]");
    if (!d) return std::unexpected(d.error());
    EXPECT_EQ(d->revisions.size(), 1u);
    if (d->revisions.empty()) return std::unexpected("no revision read");
    return d->revisions.front();
}

TEST(ReviewRecords, CommentsTakeTheirDefaultsForWhatTheTextLeavesOut) {
    doc::Comment two;
    two.author = "Ann";
    two.initials = "AB";
    doc::Comment full;
    full.author = "Ann";
    full.initials = "AB";
    full.date = "2024-05-01T10:00:00Z";
    full.parent = 3;
    full.resolved = true;
    // The largest value of 32 unsigned bits; 4294967296, one more, is refused in
    // WrongValuesFailWithTheirTexts.
    full.part = 4294967295u;
    full.durableId = "1A2B";
    full.dateUtc = "2024-05-01T10:00:00Z";
    // The array cases fix the order of the places: author, initials, date, parent, resolved, part,
    // durableId, dateUtc. Two elements fill the first two and leave the other six at their
    // defaults. The last object case lists its members in reverse, so order must not matter there.
    const struct {
        std::string json;
        doc::Comment expected;
    } cases[] = {
        {"{}", doc::Comment{}},
        {"[]", doc::Comment{}},
        {R"(["Ann", "AB"])", two},
        {R"({"parent": null, "durableId": null, "dateUtc": null})", doc::Comment{}},
        {R"({"Author": 5, "date_utc": 1, "initials": "AB", "author": "Ann"})", two},  // other spellings are skipped
        {R"(["Ann", "AB", "2024-05-01T10:00:00Z", 3, true, 4294967295, "1A2B", "2024-05-01T10:00:00Z"])", full},
        {R"({"dateUtc": "2024-05-01T10:00:00Z", "durableId": "1A2B", "part": 4294967295, "resolved": true,
             "parent": 3, "date": "2024-05-01T10:00:00Z", "initials": "AB", "author": "Ann"})",
         full},
    };
    for (const auto& c : cases) {
        auto got = comment(c.json);
        // Fatal, because `*got` has no value after a refusal; the first refused case therefore
        // ends the test and the later ones do not run.
        ASSERT_TRUE(got) << c.json << ": " << got.error();
        EXPECT_EQ(*got, c.expected) << c.json;
    }
}

TEST(ReviewRecords, RevisionsReadInOrderWithTheirKinds) {
    // `date` stays untouched, so the array case below gives an empty text in the third place to
    // reach `move_name` in the fourth.
    doc::Revision moved;
    moved.kind = doc::RevisionKind::delete_;
    moved.author = "Ben";
    moved.move_name = "move1";
    const struct {
        std::string json;
        doc::Revision expected;
    } cases[] = {
        {"{}", doc::Revision{}},
        {"[]", doc::Revision{}},
        {R"({"move_name": null})", doc::Revision{}},
        {R"({"moveName": "move1"})", doc::Revision{}},  // the camel-case spelling is another member
        {R"({"kind": {"delete": null}, "author": "Ben", "move_name": "move1"})", moved},
        {R"(["delete", "Ben", "", "move1"])", moved},
    };
    for (const auto& c : cases) {
        auto got = revision(c.json);
        ASSERT_TRUE(got) << c.json << ": " << got.error();
        EXPECT_EQ(*got, c.expected) << c.json;
    }
    // Three differently shaped records in one array show that each element is read on its own and
    // that the order of the text is kept.
    auto d = read_both(R"("revisions": [{"kind": "format"}, {"author": "b"}, ["delete"]])");
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(d->revisions.size(), 3u);
    EXPECT_EQ(d->revisions[0].kind, doc::RevisionKind::format);
    EXPECT_EQ(d->revisions[1].author, "b");
    EXPECT_EQ(d->revisions[2].kind, doc::RevisionKind::delete_);
}

TEST(ReviewRecords, WrongValuesFailWithTheirTexts) {
    // A comment has eight places and a revision four, so a ninth and a fifth element are the first
    // ones refused. A number with a decimal point is refused for a whole-number member even when
    // its fraction is zero, as `2.0` shows.
    const struct {
        std::string members, message;
    } cases[] = {
        {R"("comments": {"1": "x"})", "invalid type: string \"x\", expected struct Comment"},
        {R"("comments": {"1": {"author": null}})", "invalid type: null, expected a string"},
        {R"("comments": {"1": {"resolved": 1}})", "invalid type: integer `1`, expected a boolean"},
        {R"("comments": {"1": {"part": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
        {R"("comments": {"1": {"part": -1}})", "invalid value: integer `-1`, expected u32"},
        {R"("comments": {"1": {"part": 2.0}})", "invalid type: floating point `2.0`, expected u32"},
        {R"("comments": {"1": {"parent": "3"}})", "invalid type: string \"3\", expected u32"},
        {R"("comments": {"1": {"durableId": 5}})", "invalid type: integer `5`, expected a string"},
        {R"("comments": {"1": {"resolved": true, "resolved": true}})", "duplicate field `resolved`"},
        {R"("comments": {"1": ["a", "b", "c", null, false, 0, null, null, "x"]})", "trailing characters"},
        {R"("revisions": [7])", "invalid type: integer `7`, expected struct Revision"},
        {R"("revisions": [{"kind": "Insert"}])",
         "unknown variant `Insert`, expected one of `insert`, `delete`, `format`"},
        {R"("revisions": [{"kind": {"move": null}}])",
         "unknown variant `move`, expected one of `insert`, `delete`, `format`"},
        {R"("revisions": [{"kind": 1}])", "expected value"},
        {R"("revisions": [{"kind": null}])", "expected value"},
        {R"("revisions": [{"move_name": "a", "move_name": "a"}])", "duplicate field `move_name`"},
        {R"("revisions": [["insert", "a", "b", null, 1]])", "trailing characters"},
        {R"("revisions": {})", "invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        auto got = read_both(c.members);
        // Fatal, because `error()` below may not be called on a result that was read.
        ASSERT_FALSE(got) << c.members;
        EXPECT_EQ(got.error(), c.message) << c.members;
    }
}

}  // namespace
