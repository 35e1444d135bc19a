/*
 * Carries a dialog request from the interface to a system panel and its answer back. The hook made
 * by hook_with puts each request with a fresh reply channel on a queue; Launcher::show drains the
 * queue, turns each request into a Panel and starts a detached thread for it. That thread runs
 * wait_for_panel, which by default tries portal_panel and then zenity_panel. In those two, an
 * empty outer optional means "try the next way", while an Answer is final: a path, an empty
 * optional for cancelled, or a Failure with its reason. The threads share only the launcher's
 * count of waiting dialogs.
 */
#include "platform/file_dialogs.hpp"

#include <pthread.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <systemd/sd-bus.h>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/percent.hpp"
#include "base/process.hpp"
#include "base/thread_entry.hpp"
#include "base/utf8.hpp"

namespace quirewell::host::file_dialogs {

namespace detail {
std::optional<std::string> path_of_uri(const std::string& uri);
std::vector<std::string> zenity_arguments(const Panel& panel);
Answer system_panel(const Panel& panel);
Panel panel_for(const FileDialogRequest& request, const std::string& parent);
}  // namespace detail

namespace {

constexpr const char* kTarget = "quirewell::file_dialogs";
// The order is the order of the save filters, after the one that save_exts moves to the front.
constexpr std::array<const char*, 14> kSaveExts = {"docx", "docm", "dotx", "dotm", "pdf", "txt",  "md",
                                                   "html", "rtf",  "odt",  "tex",  "png", "json", "xml"};

// Waits for the user on a thread of its own, sends the one answer and asks for a frame.
void wait_for_panel(Panel panel, std::shared_ptr<AnswerChannel> reply, std::function<void()> repaint, Shower shower) {
    base::thread_entry(
        "file dialog",
        [&] {
            // Starts as "cancelled", an Answer holding an empty path.
            Answer answer = std::optional<std::string>();
            // Checked for each dialog and before the shower, so the variable also overrides a
            // shower given to hook_with. The Failure carries the variable's text as its reason.
            if (auto builtin = no_system_dialog()) answer = interface::file_dialogs::Failure {
                    *builtin
                };
            else
                answer = shower ? shower(panel) : detail::system_panel(panel);
            reply->send(std::move(answer));
        },
        [] {});
    reply->close();  // without an answer the request ends as cancelled
    // Comes after the send and the close, so the frame it asks for finds the request settled.
    if (repaint) repaint();
}

// ---- the desktop portal ----

struct BusCloser {
    void operator()(sd_bus* b) const { sd_bus_flush_close_unref(b); }
};
struct MessageCloser {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;
using Message = std::unique_ptr<sd_bus_message, MessageCloser>;

// Filled in by the signal callbacks while portal_panel dispatches the bus. The code starts as
// nonzero, so a response whose code can't be read counts as cancelled.
struct PortalReply {
    bool done = false;
    bool gone = false;  // the portal left the bus before answering
    uint32_t code = 2;
    std::vector<std::string> uris;
};

// Dropping the slot removes its match, after which the callback no longer gets the PortalReply
// pointer.
struct SlotCloser {
    void operator()(sd_bus_slot* s) const { sd_bus_slot_unref(s); }
};
using Slot = std::unique_ptr<sd_bus_slot, SlotCloser>;

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";

int on_owner_changed(sd_bus_message* m, void* data, sd_bus_error*) {
    const char* name = nullptr;
    const char* old_owner = nullptr;
    const char* new_owner = nullptr;
    // The signal reports every name on the bus that changes hands. An empty new owner for the
    // portal's own name means it has left; a handover to a new owner doesn't count.
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) >= 0 && name && new_owner &&
        std::string_view(name) == kPortal && !*new_owner)
        static_cast<PortalReply*>(data)->gone = true;
    return 0;
}

int on_response(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* reply = static_cast<PortalReply*>(data);
    // Set before parsing, so that even a malformed response ends the loop in portal_panel.
    reply->done = true;
    if (sd_bus_message_read(m, "u", &reply->code) < 0) return 0;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
    // Walks the result dictionary. Entering an entry returns 0 at the end of the array, which
    // stops the loop.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0) break;
        if (key && std::string_view(key) == "uris" && sd_bus_message_enter_container(m, 'v', "as") >= 0) {
            if (sd_bus_message_enter_container(m, 'a', "s") >= 0) {
                const char* uri = nullptr;
                while (sd_bus_message_read(m, "s", &uri) > 0) reply->uris.emplace_back(uri);
                sd_bus_message_exit_container(m);
            }
            sd_bus_message_exit_container(m);
        } else {
            // Values of other keys must be skipped, because a container can be left only once its
            // contents are consumed. A "uris" value that is not an array of strings lands here
            // too.
            sd_bus_message_skip(m, "v");
        }
        sd_bus_message_exit_container(m);
    }
    return 0;
}

