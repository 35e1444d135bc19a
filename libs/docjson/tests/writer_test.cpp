// The pretty and compact layouts, member rules, the snapshot budget and the nesting limit.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include "doc/limits.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"

#include "docjson/docjson.hpp"
#include "docjson/limited.hpp"
#include "docjson/limits.hpp"
#include "docjson/value_builder.hpp"
#include "docjson/writer.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

namespace {

using namespace quirewell;

// A file in memory, open for writing and reading.
struct MemFile {
    int fd = ::memfd_create("snapshot", 0);
    ~MemFile() {
        if (fd >= 0) ::close(fd);
    }
    // A second descriptor of the file, for a writer that closes the one it takes.
    int dup() const { return ::dup(fd); }
    std::string text() const {
        std::string out;
        char buf[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, buf, sizeof buf, at);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
            at += n;
        }
    }
};

// The snapshot written through a writer of `budget` bytes over a file, and what reached the
// file once the writer was released.
std::pair<std::expected<void, docjson::Error>, std::string> written(std::uint64_t budget, const doc::Document& d,
                                                                    const docjson::RecoveryInfo& info = {}) {
    MemFile file;
    std::expected<void, docjson::Error> r;
    {
        docjson::Limited out(file.dup(), budget);
        r = docjson::write_snapshot(out, 1, info, 3, d);
    }
    return {r, file.text()};
}

doc::Document small_document() {
    doc::Document d = doc::Document::from_text("Hi");
    return d;
}

TEST(WriterLayout, PrettyTextNestsTwoSpacesAndEndsWithTheBrace) {
    auto text = docjson::write_native(small_document());
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(text->substr(0, 2), "{\n");
    EXPECT_EQ(text->back(), '}');
    EXPECT_NE(text->find("\n  \"body\": [\n    {\n      \"kind\": \"para\",\n      \"text\": \"Hi\",\n"),
              std::string::npos)
        << *text;
    // Empty containers stay on the line of their member name.
    EXPECT_NE(text->find("\"comments\": {},"), std::string::npos);
    EXPECT_NE(text->find("\"revisions\": [],"), std::string::npos);
    // Left-out members cost nothing: no media, no carried parts, no separators.
    EXPECT_EQ(text->find("\"media\""), std::string::npos);
    EXPECT_EQ(text->find("\"footnoteSeparators\""), std::string::npos);
}

TEST(WriterLayout, PrettyAndCompactFormsHoldTheSameTokens) {
    auto pretty = docjson::write_native(small_document());
    auto compact =
        docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {"id", "name", "now"}, 7, small_document());
    ASSERT_TRUE(pretty && compact);
    std::string squeezed;
    bool in_string = false;
    for (std::size_t i = 0; i < pretty->size(); ++i) {
        char c = (*pretty)[i];
        if (c == '"' && (i == 0 || (*pretty)[i - 1] != '\\')) in_string = !in_string;
        if (!in_string && (c == ' ' || c == '\n')) continue;
        squeezed += c;
    }
    std::string prefix = R"({"version":1,"info":{"id":"id","name":"name","savedAt":"now"},"generation":7,"document":)";
    ASSERT_EQ(compact->substr(0, prefix.size()), prefix);
    EXPECT_EQ(compact->substr(prefix.size()), squeezed + "}");
}

// A record opened with no members is "{}" and already closed; one with members takes them on
// lines of their own in the pretty form and closes on a line indented like its opening.
TEST(WriterLayout, RecordsOpenWithTheCountOfTheirMembers) {
    auto written = [](docjson::Form form) {
        docjson::Writer w(form, 1000, "over");
        const bool outer = w.open_record(2);
        w.member("a");
        const bool empty = w.open_record(0);
        w.close_record(empty);
        EXPECT_FALSE(empty);
        w.member("b");
        const bool inner = w.open_record(1);
        w.member("c");
        w.u64(1);
        w.close_record(inner);
        w.close_record(outer);
        EXPECT_TRUE(outer && inner);
        return w.buffer();
    };
    EXPECT_EQ(written(docjson::Form::pretty), "{\n  \"a\": {},\n  \"b\": {\n    \"c\": 1\n  }\n}");
    EXPECT_EQ(written(docjson::Form::compact), R"({"a":{},"b":{"c":1}})");
    docjson::ValueBuilder value;
    docjson::Writer w(value);
    const bool open = w.open_record(0);
    w.close_record(open);
    EXPECT_EQ(value.take(), nlohmann::json::object());
}

