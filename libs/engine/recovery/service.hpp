#pragma once
// The crash-recovery service: the interface-thread half decides when a copy of the open
// document is due (at most every 10 seconds, only while it has unsaved changes and no password,
// only when it changed) and passes jobs to the worker thread "quirewell-recovery", which owns
// the record store and answers each job with one event, then calls the wake-up callback.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "docjson/docjson.hpp"
#include "engine/recovery/listing.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::recovery {

namespace job {
struct Write {
    std::shared_ptr<docjson::Snapshot> snapshot;
};
struct Refresh {};
struct Restore {
    std::string id;
    uint64_t doc_number = 0, edit_count = 0;
};
struct Discard {
    std::string id;
};
}  // namespace job
using Job = std::variant<job::Write, job::Refresh, job::Restore, job::Discard>;

namespace outcome {
struct Done {};
struct Discarded {
    std::string id;
};
struct Restored {
    uint64_t doc_number = 0, edit_count = 0;
    std::shared_ptr<docjson::Snapshot> snapshot;
};
}  // namespace outcome
using Outcome = std::variant<outcome::Done, outcome::Discarded, outcome::Restored>;

struct Event {
    std::expected<Outcome, CmdError> result;
    std::vector<RecoveryInfo> documents;
};

using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::seconds kCopyInterval{10};

class Recovery {
public:
    // Starts the worker over the root folder; the failure text when the thread cannot start.
    static std::expected<std::shared_ptr<Recovery>, CmdError> start(std::filesystem::path root,
                                                                    std::function<void()> wake);
    ~Recovery();

    std::expected<void, CmdError> queue(Job job);
    // Takes at most one report; a restored copy comes back to the caller.
    std::optional<outcome::Restored> poll();
    // May queue a copy of the session's document, or the deletion of its record once it is clean.
    std::expected<void, CmdError> tick(const Session& session, Clock::time_point now);
    // Writes a copy of the session's document now, when it has unsaved changes the last copy
    // lacks, and waits for the worker to have written it (and for the job in flight before it):
    // for a program that is about to end without asking the user (its lost display): else the
    // changes made since the last copy would be lost with it.
    std::expected<void, CmdError> write_now(const Session& session);
    // Deletes the current document's record and waits for the worker.
    std::expected<void, CmdError> purge();
    std::expected<void, CmdError> discard(const std::string& id, uint64_t doc_number, uint64_t edit_count);
    std::expected<void, CmdError> restore(const std::string& id, uint64_t doc_number, uint64_t edit_count);

    // The copies in the store, this program's own ones included.
    std::vector<RecoveryInfo> documents;
    std::optional<std::string> error;
    std::optional<std::string> record;
    std::optional<uint64_t> tracked_doc;
    std::optional<uint64_t> snapshot_edit;
    Clock::time_point due;
    bool enabled = false;
    bool busy = true;
    bool alive = true;

private:
    Recovery() = default;
    // Waits for the next event; false when the worker is gone.
    std::optional<Event> wait_event();
    // Waits for the report of the job in flight and takes its listing.
    std::expected<Event, CmdError> finish_job();
    // Deletes the record of the tracked document and waits for the worker to have done it.
    std::expected<void, CmdError> discard_record();

    std::shared_ptr<base::Channel<Job>> jobs_;
    std::shared_ptr<base::Channel<Event>> events_;
    std::thread worker_;  // ends once the jobs channel closes; joined by the destructor
};

}  // namespace quirewell::engine::recovery
