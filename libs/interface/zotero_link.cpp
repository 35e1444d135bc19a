#include "interface/zotero_link.hpp"
#include "interface/zotero_link_internal.hpp"

#include <arpa/inet.h>
#include <imgui.h>
#include <netinet/in.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/channel.hpp"
#include "base/log.hpp"
#include "base/thread_entry.hpp"
#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/frame_services.hpp"
#include "interface/frame_times.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"
#include "zotero/bridge.hpp"
#include "zotero/client.hpp"

namespace quirewell::interface::zotero {
namespace {

namespace client = quirewell::zotero::client;
namespace bridge = quirewell::zotero::bridge;
namespace wire = quirewell::zotero::wire;
using quirewell::zotero::Reply;
using Json = nlohmann::json;

constexpr const char* kLog = "quirewell_ui::zotero";
constexpr std::uint16_t kPort = 23116;
constexpr std::string_view kPrefix = "ui.zotero.";

// The application's window, for the two services the bridge asks of it.
class AppHost final : public bridge::Host {
public:
    explicit AppHost(interface::Host* window) : window_(window) {}
    // Questions reach the alert window before the bridge; one that gets here anyway is only
    // logged and answered with the choice that changes nothing (Cancel or No).
    std::int64_t alert(const std::string& text, std::int64_t, std::int64_t) override {
        QW_LOG_WARN(kLog, "Zotero alert not shown: {}", text);
        return 0;
    }
    void activate() override {
        if (window_) window_->focus_window();
    }

private:
    interface::Host* window_;  // the window's host; none without a window
};

std::vector<std::pair<std::string, std::int64_t>> alert_buttons(std::int64_t kind) {
    switch (kind) {
    case 1:
        return {{"OK", 1}, {"Cancel", 0}};
    case 2:
        return {{"Yes", 1}, {"No", 0}};
    case 3:
        return {{"Yes", 2}, {"No", 1}, {"Cancel", 0}};
    default:
        return {{"OK", 1}};
    }
}

// The manager's integration port; under the program's own tests QUIREWELL_ZOTERO_PORT moves it
// (to reach a test's stand-in): the fixed port may be taken on a test machine, or by a real
// manager whose library a test must not touch. Without QUIREWELL_TESTING=1 it is always 23116.
std::uint16_t configured_port() {
    if (!under_test()) return kPort;
    if (const char* v = std::getenv("QUIREWELL_ZOTERO_PORT")) {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        if (end && *end == '\0' && n > 0 && n < 65536) return static_cast<std::uint16_t>(n);
    }
    return kPort;
}

// The connection's settings, on the configured port.
client::LinkConfig link_config() {
    client::LinkConfig config;
    reinterpret_cast<sockaddr_in&>(config.addr).sin_port = htons(configured_port());
    return config;
}

std::string joined(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

}  // namespace

// What travels between the worker and the interface thread.
using ReplyChannel = base::Channel<Reply>;

struct Pending {
    std::shared_ptr<ReplyChannel> reply;
    std::string method;
    std::vector<Json> args;
};

struct Alert {
    std::shared_ptr<ReplyChannel> reply;
    std::string text;
    std::int64_t buttons = 0;
};

using Result = std::variant<client::Outcome, std::string>;

// How a worker asks the window for a frame. The worker thread is detached and may outlive the
// window: the link lets go of the window when it ends, and a worker's later requests then go
// nowhere.
struct Wake {
    std::mutex mutex;
    Host* host = nullptr;
    void repaint() {
        std::lock_guard lock(mutex);
        if (host) host->request_repaint();
    }
    void forget() {
        std::lock_guard lock(mutex);
        host = nullptr;
    }
};

struct ZoteroLink {
    bridge::Bridge state;
    std::shared_ptr<base::Channel<Pending>> calls;
    std::shared_ptr<base::Channel<Result>> outcome;
    std::optional<Alert> alert;
    std::vector<std::string> call_log;
    client::LinkConfig config = link_config();
    std::optional<Json> last;
    std::uint64_t document_at_start = 0;
    std::optional<client::Command> running;
    std::shared_ptr<Wake> wake;  // the running worker's

