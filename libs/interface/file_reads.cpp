#include "interface/file_reads.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "base/thread_entry.hpp"
#include "engine/cmd/file/open_read.hpp"
#include "engine/cmd/view/view.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_behind.hpp"
#include "engine/session/password.hpp"
#include "interface/app.hpp"
#include "interface/canvas/balloons.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/prompts.hpp"
#include "interface/host.hpp"
#include "interface/previews/preview_cache.hpp"

namespace quirewell::interface::file_reads {

using engine::Json;
namespace file = engine::cmd::file;

// What places and draws the pages in the window, as the last frame had it.
struct Placing {
    engine::session::ViewState view;
    float fit_w = 0, fit_h = 0, markup = 0, ppp = 1;
    render::RenderOptions look;
};

namespace {

// How the window would draw the document's first page: placed as now, at the zoom the document
// brings, with the view's options, the caret in the body.
Placing placing_now(const ZuvaApp& app) {
    const canvas::CanvasState& c = app.canvas;
    return Placing{app.session->view, c.last_fit_w,
                   c.last_fit_h,      c.last_markup,
                   c.last_ppp,        canvas::page_render_options(canvas::page_view(*app.session, false))};
}

}  // namespace

struct Job {
    std::shared_ptr<file::OpenRead> read;  // set by the thread before `done`
    // What the document read needs of the markup column, looked for on the thread that read it.
    std::shared_ptr<canvas::MarkupScan> markup;
    // The key of the document's style sheet for the style previews, worked out (and every style's
    // formatting left for later read with it) on the thread that read it: otherwise the frame the
    // document opens in does both.
    std::optional<uint64_t> styles_key;
    // A long document's first page drawn as the window draws it now, on the thread that read it:
    // otherwise the frame the document opens in draws it, its glyphs the first time.
    std::shared_ptr<const canvas::PreparedPage> first_page;
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable ended;
    Host* host = nullptr;  // woken once done, while the window lasts
    std::thread thread;
    // How the window places and draws its pages, kept as its frames have them until the thread
    // takes it once the file is read. A file opened as the window starts is asked for before it
    // has placed any page: the thread then waits for the first frame that does, at most
    // `kWaitForWindow`.
    std::mutex placing_mutex;
    std::condition_variable placed;
    Placing placing;
    bool placing_awaited = false;
    bool placing_taken = false;