// Listens for the Response signal on a request path.
Slot watch_request(sd_bus* bus, const std::string& path, PortalReply& reply) {
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus, &slot, kPortal, path.c_str(), "org.freedesktop.portal.Request", "Response",
                            on_response, &reply) < 0)
        return nullptr;
    return Slot(slot);
}

// Appends the options dictionary that ends a file chooser call. The first negative result stays in
// r and turns the remaining steps into no-ops, so the caller checks one value. Containers must be
// closed in the reverse of the order they were opened.
int append_options(sd_bus_message* m, const Panel& panel, const std::string& token) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str());
    if (r >= 0 && panel.save) r = sd_bus_message_append(m, "{sv}", "current_name", "s", panel.name.c_str());
    // Builds one entry: key "filters", then a variant holding an array of structs, each a label
    // with its list of patterns. The extension "pdf" becomes "*.pdf", while "*" stays "*" so that
    // files without a dot match too.
    if (r >= 0 && !panel.filters.empty()) {
        r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(m, "s", "filters");
        if (r >= 0) r = sd_bus_message_open_container(m, 'v', "a(sa(us))");
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sa(us))");
        for (const Filter& f : panel.filters) {
            if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa(us)");
            if (r >= 0) r = sd_bus_message_append(m, "s", f.label.c_str());
            if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(us)");
            for (const std::string& ext : f.extensions) {
                const std::string glob = ext == "*" ? "*" : "*." + ext;
                if (r >= 0) r = sd_bus_message_append(m, "(us)", 0u, glob.c_str());
            }
            // Closes this filter's pattern array, then its struct.
            if (r >= 0) r = sd_bus_message_close_container(m);
            if (r >= 0) r = sd_bus_message_close_container(m);
        }
        // Closes the filter array, the variant and the dictionary entry; the options array itself
        // is closed below.
        for (int i = 0; i < 3 && r >= 0; ++i) r = sd_bus_message_close_container(m);
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// The portal's answer; none when no portal answers on the session bus.
std::optional<Answer> portal_panel(const Panel& panel) {
    sd_bus* raw = nullptr;
    // Each panel has a connection of its own, used only on its thread. Up to the call's success a
    // problem returns nullopt, so that zenity gets its turn.
    if (sd_bus_open_user(&raw) < 0) return std::nullopt;
    Bus bus(raw);
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0 || !unique) return std::nullopt;
    // The portal derives the request path from the caller's bus name and token: ":1.42" becomes
    // "1_42", giving ".../request/1_42/" followed by the token. Knowing the path beforehand is
    // what allows listening before the call.
    std::string sender = unique[0] == ':' ? unique + 1 : unique;
    for (char& c : sender)
        if (c == '.') c = '_';
    const std::string token = "quirewell" + std::to_string(std::random_device{}());
    const std::string request = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    // Declared before the slots, so it is destroyed after them, while the callbacks that point to
    // it are already removed.
    PortalReply reply;
    // Listen before asking, so that a quick answer is not missed; and notice a portal that
    // leaves the bus without answering, which would otherwise leave the panel waiting forever.
    Slot response = watch_request(bus.get(), request, reply);
    sd_bus_slot* gone_raw = nullptr;
    if (!response || sd_bus_match_signal(bus.get(), &gone_raw, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "NameOwnerChanged", on_owner_changed, &reply) < 0)
        return std::nullopt;
    Slot gone(gone_raw);
    sd_bus_message* call_raw = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &call_raw, kPortal, "/org/freedesktop/portal/desktop",
                                       "org.freedesktop.portal.FileChooser", panel.save ? "SaveFile" : "OpenFile") < 0)
        return std::nullopt;
    Message call(call_raw);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* answer_raw = nullptr;
    // The options come last in the method's arguments, after the parent window and an empty title.
    // sd_bus_call returns when the portal accepts the request, not when the user chooses; signals
    // arriving meanwhile are queued for the loop below. A timeout of 0 means sd-bus's default.
    const bool sent = sd_bus_message_append(call.get(), "ss", panel.parent.c_str(), "") >= 0 &&
                      append_options(call.get(), panel, token) >= 0 &&
                      sd_bus_call(bus.get(), call.get(), 0, &error, &answer_raw) >= 0;
    Message answered(answer_raw);
    if (!sent) {
        QW_LOG_DEBUG(kTarget, "desktop portal: {}", error.message ? error.message : "no answer");
        sd_bus_error_free(&error);
        return std::nullopt;
    }
    // Portals before version 0.9 answer on a request path of their own choosing.
    const char* handle = nullptr;
    Slot own_path;
    if (sd_bus_message_read(answered.get(), "o", &handle) >= 0 && handle && request != handle) {
        own_path = watch_request(bus.get(), handle, reply);
        // From here the portal has accepted the request, so trouble is a final Failure rather than
        // nullopt; otherwise zenity could open a second dialog.
        if (!own_path) return interface::file_dialogs::Failure {
                "the desktop portal went away"
            };
    }
    // Processes until nothing is pending and only then sleeps, without a time limit, since the
    // user may take as long as they like. Both flags are set by callbacks running inside
    // sd_bus_process.
    while (!reply.done && !reply.gone) {
        int r = sd_bus_process(bus.get(), nullptr);
        if (r < 0) break;
        if (r == 0 && sd_bus_wait(bus.get(), UINT64_MAX) < 0) break;
    }
    if (!reply.done) return interface::file_dialogs::Failure {
            "the desktop portal went away"
        };
    // A nonzero code or an empty list counts as cancelled. Only the first URI is used.
    if (reply.code != 0 || reply.uris.empty()) return std::optional<std::string>();
    if (auto path = detail::path_of_uri(reply.uris.front())) return std::optional<std::string>(*path);
    return interface::file_dialogs::Failure { "the desktop portal picked a file that is not local" };
}

