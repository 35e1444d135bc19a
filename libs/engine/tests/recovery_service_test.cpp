// The crash-recovery service: copies of a modified document go to the worker, a saved (clean)
// document loses its record, and giving the document a password deletes its copy first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "docjson/snapshot.hpp"
#include "engine/recovery/service.hpp"
#include "engine/recovery/store.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"
#include "testing/threads.hpp"

// The file name of a generation's snapshot, which tests write beside the store's own.
namespace quirewell::engine::recovery::desktop::detail {
std::string snapshot_name(uint64_t generation);
// Whether a name is a record id: 32 hexadecimal digits.
bool valid_id(std::string_view id);
}  // namespace quirewell::engine::recovery::desktop::detail

using namespace quirewell;
using namespace quirewell::engine;
namespace fs = std::filesystem;

namespace {

// Polls until the worker has answered the job in progress.
void settle(recovery::Recovery& r) {
    for (int i = 0; i < 500 && r.busy && r.alive; ++i) {
        (void)r.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::size_t record_folders(const fs::path& root) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(root))
        n += recovery::desktop::detail::valid_id(e.path().filename().native());
    return n;
}

// The service's worker ends with it: once the service is gone, its thread no longer runs.
TEST(RecoveryService, TheWorkerEndsWithTheService) {
    quirewell::testing::TempFolder folder("qw_service_");
    using quirewell::testing::running_threads;
    const std::size_t before = running_threads();
    auto r = *recovery::Recovery::start(folder / "recovery", {});
    settle(*r);
    ASSERT_TRUE(r->alive);
    EXPECT_EQ(running_threads(), before + 1) << "the worker waits for jobs";
    r.reset();
    EXPECT_EQ(quirewell::testing::threads_settled_to(before), before);
}

// Released while the worker writes a copy: the worker finishes the copy, cannot deliver its
// report and ends without calling the wake-up callback again.
TEST(RecoveryService, ReleasedWhileWritingTheWorkerFinishesAndStaysQuiet) {
    quirewell::testing::TempFolder folder("qw_service_");
    const fs::path root = folder / "recovery";
    auto wakes = std::make_shared<std::atomic<int>>(0);
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto late = std::make_shared<std::atomic<int>>(0);
    auto r = *recovery::Recovery::start(root, [wakes, released, late] {
        ++*wakes;
        if (*released) ++*late;
    });
    settle(*r);
    ASSERT_TRUE(r->alive);
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "paragraph " + std::to_string(i) + " of a long draft\n";
    Session s{doc::Document::from_text(text)};
    s.dirty = true;
    ASSERT_TRUE(r->tick(s, recovery::Clock::now() + std::chrono::seconds(11)));
    ASSERT_TRUE(r->busy);
    const std::string id = *r->record;
    *released = true;
    r.reset();
    EXPECT_EQ(*late, 0) << "no wake-up after the release";
    EXPECT_TRUE(fs::exists(root / id / recovery::desktop::detail::snapshot_name(1))) << "the copy was finished";
}

TEST(RecoveryService, CopiesModifiedDocumentsAndForgetsSavedOnes) {
    quirewell::testing::TempFolder folder("qw_service_");
    const fs::path root = folder / "recovery";
    auto started = recovery::Recovery::start(root, {});
    ASSERT_TRUE(started) << started.error().message();
    auto r = *started;
    settle(*r);
    ASSERT_TRUE(r->enabled);
    EXPECT_EQ(fs::status(root).permissions(), fs::perms(0700));

    Session s{doc::Document::from_text("draft words")};
    s.path = "/somewhere/Plans.docx";
    s.dirty = true;
    auto now = recovery::Clock::now();
    EXPECT_TRUE(r->tick(s, now));
    EXPECT_FALSE(r->busy) << "no copy before the first interval";
    EXPECT_TRUE(r->tick(s, now + std::chrono::seconds(11)));
    ASSERT_TRUE(r->busy);
    settle(*r);
    ASSERT_TRUE(r->record);
    ASSERT_EQ(r->documents.size(), 1u);
    EXPECT_EQ(r->documents[0].name, "Plans.docx");
    auto back = recovery::desktop::read_snapshot(root / *r->record / recovery::desktop::detail::snapshot_name(1));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->document, s.doc);

