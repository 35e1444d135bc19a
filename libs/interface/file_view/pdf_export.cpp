#include "interface/file_view/pdf_export.hpp"
#include "interface/file_view/pdf_export_internal.hpp"

#include <imgui.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "engine/cmd/insert/headers.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/save.hpp"
#include "engine/print/print.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/status_bar_internal.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/state.hpp"
#include "interface/frame_times.hpp"
#include "interface/host.hpp"
#include "pdf/export.hpp"

namespace quirewell::interface::pdf_export {

using detail::progress_text;

namespace {

constexpr const char* kTarget = "quirewell_ui::pdf_export";
using engine::Json;

// Frames while an export runs: often enough for its page count to move on the screen.
constexpr uint32_t kFrameMs = 100;

}  // namespace

// What the worker leaves for the interface thread: the error text of a failed export, readable
// once `finished` is set.
struct Outcome {
    std::atomic<bool> finished{false};
    std::optional<std::string> error;
};

struct Job {
    std::string path;
    double started_ms = 0;
    // The document has a password, which no PDF keeps: anyone can read the copy.
    bool unencrypted = false;
    // The pages come from a layout the program held already (the window's or the Print page's).
    bool layout_held = false;
    std::shared_ptr<pdf::Progress> progress = std::make_shared<pdf::Progress>();
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    std::jthread worker;  // last: joined before the rest goes
};

void JobDeleter::operator()(Job* job) const {
    if (!job) return;
    if (!job->outcome->finished) {
        QW_LOG_INFO(kTarget, "cancelling the export to {}", job->path);
        job->progress->cancel = true;
    }
    delete job;
}

namespace {

// What a job writes, on its own thread: the file at the path, or why not. The progress counts the
// pages and carries the wish to stop.
using Work = std::function<std::expected<void, std::string>(const std::string& path,
                                                            const std::shared_ptr<pdf::Progress>& progress)>;

// Refuses a second export while one runs and a path the write check refuses (a script's roots are
// checked here, on the thread that holds them), telling why in the status line.
std::expected<void, UiError> may_start(file_view::FileViewContext& ctx, const std::string& path) {
    if (ctx.state.pdf_job) {
        std::string message = i18n::t("A PDF export is still running.");
        ctx.status(message);
        return std::unexpected(std::move(message));
    }
    if (auto allowed = engine::file_access::check_write(path); !allowed) {
        std::string message = i18n::fmt(i18n::t("Couldn't export {path}: {error}"),
                                        {{"path", path}, {"error", allowed.error().message()}});
        ctx.status(message);
        return std::unexpected(std::move(message));
    }
    return {};
}

// Runs the work on a thread of its own as the app's one PDF export.
Json launch(file_view::FileViewContext& ctx, const std::string& path, Work work, bool layout_held = false) {
    auto job = JobHandle(new Job);
    job->path = path;
    job->layout_held = layout_held;
    job->started_ms = now_ms();
    job->unencrypted = ctx.session.password.has_value();
    job->worker =
        std::jthread([work = std::move(work), path, progress = job->progress, outcome = job->outcome, host = ctx.host] {
            const double began = now_ms();
            if (auto written = work(path, progress); !written) outcome->error = std::move(written.error());
            QW_LOG_INFO(kTarget, "PDF export to {} took {:.0f} ms", path, now_ms() - began);
            outcome->finished.store(true, std::memory_order_release);
            if (host) host->request_repaint();  // the outcome shows at once
        });
    ctx.state.pdf_job = std::move(job);
    if (ctx.host) ctx.host->request_repaint(kFrameMs);
    return Json{{"exporting", true}, {"path", path}};
}

// The whole document as saving writes it, with the markup the Print Markup setting asks for.
std::expected<Json, UiError> start_whole(file_view::FileViewContext& ctx, std::string path, bool stamp) {
    if (!(path.size() >= 4 && base::ascii_lower(path).ends_with(".pdf"))) path += ".pdf";
    QW_TRY(may_start(ctx, path));
    engine::Session& s = ctx.session;
    engine::SaveOptions options;
    options.markup = s.prefs.printMarkup;
    options.comments = options.markup && s.prefs.markup.comments;
    if (stamp) s.stamp_save();
    // The document as it is now: later edits change the open one, never this copy. Headers and
    // footers made while editing and still empty stay out, as in a saved file.
    std::optional<doc::Document> copy = engine::cmd::insert::saved_copy(s);
    // The layout the Print page's preview or the window holds serves when it is the one the
    // export would make and the document written is the session's own: a long document is then
    // not held laid out twice while it is written.
    if (!copy) options.laid = engine::io::export_layout_at_hand(s, options);
    doc::Document snapshot = copy ? std::move(*copy) : s.doc;
    const bool held = options.laid != nullptr;
    return launch(
        ctx, path,
        [doc = std::move(snapshot), options](
            const std::string& to,
            const std::shared_ptr<pdf::Progress>& progress) mutable -> std::expected<void, std::string> {
            options.progress = progress;
            if (auto written = engine::io::save_path_with(to, doc, std::nullopt, options); !written)
                return std::unexpected(written.error().message());
            return {};
        },
        held);
}

}  // namespace

std::expected<Json, UiError> start(file_view::FileViewContext& ctx, const std::string& path) {
    return start_whole(ctx, path, false);
}

std::expected<Json, UiError> start_save(file_view::FileViewContext& ctx, const std::string& path) {
    return start_whole(ctx, path, true);
}

std::expected<Json, UiError> start_print(file_view::FileViewContext& ctx, const std::string& given,
                                         const Json& params) {
    std::string path = given;
    if (!base::ascii_lower(path).ends_with(".pdf")) path += ".pdf";
    QW_TRY(may_start(ctx, path));
    engine::Session& s = ctx.session;
    // The layout the print preview holds serves when it is of the document as it is; otherwise
    // the document is laid out on the export's thread.
    auto taken = engine::print::take_print(s, params, false);
    if (!taken) {
        std::string message =
            i18n::fmt(i18n::t("Couldn't export {path}: {error}"), {{"path", path}, {"error", taken.error().message()}});
        ctx.status(message);
        return std::unexpected(std::move(message));
    }
    return launch(
        ctx, path,
        [doc = s.doc, print = std::move(*taken)](
            const std::string& to, const std::shared_ptr<pdf::Progress>& progress) -> std::expected<void, std::string> {
            if (auto written = engine::print::write_print_to(to, doc, print, progress); !written)
                return std::unexpected(written.error().message());
            return {};
        });
}

std::string detail::progress_text(const file_view::FileViewContext& ctx) {
    const Job* job = ctx.state.pdf_job.get();
    // Once it has ended, its outcome, for as long as the status bar tells it: the File view, which
    // hides the status bar, shows it under the buttons.
    if (!job)
        return ctx.state.pdf_outcome && ctx.status_message == ctx.state.pdf_outcome &&
                       chrome::message_shows(now_ms(), ctx.status_time_ms)
                   ? *ctx.state.pdf_outcome
                   : std::string();
    if (job->outcome->finished || now_ms() - job->started_ms < kShowAfterMs) return {};
    const std::size_t pages = job->progress->pages, done = job->progress->done;
    if (pages == 0) return i18n::t("Exporting PDF…");
    return i18n::fmt(i18n::t("Exporting PDF… page {page} of {pages}"),
                     {{"page", std::to_string(std::min(done + 1, pages))}, {"pages", std::to_string(pages)}});
}

void poll(file_view::FileViewContext& ctx) {
    Job* job = ctx.state.pdf_job.get();
    if (!job) return;
    if (job->outcome->finished.load(std::memory_order_acquire)) {
        const std::string path = job->path;
        const std::optional<std::string> error = job->outcome->error;
        const bool unencrypted = job->unencrypted;
        ctx.state.pdf_job.reset();
        if (error) QW_LOG_WARN(kTarget, "export to {} failed: {}", path, *error);
        ctx.state.pdf_outcome =
            error ? i18n::fmt(i18n::t("Couldn't export {path}: {error}"), {{"path", path}, {"error", *error}})
                  : i18n::fmt(i18n::t("Exported {path}"), {{"path", path}});
        ctx.status(*ctx.state.pdf_outcome);
        // The copy of a document with a password is told, as other copies that leave it out are.
        if (!error && unencrypted) ctx.tell_unencrypted_copy(path);
        return;
    }
    if (std::string text = progress_text(ctx); !text.empty() && ctx.status_message != text) ctx.status(text);
    if (ctx.host) ctx.host->request_repaint(kFrameMs);
}

void show_progress(const file_view::FileViewContext& ctx) {
    const std::string text = progress_text(ctx);
    if (text.empty()) return;
    ImGui::TextUnformatted(text.c_str());
}

Json inspect(const file_view::FileViewContext& ctx) {
    const Job* job = ctx.state.pdf_job.get();
    if (!job) return nullptr;
    return Json{{"path", job->path},
                {"page", job->progress->done.load()},
                {"pages", job->progress->pages.load()},
                {"shown", !progress_text(ctx).empty()},
                {"layoutHeld", job->layout_held}};
}

}  // namespace quirewell::interface::pdf_export