TEST(WriterLayout, StringsEscapeQuotesBackslashesAndControlCharacters) {
    docjson::Writer w(docjson::Form::compact, 1000, "over");
    w.string("a\tb\"c\\d\x01\n/\x7F\xC3\xA9");
    EXPECT_EQ(w.buffer(), "\"a\\tb\\\"c\\\\d\\u0001\\n/\x7F\xC3\xA9\"");
}

TEST(WriterLayout, IdMapsAreWrittenInAscendingNumericOrder) {
    doc::Document d;
    d.parts[10] = doc::Part{doc::PartKind::header, {doc::para_block(doc::para::Paragraph())}, {}};
    d.parts[2] = doc::Part{doc::PartKind::footer, {doc::para_block(doc::para::Paragraph())}, {}};
    auto text = docjson::write_native(d);
    ASSERT_TRUE(text);
    auto two = text->find("\"2\": {");
    auto ten = text->find("\"10\": {");
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(ten, std::string::npos);
    EXPECT_LT(two, ten);
    // The default text body of a header is left out.
    EXPECT_EQ(text->find("\"autoFit\""), std::string::npos);
}

// A text box whose lines do not wrap says so; other bodies keep the five members they had.
TEST(WriterLayout, TextBodyNamesNoWrapOnlyWhenSet) {
    for (bool no_wrap : {false, true}) {
        doc::Document d;
        doc::Part box{doc::PartKind::textBox, {doc::para_block(doc::para::Paragraph())}, {}};
        box.body.autoFit = true;
        box.body.noWrap = no_wrap;
        d.parts[3] = box;
        auto text = docjson::write_native(d);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("\"autoFit\": true"), std::string::npos);
        EXPECT_EQ(text->find("\"noWrap\": true") != std::string::npos, no_wrap) << *text;
        EXPECT_EQ(text->find("\"noWrap\": false"), std::string::npos);
        auto back = docjson::document_from_json(*text);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(back->parts.at(3).body, box.body);
    }
}

TEST(WriterLayout, BytesArePrettyOnePerLine) {
    doc::Document d;
    d.media["a.png"] = doc::Bytes(std::vector<std::uint8_t>{0, 255});
    auto text = docjson::write_native(d);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"media\": {\n    \"a.png\": [\n      0,\n      255\n    ]\n  }\n}"), std::string::npos)
        << text->substr(text->size() - 80);
}

// Map keys in byte order, an empty byte string, pairs of numbers, an absent group of four and an
// empty list, in both forms.
TEST(WriterLayout, MembersOfListsPairsAndMaps) {
    doc::Document d = small_document();
    d.media["b.png"] = doc::Bytes(std::vector<std::uint8_t>{1});
    d.media["B.png"] = doc::Bytes(std::vector<std::uint8_t>{});
    d.numbering.nums.push_back(doc::numbering::Num{1, 0, {{0, 5}, {3, 2}}, {}});
    d.body.push_back(doc::SharedBlock(doc::Block(doc::table::Table(1, 1, 100))));
    auto pretty = docjson::write_native(d);
    auto compact = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {}, 1, d);
    ASSERT_TRUE(pretty && compact);
    EXPECT_NE(compact->find(R"("media":{"B.png":[],"b.png":[1]})"), std::string::npos) << *compact;
    EXPECT_NE(compact->find(R"("startOverrides":[[0,5],[3,2]])"), std::string::npos) << *compact;
    EXPECT_NE(compact->find(R"("cellMargins":null)"), std::string::npos) << *compact;
    EXPECT_NE(pretty->find("\"media\": {\n    \"B.png\": [],\n    \"b.png\": [\n      1\n    ]\n  }"),
              std::string::npos)
        << *pretty;
    EXPECT_NE(pretty->find("\"cellMargins\": null"), std::string::npos);
    // Each pair is an array of its own, one level deeper than the list.
    const std::size_t key = pretty->find("\"startOverrides\": [\n");
    ASSERT_NE(key, std::string::npos) << *pretty;
    const std::size_t line = pretty->rfind('\n', key) + 1;
    const std::string in(key - line, ' '), in1 = in + "  ", in2 = in1 + "  ";
    const std::string pairs = "\"startOverrides\": [\n" + in1 + "[\n" + in2 + "0,\n" + in2 + "5\n" + in1 + "],\n" +
                              in1 + "[\n" + in2 + "3,\n" + in2 + "2\n" + in1 + "]\n" + in + "]";
    EXPECT_EQ(pretty->substr(key, pairs.size()), pairs);
    auto back = docjson::document_from_json(*pretty);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(back->media.at("B.png")->empty());
    EXPECT_EQ(back->numbering.nums.at(0).startOverrides, d.numbering.nums[0].startOverrides);
}

