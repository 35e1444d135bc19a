#pragma once
// Dialogs that pick one thing from a list: Search Commands, Icons and Paste Special.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
    std::string message;               // not serialised
    Json data = Json::object();        // the content to paste (not serialised)
    std::size_t choice = 0;
};
Json json(const CommandsForm& f);
Json json(const IconsForm& f);
Json json(const PasteSpecialForm& f);
bool draw(ZuvaApp& app, CommandsForm& f);
bool draw(ZuvaApp& app, IconsForm& f);
bool draw(ZuvaApp& app, PasteSpecialForm& f);
// The Paste Special dialog for a paste request (`data` as the paste command gives it).
std::optional<Dialog> paste_special(ZuvaApp& app, const Json& data);
std::optional<Dialog> open_commands(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_icons(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_paste_special(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
