// The session's side of crash recovery: the per-frame step, the wait before the next frame, the
// deletion of a copy before a password takes effect, and the command file.recover.
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "docjson/snapshot.hpp"
#include "engine/recovery/listing_internal.hpp"
#include "engine/recovery/messages.hpp"
#include "engine/recovery/service.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"

namespace quirewell::engine {

namespace {

// Floor for the wait in `recovery_wait`: with 40 ms left, or a copy 3 s overdue (a negative rest),
// the result is 100 ms, so an overdue copy cannot turn the frame loop into a busy one.
constexpr std::chrono::milliseconds kShortestWait{100};

// Accepts null: without a service the reply keeps its shape, with an empty list, false flags and a
// null error.
Json state_of(const recovery::Recovery* r) {
    Json documents = Json::array();
    if (r)
        for (const auto& d : r->documents) documents.push_back(recovery::info_json(d));
    return Json{{"busy", r && r->busy},
                {"documents", std::move(documents)},
                {"enabled", r && r->enabled},
                {"error", r && r->error ? Json(*r->error) : Json(nullptr)}};
}

}  // namespace

// Polls before it ticks, so the tick already sees a restored document and its new record.
// `recovery` is null from the move to the last line; a return added in between would drop the
// service.
void Session::recovery_tick() {
    // The service stays apart while a restored copy replaces the document.
    std::shared_ptr<recovery::Recovery> service = std::move(recovery);
    if (!service) return;
    if (auto restored = service->poll()) {
        // The worker answers later than `recover` asked. If the request carried edit 17 and the
        // session is now at 18, the copy is refused and the current document stays.
        if (!password && document_generation == restored->doc_number && edit_generation == restored->edit_count) {
            set_document(std::move(restored->snapshot->document));
            path.reset();
            dirty = true;
            // Read after `set_document`, so these are the numbers it leaves behind. With both
            // equal to the session's, `recovery_wait` sees nothing left to copy until they change.
            service->record = restored->snapshot->info.id;
            service->tracked_doc = document_generation;
            service->snapshot_edit = edit_generation;
            service->due = recovery::Clock::now() + recovery::kCopyInterval;
        } else {
            service->error = std::string(recovery::messages::kCancelled);
        }
    }
    if (auto ticked = service->tick(*this, recovery::Clock::now()); !ticked) service->error = ticked.error().message();
    // Copied, not moved, so that `state_of` can still report the error.
    if (service->error) message = *service->error;
    recovery = std::move(service);
}

std::optional<std::chrono::milliseconds> Session::recovery_wait() const {
    const recovery::Recovery* r = recovery.get();
    if (!r || !dirty || password || r->busy || !r->alive || !r->enabled) return std::nullopt;
    // An empty optional equals no number, so a document without a copy yet goes on to the wait.
    if (r->tracked_doc == document_generation && r->snapshot_edit == edit_generation) return std::nullopt;
    // Rounded up, since a wake-up before `due` would find no copy due: 1500.2 ms becomes 1501.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(r->due - recovery::Clock::now());
    return std::max(left, kShortestWait);
}

std::expected<void, CmdError> Session::clear_recovery_before_password() {
    if (!recovery || recovery->tracked_doc != document_generation) return {};
    return recovery->purge();
}

// `restore` and `discard` take precedence over `refresh`, and other arguments just report the
// state. A restored document is not in this reply: `recovery_tick` picks it up in a later frame.
CmdResult Session::recover(const Json& args) {
    const bool object = args.is_object();
    const bool restore = object && args.contains("restore");
    const bool discard = object && args.contains("discard");
    if (restore && discard) return std::unexpected(CmdError::bad_params("choose restore or discard"));
    auto unavailable = [] {
        return std::unexpected(CmdError::not_available("local recovery requires the desktop host"));
    };
    if (restore || discard) {
        if (!recovery) return unavailable();
        const Json& id = args[restore ? "restore" : "discard"];
        if (!id.is_string())
            return std::unexpected(
                CmdError::bad_params(restore ? "restore must be a recovery id" : "discard must be a recovery id"));
        QW_TRY(restore ? recovery->restore(id.get<std::string>(), document_generation, edit_generation)
                       : recovery->discard(id.get<std::string>(), document_generation, edit_generation));
    } else if (object && args.contains("refresh")) {
        if (!recovery) return unavailable();
        if (args["refresh"] != Json(true)) return std::unexpected(CmdError::bad_params("refresh must be true"));
        QW_TRY(recovery->queue(recovery::job::Refresh{}));
    }
    return state_of(recovery.get());
}

}  // namespace quirewell::engine
