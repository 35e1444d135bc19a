#include "interface/file_view/pdf_export.hpp"

#include <imgui.h>

#include <atomic>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "engine/cmd/insert/headers.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/save.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/status_bar.hpp"
#include "interface/host.hpp"
#include "pdf/export.hpp"

namespace quirewell::interface::pdf_export {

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

std::expected<Json, UiError> start(ZuvaApp& app, const std::string& given) {
    if (app.pdf_job) {
        std::string message = i18n::t("A PDF export is still running.");
        app.status(message);
        return std::unexpected(std::move(message));
    }
    std::string path = given;
    if (!(path.size() >= 4 && base::ascii_lower(path).ends_with(".pdf"))) path += ".pdf";
    engine::Session& s = *app.session;
    // A script's roots are checked here, on the thread that holds them.
    if (auto allowed = engine::file_access::check_write(path); !allowed) {
        std::string message = i18n::fmt(i18n::t("Couldn't export {path}: {error}"),
                                        {{"path", path}, {"error", allowed.error().message()}});
        app.status(message);
        return std::unexpected(std::move(message));
    }
    engine::SaveOptions options;
    options.markup = s.prefs.printMarkup;
    options.comments = options.markup && s.prefs.markup.comments;
    auto job = JobHandle(new Job);
    job->path = path;
    job->started_ms = ZuvaApp::now_ms();
    options.progress = job->progress;
    // The document as it is now: later edits change the open one, never this copy. Headers and
    // footers made while editing and still empty stay out, as in a saved file.
    std::optional<doc::Document> copy = engine::cmd::insert::saved_copy(s);
    doc::Document snapshot = copy ? std::move(*copy) : s.doc;
    job->worker = std::jthread([doc = std::move(snapshot), path, options, outcome = job->outcome, host = app.host] {
        const double began = ZuvaApp::now_ms();
        auto written = engine::io::save_path_with(path, doc, std::nullopt, options);
        if (!written) outcome->error = written.error().message();
        QW_LOG_INFO(kTarget, "PDF export to {} took {:.0f} ms", path, ZuvaApp::now_ms() - began);
        outcome->finished.store(true, std::memory_order_release);
        if (host) host->request_repaint();  // the outcome shows at once
    });
    app.pdf_job = std::move(job);
    if (app.host) app.host->request_repaint(kFrameMs);
    return Json{{"exporting", true}, {"path", path}};
}

std::string progress_text(const ZuvaApp& app) {
    const Job* job = app.pdf_job.get();
    // Once it has ended, its outcome, for as long as the status bar tells it: the File view, which
    // hides the status bar, shows it under the buttons.
    if (!job)
        return app.pdf_outcome && app.status_message == app.pdf_outcome &&
                       chrome::message_shows(ZuvaApp::now_ms(), app.status_time_ms)
                   ? *app.pdf_outcome
                   : std::string();
    if (job->outcome->finished || ZuvaApp::now_ms() - job->started_ms < kShowAfterMs) return {};
    const std::size_t pages = job->progress->pages, done = job->progress->done;
    if (pages == 0) return i18n::t("Exporting PDF…");
    return i18n::fmt(i18n::t("Exporting PDF… page {page} of {pages}"),
                     {{"page", std::to_string(std::min(done + 1, pages))}, {"pages", std::to_string(pages)}});
}

void poll(ZuvaApp& app) {
    Job* job = app.pdf_job.get();
    if (!job) return;
    if (job->outcome->finished.load(std::memory_order_acquire)) {
        const std::string path = job->path;
        const std::optional<std::string> error = job->outcome->error;
        app.pdf_job.reset();
        if (error) QW_LOG_WARN(kTarget, "export to {} failed: {}", path, *error);
        app.pdf_outcome =
            error ? i18n::fmt(i18n::t("Couldn't export {path}: {error}"), {{"path", path}, {"error", *error}})
                  : i18n::fmt(i18n::t("Exported {path}"), {{"path", path}});
        app.status(*app.pdf_outcome);
        return;
    }
    if (std::string text = progress_text(app); !text.empty() && app.status_message != text) app.status(text);
    if (app.host) app.host->request_repaint(kFrameMs);
}

void show_progress(const ZuvaApp& app) {
    const std::string text = progress_text(app);
    if (text.empty()) return;
    ImGui::TextUnformatted(text.c_str());
}

Json inspect(const ZuvaApp& app) {
    const Job* job = app.pdf_job.get();
    if (!job) return nullptr;
    return Json{{"path", job->path},
                {"page", job->progress->done.load()},
                {"pages", job->progress->pages.load()},
                {"shown", !progress_text(app).empty()}};
}

}  // namespace quirewell::interface::pdf_export
