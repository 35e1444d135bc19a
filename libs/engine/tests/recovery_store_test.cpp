// The crash-recovery store on disk: record folders, locks between processes, generations written
// durably and verified, damaged snapshots passed over for the previous generation, and a writer
// killed at any moment leaving its last complete generation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/recovery/store.hpp"
#include "testing/files.hpp"

using namespace quirewell;
using namespace quirewell::engine::recovery::desktop;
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
    EXPECT_EQ(text, *docjson::snapshot_text(kMaxSnapshotFile, 1, s.info, 1, s.document));
    for (const char* t : {"second", "third"}) {
        auto n = snapshot(id, t);
        ASSERT_TRUE(store.write_snapshot(n));
    }
    EXPECT_EQ(names(id), (std::vector<std::string>{"owner.lock", "snapshot-00000000000000000002.json",
                                                   "snapshot-00000000000000000003.json"}));
    auto back = read_snapshot(store.listing().at(id).path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->generation, 3u);
    EXPECT_EQ(back->document.story_text(doc::StoryRef::Body(), false), "third");
}

TEST_F(RecoveryStore, NamesAndIds) {
    EXPECT_TRUE(valid_id("0123456789ABCDEF0123456789abcdef"));
    for (const char* bad :
         {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0", "g123456789abcdef0123456789abcdef"}) {
        EXPECT_FALSE(valid_id(bad)) << bad;
        Store store(root);
        EXPECT_EQ(store.discard(bad).error(), "invalid recovery id");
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
    EXPECT_EQ(store.discard(id).error(), "recovery folder contains an unexpected entry");
    for (const char* name :
         {"snapshot-.json", "snapshot--3.json", "snapshot-3.JSON", "pending-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.tmp"})
        fs::remove(root / id / name);
    auto gone = store.discard(id);
    ASSERT_TRUE(gone) << gone.error();
    EXPECT_FALSE(fs::exists(root / id));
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
    EXPECT_EQ(r.error(), "Some recovery files could not be read. Earlier valid copies are listed when available.");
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
    EXPECT_EQ(store.discard(id).error(), busy);
    auto s = snapshot(id, "mine");
    EXPECT_EQ(store.write_snapshot(s).error(), busy);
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
        ASSERT_TRUE(r) << r.error();
        ASSERT_EQ(store.listing().size(), 1u);
        const auto& entry = store.listing().at(id);
        auto back = read_snapshot(entry.path);
        ASSERT_TRUE(back) << back.error();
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

}  // namespace
