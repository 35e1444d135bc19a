// The session's side of crash recovery: file.recover's state and errors, a restored copy that
// replaces the document only while nothing changed, and the wait before the next copy.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "docjson/snapshot.hpp"
#include "engine/recovery/service.hpp"
#include "engine/recovery/store.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"

// The file name of a generation's snapshot, which tests write beside the store's own.
namespace quirewell::engine::recovery::desktop::detail {
std::string snapshot_name(uint64_t generation);
}  // namespace quirewell::engine::recovery::desktop::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kId = "0123456789abcdef0123456789abcdef";

// A recovery folder holding one record of a crashed run.
void leave_copy(const fs::path& root, const std::string& text) {
    fs::create_directories(root);
    recovery::desktop::Store store(root);
    docjson::Snapshot snap;
    snap.version = 1;
    snap.info = {kId, "Left behind.docx", "2026-01-02T03:04:05Z"};
    snap.document = doc::Document::from_text(text);
    ASSERT_TRUE(store.write_snapshot(snap));
}

// Runs frames until the service has answered the job in progress.
void frames_until_idle(Session& s) {
    for (int i = 0; i < 500 && s.recovery->busy && s.recovery->alive; ++i) {
        s.recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::shared_ptr<recovery::Recovery> started(const fs::path& root) {
    auto r = recovery::Recovery::start(root, {});
    EXPECT_TRUE(r) << r.error().message();
    return r ? *r : nullptr;
}

TEST(RecoverySession, StateAndErrors) {
    Session bare{doc::Document::from_text("x")};
    const uint64_t edits = bare.edit_generation;
    auto state = bare.run("file.recover", json::object());
    ASSERT_TRUE(state) << state.error().message();
    EXPECT_EQ(*state, json::parse(R"({"busy":false,"documents":[],"enabled":false,"error":null})"));
    EXPECT_EQ(bare.edit_generation, edits) << "asking for the state changes nothing";

    quirewell::testing::TempFolder folder("qw_recover_");
    Session served{doc::Document::from_text("x")};
    served.recovery = started(folder / "recovery");
    frames_until_idle(served);

    struct Case {
        json args;
        std::string bare, served;  // the error messages without and with a service; "" = success
    };
    const std::string no_host = "not available: local recovery requires the desktop host";
    const Case cases[] = {
        {{{"restore", kId}, {"discard", kId}},
         "bad parameters: choose restore or discard",
         "bad parameters: choose restore or discard"},
        {{{"restore", 5}}, no_host, "bad parameters: restore must be a recovery id"},
        {{{"discard", true}}, no_host, "bad parameters: discard must be a recovery id"},
        {{{"refresh", false}}, no_host, "bad parameters: refresh must be true"},
        {{{"restore", kId}}, no_host, "no such recovery copy"},
        {{{"discard", kId}}, no_host, "no such recovery copy"},
        {json::array({1}), "", ""},
        {{{"unknown", 1}}, "", ""},
    };
    for (const Case& c : cases) {
        for (Session* s : {&bare, &served}) {
            const std::string& want = s == &bare ? c.bare : c.served;
            auto r = s->run("file.recover", c.args);
            if (want.empty())
                EXPECT_TRUE(r) << c.args.dump() << ": " << r.error().message();
            else
                EXPECT_EQ(r ? std::string("success") : r.error().message(), want) << c.args.dump();
        }
    }

    // A refresh shows the service busy; a second one before the answer is refused.
    auto refresh = served.run("file.recover", json{{"refresh", true}});
    ASSERT_TRUE(refresh) << refresh.error().message();
    EXPECT_EQ((*refresh)["busy"], true);
    EXPECT_EQ((*refresh)["enabled"], true);
    auto again = served.run("file.recover", json{{"refresh", true}});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "recovery is busy; try again when it finishes");
    frames_until_idle(served);
    EXPECT_EQ((*served.run("file.recover", json::object()))["busy"], false);
}

TEST(RecoverySession, RestoredCopyReplacesTheUnchangedDocument) {
    quirewell::testing::TempFolder folder("qw_recover_");
    leave_copy(folder / "recovery", "what the crash left");
    Session s{doc::Document::from_text("current")};
    s.path = "/tmp/current.docx";
    s.recovery = started(folder / "recovery");
    frames_until_idle(s);
    auto listed = s.run("file.recover", json::object());
    ASSERT_TRUE(listed);
    ASSERT_EQ((*listed)["documents"].size(), 1u) << listed->dump();
    EXPECT_EQ((*listed)["documents"][0],
              json::parse(R"({"id":"0123456789abcdef0123456789abcdef","name":"Left behind.docx",)"
                          R"("savedAt":"2026-01-02T03:04:05Z"})"));

    auto asked = s.run("file.recover", json{{"restore", kId}});
    ASSERT_TRUE(asked) << asked.error().message();
    EXPECT_EQ((*asked)["busy"], true);
    frames_until_idle(s);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "what the crash left");
    EXPECT_TRUE(s.dirty);
    EXPECT_FALSE(s.path);
    EXPECT_EQ(s.recovery->record, std::optional<std::string>(kId)) << "later copies continue the record";
    EXPECT_FALSE(s.recovery_wait()) << "nothing new to copy until the document changes";
    ASSERT_TRUE(s.run("text.insert", json{{"text", "more "}}));
    auto wait = s.recovery_wait();
    ASSERT_TRUE(wait);
    EXPECT_GT(*wait, std::chrono::seconds(5)) << "the next copy waits for the interval";
    EXPECT_LE(*wait, std::chrono::seconds(10));
    s.recovery->due = recovery::Clock::now() + std::chrono::milliseconds(20);
    EXPECT_EQ(s.recovery_wait(), std::chrono::milliseconds(100)) << "never less than 100 ms";
    s.recovery->due = recovery::Clock::now() - std::chrono::seconds(1);
    EXPECT_EQ(s.recovery_wait(), std::chrono::milliseconds(100));
}

