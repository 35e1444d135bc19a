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

}  // namespace quirewell::interface::dialogs