// zenity's answer; none when it is not installed.
std::optional<Answer> zenity_panel(const Panel& panel) {
    // Blocks this dialog's thread until zenity ends.
    auto ran = base::run_program(detail::zenity_arguments(panel), {});
    if (!ran) return std::nullopt;
    if (!WIFEXITED(ran->status)) return interface::file_dialogs::Failure {
            "zenity ended abnormally"
        };
    const int code = WEXITSTATUS(ran->status);
    // Exit code 1 is zenity's cancel; other nonzero codes become a Failure that names the code.
    if (code == 1) return std::optional<std::string>();
    if (code != 0) return interface::file_dialogs::Failure {
            "zenity failed with exit code " + std::to_string(code)
        };
    std::string path = ran->out;
    // Removes just the one newline zenity adds, so a file name that itself ends in a newline keeps
    // it.
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty()) return std::optional<std::string>();
    return std::optional<std::string>(path);
}

}  // namespace

std::pair<interface::file_dialogs::Hook, std::shared_ptr<Launcher>> hook(std::function<void()> repaint) {
    // An empty shower makes wait_for_panel use system_panel.
    return detail::hook_with(std::move(repaint), {});
}

std::pair<interface::file_dialogs::Hook, std::shared_ptr<Launcher>> detail::hook_with(std::function<void()> repaint,
                                                                                      Shower shower) {
    auto launcher = std::make_shared<Launcher>();
    launcher->queue_ = std::make_shared<base::Channel<Launcher::Queued>>();
    launcher->repaint_ = std::move(repaint);
    launcher->shower_ = std::move(shower);
    // The hook holds the queue weakly, so a hook kept by the interface doesn't keep the queue
    // alive after the launcher is gone.
    std::weak_ptr<base::Channel<Launcher::Queued>> queue = launcher->queue_;
    interface::file_dialogs::Hook ask = [queue](const FileDialogRequest& request) {
        auto reply = std::make_shared<AnswerChannel>();
        auto q = queue.lock();
        // With the launcher gone or the queue refusing the request, the reply is closed at once
        // and the caller sees a cancelled dialog instead of waiting for one that won't come.
        if (!q || !q->send({request, reply})) reply->close();
        return reply;
    };
    return {std::move(ask), std::move(launcher)};
}

