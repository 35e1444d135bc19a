// Recovery snapshots: the wrapper record's required members, its array form, the file writer, and
// a copy read back against the document written.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <spanstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docjson/docjson.hpp"
#include "docjson/limited.hpp"
#include "docjson/snapshot.hpp"
#include "docjson/story_lists.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

namespace {

using namespace quirewell;

// All three strings are required, and the cases below splice this object into longer texts. In
// array form the same record is ["i", "n", "t"], in the order id, name, savedAt.
const std::string kInfo = R"({"id": "x", "name": "n", "savedAt": "t"})";

TEST(SnapshotRead, RequiredMembersInAnyOrderAndTheArrayForm) {
    // Four things are tried at once: members out of their usual order, an unknown member whose
    // nested value has to be skipped whole, the largest u64 and u32 values, which must survive
    // exactly, and white space after the closing brace, which is no trailing character.
    auto s = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(
        std::string(R"({"document": {}, "other": [1, {"a": 2}], "generation": 18446744073709551615,
        "info": )" + kInfo +
                    R"(, "version": 4294967295}  )"
                    "\n\t")));
    ASSERT_TRUE(s) << s.error().text();
    EXPECT_EQ(s->version, 4294967295u);
    EXPECT_EQ(s->generation, 18446744073709551615u);
    EXPECT_EQ(s->info.name, "n");
    EXPECT_EQ(s->document, doc::Document());

    // Without names, place decides: version, info, generation, document. The inner array is read
    // the same way, so "t" lands in savedAt.
    auto a =
        docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(R"([1, ["i", "n", "t"], 2, {}])")));
    ASSERT_TRUE(a) << a.error().text();
    EXPECT_EQ(a->info.savedAt, "t");
}

// Each text reaches one failure. A bad value is reported where it is met, before absent members
// are looked for: {"version": -1} lacks three others yet fails on the integer. With several
// absent, the first in declared order is named, so the text with neither version nor document
// reports `version`. An array too short gives its length, while one too long gives trailing
// characters.
TEST(SnapshotRead, FailuresNameWhatIsWrong) {
    struct Case {
        std::string json;
        std::string message;
    } cases[] = {
        {R"({"version": 1, "info": )" + kInfo + R"(, "document": {}})", "missing field `generation`"},
        {R"({"info": )" + kInfo + R"(, "generation": 1})", "missing field `version`"},
        {R"({"version": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"version": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"([1, ["i", "n", "t"], 2])", "invalid length 3, expected struct Snapshot with 4 elements"},
        {R"([1, ["i", "n", "t"], 2, {}, 5])", "trailing characters"},
        {R"([1, ["i", "n"], 2, {}])", "invalid length 2, expected struct RecoveryInfo with 3 elements"},
        {R"({"info": {"id": "x", "name": "n", "savedAt": 5}})", "invalid type: integer `5`, expected a string"},
        {R"({"info": )" + kInfo + R"(, "info": )" + kInfo + "}", "duplicate field `info`"},
        {R"({"version": 1, "info": )" + kInfo + R"(, "generation": 1, "document": {}} {})", "trailing characters"},
        {"7", "invalid type: integer `7`, expected struct Snapshot"},
    };
    // The read must have failed before error() is asked for, hence the ASSERT. Only the message is
    // compared, so these cases do not pin the position.
    for (const auto& c : cases) {
        auto s = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(c.json)));
        ASSERT_FALSE(s) << c.json;
        EXPECT_EQ(s.error().message, c.message) << c.json;
    }
}

