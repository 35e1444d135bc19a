#pragma once
// File dialogs as the interface sees them: the request handed to the desktop host, the one
// answer that comes back on its own channel, and what waits for the picked path.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>
#include "base/channel.hpp"

#include "engine/json_util.hpp"
#include "interface/error.hpp"

namespace quirewell::interface::file_dialogs {

// Pick an existing file of a kind: "document", "template", "picture", "font", "recipients".
struct Open {
    std::string purpose;
};
// Pick where to save; `name` is the proposed file name.
struct Save {
    std::string name;
};
using FileDialogRequest = std::variant<Open, Save>;
// `Open { purpose: "document" }`, `Save { name: "a.docx" }`.
std::string debug_form(const FileDialogRequest& request);

// The host's one answer: a path, nothing (the user cancelled), or why no dialog was shown.
struct Failure {
    std::string text;
};
using Answer = std::variant<std::optional<std::string>, Failure>;
using AnswerChannel = base::Channel<Answer>;
// The host's file-dialog hook: queues the request and hands back the channel of its answer. The
// host closes the channel after its answer, or without one when no dialog could be started.
using Hook = std::function<std::shared_ptr<AnswerChannel>(const FileDialogRequest&)>;

// A filter of a dialog: a label and extensions without the dot ("*" for every file).
struct Filter {
    std::string label;
    std::vector<std::string> extensions;
};
// The filters that pick a file for a purpose (compared exactly; others get the documents').
std::vector<Filter> open_filters(const std::string& purpose);
// The extension of a file name: the text after its last ".", when that "." is not the first
// character and the name is not ".."; none otherwise.
std::optional<std::string> name_extension(const std::string& file_name);

// What follows a save picked through a dialog.
namespace after_save {
struct Nothing {};
struct EnableAutoSave {};
struct ThenRun {
    std::string command;
    engine::JsonBox args;
    uint64_t generation = 0;
};
}  // namespace after_save
using AfterSave = std::variant<after_save::Nothing, after_save::EnableAutoSave, after_save::ThenRun>;

// What to do with the picked path.
namespace after {
struct OpenDocument {};
struct InsertPicture {};
struct SaveDocument {
    AfterSave then;
};
struct Export {
    std::string format;
};
struct PrintPdf {
    engine::JsonBox params;
};
struct LoadRecipients {};
struct AddFont {};
struct TemplateFile {};
struct CompareFile {
    bool revised = false;
};
}  // namespace after
using AfterPick =
    std::variant<after::OpenDocument, after::InsertPicture, after::SaveDocument, after::Export, after::PrintPdf,
                 after::LoadRecipients, after::AddFont, after::TemplateFile, after::CompareFile>;

// The native dialog that is up: its request, the channel of its answer and what waits for it.
struct PendingDialog {
    FileDialogRequest request;
    std::shared_ptr<AnswerChannel> reply;
    AfterPick after;
};

// What asking for a file gave: refused because a dialog is open, waiting for the answer, or
// settled at once with the follow-up's result.
namespace asked {
struct AlreadyOpen {};
struct Waiting {};
struct Done {
    std::expected<nlohmann::json, UiError> result;
};
}  // namespace asked
using Asked = std::variant<asked::AlreadyOpen, asked::Waiting, asked::Done>;

}  // namespace quirewell::interface::file_dialogs