// A restored copy takes the place of the document, whose own copy stays on disk and listed with
// the store's others; the restored one's record is the one later copies continue.
TEST(RecoverySession, ARestoredCopyLeavesTheReplacedDocumentsCopy) {
    quirewell::testing::TempFolder folder("qw_recover_");
    const fs::path root = folder / "recovery";
    leave_copy(root, "what the crash left");
    Session s{doc::Document::from_text("current")};
    s.recovery = started(root);
    frames_until_idle(s);
    ASSERT_TRUE(s.run("text.insert", json{{"text", "given up "}}));
    s.recovery->due = recovery::Clock::now();
    s.recovery_tick();
    frames_until_idle(s);
    ASSERT_TRUE(s.recovery->record);
    const std::string own = *s.recovery->record;
    ASSERT_TRUE(fs::exists(root / own));
    // The store's copies are listed, the one of the document open here too.
    auto listed = s.run("file.recover", json::object());
    ASSERT_TRUE(listed);
    ASSERT_EQ((*listed)["documents"].size(), 2u) << listed->dump();
    ASSERT_TRUE(s.run("file.recover", json{{"restore", kId}}));
    frames_until_idle(s);
    ASSERT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "what the crash left");
    frames_until_idle(s);
    EXPECT_TRUE(fs::exists(root / own)) << "the replaced document's copy stays";
    EXPECT_TRUE(fs::exists(root / kId));
    EXPECT_EQ(s.recovery->record, std::optional<std::string>(kId));
    auto after = s.run("file.recover", json::object());
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["documents"].size(), 2u) << after->dump();
}