// A snapshot whose budget runs out inside the media map stops at the refused piece: what reached
// the sink is the start of the whole text, with no closing bracket after it.
TEST(WriterBudget, ARefusedPieceEndsTheMapWithNothingAfterIt) {
    doc::Document d = small_document();
    d.media["a.png"] = doc::Bytes(std::vector<std::uint8_t>{10, 20, 30, 40});
    auto full = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {}, 3, d);
    ASSERT_TRUE(full);
    const std::size_t in_map = full->find(R"("a.png":[10,20)");
    ASSERT_NE(in_map, std::string::npos);
    auto [cut, got] = written(in_map + 12, d);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().message, "recovery snapshot or folder size limit exceeded");
    EXPECT_LE(got.size(), in_map + 12);
    EXPECT_EQ(got, full->substr(0, got.size()));
}

TEST(WriterBudget, APieceThatFitsExactlyIsTakenAndOneByteMoreFails) {
    auto full = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {}, 1, small_document());
    ASSERT_TRUE(full);
    EXPECT_TRUE(docjson::detail::snapshot_text(full->size(), 1, {}, 1, small_document()));
    auto short_by_one = docjson::detail::snapshot_text(full->size() - 1, 1, {}, 1, small_document());
    ASSERT_FALSE(short_by_one);
    EXPECT_EQ(short_by_one.error().message, "recovery snapshot or folder size limit exceeded");

    docjson::Writer w(docjson::Form::compact, 4, "over");
    w.null();
    EXPECT_EQ(w.budget(), 0u);
    EXPECT_THROW(w.boolean(true), docjson::detail::Failure);
}

// The compact form counts a member's comma, its quotation marks, its name and its colon as
// pieces of their own, and each byte's number and comma likewise: the text stops after the last
// piece the budget took.
TEST(WriterBudget, MemberFramingAndBytesAreSeparatePieces) {
    const std::string_view head = R"({"a":null)";
    struct Case {
        std::uint64_t more;  // budget beyond the first member
        std::string_view kept;
    };
    for (const Case c :
         {Case{1, ","}, Case{2, ",\""}, Case{6, ",\"name"}, Case{7, ",\"name\""}, Case{8, ",\"name\":"}}) {
        docjson::Writer w(docjson::Form::compact, head.size() + c.more, "over");
        w.begin_object();
        w.member("a");
        w.null();
        EXPECT_THROW(
            {
                w.member("name");
                w.null();
            },
            docjson::detail::Failure)
            << c.more;
        EXPECT_EQ(w.buffer(), std::string(head) + std::string(c.kept)) << c.more;
    }
    const std::uint8_t data[] = {10, 20, 255};
    for (const auto& [budget, kept] : {std::pair<std::uint64_t, std::string_view>{3, "[10"},
                                       {4, "[10,"},
                                       {6, "[10,20"},
                                       {8, "[10,20,"},
                                       {10, "[10,20,255"}}) {
        docjson::Writer w(docjson::Form::compact, budget, "over");
        EXPECT_THROW(w.bytes(data, 3), docjson::detail::Failure) << budget;
        EXPECT_EQ(w.buffer(), kept) << budget;
    }
    docjson::Writer whole(docjson::Form::compact, 11, "over");
    whole.bytes(data, 3);
    EXPECT_EQ(whole.buffer(), "[10,20,255]");
    EXPECT_EQ(whole.budget(), 0u);
}

TEST(WriterBudget, TheFileReceivesEveryByteAndAFailedWriteEndsTheSnapshot) {
    auto [ok, got] = written(docjson::kMaxSnapshotBytes, small_document(), {"a", "b", "c"});
    ASSERT_TRUE(ok);
    EXPECT_EQ(got,
              *docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {"a", "b", "c"}, 3, small_document()));
    // A file open for reading only refuses the first bytes handed to it.
    char name[] = "/tmp/docjson_readonly_XXXXXX";
    const int made = ::mkstemp(name);
    ASSERT_GE(made, 0);
    ::close(made);
    std::expected<void, docjson::Error> failed;
    {
        docjson::Limited out(::open(name, O_RDONLY), docjson::kMaxSnapshotBytes);
        doc::Document large = doc::Document::from_text(std::string(20000, 'x'));
        failed = docjson::write_snapshot(out, 1, {}, 3, large);
    }
    std::remove(name);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, std::strerror(EBADF));
}