// The stream handed over is closed before the read returns, whether it read or failed; a stream
// that fails to read gives its failure's text, with no position; a mapped buffer is read from where
// it stands.
TEST(SnapshotRead, TheStreamIsClosedAndItsFailureReported) {
    // Ownership passes to the reader through the unique_ptr, so the destructor running is the sign
    // that the stream was closed. The flag is the caller's and must outlive the buffer.
    struct Watched : std::stringbuf {
        Watched(std::string text, bool* closed, bool fail)
            : std::stringbuf(std::move(text)), closed(closed), fail(fail) {}
        ~Watched() override { *closed = true; }
        int_type underflow() override {
            // Thrown only once the buffered characters are used up. With an empty text that is the
            // first read, so nothing is parsed before the failure.
            if (fail && gptr() == egptr()) throw std::system_error(EIO, std::generic_category(), "disk");
            return std::stringbuf::underflow();
        }
        bool* closed;
        bool fail;
    };
    const std::string whole = R"({"version": 1, "info": )" + kInfo + R"(, "generation": 3, "document": {}})";
    for (const bool fail : {false, true}) {
        bool closed = false;
        auto in = std::make_unique<Watched>(fail ? std::string() : whole, &closed, fail);
        auto s = docjson::snapshot_from_json(std::move(in));
        // Checked while the result is still alive, which shows that a successful snapshot does not
        // hold on to its stream either.
        EXPECT_TRUE(closed) << fail;
        ASSERT_EQ(s.has_value(), !fail) << fail;
        if (fail)
            EXPECT_EQ(s.error(), (docjson::Error{std::system_error(EIO, std::generic_category(), "disk").what()}));
        else
            EXPECT_EQ(s->generation, 3u);
    }
    // The three characters in front, two spaces and a bracket, would fail as JSON. The seek to
    // offset 3 stands on the opening brace, so the read succeeds only if it does not go back to
    // the start. The spanbuf copies nothing, so text has to outlive it.
    std::string text = "  ]" + whole;
    auto mapped = std::make_unique<std::spanbuf>(std::span<char>(text.data(), text.size()), std::ios_base::in);
    mapped->pubseekoff(3, std::ios_base::beg, std::ios_base::in);
    auto s = docjson::snapshot_from_json(std::move(mapped));
    ASSERT_TRUE(s) << s.error().text();
    EXPECT_EQ(s->generation, 3u);
}

TEST(SnapshotWrite, TheFileReceivesEveryByte) {
    // A writable array, because mkstemp replaces the X characters in place and the name is needed
    // again to open and remove the file.
    char name[] = "/tmp/docjson_snapshot_XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    doc::Document d = doc::Document::from_text("one\ntwo");
    docjson::RecoveryInfo info{"a", "b", "c"};
    {
        // The inner scope destroys the writer before the file is opened for reading, so nothing is
        // still left to its destructor when the bytes are compared.
        docjson::Limited out(fd, docjson::kMaxSnapshotBytes);
        ASSERT_TRUE(docjson::write_snapshot(out, 1, info, 5, d));
    }
    std::FILE* f = std::fopen(name, "rb");
    std::string bytes;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
    std::fclose(f);
    std::remove(name);
    // The same arguments written to memory give the expected bytes, so the file and memory paths
    // must agree exactly, not just parse to equal documents.
    EXPECT_EQ(bytes, *docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, info, 5, d));
    auto back = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(bytes)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document, d);
}

// A document of three body paragraphs and a header of one.
doc::Document with_header(const std::string& body) {
    doc::Document d = doc::Document::from_text(body);
    d.add_part(doc::PartKind::header, doc::Document::from_text("head").body);
    return d;
}

// The story lists of a document, gathered as its snapshot is written.
docjson::StoryLists lists_of(const doc::Document& d) {
    docjson::StoryLists stories;
    // Only the lists filled in along the way are wanted, so the bytes themselves go to the null
    // device.
    docjson::Limited out(::open("/dev/null", O_WRONLY | O_CLOEXEC), docjson::kMaxSnapshotBytes);
    auto w = docjson::write_snapshot(out, 1, {"a", "b", "c"}, 1, d, &stories);
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(w);
    return stories;
}