TEST(RecoverySession, AChangeWhileLoadingCancelsTheRestore) {
    quirewell::testing::TempFolder folder("qw_recover_");
    leave_copy(folder / "recovery", "what the crash left");
    Session s{doc::Document::from_text("current")};
    s.recovery = started(folder / "recovery");
    frames_until_idle(s);
    ASSERT_TRUE(s.run("file.recover", json{{"restore", kId}}));
    // Typed before the copy arrives: the copy is dropped and the record stays listed.
    ASSERT_TRUE(s.run("text.insert", json{{"text", "typed "}}));
    frames_until_idle(s);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "typed current");
    const std::string cancelled = "Recovery cancelled: the document changed while the copy was loading.";
    EXPECT_EQ(s.message, cancelled);
    auto state = s.run("file.recover", json::object());
    EXPECT_EQ((*state)["error"], cancelled);
    EXPECT_EQ((*state)["documents"].size(), 1u);
}

TEST(RecoverySession, PasswordClearsOnlyTheCurrentDocumentsCopy) {
    Session bare{doc::Document::from_text("x")};
    EXPECT_TRUE(bare.clear_recovery_before_password());
    // A service that has not seen the document yet (still starting) is not waited for.
    quirewell::testing::TempFolder folder("qw_recover_");
    Session s{doc::Document::from_text("x")};
    s.recovery = started(folder / "recovery");
    EXPECT_TRUE(s.clear_recovery_before_password());
    EXPECT_TRUE(s.recovery->busy);
}

}  // namespace

namespace {

// A copy that cannot be written (another record takes the whole room: a sparse file, only its
// size counts) leaves its failure as the session's status at every step for as long as the
// service holds it, retries included, and file.recover gives it too; once a copy has been
// written, no step leaves a status.
TEST(RecoverySession, AFailedCopyIsTheStatusAtEveryStepWhileHeld) {
    quirewell::testing::TempFolder folder("qw_recover_full_");
    const fs::path root = folder / "recovery";
    const fs::path other = root / "ffffffffffffffffffffffffffffffff";
    fs::create_directories(other);
    const fs::path filler = other / recovery::desktop::detail::snapshot_name(1);
    std::ofstream(filler).close();
    fs::resize_file(filler, recovery::desktop::kMaxAllSnapshots);
    Session s{doc::Document::from_text("no room")};
    s.recovery = started(root);
    frames_until_idle(s);
    ASSERT_TRUE(s.recovery->enabled);
    s.message.clear();  // the scan's word on the filler, which it cannot read
    s.dirty = true;
    const std::string failure = "recovery snapshot or folder size limit exceeded";
    // Frames until the copy asked for now has been answered, then two more; the status each
    // step left (taken away after it, as the window takes it after a command).
    auto copy_now = [&] {
        s.recovery->due = recovery::Clock::now();
        std::vector<std::string> shown;
        int after = 0;
        for (int frame = 0; (frame < 2 || s.recovery->busy || after < 2) && frame < 500; ++frame) {
            s.recovery_tick();
            if (frame >= 1 && !s.recovery->busy) ++after;
            shown.push_back(std::exchange(s.message, {}));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::vector<std::string>(shown.end() - 2, shown.end());
    };
    EXPECT_EQ(copy_now(), (std::vector<std::string>{failure, failure}));
    for (int retry = 0; retry < 2; ++retry)
        EXPECT_EQ(copy_now(), (std::vector<std::string>{failure, failure})) << "retry " << retry;
    EXPECT_EQ((*s.run("file.recover", json::object()))["error"], "recovery snapshot or folder size limit exceeded");

    fs::resize_file(filler, 0);
    s.edit_generation += 1;  // a change since the copy that was written last
    EXPECT_EQ(copy_now(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ((*s.run("file.recover", json::object()))["error"], nullptr);
    fs::resize_file(filler, recovery::desktop::kMaxAllSnapshots);
    s.edit_generation += 1;
    EXPECT_EQ(copy_now(), (std::vector<std::string>{failure, failure}));
}

}  // namespace