// The snapshot writer takes a piece while it fits what is left of its budget and fails at once,
// handing on nothing of it, with one byte more. Pieces smaller than what its buffer has free are
// copied in, larger ones after what the buffer held has gone to the file, one of the buffer's
// size or more straight to the file; what it took reaches the file once it is flushed or
// released, flushing touching no budget.
TEST(WriterBudget, TheSnapshotWriterTakesWhatFitsItsBudgetAndGivesTheFileExactlyThat) {
    const std::string big(20000, 'b');
    const std::string fill(docjson::Limited::kBuffer - 10, 'f');
    struct Case {
        const char* name;
        std::uint64_t budget;
        std::vector<std::string_view> pieces;
        std::size_t taken;  // pieces written before the first refused one (all: none refused)
    };
    const Case cases[] = {
        {"empty pieces with no budget", 0, {"", ""}, 2},
        {"no budget", 0, {"{"}, 0},
        {"exactly the budget", 5, {"ab", "cde"}, 2},
        {"one byte past it", 5, {"ab", "cdef", "g"}, 1},
        {"a piece filling the buffer's rest", 1u << 20, {fill, "0123456789", "z"}, 3},
        {"a piece past the buffer's rest", 1u << 20, {fill, "0123456789ab", "z"}, 3},
        {"a piece larger than the buffer", 1u << 20, {"head", big, "tail"}, 3},
        {"a large piece past the budget", 20003, {"abc", big, "d"}, 2},
        {"a large piece one byte past it", 20002, {"abc", big}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemFile file;
        std::string expected;
        std::size_t taken = 0;
        {
            docjson::Limited out(file.dup(), c.budget);
            std::uint64_t left = c.budget;
            for (std::string_view p : c.pieces) {
                auto r = out.write_all(p);
                if (!r) {
                    EXPECT_EQ(r.error().message, "recovery snapshot or folder size limit exceeded");
                    EXPECT_GT(p.size(), left);
                    break;
                }
                ++taken;
                expected += p;
                left -= p.size();
                EXPECT_EQ(out.remaining(), left);
            }
            ASSERT_TRUE(out.flush());
            EXPECT_EQ(out.remaining(), left);
            EXPECT_EQ(file.text(), expected);
            // A piece after a flush goes to the buffer and reaches the file when the writer is
            // released.
            if (left > 0) {
                ASSERT_TRUE(out.write_all("!"));
                expected += "!";
                EXPECT_EQ(file.text().size(), expected.size() - 1);
            }
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(file.text(), expected);
    }
}

// Tables nested in cells: each level opens a block, the table's rows, a row, its cells, a cell
// and the cell's blocks.
doc::Document nested_tables(int levels) {
    doc::Blocks inner{doc::para_block(doc::para::Paragraph())};
    for (int i = 0; i < levels; ++i) {
        doc::table::Table t(1, 1, 100);
        t.rows[0].cells[0].blocks = inner;
        inner = doc::Blocks{doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(doc::para::Paragraph())};
    }
    doc::Document d;
    d.body = inner;
    return d;
}

// As many nested tables as a file reader keeps are written and read back, deeper ones too up to
// the limit, and past it writing is refused with the limit named.
TEST(WriterNesting, WhatIsWrittenWithinTheLimitReadsBackAndDeeperIsRefused) {
    int fits = 0;
    for (int levels = 15; levels < 100; ++levels) {
        auto d = nested_tables(levels);
        auto text = docjson::write_native(d);
        if (!text) {
            EXPECT_EQ(text.error().message, "the document nests more than " +
                                                std::to_string(docjson::limits::kMaxNesting) +
                                                " levels deep and cannot be written");
            break;
        }
        fits = levels;
        auto back = docjson::document_from_json(*text);
        ASSERT_TRUE(back) << levels << ": " << back.error().text();
        EXPECT_EQ(*back, d);
    }
    EXPECT_GE(fits, static_cast<int>(doc::limits::kReadTableDepth));
    EXPECT_LT(fits, 99);
}

}  // namespace
