#include "engine/recovery/service.hpp"
#include "base/try.hpp"
#include "docjson/snapshot.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/recovery/messages.hpp"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/file_write.hpp"
#include "base/heap_retention.hpp"
#include "base/log.hpp"
#include "base/thread_entry.hpp"
#include "base/utf8.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/recovery/store.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"

namespace quirewell::engine::recovery {
namespace fs = std::filesystem;

namespace {

// Writing a copy reads it back to check it. The copy read back shares the document's blocks and
// styles wherever they read equal, so what it takes apart is a working set of a few MiB (the
// block being read, what changed), which each copy takes again from what the one before freed.
// Freed, that memory would stay with this thread's part of the allocator for good, so it is given
// back to the system once no copy has come for a while: not between the copies of a run of
// edits, for giving it back stalls the other threads' allocations for some milliseconds. Kept, it
// held the program at 132 MiB instead of 120 MiB (10 %) half a minute after 1,000 characters were
// typed into bug65649 (bench_program BM_TypingResidentMemory, with and without the giving back).
constexpr auto kGiveBackAfter = kCopyInterval + std::chrono::seconds(2);

void work(const std::shared_ptr<base::Channel<Job>>& jobs, const std::shared_ptr<base::Channel<Event>>& events,
          const fs::path& root, const std::function<void()>& wake) {
    auto finish = [&] {
        events->close();
        jobs->close();
    };
    if (auto made = base::create_dirs(root, 0700); !made) {
        events->send(Event{fail(io::os_error(made.error().value())), {}});
        finish();
        if (wake) wake();
        return;
    }
    desktop::Store store(root);
    auto report = [&](std::expected<Outcome, CmdError> result) {
        bool sent = events->send(Event{std::move(result), store.inventory()});
        if (sent && wake) wake();
        return sent;
    };
    auto scanned = store.scan();
    if (!report(scanned ? std::expected<Outcome, CmdError>(outcome::Done{}) : std::unexpected(scanned.error()))) {
        finish();
        return;
    }
    bool owed = false;  // the memory of a copy's check is yet to be given back
    while (true) {
        std::optional<Job> next = owed ? jobs->recv_timeout(kGiveBackAfter) : jobs->recv();
        if (!next && owed && !jobs->is_closed()) {
            // The heap's free pages, and this thread's arena's free top, which the trim leaves.
            ::malloc_trim(0);
            base::give_back_thread_heap_top();
            owed = false;
            continue;
        }
        if (!next) break;
        std::expected<Outcome, CmdError> result = outcome::Done{};
        if (auto* w = std::get_if<job::Write>(&*next)) {
            if (auto r = store.write_snapshot(*w->snapshot); !r) result = std::unexpected(r.error());
            owed = true;
        } else if (std::holds_alternative<job::Refresh>(*next)) {
            if (auto r = store.scan(); !r) result = std::unexpected(r.error());
        } else if (auto* d = std::get_if<job::Discard>(&*next)) {
            if (auto r = store.discard(d->id); !r)
                result = std::unexpected(r.error());
            else
                result = outcome::Discarded{d->id};
        } else if (auto* r = std::get_if<job::Restore>(&*next)) {
            result = [&]() -> std::expected<Outcome, CmdError> {
                if (!store.listing().contains(r->id)) return fail(messages::kNoSuchCopy);
                QW_TRY(store.acquire(r->id));
                auto it = store.listing().find(r->id);
                if (it == store.listing().end()) return fail(messages::kNoSuchCopy);
                auto snapshot = QW_TRY(desktop::read_snapshot(it->second.path));
                return outcome::Restored{r->doc_number, r->edit_count,
                                         std::make_shared<docjson::Snapshot>(std::move(snapshot))};
            }();
        }
        if (!report(std::move(result))) break;
    }
    finish();
}

void worker(std::shared_ptr<base::Channel<Job>> jobs, std::shared_ptr<base::Channel<Event>> events, fs::path root,
            std::function<void()> wake) {
    base::thread_entry(
        "quirewell-recovery", [&] { work(jobs, events, root, wake); },
        [&]() noexcept {
            // The session sees the service end as when its folder cannot be made.
            events->close();
            jobs->close();
            if (wake) wake();
        });
}

std::string display_name(const Session& s) {
    if (s.path) {
        fs::path name = fs::path(*s.path).filename();
        if (!name.empty() && name != "." && name != "..") return base::utf8::sanitize(name.native());
    }
    return "Untitled draft";
}

}  // namespace

std::expected<std::shared_ptr<Recovery>, CmdError> Recovery::start(fs::path root, std::function<void()> wake) {
    std::shared_ptr<Recovery> r(new Recovery());
    r->jobs_ = std::make_shared<base::Channel<Job>>(1);
    r->events_ = std::make_shared<base::Channel<Event>>();
    try {
        r->worker_ = std::thread(worker, r->jobs_, r->events_, std::move(root), std::move(wake));
    } catch (const std::system_error& e) {
        return fail(e.what());
    }
    r->due = Clock::now() + kCopyInterval;
    return r;
}

Recovery::~Recovery() {
    // The worker runs a job already taken or still in the slot (a copy being written stays
    // whole), cannot deliver its report to the released receiving end, and ends. It is waited
    // for, not left running on its own: one that delivered a report just before the release still
    // calls the wake-up callback, and the host's callback reaches into a window that, at the
    // program's end, is gone by then (a crash on the way out).
    if (events_) events_->close();
    if (jobs_) jobs_->close();
    if (worker_.joinable()) worker_.join();
}

std::expected<void, CmdError> Recovery::queue(Job job) {
    if (!alive) return fail(messages::kUnavailable);
    if (busy) return fail(messages::kBusy);
    switch (jobs_->try_send(std::move(job))) {
    case base::Channel<Job>::TrySend::sent:
        busy = true;
        error.reset();
        return {};
    case base::Channel<Job>::TrySend::full:
        return fail("sending on a full channel");
    case base::Channel<Job>::TrySend::closed:
        break;
    }
    return fail("sending on a closed channel");
}

std::optional<outcome::Restored> Recovery::poll() {
    auto event = events_->try_recv();
    if (!event) {
        if (events_->is_closed() && alive) {
            busy = alive = false;
            if (!error) error = messages::kUnavailable;
        }
        return std::nullopt;
    }
    enabled = true;
    busy = false;
    documents = std::move(event->documents);
    if (!event->result) {
        error = event->result.error().message();
        snapshot_edit.reset();
        due = Clock::now() + kCopyInterval;
        return std::nullopt;
    }
    if (auto* d = std::get_if<outcome::Discarded>(&*event->result)) {
        if (record == d->id) record.reset();
    } else if (auto* r = std::get_if<outcome::Restored>(&*event->result)) {
        return std::move(*r);
    }
    return std::nullopt;
}

std::expected<void, CmdError> Recovery::tick(const Session& s, Clock::time_point now) {
    if (tracked_doc != s.document_generation) {
        tracked_doc = s.document_generation;
        record.reset();
        snapshot_edit.reset();
    }
    if (busy || !enabled || !alive) return {};
    if (s.dirty && !s.password) {
        if (snapshot_edit == s.edit_generation || now < due) return {};
        std::string id;
        if (record) {
            id = *record;
        } else {
            id = QW_TRY(desktop::new_id());
        }
        auto snapshot = std::make_shared<docjson::Snapshot>();
        snapshot->version = 1;
        snapshot->info = {id, display_name(s), cmd::now_iso()};
        snapshot->document = s.doc;
        QW_TRY(queue(job::Write{std::move(snapshot)}));
        record = id;
        snapshot_edit = s.edit_generation;
        due = now + kCopyInterval;
        return {};
    }
    if (record) QW_TRY(queue(job::Discard{*record}));
    return {};
}

std::optional<Event> Recovery::wait_event() {
    auto event = events_->recv();
    if (!event) {
        busy = alive = false;
        return std::nullopt;
    }
    return event;
}

std::expected<Event, CmdError> Recovery::finish_job() {
    auto event = wait_event();
    if (!event) return fail("receiving on a closed channel");
    documents = std::move(event->documents);
    enabled = true;
    busy = false;
    return std::move(*event);
}

std::expected<void, CmdError> Recovery::purge() {
    if (!record) return {};
    if (busy) {
        const Event event = QW_TRY(finish_job());
        if (event.result && std::holds_alternative<outcome::Restored>(*event.result))
            return fail(messages::kProtectAfterRecovery);
    }
    return discard_record();
}

std::expected<void, CmdError> Recovery::write_now(const Session& s) {
    if (busy) (void)QW_TRY(finish_job());
    if (!s.dirty || s.password) return {};
    QW_TRY(tick(s, std::max(due, Clock::now())));
    if (!busy) return {};
    const Event event = QW_TRY(finish_job());
    if (!event.result) return std::unexpected(event.result.error());
    return {};
}

std::expected<void, CmdError> Recovery::discard_record() {
    if (auto q = queue(job::Discard{*record}); !q) return q;
    const Event event = QW_TRY(finish_job());
    if (!event.result) return std::unexpected(event.result.error());
    record.reset();
    snapshot_edit.reset();
    return {};
}

std::expected<void, CmdError> Recovery::discard(const std::string& id, uint64_t, uint64_t edit_count) {
    if (std::none_of(documents.begin(), documents.end(), [&](const RecoveryInfo& d) { return d.id == id; }))
        return fail(messages::kNoSuchCopy);
    if (auto q = queue(job::Discard{id}); !q) return q;
    if (record == id) snapshot_edit = edit_count;
    return {};
}

std::expected<void, CmdError> Recovery::restore(const std::string& id, uint64_t doc_number, uint64_t edit_count) {
    if (std::none_of(documents.begin(), documents.end(), [&](const RecoveryInfo& d) { return d.id == id; }))
        return fail(messages::kNoSuchCopy);
    return queue(job::Restore{id, doc_number, edit_count});
}

}  // namespace quirewell::engine::recovery
