/*
 * Checks a print request, has the document written as a PDF and passes that PDF to the host's
 * spooler worker or to its print dialog. `submit` does all of this before it returns, while
 * `start`, on a host with a spooler, writes the PDF on a thread so that the interface keeps
 * running. `poll` then has to be called again and again on the interface thread, because it alone
 * collects the finished PDF and hands it on. The printer panel's state in `ctx.printers` and the
 * job in `ctx.print_job` tie these calls together, and the progress and inspection functions read
 * the same two.
 */
#include "interface/file_view/printing.hpp"

#include <imgui.h>

#include <atomic>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/log.hpp"
#include "base/try.hpp"
#include "engine/print/print.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/state.hpp"
#include "interface/frame_times.hpp"
#include "interface/host.hpp"
#include "interface/services.hpp"
#include "pdf/export.hpp"

namespace quirewell::interface::printing {

using Json = nlohmann::json;

namespace {

constexpr const char* kTarget = "quirewell_ui::printing";
// Distinct pages times copies a spooler job may hold.
constexpr std::size_t kJobPageLimit = 5000;
constexpr const char* kNotReady = "Select an available printer in File > Print before submitting.";
constexpr const char* kCopiesRange = "copies must be an integer from 1 to 999";
constexpr const char* kNotObject = "print settings must be an object";

// A host that supplies `submit_print` counts as native; this one test decides between the spooler
// and the print dialog throughout.
bool native(const file_view::FileViewContext& ctx) { return static_cast<bool>(ctx.print.submit_print); }

// The callback captures the host pointer and not the context, so it may outlive the context
// reference but not the host. Without a host it does nothing.
panel::Repaint repaint_of(file_view::FileViewContext& ctx) {
    Host* host = ctx.host;
    return [host](uint32_t ms) {
        if (host) host->request_repaint(ms);
    };
}

// A whole number from 1 to 999 written as an integer.
std::optional<uint32_t> copies_value(const Json& v) {
    // 2.0 and "2" are refused along with other non-integers. An unsigned number too large for
    // int64_t comes out negative and so fails the range check below.
    if (!v.is_number_integer()) return std::nullopt;
    const int64_t n = v.get<int64_t>();
    if (n < 1 || n > 999) return std::nullopt;
    return static_cast<uint32_t>(n);
}

// These are the spellings `settings` accepts for duplex, so a value read from its reply can be
// sent back unchanged. No choice reads as "printerDefault".
const char* duplex_name(const std::optional<panel::Duplex>& d) {
    if (!d) return "printerDefault";
    switch (*d) {
    case panel::Duplex::Off:
        return "off";
    case panel::Duplex::LongEdge:
        return "longEdge";
    case panel::Duplex::ShortEdge:
        return "shortEdge";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when an enumerator is added.
    return "printerDefault";
}

// The raw receipt or error for script replies, neither translated nor wrapped in a sentence as
// `feedback` does. It is empty for no status and for the statuses that carry no text.
std::string detail_text(const std::optional<panel::Status>& s) {
    if (!s) return {};
    if (auto* ok = std::get_if<panel::status::Submitted>(&*s)) return ok->receipt;
    if (auto* bad = std::get_if<panel::status::Failed>(&*s)) return bad->error;
    return {};
}

// The page colour and page picture, taken out of the document while the PDF is written and put
// back afterwards whatever happened.
class BackgroundsLeftOut {
public:
    // With `leave_out` false the object does nothing, so callers can create it unconditionally.
    // The document must outlive it, since the destructor writes the fields back.
    BackgroundsLeftOut(doc::Document& document, bool leave_out) : document_(document), active_(leave_out) {
        if (!active_) return;
        color_ = std::move(document_.settings.pageColor);
        picture_ = std::move(document_.settings.pagePicture);
        // Moving from a std::optional leaves it holding a moved-from value, so the move alone
        // would not make the document read as having no colour or picture.
        document_.settings.pageColor.reset();
        document_.settings.pagePicture.reset();
    }
    ~BackgroundsLeftOut() {
        if (!active_) return;
        document_.settings.pageColor = std::move(color_);
        document_.settings.pagePicture = std::move(picture_);
    }
    // Not copyable: a second object would restore the fields again when it is destroyed, from
    // values already moved away or out of date.
    BackgroundsLeftOut(const BackgroundsLeftOut&) = delete;
    BackgroundsLeftOut& operator=(const BackgroundsLeftOut&) = delete;

private:
    doc::Document& document_;
    bool active_;
    decltype(doc::Settings::pageColor) color_;
    decltype(doc::Settings::pagePicture) picture_;
};

}  // namespace

// The sentence for the user, in the interface language. The branches are chosen at compile time
// for each alternative of the status, and the last return takes whichever one no branch names.
std::string feedback(const panel::Status& status) {
    using namespace panel::status;
    return std::visit(
        [](const auto& s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, FindingPrinters>) return i18n::t("Finding printers…");
            if constexpr (std::is_same_v<S, NoPrinters>)
                return i18n::t("No printers found. Configure a system printer or export a PDF.");
            if constexpr (std::is_same_v<S, DiscoveryFailed>) return i18n::t("Printer discovery failed.");
            if constexpr (std::is_same_v<S, Submitting>) return i18n::t("Submitting print job…");
            if constexpr (std::is_same_v<S, Submitted>) {
                // A receipt that is empty or only white space gets the plain sentence; otherwise
                // the text would end in a bare colon.
                if (s.receipt.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
                    return i18n::t("Print job submitted.");
                return i18n::fmt(i18n::t("Print job submitted: {receipt}"), {{"receipt", s.receipt}});
            }
            if constexpr (std::is_same_v<S, Failed>)
                return i18n::fmt(i18n::t("Print failed: {error}"), {{"error", s.error}});
            return i18n::t("Print failed: the printing worker stopped.");
        },
        status);
}

namespace detail {

// The status's name in script replies ("idle" for none).
const char* status_name(const std::optional<panel::Status>& status) {
    if (!status) return "idle";
    // Indexed by the variant's position, so the names must stay in the order in which
    // panel::Status lists its alternatives. Index 4, for example, reads "submitted". Reordering
    // the variant without this table would give scripts wrong names.
    static constexpr const char* kNames[] = {"findingPrinters", "noPrinters", "discoveryFailed", "submitting",
                                             "submitted",       "failed",     "workerStopped"};
    return kNames[status->index()];
}

}  // namespace detail

void show(file_view::FileViewContext& ctx) {
    // The labels are matched to the members of panel::Labels by position alone, so a label added
    // or moved there has to be added or moved here too.
    const panel::Labels labels{i18n::t("Printer"),   i18n::t("Select a printer"),     i18n::t("Refresh printers"),
                               i18n::t("Copies"),    i18n::t("Printer default"),      i18n::t("Two-sided printing"),
                               i18n::t("One-sided"), i18n::t("Two-sided: long edge"), i18n::t("Two-sided: short edge"),
                               i18n::t("Grayscale")};
    // Screen readers hear the panel's controls by the labels drawn above or beside them.
    const panel::Note note = [](const panel::Noted& n) {
        using C = panel::Control;
        a11y::Control c{.name = n.name};
        // The number field is announced as a slider, which lets it carry a range; a control that
        // is not one of the three named kinds is announced as a button.
        c.role = n.control == C::combo_box   ? a11y::Role::combo_box
                 : n.control == C::number    ? a11y::Role::slider
                 : n.control == C::check_box ? a11y::Role::check_box
                                             : a11y::Role::button;
        c.checked = n.on;
        if (n.control == C::combo_box || n.control == C::number) c.value = n.value;
        if (n.control == C::number) {
            // from_chars leaves `v` alone when the text does not parse, so a field that is empty
            // while being edited is reported as 1, the low end of the range.
            double v = 1;
            std::from_chars(n.value.data(), n.value.data() + n.value.size(), v);
            c.range = a11y::Range{v, 1, 999};
        }
        a11y::note_item(c);
    };
    // An empty Note is passed when no accessibility notes are being gathered, so the panel has no
    // callback to run in ordinary frames.
    ctx.printers.show("quirewell_print_settings", ctx.print.discover_printers, labels, repaint_of(ctx),
                      a11y::noting() ? note : panel::Note());
    // While the pages are written, how far that has come.
    if (std::string progress = progress_text(ctx); !progress.empty())
        ImGui::TextWrapped("%s", progress.c_str());
    else if (ctx.printers.status)
        ImGui::TextWrapped("%s", feedback(*ctx.printers.status).c_str());
}

// The same conditions `checked` tests first, so a command listed as enabled is not refused for
// want of a printer or a dialog. Its parameters can still be refused.
bool can_submit(const file_view::FileViewContext& ctx) {
    if (native(ctx)) return ctx.printers.ready();
    return static_cast<bool>(ctx.print.print_dialog);
}

namespace {

// A print request that passed the checks: the spooler's settings, the collation and the arguments
// of the PDF (on a native host with one copy of each page: the spooler makes the copies).
struct Request {
    bool native = false;
    panel::Settings job;
    bool collate = true;
    Json params;
};

// Turns the panel's state and the caller's parameters into one request, changing neither. `submit`
// and `start` call it before they update fields or touch the document, so a refused request leaves
// no trace. The errors go back to the caller only; they are not logged or put in the status line
// as those from `failed` are.
std::expected<Request, UiError> checked(file_view::FileViewContext& ctx, const Json& params) {
    const Services& services = ctx.print;
    Request r;
    r.native = native(ctx);
    if (!r.native && !services.print_dialog)
        return std::unexpected(
            std::string("printing to the system print dialog isn't available here; export a PDF instead"));
    if (r.native && !ctx.printers.ready()) return std::unexpected(std::string(kNotReady));
    const panel::State& state = ctx.printers;
    // The printer, duplex and grayscale come from the panel alone. Copies start from the panel
    // too, but a "copies" parameter replaces them for this job without changing the panel.
    r.job = panel::Settings{state.printer, state.copies, state.duplex, state.grayscale};
    r.collate = ctx.ui.print_settings.collate;
    // A "collate" parameter wins over the Print page's own setting. Parameters that are not an
    // object are passed over here and refused below on a native host; on other hosts they go on to
    // the PDF writer as they are.
    if (params.is_object())
        if (auto it = params.find("collate"); it != params.end()) {
            if (!it->is_boolean()) return std::unexpected(std::string("collate must be a boolean"));
            r.collate = it->get<bool>();
        }
    r.params = params;
    if (r.native) {
        if (!r.params.is_object()) return std::unexpected(std::string(kNotObject));
        if (auto it = r.params.find("copies"); it != r.params.end()) {
            auto copies = copies_value(*it);
            if (!copies) return std::unexpected(std::string(kCopiesRange));
            r.job.copies = *copies;
        }
        // The spooler makes the copies; the PDF holds each page once.
        r.params["copies"] = 1;
    }
    return r;
}

void update_fields(file_view::FileViewContext& ctx) {
    // Has to run before the document is copied, laid out or written, or the print would show the
    // old field values. A failure is only logged, and the print goes ahead with the fields as they
    // stand.
    if (!ctx.ui.updateFieldsBeforePrint) return;
    if (auto r = ctx.session.run("references.updateFields", Json::object()); !r)
        QW_LOG_WARN(kTarget, "updating fields before printing: {}", r.error().message());
}

// Distinct pages times copies within what one spooler job may hold.
std::expected<void, engine::CmdError> within_page_limit(const engine::PrintPlan& plan, uint32_t copies) {
    // Dividing the limit, not multiplying pages by copies, cannot overflow, and rounding down
    // keeps the test exact. With 3 copies the quotient is 1666: 1666 pages make 4998 and pass,
    // 1667 would make 5001 and are refused. The test for 0 guards the division.
    if (copies != 0 && plan.chosen > kJobPageLimit / copies)
        return std::unexpected(
            engine::CmdError::plain("the selected pages and copies exceed the print-job page limit"));
    return {};
}

// Hands the PDF to the host's spooler worker: the job is pending until its channel answers.
void hand_to_spooler(file_view::FileViewContext& ctx, std::string pdf, const panel::Settings& job, bool collate) {
    auto channel = ctx.print.submit_print(std::move(pdf), job, collate);
    // If the host returns no channel, a closed one without a result takes its place.
    // `ctx.printers.job` is then never null after a hand-over, and the panel meets a worker that
    // is gone, not a print that silently vanished.
    if (!channel) {
        channel = std::make_shared<panel::JobChannel>();
        channel->close();
    }
    ctx.printers.job = std::move(channel);
}

// The job's start as the panel and the status line show it.
void show_submitting(file_view::FileViewContext& ctx) {
    ctx.printers.status = panel::status::Submitting{};
    ctx.print_reported.reset();
    ctx.status(i18n::t("Submitting print job…"));
}

// For failures after the checks: the message is logged, shown in the status line and returned to
// the caller without the translated wording around it.
std::expected<Json, UiError> failed(file_view::FileViewContext& ctx, std::string message) {
    QW_LOG_ERROR(kTarget, "print failed: {}", message);
    ctx.status(i18n::fmt(i18n::t("Print failed: {error}"), {{"error", message}}));
    return std::unexpected(std::move(message));
}

}  // namespace

// Writes the PDF on the calling thread, so the interface stands still until it is done. `start`
// comes here on hosts that have only a print dialog.
std::expected<Json, UiError> submit(file_view::FileViewContext& ctx, const Json& params) {
    const Request request = QW_TRY(checked(ctx, params));
    engine::Session& session = ctx.session;
    update_fields(ctx);
    std::expected<std::pair<std::string, engine::PrintPlan>, engine::CmdError> written;
    {
        // The document itself is changed for the length of this block, so the block must hold the
        // writing and nothing more. It ends before the error is looked at, so the colour and
        // picture are back on the failure path too.
        BackgroundsLeftOut left_out(session.doc, !ctx.ui.printBackgrounds);
        written = session.print_pdf(request.params);
    }
    if (!written) return failed(ctx, written.error().message());
    auto& [pdf, plan] = *written;
    // Taken now because both branches below move the PDF away.
    const std::size_t bytes = pdf.size();
    if (request.native) {
        // The plan's page count comes back with the PDF, so here the limit is tested after the
        // writing. The copies are the job's own, as the PDF's parameters were set to 1.
        if (auto within = within_page_limit(plan, request.job.copies); !within)
            return failed(ctx, within.error().message());
        hand_to_spooler(ctx, std::move(pdf), request.job, request.collate);
        show_submitting(ctx);
    } else {
        if (auto shown = ctx.print.print_dialog(std::move(pdf)); !shown) return failed(ctx, shown.error().message());
        ctx.status(i18n::t("Opening print dialog…"));
    }
    // "pending" is true only for the spooler, whose answer arrives later on the channel; a print
    // dialog reports nothing further here.
    return Json{{"bytes", bytes}, {"pending", request.native}, {"printing", true}};
}

// ---- the Print button's job ----

namespace {

// Frames while a print is written: often enough for its page count to move on the screen.
constexpr uint32_t kFrameMs = 100;
// The delay before a print being written shows how far it has come, in milliseconds.
constexpr double kShowAfterMs = 500;

}  // namespace

// What the writing thread leaves for the interface thread, readable once `finished` is set: the
// PDF, or why there is none.
struct Written {
    std::atomic<bool> finished{false};
    std::expected<std::string, std::string> pdf = std::unexpected(std::string());
};

// One print being written, owned by the interface thread. The worker never sees this object: it
// holds its own shared references to `progress` and `written`, the only two things both threads
// use.
struct Job {
    // The settings as they were when the print started; the spooler gets these however long the
    // writing takes.
    panel::Settings settings;
    bool collate = true;
    double started_ms = 0;
    // What the panel holds as the job while the pages are written; it never carries a result
    // and closes when the PDF goes to the spooler's worker.
    std::shared_ptr<panel::JobChannel> writing = std::make_shared<panel::JobChannel>();
    std::shared_ptr<pdf::Progress> progress = std::make_shared<pdf::Progress>();
    std::shared_ptr<Written> written = std::make_shared<Written>();
    std::jthread worker;  // last: joined before the rest goes
};

void JobDeleter::operator()(Job* job) const {
    if (!job) return;
    // Deleting the job joins its thread, so the caller waits until the writer stops. Asking it to
    // cancel first keeps that wait from lasting as long as the rest of the document.
    job->progress->cancel = true;
    delete job;
}

std::expected<Json, UiError> start(file_view::FileViewContext& ctx, const Json& params) {
    const Request request = QW_TRY(checked(ctx, params));
    // `submit` runs the checks again from the original parameters, so nothing of `request` is
    // lost.
    if (!request.native) return submit(ctx, params);
    engine::Session& session = ctx.session;
    update_fields(ctx);
    // The layout the preview holds serves when it is of the document as it is; otherwise the
    // document is laid out on the job's thread.
    auto taken = engine::print::take_print(session, request.params, false);
    if (!taken) return failed(ctx, taken.error().message());
    // The document as it is now (a copy sharing its blocks): later edits are not printed. The
    // page colour and picture stay out of it unless backgrounds print; the layout does not
    // depend on them.
    doc::Document copy = session.doc;
    if (!ctx.ui.printBackgrounds) {
        copy.settings.pageColor.reset();
        copy.settings.pagePicture.reset();
    }
    // Created only once the steps that can refuse the print are past, so an early return leaves
    // `ctx.print_job` and the panel as they were.
    auto job = JobHandle(new Job);
    job->settings = request.job;
    job->collate = request.collate;
    job->started_ms = now_ms();
    // The thread owns the document copy and the print data outright and reaches nothing through
    // the context or session. The host is a bare pointer and must live until the thread is joined.
    job->worker = std::jthread([doc = std::move(copy), print = std::move(*taken), copies = request.job.copies,
                                progress = job->progress, written = job->written, host = ctx.host] {
        const double began = now_ms();
        // How many pages are chosen is known only from the plan, which may need a layout made on
        // this thread. The limit is therefore passed in as a check and not tested in `start`; its
        // refusal arrives as an ordinary error.
        auto pdf = engine::print::write_print(
            doc, print, progress, [copies](const engine::PrintPlan& plan) { return within_page_limit(plan, copies); });
        if (pdf)
            written->pdf = std::move(pdf->first);
        else
            written->pdf = std::unexpected(pdf.error().message());
        QW_LOG_INFO(kTarget, "writing the print took {:.0f} ms ({})", now_ms() - began,
                    print.laid ? "with the layout at hand" : "laid out for it");
        // Must stay after the assignment to `pdf`: the release store pairs with the acquire load
        // in `poll`, which makes the whole result visible to the interface thread. The thread may
        // not touch `pdf` after this.
        written->finished.store(true, std::memory_order_release);
        if (host) host->request_repaint();  // handed over at once
    });
    ctx.printers.job = job->writing;
    ctx.print_job = std::move(job);
    show_submitting(ctx);
    if (ctx.host) ctx.host->request_repaint(kFrameMs);
    return Json{{"pending", true}, {"printing", true}};
}

// Moves a print on by one step without blocking: it shows progress while the thread writes, and
// hands over or reports the result once it has finished. With no print under way it returns at
// once.
void poll(file_view::FileViewContext& ctx) {
    Job* job = ctx.print_job.get();
    if (!job) return;
    if (ctx.quit_requested) job->progress->cancel = true;  // quitting: nothing goes to the spooler
    if (!job->written->finished.load(std::memory_order_acquire)) {
        // The status is set only when its text differs, so the same message is not posted again
        // every 100 ms.
        if (std::string text = progress_text(ctx); !text.empty() && ctx.status_message != text) ctx.status(text);
        // Asks for the next frame itself; with no input from the user there might be none, and the
        // count would stand still.
        if (ctx.host) ctx.host->request_repaint(kFrameMs);
        return;
    }
    // Taking the job out of the context makes `writing` and `inspect` report no print from here
    // on. The handle is destroyed on every return below, which joins a thread that has already
    // delivered its result.
    JobHandle done = std::move(ctx.print_job);
    if (ctx.printers.job == done->writing) ctx.printers.job.reset();
    done->writing->close();
    // Tested again because the PDF may have been finished before the cancel request took effect.
    // The result is dropped, and the status is cleared so that no failure shows for a print the
    // user abandoned by quitting.
    if (ctx.quit_requested) {
        ctx.printers.status.reset();
        return;
    }
    auto& pdf = done->written->pdf;
    if (!pdf) {
        // The outcome shows under the panel and once in the status line, as a spooler's refusal.
        QW_LOG_ERROR(kTarget, "print failed: {}", pdf.error());
        ctx.printers.status = panel::status::Failed{pdf.error()};
        return;
    }
    // The panel's status stays at Submitting from `start`; the new channel now stands for the same
    // print, so the panel shows one unbroken submission.
    hand_to_spooler(ctx, std::move(*pdf), done->settings, done->collate);
    // The pages are written: the status line no longer counts them.
    if (ctx.status_message && ctx.status_message->starts_with(i18n::t("Submitting print job…")))
        ctx.status(i18n::t("Submitting print job…"));
    if (ctx.host) ctx.host->request_repaint(kFrameMs);
}

std::string progress_text(const file_view::FileViewContext& ctx) {
    const Job* job = ctx.print_job.get();
    // Empty when there is no print, when its pages are finished and during the first 500 ms, so a
    // short print never flashes a count. `show`, `poll` and `inspect` all take an empty text to
    // mean there is nothing to display.
    if (!job || job->written->finished || now_ms() - job->started_ms < kShowAfterMs) return {};
    const std::size_t pages = job->progress->pages, done = job->progress->done;
    // With no page total to count against, the plain sentence is shown.
    if (pages == 0) return i18n::t("Submitting print job…");
    // Shows the page being worked on, one more than those done: 0 of 10 done reads "page 1 of 10".
    // The minimum keeps 10 done from reading "page 11 of 10".
    return i18n::fmt(i18n::t("Submitting print job… page {page} of {pages}"),
                     {{"page", std::to_string(std::min(done + 1, pages))}, {"pages", std::to_string(pages)}});
}

bool writing(const file_view::FileViewContext& ctx) {
    return ctx.print_job && ctx.printers.job == ctx.print_job->writing;
}

// Null without a print. "page" is the number of pages done, so it runs one behind the text on the
// screen: 3 here while that reads page 4.
Json inspect(const file_view::FileViewContext& ctx) {
    const Job* job = ctx.print_job.get();
    if (!job) return nullptr;
    return Json{{"page", job->progress->done.load()},
                {"pages", job->progress->pages.load()},
                {"shown", !progress_text(ctx).empty()}};
}

// Reads and changes the panel's settings for scripts. Each given value is checked into a working
// copy first, so an error in any of them leaves them all as they were. The reply describes the
// state after the change.
std::expected<Json, UiError> settings(file_view::FileViewContext& ctx, const Json& p) {
    panel::State& state = ctx.printers;
    if (!p.is_object()) return std::unexpected(std::string(kNotObject));
    // Unknown names are refused before any value is looked at, so a misspelt setting is reported
    // and not silently ignored.
    for (const auto& [name, value] : p.items())
        if (name != "printer" && name != "copies" && name != "duplex" && name != "grayscale" && name != "refresh")
            return std::unexpected(
                std::string("unknown print setting; use printer, copies, duplex, grayscale or refresh"));
    // An empty object only asks for the current state, so it is answered even while a job is
    // active.
    if (state.job && !p.empty())
        return std::unexpected(std::string("wait for the active print submission before changing settings"));
    panel::Settings work{state.printer, state.copies, state.duplex, state.grayscale};
    if (auto it = p.find("printer"); it != p.end()) {
        // Names are compared exactly with the printers found so far; until a discovery has filled
        // the list, every name is refused.
        const bool listed =
            it->is_string() && std::any_of(state.printers.begin(), state.printers.end(),
                                           [&](const auto& pr) { return pr.name == it->template get<std::string>(); });
        if (!listed) return std::unexpected(std::string("printer must be a name from the discovered list"));
        work.printer = it->get<std::string>();
    }
    if (auto it = p.find("copies"); it != p.end()) {
        auto copies = copies_value(*it);
        if (!copies) return std::unexpected(std::string(kCopiesRange));
        work.copies = *copies;
    }
    if (auto it = p.find("duplex"); it != p.end()) {
        // Anything but a string becomes empty text and falls through to the error, except null,
        // which like "printerDefault" clears the choice.
        const std::string d = it->is_string() ? it->get<std::string>() : std::string();
        if (it->is_null() || d == "printerDefault")
            work.duplex.reset();
        else if (d == "off")
            work.duplex = panel::Duplex::Off;
        else if (d == "longEdge")
            work.duplex = panel::Duplex::LongEdge;
        else if (d == "shortEdge")
            work.duplex = panel::Duplex::ShortEdge;
        else
            return std::unexpected(std::string("duplex must be printerDefault, off, longEdge or shortEdge"));
    }
    if (auto it = p.find("grayscale"); it != p.end()) {
        if (!it->is_boolean()) return std::unexpected(std::string("grayscale must be a boolean"));
        work.grayscale = it->get<bool>();
    }
    // Comes last because starting a discovery is the one step that cannot be taken back: the other
    // values have passed by now, and nothing after it can fail. A refresh of false is accepted and
    // does nothing.
    if (auto it = p.find("refresh"); it != p.end()) {
        if (!it->is_boolean()) return std::unexpected(std::string("refresh must be a boolean"));
        if (it->get<bool>()) {
            if (!ctx.print.discover_printers)
                return std::unexpected(std::string("native printer discovery is unavailable here"));
            if (!state.refresh(ctx.print.discover_printers))
                return std::unexpected(std::string("printer discovery or submission is already active"));
        }
    }
    // The first write of the settings, reached only when every check has passed.
    state.printer = work.printer;
    state.copies = work.copies;
    state.duplex = work.duplex;
    state.grayscale = work.grayscale;
    Json printers = Json::array();
    for (const auto& pr : state.printers) printers.push_back(Json{{"default", pr.is_default}, {"name", pr.name}});
    return Json{{"busy", state.job != nullptr},
                {"copies", state.copies},
                {"detail", detail_text(state.status)},
                {"discovering", state.discovery != nullptr},
                {"duplex", duplex_name(state.duplex)},
                {"grayscale", state.grayscale},
                {"printer", state.printer},
                {"printers", std::move(printers)},
                {"ready", state.ready()},
                {"status", detail::status_name(state.status)}};
}

// The print commands as scripts see them listed, with their current availability. The settings
// command is always enabled because reading the state works on every host; the two submit entries
// share their text and condition, being one action under two names.
Json commands(const file_view::FileViewContext& ctx) {
    const bool enabled = can_submit(ctx);
    // This text repeats rules enforced elsewhere, such as the copies range in `copies_value`, so a
    // change there has to be made here as well.
    const char* submit_params =
        "range?: all|current|selection|custom; pages?: string (1-3,5); parity?: all|odd|even; copies?: integer "
        "1..999; collate?: bool. Native uses the selected printer, duplex and grayscale from ui.printSettings; "
        "omitted copies/collation use current settings. Browser printing opens its dialog. Submits only when "
        "explicitly executed.";
    auto entry = [](const char* id, const char* label, const char* params, bool on) {
        return Json{{"enabled", on},    {"id", id},           {"label", label}, {"location", "File › Print"},
                    {"params", params}, {"shortcut", nullptr}};
    };
    return Json::array(
        {entry("ui.printSettings", "Print settings",
               "printer?: discovered name; copies?: integer 1..999; duplex?: "
               "printerDefault|off|longEdge|shortEdge|null; grayscale?: bool; refresh?: bool. Empty params inspect "
               "printer/copies/duplex/grayscale, printers, busy/discovering/ready and status/detail. Updates are "
               "atomic; refresh discovers only on native hosts. Never submits or opens a dialog.",
               true),
         entry("ui.printSubmit", "Submit print job", submit_params, enabled),
         entry("ui.print", "Print (alias of ui.printSubmit)", submit_params, enabled)});
}

}  // namespace quirewell::interface::printing
