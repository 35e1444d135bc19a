// The crash-recovery store on disk: record folders, locks between processes, generations written
// durably and verified, damaged snapshots passed over for the previous generation, and a writer
// killed at any moment leaving its last complete generation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "doc/limits.hpp"
#include "docjson/snapshot.hpp"
#include "docx/read/read.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/recovery/store.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

// The file name of a generation's snapshot, which tests write beside the store's own.
namespace quirewell::engine::recovery::desktop::detail {
std::string snapshot_name(uint64_t generation);
// Whether a name is a record id: 32 hexadecimal digits.
bool valid_id(std::string_view id);
// How the store reads a listed entry's own type.
extern std::filesystem::file_status (*entry_status)(const std::filesystem::directory_entry&, std::error_code&);
}  // namespace quirewell::engine::recovery::desktop::detail
namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

using namespace quirewell;
using namespace quirewell::engine::recovery::desktop;
using quirewell::engine::recovery::desktop::detail::snapshot_name;
namespace fs = std::filesystem;

namespace {

class RecoveryStore : public ::testing::Test {
protected:
    docjson::Snapshot snapshot(const std::string& id, const std::string& text,
                               const std::string& at = "2026-01-01T00:00:00Z") {
        docjson::Snapshot s;
        s.version = 1;
        s.info = {id, "Report", at};
        s.document = doc::Document::from_text(text);
        return s;
    }
    std::vector<std::string> names(const std::string& id) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root / id)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    quirewell::testing::TempFolder folder{"qw_recovery_"};
    fs::path root = folder.path();
    const std::string id = "0123456789abcdef0123456789abcdef";
};

TEST_F(RecoveryStore, WritesGenerationsAndKeepsThePreviousOne) {
    Store store(root);
    auto s = snapshot(id, "first");
    ASSERT_TRUE(store.write_snapshot(s));
    EXPECT_EQ(s.generation, 1u);
    EXPECT_EQ(fs::status(root / id).permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(root / id / "owner.lock").permissions(), fs::perms(0600));
    const std::string text = quirewell::testing::file_bytes(root / id / "snapshot-00000000000000000001.json");
    EXPECT_TRUE(text.starts_with("{\"version\":1,\"info\":{\"id\":\"" + id +
                                 "\",\"name\":\"Report\",\"savedAt\":\"2026-01-01T00:00:00Z\"},\"generation\":1,"
                                 "\"document\":{"))
        << text.substr(0, 200);
    // The compact form, nothing else.
    EXPECT_EQ(text, *docjson::detail::snapshot_text(kMaxSnapshotFile, 1, s.info, 1, s.document));
    for (const char* t : {"second", "third"}) {
        auto n = snapshot(id, t);
        ASSERT_TRUE(store.write_snapshot(n));
    }
    EXPECT_EQ(names(id), (std::vector<std::string>{"owner.lock", "snapshot-00000000000000000002.json",
                                                   "snapshot-00000000000000000003.json"}));
    auto back = read_snapshot(store.listing().at(id).path);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->generation, 3u);
    EXPECT_EQ(back->document.story_text(doc::StoryRef::Body(), false), "third");
}

TEST_F(RecoveryStore, NamesAndIds) {
    EXPECT_TRUE(detail::valid_id("0123456789ABCDEF0123456789abcdef"));
    for (const char* bad :
         {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0", "g123456789abcdef0123456789abcdef"}) {
        EXPECT_FALSE(detail::valid_id(bad)) << bad;
        Store store(root);
        EXPECT_EQ(store.discard(bad).error().message(), "invalid recovery id");
    }
    fs::create_directories(root / id);
    for (const char* name : {"snapshot-7.json", "snapshot-0008.json", "snapshot-+9.json", "snapshot-.json",
                             "snapshot--3.json", "snapshot-3.JSON"})
        std::ofstream(root / id / name) << "x";
    auto list = Store::files(root / id);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].filename(), "snapshot-+9.json");
    EXPECT_EQ((*list)[2].filename(), "snapshot-7.json");
    Store store(root);
    auto s = snapshot(id, "next");
    // Those files do not read back, but the next generation follows the highest.
    ASSERT_TRUE(store.write_snapshot(s));
    EXPECT_EQ(s.generation, 10u);
    // A pending-like name of the wrong length is an unexpected entry.
    std::ofstream(root / id / ("pending-" + std::string(31, 'a') + ".tmp")) << "";
    EXPECT_EQ(store.discard(id).error().message(), "recovery folder contains an unexpected entry");
    for (const char* name :
         {"snapshot-.json", "snapshot--3.json", "snapshot-3.JSON", "pending-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.tmp"})
        fs::remove(root / id / name);
    auto gone = store.discard(id);
    ASSERT_TRUE(gone) << gone.error().message();
    EXPECT_FALSE(fs::exists(root / id));
}

