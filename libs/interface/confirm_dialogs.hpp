#pragma once
// Two small dialogs of the shell: Encrypt with Password (two masked entries that must match,
// running file.encrypt) and the question before a crash-recovery copy is discarded (answered
// through ui.recoveryDiscard).
#include <array>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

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

// Draws whichever of the two dialogs is open.
void show(ZuvaApp& app);

}  // namespace confirm
}  // namespace quirewell::interface
