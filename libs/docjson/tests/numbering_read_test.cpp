// The numbering member of the JSON form: list definitions and list instances with their start
// and level overrides, read the same from a native document and from a recovery snapshot.
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"

namespace {

using namespace quirewell;

// The document with this numbering member, read both ways; both must agree.
std::expected<doc::numbering::Numbering, std::string> read_numbering(const std::string& numbering) {
    // The argument is spliced in raw, so broken JSON such as `{"nums": [{}],}` reaches the readers
    // exactly as the caller wrote it, and syntax errors can be tested along with wrong types.
    const std::string json = R"({"numbering": )" + numbering + "}";
    auto native = docjson::document_from_json(json);
    // The snapshot wraps the very same text as its `document` member, next to the version, info
    // and generation, so a difference in outcome comes from the reading path and not from the
    // input. The stream buffer is handed over by `unique_ptr`.
    auto snap = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(
        R"({"version": 1, "info": {"id": "x", "name": "n", "savedAt": "t"}, "generation": 1, "document": )" + json +
        "}")));
    // EXPECT is used because ASSERT returns without a value, which this function's return type
    // does not allow. A disagreement is therefore recorded as a failure while the caller still
    // gets the native result.
    EXPECT_EQ(native.has_value(), snap.has_value()) << numbering;
    if (!native) {
        if (!snap) {
            // Only the messages are compared: the same numbering text sits at a different offset
            // in the two inputs.
            EXPECT_EQ(snap.error().message, native.error().message) << numbering;
        }
        return std::unexpected(native.error().message);
    }
    if (snap) {
        EXPECT_EQ(snap->document.numbering, native->numbering) << numbering;
    }
    return native->numbering;
}

TEST(NumberingRead, DefinitionsAndInstancesAsWritten) {
    for (const char* empty : {"{}", "[]"}) {
        auto n = read_numbering(empty);
        ASSERT_TRUE(n) << empty << ": " << n.error();
        EXPECT_EQ(*n, doc::numbering::Numbering()) << empty;
    }
    // An override is a pair of level and start: `[0, 5]` gives `first` 0 and `second` 5.
    auto n = read_numbering(R"({"abstracts": [{"id": 3}],
                      "nums": [{"id": 1, "abstractId": 3, "startOverrides": [[0, 5]]}]})");
    ASSERT_TRUE(n) << n.error();
    ASSERT_EQ(n->abstracts.size(), 1u);
    const auto& a = n->abstracts[0];
    EXPECT_EQ(a.id, 3u);
    EXPECT_FALSE(a.name);
    EXPECT_TRUE(a.levels.empty());
    EXPECT_FALSE(a.nsid || a.tmpl || a.multi_level_type);
    ASSERT_EQ(n->nums.size(), 1u);
    const auto& num = n->nums[0];
    EXPECT_EQ(num.id, 1u);
    EXPECT_EQ(num.abstractId, 3u);
    ASSERT_EQ(num.startOverrides.size(), 1u);
    EXPECT_EQ(num.startOverrides[0].first, 0);
    EXPECT_EQ(num.startOverrides[0].second, 5u);
    EXPECT_TRUE(num.levelOverrides.empty());

    // Nothing is checked against anything else: a level override past the ninth level, two
    // instances of one id, an instance of no definition and ten levels all load as written.
    std::string ten = "[";
    // The first pass adds `{}` and the nine after it add `,{}`, so the list holds ten levels
    // without a trailing comma, which the reader would refuse.
    for (int i = 0; i < 10; ++i) ten += i ? ",{}" : "{}";
    ten += "]";
    // `name` as null reads as absent, and the unknown `extra` member is skipped whatever is nested
    // inside it. The second instance leaves out `abstractId` and still loads.
    n = read_numbering(R"({"abstracts": [{"id": 1, "name": null, "nsid": "00AB12CD", "multi_level_type": "multilevel",
                                 "levels": )" +
                       ten + R"(, "extra": {"deep": [1, [2, {"x": null}]]}}],
                 "nums": [{"id": 4, "abstractId": 9, "levelOverrides": [[12, {}]]}, {"id": 4}]})");
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(n->abstracts[0].levels.size(), 10u);
    EXPECT_FALSE(n->abstracts[0].name);
    EXPECT_EQ(n->abstracts[0].nsid, "00AB12CD");
    EXPECT_EQ(n->abstracts[0].multi_level_type, "multilevel");
    // Both instances with id 4 are kept, in their written order; the later one neither replaces
    // nor merges with the earlier.
    ASSERT_EQ(n->nums.size(), 2u);
    EXPECT_EQ(n->nums[0].abstractId, 9u);
    ASSERT_EQ(n->nums[0].levelOverrides.size(), 1u);
    EXPECT_EQ(n->nums[0].levelOverrides[0].first, 12);
    EXPECT_EQ(n->nums[1].id, 4u);

    // The array form gives the members in order.
    n = read_numbering(R"([[{"id": 2}], []])");
    ASSERT_TRUE(n) << n.error();
    ASSERT_EQ(n->abstracts.size(), 1u);
    EXPECT_EQ(n->abstracts[0].id, 2u);
    EXPECT_TRUE(n->nums.empty());

    // What the writer gives reads back equal.
    doc::Document d;
    // The member goes through an otherwise default document, so the comparison at the end covers
    // the numbering alone.
    d.numbering = *read_numbering(R"({"abstracts": [{"id": 7, "name": "Outline", "levels": [{}]}],
                            "nums": [{"id": 1, "abstractId": 7, "startOverrides": [[2, 4]]}]})");
    auto text = docjson::write_native(d);
    ASSERT_TRUE(text);
    auto back = docjson::document_from_json(*text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->numbering, d.numbering);
}