// The nth record id: 32 hexadecimal digits.
std::string nth_id(unsigned n) {
    std::string digits = std::to_string(n);
    return std::string(32 - digits.size(), 'a') + digits;
}

// A generation that goes (its owner pruning it) between the reading of the folder and the look at
// its type is left out of the listing; any other failure there fails it.
TEST_F(RecoveryStore, AGenerationGoneWhileListedIsLeftOut) {
    static int failure = 0;  // the error the look at snapshot-2.json gets
    const auto real = detail::entry_status;
    detail::entry_status = [](const fs::directory_entry& e, std::error_code& ec) {
        if (e.path().filename() == "snapshot-2.json") {
            ec = std::error_code(failure, std::generic_category());
            return fs::file_status();
        }
        return e.symlink_status(ec);
    };
    struct Restore {
        decltype(real) was;
        ~Restore() { detail::entry_status = was; }
    } restore{real};

    fs::create_directories(root / id);
    for (const char* name : {"snapshot-1.json", "snapshot-2.json", "snapshot-3.json"})
        std::ofstream(root / id / name) << "{}";
    const std::string other = nth_id(7);
    fs::create_directories(root / other);
    std::ofstream(root / other / "snapshot-2.json") << "{}";

    failure = ENOENT;
    auto list = Store::files(root / id);
    ASSERT_TRUE(list) << list.error().message();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].filename(), "snapshot-3.json");
    EXPECT_EQ((*list)[1].filename(), "snapshot-1.json");
    // Writing a record totals every record's files: another record's pruning does not stop it.
    Store store(root);
    auto s = snapshot(id, "kept");
    auto written = store.write_snapshot(s);
    ASSERT_TRUE(written) << written.error().message();

    failure = EACCES;
    auto denied = Store::files(root / other);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().message(), io::os_error(EACCES));
}

TEST_F(RecoveryStore, RecordAndGenerationLimits) {
    // A link named like a record is no record; 128 folders are listed, a 129th is too many.
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / nth_id(999));
    for (unsigned i = 0; i < 128; ++i) fs::create_directories(root / nth_id(i));
    auto dirs = Store::directories(root);
    ASSERT_TRUE(dirs) << dirs.error().message();
    EXPECT_EQ(dirs->size(), 128u);
    Store store(root);
    auto fresh = snapshot(id, "one more");
    EXPECT_EQ(store.write_snapshot(fresh).error().message(), "recovery folder is full; discard an older copy");
    EXPECT_FALSE(fs::exists(root / id));
    fs::create_directories(root / nth_id(128));
    EXPECT_EQ(Store::directories(root).error().message(), "recovery folder has too many records");
    for (unsigned i = 0; i <= 128; ++i) fs::remove(root / nth_id(i));

    // Sixteen generations block the next write; a seventeenth cannot even be listed.
    fs::create_directories(root / id);
    for (int g = 1; g <= 16; ++g) std::ofstream(root / id / snapshot_name(static_cast<uint64_t>(g))) << "{}";
    auto s = snapshot(id, "blocked");
    EXPECT_EQ(store.write_snapshot(s).error().message(),
              "older recovery generations could not be pruned; keeping the last valid copy");
    EXPECT_EQ(names(id).size(), 17u);  // the sixteen and owner.lock: nothing written, nothing pruned
    std::ofstream(root / id / snapshot_name(17)) << "{}";
    EXPECT_EQ(Store::files(root / id).error().message(), "recovery record has too many generations");
    for (int g = 1; g <= 17; ++g) fs::remove(root / id / snapshot_name(static_cast<uint64_t>(g)));

    // The largest generation has no successor.
    std::ofstream(root / id / "snapshot-18446744073709551615.json") << "{}";
    EXPECT_EQ(store.write_snapshot(s).error().message(), "recovery generation overflow");
    fs::remove(root / id / "snapshot-18446744073709551615.json");
    std::ofstream(root / id / "snapshot-18446744073709551616.json") << "{}";  // no generation at all
    auto after = snapshot(id, "after");
    ASSERT_TRUE(store.write_snapshot(after));
    EXPECT_EQ(after.generation, 1u);
}