void Launcher::show(const std::string& parent) {
    // Takes what is queued without blocking, so it can run in every frame. Each request gets its
    // own thread, and several dialogs may be open together.
    while (auto next = queue_->try_recv()) {
        Panel panel = detail::panel_for(next->first, parent);
        try {
            // Counted before the thread starts, so waiting() is already true when show returns and
            // the thread's decrement can't come first.
            ++*waiting_;
            // The detached thread may outlive the launcher, so it owns copies of what it uses,
            // including a share of the counter, and doesn't capture `this`.
            std::thread([panel = std::move(panel), reply = next->second, repaint = repaint_, shower = shower_,
                         waiting = waiting_]() mutable {
                wait_for_panel(std::move(panel), std::move(reply), std::move(repaint), std::move(shower));
                --*waiting;
            }).detach();
        } catch (const std::system_error& e) {
            // No thread took over, so the count is undone here and the reply closed, which ends
            // the request as cancelled. next->second is still valid because the lambda copied it.
            --*waiting_;
            QW_LOG_ERROR(kTarget, "couldn't wait for the file dialog: {}", e.what());
            next->second->close();
        }
    }
}

namespace detail {

// The panel a request shows.
Panel panel_for(const FileDialogRequest& request, const std::string& parent) {
    Panel panel;
    panel.parent = parent;
    if (const auto* save = std::get_if<interface::file_dialogs::Save>(&request)) {
        panel.save = true;
        panel.name = save->name;
        // The proposed name's own format leads the filters: "plan.odt" puts odt first.
        panel.filters = save_filters(save_exts(save->name));
    } else {
        panel.filters = interface::file_dialogs::open_filters(std::get<interface::file_dialogs::Open>(request).purpose);
    }
    return panel;
}

}  // namespace detail

// Puts the name's extension first if it is a known one, in any letter case, and lists the others
// in kSaveExts order without repeating it. "Report.PDF" gives pdf, docx, docm and so on;
// "notes.xyz", or a name without an extension, gives docx first.
std::vector<std::string> save_exts(const std::string& name) {
    std::string first = "docx";
    // Only the last path component counts, so a dot in a directory's name isn't taken for an
    // extension.
    const std::string last = std::filesystem::path(name).filename().native();
    if (auto ext = interface::file_dialogs::name_extension(last); ext && base::utf8::valid(*ext)) {
        const std::string lower = base::ascii_lower(*ext);
        for (const char* known : kSaveExts)
            if (lower == known) first = lower;
    }
    std::vector<std::string> out{first};
    for (const char* e : kSaveExts)
        if (first != e) out.emplace_back(e);
    return out;
}

