#pragma once
// Dialogs that pick one thing from a list: Search Commands, Icons and Paste Special.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/forward.hpp"
#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct CommandsForm {
    std::string query;
    bool opened = true;  // set when the dialog opens, read once by its panel (not serialised)
};
struct IconsForm {
    std::string query, category, selected;
};
struct PasteSpecialForm {
    std::vector<std::string> formats;  // the offered paste forms
    std::string message;               // why nothing can be pasted (not serialised)
    Json data = Json::object();        // the content to paste (not serialised)
    std::size_t choice = 0;
};
Json json(const CommandsForm& f);
Json json(const IconsForm& f);
Json json(const PasteSpecialForm& f);
bool draw(DialogContext& ctx, CommandsForm& f);
bool draw(DialogContext& ctx, IconsForm& f);
bool draw(DialogContext& ctx, PasteSpecialForm& f);
// The Paste Special dialog for a paste request (`data` as the paste command gives it).
std::optional<Dialog> paste_special(DialogContext& ctx, const Json& data);
std::optional<Dialog> open_commands(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_icons(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_paste_special(DialogContext& ctx, const OpenContext& c);

// ---- Search Commands ----

// Whether every word of the query (split at white space) occurs in the command's title, ribbon
// place or id, in English or in the interface language, ignoring letter case; a blank query
// matches nothing.
bool command_matches(std::string_view query, const engine::CommandSpec& command);
// What the dialog lists: the matching commands in registry order, or while the query is blank
// the suggested ones the registry holds; at most 14.
std::vector<const engine::CommandSpec*> listed_commands(const engine::Registry& registry, std::string_view query);
// Until the first key press without Alt, or the first typed text, after the dialog opened: the
// text of this frame that the opening key typed is taken out of the frame.
void swallow_opening_text(DialogContext& ctx, CommandsForm& f);
// The shortcut a listed command shows: the chord that leads to it now (the user's own once its
// default chord went to another command); empty when none does.
std::string command_keys(const engine::Session& session, std::string_view id);
// Runs a listed command with no arguments; the dialog closes whatever it answered (the command
// entry tells a refusal).
void run_listed(DialogContext& ctx, std::string_view id);

// ---- Icons ----

// The category a (trimmed) name chooses, ASCII letters compared without case; none for all.
std::optional<uint8_t> icon_category(std::string_view name);
// Inserts the selected icon (its id as stored); true when the dialog closes, whatever the command
// answered. Nothing happens while no icon is selected.
bool insert_icon(DialogContext& ctx, const IconsForm& f);

// ---- Paste Special ----

// The label and the explanation of a paste form by its key; another key shows itself
// (translated) and the plain text explanation.
std::string paste_label(std::string_view key);
std::string paste_explanation(std::string_view key);
// The line shown when nothing can be pasted: the clipboard's reason as a sentence (its first
// letter in capitals and a full stop after it), or "The clipboard is empty." for an empty clipboard.
std::string paste_reason(std::string_view reason);
// OK: pastes the kept content in the chosen form; the dialog then closes whatever the command
// answered, and also when no form is offered.
void apply_paste(DialogContext& ctx, const PasteSpecialForm& f);

}  // namespace quirewell::interface::dialogs