TEST_F(RecoveryStore, SnapshotFilesThatAreNotOursAreRefused) {
    fs::create_directories(root / id);
    const fs::path file = root / id / "snapshot-00000000000000000001.json";
    auto s = snapshot(id, "text");
    std::string text = *docjson::detail::snapshot_text(kMaxSnapshotFile, 2, s.info, 1, s.document);
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(read_snapshot(file).error().message(), "unsupported recovery file");
    s.info.id = "not-an-id";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << *docjson::detail::snapshot_text(kMaxSnapshotFile, 1, s.info, 1, s.document);
    EXPECT_EQ(read_snapshot(file).error().message(), "unsupported recovery file");
    // Exactly 256 MiB passes the size test (and then fails to parse); one byte more is refused.
    fs::resize_file(file, kMaxSnapshotFile);
    EXPECT_NE(read_snapshot(file).error().message(), "not a regular recovery file, or it exceeds 256 MiB");
    fs::resize_file(file, kMaxSnapshotFile + 1);
    EXPECT_EQ(read_snapshot(file).error().message(), "not a regular recovery file, or it exceeds 256 MiB");
    fs::remove(file);
    std::ofstream(root / "real.json") << text;
    fs::create_symlink(root / "real.json", file);
    EXPECT_EQ(read_snapshot(file).error().message(), "not a regular recovery file, or it exceeds 256 MiB");
}

TEST_F(RecoveryStore, AllSnapshotsTogetherStayWithin2GiB) {
    // Other records already take 2 GiB less 100 bytes (sparse files: only their size counts).
    for (unsigned i = 0; i < 8; ++i) {
        fs::create_directories(root / nth_id(i));
        std::ofstream(root / nth_id(i) / snapshot_name(1)).close();
        fs::resize_file(root / nth_id(i) / snapshot_name(1), (kMaxAllSnapshots - 100) / 8);
    }
    Store store(root);
    auto s = snapshot(id, "no room");
    EXPECT_EQ(store.write_snapshot(s).error().message(), "recovery snapshot or folder size limit exceeded");
    // The record folder this write made goes again, with its lock and pending file, and the
    // record is not listed; the other records stay (a scan reports them unreadable).
    EXPECT_FALSE(fs::exists(root / id));
    EXPECT_TRUE(store.listing().empty());
    for (unsigned i = 0; i < 8; ++i) EXPECT_TRUE(fs::exists(root / nth_id(i) / snapshot_name(1)));
    EXPECT_FALSE(store.scan());
    EXPECT_TRUE(store.listing().empty());
    fs::resize_file(root / nth_id(0) / snapshot_name(1), 0);
    ASSERT_TRUE(store.write_snapshot(s));
    EXPECT_EQ(s.generation, 1u);
}

TEST_F(RecoveryStore, DiscardRemovesNothingWhenTheFolderHoldsSomethingElse) {
    Store store(root);
    auto s = snapshot(id, "kept");
    ASSERT_TRUE(store.write_snapshot(s));
    for (const char* other : {"notes.txt", "folder"}) {
        if (std::string_view(other) == "folder")
            fs::create_directories(root / id / other);
        else
            std::ofstream(root / id / other) << "x";
        EXPECT_EQ(store.discard(id).error().message(), "recovery folder contains an unexpected entry") << other;
        EXPECT_TRUE(fs::exists(root / id / "snapshot-00000000000000000001.json")) << other;
        EXPECT_EQ(store.listing().size(), 1u);
        fs::remove_all(root / id / other);
    }
    // An id without a folder only leaves the listing.
    const std::string gone = "ffffffffffffffffffffffffffffffff";
    EXPECT_TRUE(store.discard(gone));
    ASSERT_TRUE(store.discard(id));
    EXPECT_TRUE(store.listing().empty());
}