std::vector<Filter> save_filters(const std::vector<std::string>& exts) {
    std::vector<Filter> out;
    // "pdf" gives the label "PDF (*.pdf)" with the single extension "pdf".
    for (const std::string& e : exts) out.push_back({format_name(e) + " (*." + e + ")", {e}});
    return out;
}

// The lookup is case-sensitive and expects lower case, as save_exts supplies it. An extension
// outside the table is shown in capitals: "csv" gives "CSV".
std::string format_name(const std::string& ext) {
    static constexpr std::pair<const char*, const char*> kNames[] = {
        {"docx", "Dore Document"},
        {"docm", "Dore Macro-Enabled Document"},
        {"dotx", "Dore Template"},
        {"dotm", "Dore Macro-Enabled Template"},
        {"pdf", "PDF"},
        {"txt", "Plain Text"},
        {"md", "Markdown"},
        {"html", "Web Page"},
        {"rtf", "Rich Text Format"},
        {"odt", "OpenDocument Text"},
        {"tex", "LaTeX"},
        {"png", "PNG Image"},
        {"json", "JSON"},
        {"xml", "XML"},
    };
    for (const auto& [e, name] : kNames)
        if (ext == e) return name;
    return base::ascii_upper(ext);
}

std::optional<std::string> no_system_dialog() {
    const char* v = std::getenv("QUIREWELL_FILE_DIALOG");
    // Only the exact value "builtin" counts; another value leaves the system dialogs on.
    if (v && std::string_view(v) == "builtin") return std::string("QUIREWELL_FILE_DIALOG=builtin");
    return std::nullopt;
}

namespace detail {

// The system's panel: the desktop portal, else zenity, else the reason neither is there.
Answer system_panel(const Panel& panel) {
    // A cancelled portal dialog is an answer too, so it ends here and zenity isn't started after
    // it.
    if (auto portal = portal_panel(panel)) return std::move(*portal);
    if (auto zenity = zenity_panel(panel)) return std::move(*zenity);
    return interface::file_dialogs::Failure {
        "no desktop file dialog: no desktop portal answers and zenity is not installed"
    };
}

// zenity's argument vector for a panel.
std::vector<std::string> zenity_arguments(const Panel& panel) {
    std::vector<std::string> a{"zenity", "--file-selection"};
    if (panel.save) {
        a.emplace_back("--save");
        // The name travels as one argument after "=", so it can never become an option.
        a.push_back("--filename=" + panel.name);
    }
    for (const Filter& f : panel.filters) {
        std::string globs;
        for (const std::string& ext : f.extensions) {
            // zenity separates the patterns of one filter by spaces, after the label and a bar:
            // "Images | *.png *.jpg".
            if (!globs.empty()) globs += ' ';
            globs += ext == "*" ? "*" : "*." + ext;
        }
        a.push_back("--file-filter=" + f.label + " | " + globs);
    }
    return a;
}

// The path of a file URI ("file:///a%20b" → "/a b"), its bytes as the URI spells them (a name
// that is not UTF-8 text stays so); none for another kind of URI.
std::optional<std::string> path_of_uri(const std::string& uri) {
    constexpr std::string_view kScheme = "file://";
    if (!base::ascii_lower(uri.substr(0, kScheme.size())).starts_with(kScheme)) return std::nullopt;
    std::string_view rest = std::string_view(uri).substr(kScheme.size());
    if (!rest.starts_with('/')) {
        // "file://host/path": only the local host.
        auto slash = rest.find('/');
        if (slash == std::string_view::npos || base::ascii_lower(std::string(rest.substr(0, slash))) != "localhost")
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    // Decoded last, so an escaped slash ("%2F") can't shift where the host ends.
    return base::percent_decode(rest);
}

}  // namespace detail

}  // namespace quirewell::host::file_dialogs