    // Unchanged: no new copy, whatever the time.
    EXPECT_TRUE(r->tick(s, now + std::chrono::seconds(60)));
    EXPECT_FALSE(r->busy);
    // Saved: the record goes.
    s.dirty = false;
    EXPECT_TRUE(r->tick(s, now + std::chrono::seconds(61)));
    settle(*r);
    EXPECT_FALSE(r->record);
    EXPECT_TRUE(r->documents.empty());
    EXPECT_EQ(record_folders(root), 0u);
}

TEST(RecoveryService, APasswordRemovesTheCopyFirst) {
    quirewell::testing::TempFolder folder("qw_service_");
    auto started = recovery::Recovery::start(folder / "recovery", {});
    ASSERT_TRUE(started);
    Session s{doc::Document::from_text("secret words")};
    s.recovery = *started;
    settle(*s.recovery);
    s.dirty = true;
    s.edit_generation += 1;
    EXPECT_TRUE(s.recovery->tick(s, recovery::Clock::now() + std::chrono::seconds(11)));
    // The password arrives while the copy is still being written: the purge waits for it.
    auto r = s.run("file.encrypt", nlohmann::json{{"password", "pw"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_FALSE(s.recovery->record);
    EXPECT_EQ(record_folders(folder / "recovery"), 0u);
    // With a password held, no copy is made.
    s.edit_generation += 1;
    EXPECT_TRUE(s.recovery->tick(s, recovery::Clock::now() + std::chrono::seconds(30)));
    EXPECT_FALSE(s.recovery->busy);
}

TEST(RecoveryService, PacingNamesAndRecords) {
    quirewell::testing::TempFolder folder("qw_service_");
    const fs::path root = folder / "recovery";
    auto r = *recovery::Recovery::start(root, {});
    // Until the worker's first report is taken nothing can be queued.
    EXPECT_EQ(r->queue(recovery::job::Refresh{}).error().message(), "recovery is busy; try again when it finishes");
    Session s{doc::Document::from_text("draft")};
    s.dirty = true;
    const auto start = recovery::Clock::now();
    EXPECT_TRUE(r->tick(s, start + std::chrono::seconds(30)));
    EXPECT_FALSE(r->record) << "no copy before the first report";
    settle(*r);
    // Without a path the copy is an untitled draft.
    EXPECT_TRUE(r->tick(s, start + std::chrono::seconds(30)));
    settle(*r);
    ASSERT_TRUE(r->record);
    const std::string first = *r->record;
    ASSERT_EQ(r->documents.size(), 1u);
    EXPECT_EQ(r->documents[0].name, "Untitled draft");
    // A further change is copied only 10 seconds after the last copy was queued.
    s.edit_generation += 1;
    EXPECT_TRUE(r->tick(s, start + std::chrono::seconds(39)));
    EXPECT_FALSE(r->busy);
    EXPECT_TRUE(r->tick(s, start + std::chrono::seconds(40)));
    EXPECT_TRUE(r->busy);
    settle(*r);
    EXPECT_EQ(r->record, first) << "later copies continue the record";

    EXPECT_EQ(r->discard("ffffffffffffffffffffffffffffffff", 0, 0).error().message(), "no such recovery copy");
    // Discarding the document's own record: no copy until it changes, then under a new id.
    ASSERT_TRUE(r->discard(first, 0, s.edit_generation));
    settle(*r);
    EXPECT_FALSE(r->record);
    EXPECT_TRUE(r->tick(s, start + std::chrono::seconds(100)));
    EXPECT_FALSE(r->busy);
    s.edit_generation += 1;
    EXPECT_TRUE(r->tick(s, start + std::chrono::seconds(100)));
    settle(*r);
    ASSERT_TRUE(r->record);
    EXPECT_NE(*r->record, first);

    // Another document in the session: its record is forgotten, the copy stays on disk.
    const std::string kept = *r->record;
    s.set_document(doc::Document::from_text("other"));
    EXPECT_TRUE(r->tick(s, start + std::chrono::seconds(101)));
    EXPECT_FALSE(r->record);
    EXPECT_TRUE(fs::exists(root / kept));
    ASSERT_EQ(r->documents.size(), 1u);
    // Purging without a record needs no worker.
    EXPECT_TRUE(r->purge());
}

TEST(RecoveryService, AFailedCopyIsRetriedTenSecondsLater) {
    quirewell::testing::TempFolder folder("qw_service_");
    const fs::path root = folder / "recovery";
    // Another record already takes the whole 2 GiB (a sparse file: only its size counts).
    const fs::path other = root / "ffffffffffffffffffffffffffffffff";
    fs::create_directories(other);
    std::ofstream(other / recovery::desktop::detail::snapshot_name(1)).close();
    fs::resize_file(other / recovery::desktop::detail::snapshot_name(1), recovery::desktop::kMaxAllSnapshots);
    auto r = *recovery::Recovery::start(root, {});
    settle(*r);
    Session s{doc::Document::from_text("no room")};
    s.dirty = true;
    const auto now = recovery::Clock::now() + std::chrono::seconds(11);
    EXPECT_TRUE(r->tick(s, now));
    settle(*r);
    EXPECT_EQ(r->error, std::optional<std::string>("recovery snapshot or folder size limit exceeded"));
    ASSERT_TRUE(r->record) << "the record is kept for the retry";
    const std::string id = *r->record;
    EXPECT_TRUE(r->tick(s, recovery::Clock::now() + std::chrono::seconds(9)));
    EXPECT_FALSE(r->busy) << "no retry before 10 seconds";
    fs::resize_file(other / recovery::desktop::detail::snapshot_name(1), 0);
    EXPECT_TRUE(r->tick(s, recovery::Clock::now() + std::chrono::seconds(11)));
    settle(*r);
    EXPECT_FALSE(r->error);
    EXPECT_EQ(r->record, id);
    EXPECT_TRUE(fs::exists(root / id / recovery::desktop::detail::snapshot_name(1)));
}

TEST(RecoveryService, ARootThatCannotBeMadeTurnsRecoveryOff) {
    quirewell::testing::TempFolder folder("qw_service_");
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    auto r = *recovery::Recovery::start(folder / "blocker" / "recovery", {});
    for (int i = 0; i < 500 && r->busy; ++i) {
        (void)r->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(r->enabled);
    EXPECT_FALSE(r->busy);
    ASSERT_TRUE(r->error);
    EXPECT_NE(r->error->find("(os error 20)"), std::string::npos) << *r->error;
    EXPECT_TRUE(r->documents.empty());
    const std::string why = *r->error;
    for (int i = 0; i < 500 && r->alive; ++i) {
        (void)r->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(r->alive);
    EXPECT_EQ(r->error, why);
}

// An unexpected failure on the worker thread ends the worker, not the program: the interface
// then finds the service unavailable and later jobs are refused.
TEST(RecoveryService, AnExceptionOnTheWorkerEndsOnlyTheWorker) {
    quirewell::testing::TempFolder folder("qw_service_");
    auto thrown = std::make_shared<std::atomic<bool>>(false);
    auto r = *recovery::Recovery::start(folder / "recovery", [thrown] {
        if (!thrown->exchange(true)) throw std::runtime_error("no frame for you");
    });
    for (int i = 0; i < 500 && r->alive; ++i) {
        (void)r->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(r->alive);
    EXPECT_FALSE(r->busy);
    EXPECT_EQ(r->error, "recovery worker is unavailable");
    EXPECT_EQ(r->queue(recovery::job::Refresh{}).error().message(), "recovery worker is unavailable");
}

// The store's copies are listed whole, the live copy of the document open here among them, and
// that copy stays while the document is another one.
TEST(RecoveryService, TheStoresCopiesAreListedTheLiveOneToo) {
    quirewell::testing::TempFolder folder("qw_service_");
    const fs::path root = folder / "recovery";
    const std::string left = "abcdefabcdefabcdefabcdefabcdef12";
    {
        recovery::desktop::Store store(root);
        fs::create_directories(root);
        docjson::Snapshot snap;
        snap.version = 1;
        snap.info = {left, "Left behind", "2026-01-02T03:04:05Z"};
        snap.document = doc::Document::from_text("what the crash left");
        ASSERT_TRUE(store.write_snapshot(snap));
    }
    Session s{doc::Document::from_text("being edited")};
    s.recovery = *recovery::Recovery::start(root, {});
    settle(*s.recovery);
    s.dirty = true;
    s.edit_generation += 1;
    ASSERT_TRUE(s.recovery->tick(s, recovery::Clock::now() + std::chrono::seconds(11)));
    settle(*s.recovery);
    ASSERT_TRUE(s.recovery->record);
    const std::string own = *s.recovery->record;
    ASSERT_EQ(s.recovery->documents.size(), 2u) << "the store holds both";

    // file.recover lists the store's copies, the live one too.
    auto listed = s.run("file.recover", nlohmann::json::object());
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ((*listed)["documents"].size(), 2u) << listed->dump();
    EXPECT_TRUE(fs::exists(root / own)) << "the live copy stays";
    // Once the document is another one, its former copy stays listed.
    s.set_document(doc::Document::from_text("another"));
    ASSERT_TRUE(s.recovery->tick(s, recovery::Clock::now()));
    EXPECT_EQ(s.recovery->documents.size(), 2u);
}

TEST(RecoveryService, RestoresAListedCopy) {
    quirewell::testing::TempFolder folder("qw_service_");
    const fs::path root = folder / "recovery";
    {
        recovery::desktop::Store store(root);
        fs::create_directories(root);
        docjson::Snapshot snap;
        snap.version = 1;
        snap.info = {"abcdefabcdefabcdefabcdefabcdef12", "Left behind", "2026-01-02T03:04:05Z"};
        snap.document = doc::Document::from_text("what the crash left");
        ASSERT_TRUE(store.write_snapshot(snap));
    }
    auto r = *recovery::Recovery::start(root, {});
    settle(*r);
    ASSERT_EQ(r->documents.size(), 1u);
    EXPECT_EQ(r->restore("ffffffffffffffffffffffffffffffff", 1, 1).error().message(), "no such recovery copy");
    ASSERT_TRUE(r->restore("abcdefabcdefabcdefabcdefabcdef12", 7, 9));
    std::optional<recovery::outcome::Restored> restored;
    for (int i = 0; i < 500 && !restored; ++i) {
        restored = r->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->doc_number, 7u);
    EXPECT_EQ(restored->edit_count, 9u);
    EXPECT_EQ(restored->snapshot->document.story_text(doc::StoryRef::Body(), false), "what the crash left");
}

// Protecting the document while a copy is being read back is refused: the copy read is dropped,
// the record stays, and once the service is idle again the protection may go ahead.
TEST(RecoveryService, AProtectionWaitsForARestoreInFlight) {
    quirewell::testing::TempFolder folder("qw_service_");
    auto r = *recovery::Recovery::start(folder / "recovery", {});
    settle(*r);
    Session s{doc::Document::from_text("words")};
    s.dirty = true;
    ASSERT_TRUE(r->tick(s, recovery::Clock::now() + std::chrono::seconds(11)));
    settle(*r);
    ASSERT_TRUE(r->record);
    const std::string id = *r->record;
    ASSERT_TRUE(r->restore(id, 1, 1));
    ASSERT_TRUE(r->busy);
    const auto refused = r->purge();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "finish recovery before protecting this document");
    EXPECT_FALSE(r->busy);
    EXPECT_EQ(r->record, id);
    EXPECT_EQ(r->documents.size(), 1u);
    ASSERT_TRUE(r->purge());
    EXPECT_FALSE(r->record);
    EXPECT_TRUE(r->documents.empty());
}

}  // namespace
