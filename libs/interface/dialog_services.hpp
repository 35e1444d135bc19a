#pragma once
// What the dialogs ask of the interface root beyond running a command: routing a command past
// the prompts, the command a prompt held back, closing every dialog, the document's names, and
// asking for a file. The root implements it; the other parts of the window reach the dialogs'
// context through it to open a dialog or draw what belongs to the dialogs.
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/file_view/file_dialogs.hpp"

namespace quirewell::interface {

namespace dialogs {
struct DialogContext;
}

class DialogServices {
public:
    // The dialogs' context.
    virtual dialogs::DialogContext& dialog_context() = 0;
    // Routes a command after the prompts (no dialog, no save prompt).
    virtual std::expected<nlohmann::json, UiError> execute(std::string_view id, const nlohmann::json& params) = 0;
    // The command a prompt held back, once the prompt is answered.
    virtual std::expected<nlohmann::json, UiError> run_after_prompt(const std::string& command,
                                                                    const nlohmann::json& args) = 0;
    // Closes every dialog and the unsaved-changes prompt (its waiting command is dropped).
    virtual void close_dialogs() = 0;
    virtual std::string title_stem() const = 0;
    // The document's name in messages: its file name, else the title stem.
    virtual std::string prompt_name() const = 0;
    // Asks for a file; what follows the pick runs once, when the answer comes (at once when
    // settled at once: the outcome then carries its result).
    virtual file_dialogs::Asked ask_file(file_dialogs::FileDialogRequest request, file_dialogs::AfterPick after) = 0;
    // Loads a recipient list once its file is known (`mailings.recipients`).
    virtual std::expected<nlohmann::json, UiError> load_recipients(const nlohmann::json& args) = 0;

protected:
    ~DialogServices() = default;
};

}  // namespace quirewell::interface