TEST_F(RecoveryStore, DamagedNewestGenerationFallsBackToThePreviousOne) {
    {
        Store store(root);
        for (const char* t : {"older text", "newer text"}) {
            auto s = snapshot(id, t);
            ASSERT_TRUE(store.write_snapshot(s));
        }
    }
    // A torn write of the newest generation: the file ends midway.
    const fs::path newest = root / id / "snapshot-00000000000000000002.json";
    std::string whole = quirewell::testing::file_bytes(newest);
    std::ofstream(newest, std::ios::trunc) << whole.substr(0, whole.size() / 2);
    // A pending file left by a crash goes away.
    std::ofstream(root / id / ("pending-" + std::string(32, 'b') + ".tmp")) << "{";
    Store store(root);
    auto r = store.scan();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "Some recovery files could not be read. Earlier valid copies are listed when available.");
    ASSERT_EQ(store.listing().size(), 1u);
    EXPECT_EQ(store.listing().at(id).path.filename(), "snapshot-00000000000000000001.json");
    EXPECT_FALSE(fs::exists(root / id / ("pending-" + std::string(32, 'b') + ".tmp")));
    auto inv = store.inventory();
    ASSERT_EQ(inv.size(), 1u);
    EXPECT_EQ(inv[0].id, id);
    // A record without any snapshot file is removed by the scan.
    const std::string empty = "ffffffffffffffffffffffffffffffff";
    fs::create_directories(root / empty);
    std::ofstream(root / empty / "owner.lock").close();
    (void)store.scan();
    EXPECT_FALSE(fs::exists(root / empty));
}

TEST_F(RecoveryStore, TheScanListsOnlySnapshotsThatBelongToTheirFolder) {
    Store store(root);
    ASSERT_TRUE(store.scan());
    EXPECT_TRUE(store.inventory().empty());
    const std::string other = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    {
        Store writer(root);
        auto mine = snapshot(id, "mine");
        ASSERT_TRUE(writer.write_snapshot(mine));
        auto theirs = snapshot(other, "theirs");
        ASSERT_TRUE(writer.write_snapshot(theirs));
    }
    // A copy of another record's snapshot, and a file whose generation is not its name's.
    fs::copy_file(root / other / snapshot_name(1), root / id / snapshot_name(2));
    fs::rename(root / other / snapshot_name(1), root / other / snapshot_name(5));
    auto r = store.scan();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "Some recovery files could not be read. Earlier valid copies are listed when available.");
    ASSERT_EQ(store.listing().size(), 1u);
    EXPECT_EQ(store.listing().at(id).path.filename(), snapshot_name(1));
    // The record whose only snapshot is unusable stays on disk, unlisted.
    EXPECT_TRUE(fs::exists(root / other / snapshot_name(5)));

    // A pending-like name of the wrong length keeps a record without snapshots from deletion.
    const std::string odd = "cccccccccccccccccccccccccccccccc";
    fs::create_directories(root / odd);
    std::ofstream(root / odd / ("pending-" + std::string(31, 'c') + ".tmp")) << "";
    (void)store.scan();
    EXPECT_TRUE(fs::exists(root / odd / ("pending-" + std::string(31, 'c') + ".tmp")));

    // Too many record folders: the scan fails and the listing stays as it was.
    for (unsigned i = 0; i < 126; ++i) fs::create_directories(root / nth_id(i));
    EXPECT_EQ(store.scan().error().message(), "recovery folder has too many records");
    EXPECT_EQ(store.listing().size(), 1u);
}

