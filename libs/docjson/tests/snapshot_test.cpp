// Recovery snapshots: the wrapper record's required members, its array form, and the file sink.
#include <unistd.h>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"

namespace {

using namespace quirewell;

const std::string kInfo = R"({"id": "x", "name": "n", "savedAt": "t"})";

TEST(SnapshotRead, RequiredMembersInAnyOrderAndTheArrayForm) {
    auto s = docjson::snapshot_from_json(R"({"document": {}, "other": [1, {"a": 2}], "generation": 18446744073709551615,
        "info": )" + kInfo +
                                         R"(, "version": 4294967295}  )"
                                         "\n\t");
    ASSERT_TRUE(s) << s.error().text();
    EXPECT_EQ(s->version, 4294967295u);
    EXPECT_EQ(s->generation, 18446744073709551615u);
    EXPECT_EQ(s->info.name, "n");
    EXPECT_EQ(s->document, doc::Document());

    auto a = docjson::snapshot_from_json(R"([1, ["i", "n", "t"], 2, {}])");
    ASSERT_TRUE(a) << a.error().text();
    EXPECT_EQ(a->info.savedAt, "t");
}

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
    for (const auto& c : cases) {
        auto s = docjson::snapshot_from_json(c.json);
        ASSERT_FALSE(s) << c.json;
        EXPECT_EQ(s.error().message, c.message) << c.json;
    }
}

TEST(SnapshotWrite, TheFileSinkWritesEveryByte) {
    char name[] = "/tmp/docjson_snapshot_XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    doc::Document d = doc::Document::from_text("one\ntwo");
    docjson::RecoveryInfo info{"a", "b", "c"};
    ASSERT_TRUE(docjson::write_snapshot(docjson::fd_sink(fd), docjson::kMaxSnapshotBytes, 1, info, 5, d));
    ::close(fd);
    std::FILE* f = std::fopen(name, "rb");
    std::string bytes;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
    std::fclose(f);
    std::remove(name);
    EXPECT_EQ(bytes, *docjson::snapshot_text(docjson::kMaxSnapshotBytes, 1, info, 5, d));
    auto back = docjson::snapshot_from_json(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document, d);
}

}  // namespace
