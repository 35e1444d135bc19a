#pragma once
// The shell's questions: Rename Document, the unsaved-changes prompt, discarding a recovery copy,
// a file's password and Encrypt with Password. Typed passwords are secret texts: they never
// reach a form's JSON or a log, and their storage, the toolkit's copies of what was typed
// included, is overwritten with zeros when the field lets go of them and when the form goes.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/secret.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/error.hpp"

namespace quirewell::interface::dialogs {

struct RenameForm {
    static constexpr std::size_t kMaxChars = 200;
    std::string name, message;
    bool focus = true;  // the name field takes the keyboard focus when next drawn
};
struct SaveChangesForm {
    std::string name;     // the document asked about
    std::string then;     // the command that waits for the answer
    std::string message;  // why a save from the prompt failed
    // The waiting command's arguments (not serialised): without them the open or compare the
    // answer lets go on would run without the file it was asked for.
    Json args;
    // The document asked about (not serialised): an answer that arrives after that document was
    // replaced would otherwise save or throw away the changes of another document.
    uint64_t generation = 0;
};
struct DiscardForm {
    std::string id, name;
};
// The toolkit's id of each masked field a form drew, so that what the toolkit keeps of the text
// is wiped when the form goes (not serialised, not copied).
struct SecretFields {
    SecretFields() = default;
    SecretFields(const SecretFields&) {}
    SecretFields& operator=(const SecretFields&) { return *this; }
    ~SecretFields();
    uint32_t ids[2]{};
};
struct PasswordForm {
    std::string name, message;
    base::Secret password;  // not serialised
    Json repeat;            // the file.open to repeat with the password, without one (not serialised)
    SecretFields fields;
};
struct EncryptForm {
    std::string message;
    base::Secret password, confirmation;  // not serialised
    SecretFields fields;
};
Json json(const RenameForm& f);
Json json(const SaveChangesForm& f);
Json json(const DiscardForm& f);
Json json(const PasswordForm& f);
Json json(const EncryptForm& f);
bool draw(DialogContext& ctx, RenameForm& f);
bool draw(DialogContext& ctx, SaveChangesForm& f);
bool draw(DialogContext& ctx, DiscardForm& f);
bool draw(DialogContext& ctx, PasswordForm& f);
bool draw(DialogContext& ctx, EncryptForm& f);

// Opens the unsaved-changes prompt for a command that would replace or close the document.
void ask_save_changes(DialogContext& ctx, std::string_view command, const Json& args, std::string message = {});
// The open unsaved-changes prompt, if that is the open dialog.
const SaveChangesForm* save_changes_prompt(const DialogContext& ctx);
// Takes the unsaved-changes prompt out of the dialog slot, which is left empty whatever it held.
std::optional<SaveChangesForm> take_save_changes(DialogContext& ctx);

// After a file.open of the user's: a document that asks for a password opens the Password
// dialog for it (true: the answer is {"pending": "password"}).
bool ask_password(DialogContext& ctx, const Json& args, const std::expected<Json, UiError>& result);

// ui.recoveryDiscard: with an `id` and no `answer` asks about that recovery copy; with an
// `answer` ("discard" or "cancel") answers the open question.
std::expected<Json, UiError> recovery_discard(DialogContext& ctx, const Json& args);

}  // namespace quirewell::interface::dialogs
