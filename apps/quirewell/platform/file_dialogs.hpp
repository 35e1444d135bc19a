#pragma once
// The system's file dialogs, shown for the interface without blocking it: the interface's hook
// queues a request, the launcher takes it in the next frame and waits for the user on a thread
// named "file dialog", which sends the one answer and asks for a frame. The desktop portal
// (over the session bus) shows the panel when it runs, else zenity when installed; with neither,
// or with QUIREWELL_FILE_DIALOG=builtin, the answer says why and the interface shows its own
// browser.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/file_view/file_dialogs.hpp"

namespace quirewell::host::file_dialogs {

using interface::file_dialogs::Answer;
using interface::file_dialogs::AnswerChannel;
using interface::file_dialogs::FileDialogRequest;
using interface::file_dialogs::Filter;

// What a panel shows: open or save, the proposed name, the filters and the parent window
// ("x11:<hex id>", or empty).
struct Panel {
    bool save = false;
    std::string name;
    std::vector<Filter> filters;
    std::string parent;
};

// Shows a panel and waits for it: a path, nothing when cancelled, or why none could be shown.
using Shower = std::function<Answer(const Panel&)>;

class Launcher;
namespace detail {
// The hook and launcher over a panel shower of the caller's.
std::pair<interface::file_dialogs::Hook, std::shared_ptr<Launcher>> hook_with(std::function<void()> repaint,
                                                                              Shower shower);
}  // namespace detail

class Launcher {
public:
    // Takes every queued request and starts its dialog thread; `parent` names the window.
    void show(const std::string& parent);
    // Whether a dialog thread still waits for its panel's answer (which only the user gives).
    bool waiting() const { return *waiting_ > 0; }

private:
    friend std::pair<interface::file_dialogs::Hook, std::shared_ptr<Launcher>> detail::hook_with(std::function<void()>,
                                                                                                 Shower);
    using Queued = std::pair<FileDialogRequest, std::shared_ptr<AnswerChannel>>;
    std::shared_ptr<base::Channel<Queued>> queue_;
    std::function<void()> repaint_;
    Shower shower_;
    std::shared_ptr<std::atomic<int>> waiting_ = std::make_shared<std::atomic<int>>(0);
};

// The interface's hook and the launcher that serves it with the system's panels; `repaint` asks
// for a frame from any thread.
std::pair<interface::file_dialogs::Hook, std::shared_ptr<Launcher>> hook(std::function<void()> repaint);

// The save extensions, the proposed name's own first (else docx).
std::vector<std::string> save_exts(const std::string& name);
// One filter per extension: "Dore Document (*.docx)" and the like.
std::vector<Filter> save_filters(const std::vector<std::string>& exts);
std::string format_name(const std::string& ext);
// "QUIREWELL_FILE_DIALOG=builtin" when that variable asks for the built-in browser.
std::optional<std::string> no_system_dialog();

}  // namespace quirewell::host::file_dialogs
