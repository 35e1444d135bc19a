#pragma once
// The style dialogs: Create New Style, Modify Style and Manage Styles.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct NewStyleForm {
    std::string name = "Style1";
    std::string based_on = "Normal";
    bool from_manage = false;  // opened from Manage Styles (not serialised)
};
struct ModifyStyleForm {
    std::string id, name, font;
    float size = 0;
    bool bold = false, italic = false;
    std::string color;
    float before = 0, after = 0;
    bool from_manage = false;         // not serialised
    std::optional<Box<Dialog>> back;  // the dialog to reopen when this one closes (not serialised)
};
struct ManageStylesForm {
    bool alphabetical = false;
    std::string selected;  // the selected style id
};
Json json(const NewStyleForm& f);
Json json(const ModifyStyleForm& f);
Json json(const ManageStylesForm& f);
bool draw(ZuvaApp& app, NewStyleForm& f);
bool draw(ZuvaApp& app, ModifyStyleForm& f);
bool draw(ZuvaApp& app, ManageStylesForm& f);
// The Modify Style form for a style id; none when no style has that id.
std::optional<Dialog> modify_style(ZuvaApp& app, const std::string& id);
std::optional<Dialog> open_new_style(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_modify_style(ZuvaApp& app, const OpenContext& c);  // params {"style": id}
std::optional<Dialog> open_manage_styles(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