TEST(NumberingRead, RefusalsEndTheRead) {
    // Messages are matched whole. 4294967296 is 2^32, one past the largest u32, and 256 is one
    // past the largest u8. The second `nums` holds the broken value `[}`, yet the repeated name is
    // what gets reported, so names are checked before their values are read. In the last row the 5
    // is a fifth element after an instance's four members.
    const struct {
        std::string numbering, message;
    } cases[] = {
        {"null", "invalid type: null, expected struct Numbering"},
        {"3", "invalid type: integer `3`, expected struct Numbering"},
        {R"({"abstracts": null})", "invalid type: null, expected a sequence"},
        {R"({"abstracts": [5]})", "invalid type: integer `5`, expected struct AbstractNum"},
        {R"({"abstracts": [{"id": null}]})", "invalid type: null, expected u32"},
        {R"({"abstracts": [{"id": -1}]})", "invalid value: integer `-1`, expected u32"},
        {R"({"abstracts": [{"id": 4294967296}]})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"abstracts": [{"id": 1.5}]})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"abstracts": [{"name": 7}]})", "invalid type: integer `7`, expected a string"},
        {R"({"nums": ["x"]})", "invalid type: string \"x\", expected struct Num"},
        {R"({"nums": [{"startOverrides": [[0, 5, 6]]}]})", "trailing characters"},
        {R"({"nums": [{"startOverrides": [[0]]}]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"nums": [{"startOverrides": [[]]}]})", "invalid length 0, expected a tuple of size 2"},
        {R"({"nums": [{"startOverrides": [[256, 1]]}]})", "invalid value: integer `256`, expected u8"},
        {R"({"nums": [{"startOverrides": [7]}]})", "invalid type: integer `7`, expected a tuple of size 2"},
        {R"({"nums": [], "nums": [})", "duplicate field `nums`"},
        {R"({"abstracts": [{"id": 1, "id": 2}]})", "duplicate field `id`"},
        {R"({"nums": [{}],})", "trailing comma"},
        {R"({"nums": [[1, 2, [], [], 5]]})", "trailing characters"},
    };
    // Each row also tests the snapshot reader, because `read_numbering` compares its message with
    // the native one.
    for (const auto& c : cases) {
        auto n = read_numbering(c.numbering);
        ASSERT_FALSE(n) << c.numbering;
        EXPECT_EQ(n.error(), c.message) << c.numbering;
    }
}

}  // namespace