    void finished() {
        done.store(true, std::memory_order_release);
        std::lock_guard lock(mutex);
        if (host) host->request_repaint();
        ended.notify_all();
    }
};

// The largest texture side the window's graphics take, pixels.
constexpr float kMaxTextureSide = 16384;

// How long a read made as the window starts waits for it to place its first pages.
constexpr auto kWaitForWindow = std::chrono::milliseconds(500);

// How long closing the program waits for a read under way.
constexpr auto kWaitAtClose = std::chrono::seconds(2);

State::~State() {
    for (Reading& r : reads) {
        if (!r.job || !r.job->thread.joinable()) continue;
        Job& job = *r.job;
        std::unique_lock lock(job.mutex);
        if (job.ended.wait_for(lock, kWaitAtClose, [&] { return job.done.load(std::memory_order_acquire); })) {
            lock.unlock();
            job.thread.join();
        } else {
            job.host = nullptr;
            lock.unlock();
            job.thread.detach();
        }
    }
}

namespace {

void start(ZuvaApp& app, Reading& r) {
    auto inputs = file::open_inputs(*app.session, r.args);
    r.job = std::make_shared<Job>();
    std::shared_ptr<Job> job = r.job;
    if (!inputs) {  // not reached: only reads of a path are queued
        job->read =
            std::make_shared<file::OpenRead>(file::OpenRead{r.args, std::unexpected(engine::CmdError::plain(""))});
        job->done = true;
        return;
    }
    job->host = app.host;
    job->placing = placing_now(app);
    // The window has not drawn its pages yet, and will: a frame comes once it has started.
    job->placing_awaited = app.host && app.canvas.frame_number == 0 && !(job->placing.fit_w > 0) && !app.ui.backstage &&
                           app.document_open();
    job->thread = std::thread([job, roots = r.roots, in = std::move(*inputs)]() mutable {
        base::thread_entry(
            "file read",
            [&] {
                engine::file_access::Scope scope(roots);
                job->read = file::read_for_open(std::move(in));
                if (job->read->result) {
                    const doc::Document& read = job->read->result->opened.document;
                    (void)canvas::markup_needs(read, job->markup);
                    job->styles_key = previews::styles_key_of(read);
                    // Whether the body holds content controls, which the canvas asks each frame.
                    (void)read.story_has_controls(doc::StoryRef::Body());
                    // A long document's first page, as the window places it once it has pages:
                    // their place in it is not known before.
                    const auto& first = job->read->result->first_pages;
                    Placing placing;
                    if (first && first->key.layout) {
                        std::unique_lock lock(job->placing_mutex);
                        job->placed.wait_for(lock, kWaitForWindow, [&] { return !job->placing_awaited; });
                        placing = job->placing;
                        job->placing_taken = true;
                    }
                    if (first && first->key.layout && placing.fit_w > 0 && placing.fit_h > 0) {
                        if (const auto& zoom = read.settings.zoom)
                            engine::cmd::view::restore_zoom(placing.view, zoom->percent, zoom->fit);
                        const float scale = canvas::geometry(*first->key.layout, placing.view, placing.fit_w,
                                                             placing.fit_h, true, placing.markup)
                                                .scale;
                        // The window's texture for it can be made meanwhile.
                        const auto sized = [&job](std::uint32_t w, std::uint32_t h) {
                            std::lock_guard lock(job->mutex);
                            if (job->host) job->host->keep_spare_texture(w, h);
                        };
                        job->first_page = canvas::prepare_page(read, first->key.layout, 0, scale * placing.ppp,
                                                               kMaxTextureSide, placing.look, sized);
                    }
                }
                job->finished();
            },
            [&] {
                // What escaped the reader (no memory left, say) fails the open instead.
                job->read = std::make_shared<file::OpenRead>(
                    file::OpenRead{Json(), std::unexpected(engine::CmdError::plain("the file could not be read"))});
                job->finished();
            });
    });
}

std::string file_name(const Json& args) {
    const std::string path = args["path"].get<std::string>();
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

// The open as it goes on from here, the document read.
void finish(ZuvaApp& app, Reading& r) {
    std::shared_ptr<file::OpenRead> read = r.job->read;
    const uint64_t document = app.session->document_generation;
    // A read that failed on its thread stands for these arguments too.
    if (read->args.is_null()) read->args = r.args;
    app.session->read_open = read;
    engine::file_access::Scope scope(r.roots);
    if (r.then == Then::reply) {
        auto result = app.execute("file.open", r.args);
        engine::wipe_passwords(r.args);
        if (r.reply)
            r.reply->send(
                engine::JsonBox(result ? control::ok(std::move(*result)) : control::err(result.error().message())));
    } else if (r.then == Then::answered && app.session->edit_generation == r.edits) {
        // As when the answer opened it at once: the notice of a failure, the password dialog.
        auto result = app.run_after_prompt("file.open", r.args);
        engine::wipe_passwords(r.args);
        if (r.reply)
            r.reply->send(
                engine::JsonBox(result ? control::ok(std::move(*result)) : control::err(result.error().message())));
        else if (!result)
            app.tell_failure(result.error().message());
    } else if (r.then == Then::answered) {
        // Typed into after the answer: the open asks about those changes first.
        auto result = app.run("file.open", r.args);
        engine::wipe_passwords(r.args);
        if (r.reply)
            r.reply->send(engine::JsonBox(result ? control::ok(Json{{"done", true}, {"result", std::move(*result)}})
                                                 : control::err(result.error().message())));
    } else {
        // As when the window opened it at once: a failure is the notice's alone.
        auto result = app.run("file.open", r.args);
        engine::wipe_passwords(r.args);
        if (result && !(result->is_object() && result->contains("pending")))
            app.ui.backstage = false;  // the opened document shows
    }
    // The document read is the session's: the markup column's look at it is done.
    if (app.session->document_generation != document && !app.session->read_open) {
        if (r.job->markup) app.canvas.markup_scan = std::move(r.job->markup);
        if (r.job->styles_key) app.previews.adopt_styles_key(app.session->doc, *r.job->styles_key);
        app.canvas.prepared_page = std::move(r.job->first_page);
    }
    // Kept only for the unsaved-changes prompt that the open waits for.
    if (app.session->read_open == read && !dialogs::save_changes_prompt(app)) app.session->read_open.reset();
}

}  // namespace

bool reads_beside(const ZuvaApp& app, const Json& args) {
    if (!app.reads_beside_window || !args.is_object()) return false;
    const auto path = args.find("path");
    if (path == args.end() || !path->is_string()) return false;
    return !(app.session->read_open && app.session->read_open->args == args);
}

void begin(ZuvaApp& app, Then then, const Json& args, std::shared_ptr<ReplySender> reply) {
    app.file_reads.reads.push_back(Reading{.then = then,
                                           .args = args,
                                           .reply = std::move(reply),
                                           .edits = app.session->edit_generation,
                                           .roots = engine::file_access::current(),
                                           .asked = std::chrono::steady_clock::now(),
                                           .job = nullptr});
    if (app.file_reads.reads.size() == 1) start(app, app.file_reads.reads.front());
    if (app.host) app.host->request_repaint(static_cast<uint32_t>(kShowAfterMs));
}

void poll(ZuvaApp& app) {
    auto& reads = app.file_reads.reads;
    while (!reads.empty() && reads.front().job && reads.front().job->done.load(std::memory_order_acquire)) {
        Reading r = std::move(reads.front());
        reads.pop_front();
        if (r.job->thread.joinable()) r.job->thread.join();  // done: it ends at once
        if (app.status_tells_opening) {
            app.status_tells_opening = false;
            app.status_message.reset();
        }
        finish(app, r);
    }
    if (reads.empty()) return;
    if (!reads.front().job) start(app, reads.front());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - reads.front().asked).count();
    if (ms >= kShowAfterMs) {
        app.status(i18n::fmt(i18n::t("Opening {name}…"), {{"name", file_name(reads.front().args)}}));
        app.status_tells_opening = true;
        if (app.host) app.host->request_repaint(250);
    } else if (app.host) {
        app.host->request_repaint(static_cast<uint32_t>(kShowAfterMs - ms) + 1);
    }
}

void pages_placed(const ZuvaApp& app) {
    const auto& reads = app.file_reads.reads;
    if (reads.empty() || !reads.front().job || !(app.canvas.last_fit_w > 0 && app.canvas.last_fit_h > 0)) return;
    Job& job = *reads.front().job;
    {
        std::lock_guard lock(job.placing_mutex);
        if (job.placing_taken) return;
        job.placing = placing_now(app);
        job.placing_awaited = false;
    }
    job.placed.notify_all();
}

Json inspect(const ZuvaApp& app) {
    const auto& reads = app.file_reads.reads;
    if (reads.empty()) return nullptr;
    const Reading& r = reads.front();
    return Json{{"path", r.args["path"]}, {"waiting", reads.size() - 1}, {"shown", app.status_tells_opening}};
}

}  // namespace quirewell::interface::file_reads