    // The calls still queued and the question shown fail: a worker waiting on one of them goes
    // on at once, and every later call of it fails as the window's side is gone.
    void refuse_queued() {
        if (calls) {
            calls->close();
            while (auto p = calls->try_recv()) p->reply->close();
        }
        if (alert) alert->reply->close();
        alert.reset();
    }
    ~ZoteroLink() {
        refuse_queued();
        if (wake) wake->forget();
    }
};

void LinkDeleter::operator()(ZoteroLink* link) const { delete link; }

namespace {

ZoteroLink& link_of(LinkContext& ctx) {
    if (!ctx.link) ctx.link = LinkHandle(new ZoteroLink());
    return *ctx.link;
}

std::expected<Json, UiError> start(LinkContext& ctx, ZoteroLink& link, client::Command command) {
    const std::string name(client::name_of(command));
    if (link.running)
        return std::unexpected(UiError(fmt::format("Zotero is still working on {}; finish in Zotero's window first",
                                                   client::name_of(*link.running))));
    auto calls = std::make_shared<base::Channel<Pending>>();
    auto outcome = std::make_shared<base::Channel<Result>>();
    auto wake = std::make_shared<Wake>();
    wake->host = ctx.host;
    auto relay = [calls, wake](const wire::Call& call) -> Reply {
        auto reply = std::make_shared<ReplyChannel>();
        if (!calls->send(Pending{reply, call.method, call.args}))
            return std::unexpected(std::string("Velmarrow Dore closed the document"));
        wake->repaint();
        if (auto r = reply->recv()) return std::move(*r);
        return std::unexpected(std::string("Velmarrow Dore closed the document"));
    };
    try {
        std::thread([config = link.config, command, relay, outcome, wake] {
            base::thread_entry(
                "zotero",
                [&] {
                    auto r = client::run_command(config, command, relay);
                    if (r)
                        (void)outcome->send(Result(std::move(*r)));
                    else
                        (void)outcome->send(Result(r.error().display()));
                },
                // A worker that throws (no memory for a call's answer) would otherwise end the
                // program, or, caught silently, leave the command running with no outcome, so that
                // no citation command could start again until the program ends.
                [&]() noexcept { (void)outcome->send(Result(std::string("the Zotero connection failed"))); });
            wake->repaint();
        }).detach();
    } catch (const std::system_error& e) {
        // The system would make no thread (its limit reached): the command is refused and said so,
        // where the uncaught failure would end the program and lose the open document.
        return std::unexpected(UiError(fmt::format("could not start the Zotero connection: {}", e.what())));
    }
    link.calls = std::move(calls);
    link.outcome = std::move(outcome);
    if (link.wake) link.wake->forget();  // the previous command's worker has ended
    link.wake = std::move(wake);
    link.running = command;
    link.call_log.clear();
    link.document_at_start = ctx.session.document_generation;
    QW_LOG_INFO(kLog, "Zotero: {} started", name);
    ctx.frame.status(i18n::t("Waiting for Zotero…"));
    return Json{{"started", name}};
}

Json status_of(const ZoteroLink* link) {
    Json out = Json::object();
    out["busy"] = link && link->running ? Json(std::string(client::name_of(*link->running))) : Json(nullptr);
    out["last"] = link && link->last ? *link->last : Json(nullptr);
    out["waitingForAnswer"] = link && link->alert ? Json(link->alert->text) : Json(nullptr);
    return out;
}

}  // namespace

bool busy(const LinkContext& ctx) {
    const ZoteroLink* link = ctx.link.get();
    return link && link->running;
}

std::optional<std::expected<Json, UiError>> command(LinkContext& ctx, std::string_view id, const Json& args) {
    if (id.size() < kPrefix.size() || !id.starts_with(kPrefix)) return std::nullopt;
    const std::string_view request = id.substr(kPrefix.size());
    if (request == "status") return status_of(ctx.link.get());
    if (request == "answer") {
        const Json* button = args.is_object() && args.contains("button") ? &args["button"] : nullptr;
        const bool fits = button && button->is_number_integer() &&
                          !(button->is_number_unsigned() && button->get<std::uint64_t>() > std::uint64_t(INT64_MAX));
        if (!fits)
            return std::unexpected(UiError(
                "give `button`: Zotero's number for it (OK/Yes 1, No/Cancel 0; with Yes/No/Cancel: Yes 2, No 1, "
                "Cancel 0)"));
        return answer(ctx, button->get<std::int64_t>());
    }
    auto command = client::from_name(request);
    if (!command) {
        std::vector<std::string> names(client::kCommandNames.begin(), client::kCommandNames.end());
        return std::unexpected(
            UiError(fmt::format("unknown Zotero command `{}`; use one of {}", request, joined(names, ", "))));
    }
    return start(ctx, link_of(ctx), *command);
}

std::expected<Json, UiError> answer(LinkContext& ctx, std::int64_t button) {
    ZoteroLink* link = ctx.link.get();
    if (!link || !link->alert) return std::unexpected(UiError("Zotero isn't asking anything"));
    const std::int64_t highest = link->alert->buttons == 3 ? 2 : 1;
    if (button < 0 || button > highest)
        return std::unexpected(
            UiError(fmt::format("button must be 0–{} for this question: {}", highest, link->alert->text)));
    Alert alert = std::move(*link->alert);
    link->alert.reset();
    (void)alert.reply->send(Reply(Json(button)));
    if (ctx.host) ctx.host->request_repaint();
    return Json{{"answered", button}};
}

void poll(LinkContext& ctx) {
    ZoteroLink* link = ctx.link.get();
    if (!link || !link->running) return;
    engine::Session& s = ctx.session;
    // The command goes on in a document that was replaced, and each later call of it is refused.
    const bool replaced = s.document_generation != link->document_at_start;
    bool moved = false;
    while (!link->alert && link->calls) {
        auto pending = link->calls->try_recv();
        if (!pending) break;
        link->call_log.push_back(pending->method);
        if (pending->method == "Document_displayAlert" && !replaced) {
            Alert a;
            a.reply = pending->reply;
            if (pending->args.size() > 1 && pending->args[1].is_string()) a.text = pending->args[1].get<std::string>();
            if (pending->args.size() > 3 && pending->args[3].is_number_integer() &&
                !(pending->args[3].is_number_unsigned() &&
                  pending->args[3].get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
                a.buttons = pending->args[3].get<std::int64_t>();
            link->alert = std::move(a);
            break;
        }
        if (replaced) {
            (void)pending->reply->send(
                Reply(std::unexpected(std::string("Velmarrow Dore replaced the document this command started in"))));
            continue;
        }
        const auto generation = s.edit_generation;
        AppHost host(ctx.host);
        wire::Call call{pending->method, std::move(pending->args)};
        Reply reply = link->state.handle(s, host, call);
        if (s.edit_generation != generation || call.method == "Field_select") moved = true;
        (void)pending->reply->send(std::move(reply));
    }
    if (moved) {
        ctx.canvas.keep_caret_visible = true;
        ctx.last_command_ms = now_ms();
    }
    if (!link->outcome) return;
    auto result = link->outcome->try_recv();
    if (!result) return;
    const std::string name(client::name_of(*link->running));
    link->running.reset();
    link->refuse_queued();
    link->calls.reset();
    link->outcome.reset();
    const std::string log = joined(std::exchange(link->call_log, {}), ", ");
    if (auto* out = std::get_if<client::Outcome>(&*result)) {
        QW_LOG_INFO(kLog, "Zotero: {} {} after {} calls ({}){}", name,
                    out->completed ? "completed" : "ended without completing", out->calls, log,
                    out->errors.empty() ? "" : fmt::format("; errors: {}", joined(out->errors, " | ")));
        Json rec = Json::object();
        rec["calls"] = out->calls;
        rec["command"] = name;
        rec["completed"] = out->completed;
        rec["errors"] = out->errors;
        link->last = std::move(rec);
        ctx.frame.status(i18n::t(out->completed ? "Zotero: done" : "Zotero: cancelled"));
    } else {
        const std::string& text = std::get<std::string>(*result);
        QW_LOG_WARN(kLog, "Zotero: {} failed: {}", name, text);
        link->last = Json{{"command", name}, {"error", text}};
        ctx.frame.status(text);
    }
    ctx.refocus_canvas = true;
}

void show_alert(LinkContext& ctx) {
    ZoteroLink* link = ctx.link.get();
    if (!link || !link->alert) return;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f - 40),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(460, 0), ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::Begin("Zotero###zotero-alert", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize)) {
        const std::string text(base::trim_white_space_end(link->alert->text));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 460);
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopTextWrapPos();
        widgets::space(8);
        std::optional<std::int64_t> chosen;
        bool first = true;
        for (const auto& [label, code] : alert_buttons(link->alert->buttons)) {
            const std::string shown = i18n::t(label) + "##zotero" + std::to_string(code);
            if (!first) widgets::wrap_same_line(widgets::button_width(shown), 460);
            first = false;
            if (widgets::button(shown.c_str())) chosen = code;
        }
        if (chosen) (void)answer(ctx, *chosen);
    }
    ImGui::End();
}

}  // namespace quirewell::interface::zotero