TEST_F(RecoveryStore, ARecordAnotherProcessHoldsIsLeftAlone) {
    {
        Store first(root);
        auto s = snapshot(id, "held elsewhere");
        ASSERT_TRUE(first.write_snapshot(s));
    }
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = ::open((root / id / "owner.lock").c_str(), O_RDWR);
        ::flock(fd, LOCK_EX);
        char c = 'l';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    Store store(root);
    ASSERT_TRUE(store.scan());
    EXPECT_TRUE(store.listing().empty());
    const std::string busy =
        "recovery copy is in use or cannot be locked: lock acquisition failed because the operation would block";
    EXPECT_EQ(store.discard(id).error().message(), busy);
    auto s = snapshot(id, "mine");
    EXPECT_EQ(store.write_snapshot(s).error().message(), busy);
    EXPECT_EQ(names(id), (std::vector<std::string>{"owner.lock", "snapshot-00000000000000000001.json"}));
    (void)!::write(done[1], &c, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(store.scan());
    EXPECT_EQ(store.listing().size(), 1u);
}

TEST_F(RecoveryStore, AWriterKilledAtAnyMomentLeavesItsLastCompleteGeneration) {
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(root);
        fs::create_directories(root);
        // The writer says when its first generation is complete (however slow the machine), and
        // is killed some moment after that, while it writes the following ones.
        int first[2];
        ASSERT_EQ(::pipe(first), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(first[0]);
            // Generation n holds the text "copy n", written over and over until the kill.
            Store store(root);
            std::string big(20000, 'w');
            for (uint64_t n = 1;; ++n) {
                auto s = snapshot(id, "copy " + std::to_string(n) + "\n" + big);
                if (!store.write_snapshot(s) || s.generation != n) ::_exit(3);
                if (n == 1) {
                    const char c = 1;
                    (void)!::write(first[1], &c, 1);
                    ::close(first[1]);
                }
            }
        }
        ::close(first[1]);
        char c = 0;
        const ssize_t got = ::read(first[0], &c, 1);
        ::close(first[0]);
        if (got == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5 + 40 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        Store store(root);
        auto r = store.scan();
        ASSERT_TRUE(r) << r.error().message();
        ASSERT_EQ(store.listing().size(), 1u);
        const auto& entry = store.listing().at(id);
        auto back = read_snapshot(entry.path);
        ASSERT_TRUE(back) << back.error().message();
        // The listed copy is the newest generation on disk, whole, and equal to what was written.
        auto on_disk = Store::files(root / id);
        ASSERT_TRUE(on_disk);
        EXPECT_EQ(entry.path, on_disk->front());
        const std::string text = back->document.story_text(doc::StoryRef::Body(), false);
        EXPECT_TRUE(text.starts_with("copy " + std::to_string(back->generation) + "\n")) << text.substr(0, 20);
        EXPECT_EQ(back->document, doc::Document::from_text(text));
        for (const auto& e : fs::directory_iterator(root / id))
            EXPECT_FALSE(e.path().filename().string().starts_with("pending-"));
    }
}

// Two programs over one settings folder: one keeps making new records (a document gets its first
// copy, is saved, its record goes) while the other starts up and scans again and again. A write
// or a removal may meet the other's scan and fail (and be tried again later), but a copy once
// written stays while its program holds it, and nothing is left behind once a scan has run after
// both.
TEST_F(RecoveryStore, AnotherProgramsScanNeverTakesAWrittenCopyAway) {
    constexpr unsigned kRecords = 250;
    std::atomic<bool> writing{true};
    std::thread scanner([&] {
        Store other(root);
        while (writing.load()) (void)other.scan();
    });
    Store store(root);
    std::vector<std::string> lost;
    unsigned written = 0;
    for (unsigned i = 0; i < kRecords && lost.size() < 5; ++i) {
        const std::string record = nth_id(i);
        auto s = snapshot(record, "copy " + std::to_string(i));
        if (!store.write_snapshot(s)) continue;
        ++written;
        if (!fs::exists(root / record / snapshot_name(1)) || !read_snapshot(root / record / snapshot_name(1)))
            lost.push_back("record " + std::to_string(i) + " lost its copy");
        (void)store.discard(record);
    }
    writing = false;
    scanner.join();
    EXPECT_TRUE(lost.empty()) << ::testing::PrintToString(lost);
    EXPECT_GT(written, 0u);
    ASSERT_TRUE(store.scan());
    EXPECT_TRUE(fs::is_empty(root)) << fs::directory_iterator(root)->path();
}

// A DOCX package whose body holds `levels` tables nested in one another's cell, a paragraph with
// an equation of fractions nested `fractions` deep and formatted text at the bottom.
std::string nested_docx(int levels, int fractions) {
    std::string math = "<m:r><m:t>x</m:t></m:r>";
    for (int i = 0; i < fractions; ++i)
        math = "<m:f><m:num>" + math + "</m:num><m:den><m:r><m:t>2</m:t></m:r></m:den></m:f>";
    std::string inner = R"(<w:p><w:r><w:rPr><w:b/><w:color w:val="C00000"/></w:rPr><w:t>innermost</w:t></w:r>)"
                        "<m:oMath>" +
                        math + "</m:oMath></w:p>";
    for (int i = 0; i < levels; ++i)
        inner = R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>)" + inner +
                "</w:tc></w:tr></w:tbl><w:p/>";
    const std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"><w:body>)" +
        inner + "</w:body></w:document>";
    return quirewell::testing::build_zip(
        {{"[Content_Types].xml",
          R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
          R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/word/document.xml" )"
          R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
          "</Types>"},
         {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                         R"(<Relationship Id="rId1" )"
                         R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
                         R"(Target="word/document.xml"/></Relationships>)"},
         {"word/document.xml", document}});
}