TEST(SnapshotReadBack, BlocksThatReadEqualAreTheWrittenDocumentsOwn) {
    const doc::Document written = with_header("one\ntwo\nthree");
    const std::string text =
        *docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {"a", "b", "c"}, 1, written);
    doc::Document restyled = written;
    // Only one style name differs, so the blocks still match the text while the style list does
    // not.
    restyled.styles.styles.mut().back().name = "Renamed";
    struct Case {
        const char* name;
        doc::Document like;  // what the story lists were gathered from
        // Blocks are matched one by one. In the second case "two" differs from "changed" and gets
        // a block of its own, yet "three" after it is shared again. That document was built
        // separately, so sharing rests on equal content.
        bool shared[3];      // which body blocks are the like document's own
        // One answer for the whole list: a single renamed style leaves none of it shared.
        bool styles_shared;  // whether the style list is the like document's own
    } cases[] = {
        {"the document written", written, {true, true, true}, true},
        {"one paragraph changed since", with_header("one\nchanged\nthree"), {true, false, true}, true},
        {"a style renamed since", restyled, {true, true, true}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gathered anew for each case, because a read moves the lists' places on.
        docjson::StoryLists stories = lists_of(c.like);
        ASSERT_EQ(stories.lists.size(), 2u);  // the body and the header
        std::vector<const char*> passed;
        stories.passed = [&](const char* at) { passed.push_back(at); };
        // Read where it lies, as a mapped file is, so that the places told are in the text itself.
        std::string bytes = text;
        // The span needs writable characters, hence the copy of the const text. It must stay alive
        // until the places are compared with its bounds below.
        auto back = docjson::snapshot_from_json(
            std::make_unique<std::spanbuf>(std::span<char>(bytes.data(), bytes.size()), std::ios_base::in), &stories);
        ASSERT_TRUE(back) << back.error().text();
        // What was read stands, shared or not.
        EXPECT_EQ(back->document, written);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(base::Shared<doc::Block>::ptr_eq(back->document.body[i], c.like.body[i]), c.shared[i]) << i;
        EXPECT_TRUE(base::Shared<doc::Block>::ptr_eq(back->document.parts.begin()->second.blocks[0],
                                                     c.like.parts.begin()->second.blocks[0]));
        EXPECT_EQ(doc::styles::StyleList::same(back->document.styles.styles, c.like.styles.styles), c.styles_shared);
        // Told after each block of a story (three of the body, one of the header), in order.
        ASSERT_EQ(passed.size(), 4u);
        // Once the places are known to be in order, checking the first and last against the text's
        // bounds covers those between.
        EXPECT_TRUE(std::is_sorted(passed.begin(), passed.end()));
        EXPECT_GE(passed.front(), bytes.data());
        EXPECT_LT(passed.back(), bytes.data() + bytes.size());
    }
    // Without story lists nothing is shared.
    auto alone = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(text)));
    ASSERT_TRUE(alone);
    EXPECT_FALSE(base::Shared<doc::Block>::ptr_eq(alone->document.body[0], written.body[0]));
    EXPECT_FALSE(doc::styles::StyleList::same(alone->document.styles.styles, written.styles.styles));
}

TEST(SnapshotReadBack, ACheckThatKeepsNothingFailsAsAWholeRead) {
    const doc::Document written = with_header("one\ntwo\nthree");
    const std::string text =
        *docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {"a", "b", "c"}, 7, written);
    docjson::StoryLists looking;
    // Nothing was gathered into these lists. With keep off, blocks and styles are parsed and
    // checked but dropped, while the wrapper's own values still come back.
    looking.keep = false;
    auto checked = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(text)), &looking);
    ASSERT_TRUE(checked) << checked.error().text();
    EXPECT_EQ(checked->generation, 7u);
    EXPECT_EQ(checked->info.name, "b");
    EXPECT_TRUE(checked->document.body.empty());
    // The header's entry is still there; only its blocks are gone.
    EXPECT_TRUE(checked->document.parts.begin()->second.blocks.empty());
    EXPECT_TRUE(checked->document.styles.styles.empty());
    // A text damaged inside a block or a style fails alike, kept or not.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"text\":\"two\"", "\"text\":2"},
                                   std::pair<std::string, std::string>{"\"name\":\"Normal\"", "\"name\":[]"}}) {
        std::string damaged = text;
        const auto at = damaged.find(from);
        // The search relies on the compact form, with no space after the colon. Both replacements
        // leave well-formed JSON with a value of the wrong type, so the failure comes from reading
        // the block or style itself.
        ASSERT_NE(at, std::string::npos) << from;
        damaged.replace(at, from.size(), to);
        auto whole = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(damaged)));
        // The lists object is used again, so its places go back to the start before each check.
        looking.next = looking.next_styles = 0;
        auto check = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(damaged)), &looking);
        ASSERT_FALSE(whole) << from;
        ASSERT_FALSE(check) << from;
        // The full text is compared, not just the message, so whatever else it reports must agree
        // too.
        EXPECT_EQ(check.error().text(), whole.error().text());
    }
}

}  // namespace
