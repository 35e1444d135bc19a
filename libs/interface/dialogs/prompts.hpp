#pragma once
// The shell's questions: Rename Document, the unsaved-changes prompt, discarding a recovery copy,
// a file's password and Encrypt with Password. Typed passwords are secret texts: they never
// reach a form's JSON or a log, and their storage is overwritten with zeros when the form goes.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/secret.hpp"
#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct RenameForm {
    std::string name, message;
    bool focus = true;
};
struct SaveChangesForm {
    std::string name;         // the document asked about
    std::string then;         // the command that waits for the answer
    std::string message;      // why a save from the prompt failed
    Json args;                // the waiting command's arguments (not serialised)
    uint64_t generation = 0;  // the document asked about (not serialised)
};
struct DiscardForm {
    std::string id, name;
};
struct PasswordForm {
    std::string name, message;
    base::Secret password;  // not serialised
    Json repeat;            // the request to repeat once the password is known (not serialised)
};
struct EncryptForm {
    std::string message;
    base::Secret password, confirmation;  // not serialised
};
Json json(const RenameForm& f);
Json json(const SaveChangesForm& f);
Json json(const DiscardForm& f);
Json json(const PasswordForm& f);
Json json(const EncryptForm& f);
bool draw(ZuvaApp& app, RenameForm& f);
bool draw(ZuvaApp& app, SaveChangesForm& f);
bool draw(ZuvaApp& app, DiscardForm& f);
bool draw(ZuvaApp& app, PasswordForm& f);
bool draw(ZuvaApp& app, EncryptForm& f);
std::optional<Dialog> open_rename(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_encrypt(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