// How many tables nest in one another from the body down.
int table_depth(const doc::Blocks& blocks) {
    int deepest = 0;
    for (const auto& b : blocks)
        if (const auto* t = b->table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) deepest = std::max(deepest, 1 + table_depth(cell.blocks));
    return deepest;
}

// A document opens with as many nested tables as the DOCX reader keeps as tables, and an
// equation in the innermost cell as deep as it builds one: its crash-recovery copy is written,
// checked and read back whole, as that of any document that opens.
TEST_F(RecoveryStore, CopiesTheDeepestNestingADocumentOpensWith) {
    for (const auto& [levels, fractions] : {std::pair{24, 0}, std::pair{30, 0}, std::pair{24, 40}, std::pair{30, 64}}) {
        auto opened = docx::read::read(nested_docx(levels, fractions));
        ASSERT_TRUE(opened) << levels << ": " << opened.error().message();
        EXPECT_EQ(table_depth(opened->body), std::min(levels, static_cast<int>(doc::limits::kReadTableDepth)));
        docjson::Snapshot s;
        s.version = 1;
        s.info = {id, "Nested.docx", "2026-01-01T00:00:00Z"};
        s.document = *opened;
        Store store(root);
        auto written = store.write_snapshot(s);
        ASSERT_TRUE(written) << levels << " tables, " << fractions << " fractions: " << written.error().message();
        auto back = read_snapshot(store.listing().at(id).path);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(back->document, *opened);
        ASSERT_TRUE(store.discard(id));
    }
}

}  // namespace

namespace {

// A document edited between copies, as the recovery worker copies it: each copy, read back from
// the file alone (as a restore does), is the document as it stood, whatever the copy before it
// shared with it.
TEST_F(RecoveryStore, EachCopyOfADocumentBeingEditedReadsBackAsItStood) {
    auto opened = engine::io::open_path(fs::path(quirewell::testing::testdata_dir()) / "docx" / "test_various.docx");
    ASSERT_TRUE(opened) << opened.error().message();
    engine::Session s(std::move(*opened));
    std::uint32_t table = 0;
    while (table < s.doc.body.size() && s.doc.body[table]->para()) ++table;
    ASSERT_LT(table, s.doc.body.size());
    ASSERT_FALSE(s.doc.parts.empty());
    auto type_at = [&](doc::Pos at, const char* text) {
        s.selection = engine::Selection::caret(at);
        auto r = s.run("text.insert", engine::Json{{"text", text}});
        ASSERT_TRUE(r) << r.error().message();
    };
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"as opened", [] {}},
        {"a paragraph typed into", [&] { type_at(doc::Pos::body(0, 0), "typed "); }},
        {"a table cell typed into",
         [&] {
             type_at(doc::Pos{doc::StoryRef::Body(), doc::Path{table, 0, 0, 0}, 0}, "cell ");
         }},
        {"a style renamed", [&] { s.doc.styles.styles.mut().back().name += " renamed"; }},
        {"a paragraph added to a header",
         [&] { s.doc.parts.begin()->second.blocks.push_back(doc::Document::from_text("added").body[0]); }},
        {"nothing changed since", [] {}},
    };
    Store store(root);
    const doc::Document first = s.doc;
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        e.edit();
        docjson::Snapshot copy;
        copy.version = 1;
        copy.info = {id, "test_various.docx", "2026-01-01T00:00:00Z"};
        copy.document = s.doc;
        auto written = store.write_snapshot(copy);
        ASSERT_TRUE(written) << written.error().message();
        auto back = read_snapshot(store.listing().at(id).path);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(back->generation, copy.generation);
        EXPECT_TRUE(back->document == s.doc);
    }
    EXPECT_FALSE(first == s.doc);  // the edits changed the document
}

}  // namespace
