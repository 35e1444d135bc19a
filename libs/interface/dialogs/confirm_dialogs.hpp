#pragma once
// Small dialogs of the shell: Encrypt with Password (two masked entries that must match,
// running file.encrypt), the question before a crash-recovery copy is discarded (answered
// through ui.recoveryDiscard), the notice of a file that could not be opened or was opened only
// in part (dismissed through ui.notice), and the question before a save over such a file
// (answered through ui.saveLoss).
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/json_util.hpp"
#include "interface/error.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace confirm {

// What the Encrypt with Password dialog holds. The typed texts live in fixed buffers that are
// overwritten with zeros when the form goes, and never reach the form's JSON or the log.
struct EncryptForm {
    static constexpr std::size_t kBuffer = 1024;  // 255 characters of up to four bytes, and the end
    std::array<char, kBuffer> password{};
    std::array<char, kBuffer> confirmation{};
    std::string message;  // the last failure; empty when none

    EncryptForm() = default;
    EncryptForm(const EncryptForm&) = delete;
    EncryptForm& operator=(const EncryptForm&) = delete;
    ~EncryptForm();

    // The form as scripts see it: the message only.
    nlohmann::ordered_json to_json() const;
};

// The recovery copy the discard question is about.
struct DiscardForm {
    std::string id;
    std::string name;
    nlohmann::ordered_json to_json() const;
};

// A message about a file that the user dismisses: why it could not be opened, or what of it
// could not be read.
struct NoticeForm {
    std::string title;    // names the file
    std::string message;  // in the user's words
    std::string path;     // the file as given
    nlohmann::ordered_json to_json() const;
};

// The question before a save writes over the file the document was opened from, when reading
// it left columns of wide tables out: the save's arguments, and the command a Save Changes
// prompt was waiting to run after the save (none when the save was the user's own).
struct LossForm {
    std::string name;     // the file's name
    std::string message;  // what the save would lose
    engine::JsonBox args;
    std::string then;  // the waiting command, empty when none
    engine::JsonBox then_args;
    uint64_t generation = 0;  // the document the prompt asked about
    nlohmann::ordered_json to_json() const;
};

// The user's words for why a file could not be opened, from the file layer's failure text.
std::string open_failure_reason(std::string_view error);

// After a person's file.open: a failure shows the notice (its text from the file layer goes to
// the log), an opening that cut tables shows the notice naming them. Nothing when neither.
void after_open(ZuvaApp& app, const std::string& path, const std::expected<nlohmann::json, UiError>& result);

// Before a person's file.save or file.saveAs: true, with the question shown, when the save
// would write over a file whose tables were cut on opening and {"force": true} was not given.
// `then` is the command a Save Changes prompt runs after the save ("" for none).
bool ask_before_losing(ZuvaApp& app, const nlohmann::json& args, const std::string& then = {},
                       const engine::JsonBox& then_args = {}, uint64_t generation = 0);

// ui.notice {"answer": "ok"}: dismisses the notice.
std::expected<nlohmann::json, UiError> notice_answer(ZuvaApp& app, const nlohmann::json& args);
// ui.saveLoss {"answer": "save" | "saveAs" | "cancel"}: saves over the file all the same (then
// runs the waiting command), asks for another name, or leaves everything as it is.
std::expected<nlohmann::json, UiError> loss_answer(ZuvaApp& app, const nlohmann::json& args);

// Opens Encrypt with Password with both entries empty, replacing any other dialog.
void open_encrypt(ZuvaApp& app);

// OK in Encrypt with Password: entries that differ leave the dialog open with "The passwords
// don't match." and an empty confirmation; equal ones run file.encrypt with the text, or with
// null when both are empty (the password is removed). True when the dialog is done; on failure
// the message holds why and the dialog stays.
bool confirm_encrypt(ZuvaApp& app, EncryptForm& form);

// ui.recoveryDiscard: with an `id` and no `answer` asks about that recovery copy; with an
// `answer` ("discard" or "cancel") answers the open question.
std::expected<nlohmann::json, UiError> recovery_discard(ZuvaApp& app, const nlohmann::json& args);

// Draws whichever of the dialogs is open.
void show(ZuvaApp& app);

}  // namespace confirm
}  // namespace quirewell::interface
