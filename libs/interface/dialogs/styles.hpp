#pragma once
// The style dialogs: Create New Style, Modify Style and Manage Styles. Manage Styles hands over to
// the other two, and they bring the user back to it (with the created or changed style selected)
// when they were opened from there.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct NewStyleForm {
    std::string name = "Style1";
    std::string based_on = "Normal";  // the base style's name
    bool from_manage = false;         // opened from Manage Styles (not serialised)
};
// The style's resolved font, size (points), effects, colour ("RRGGBB", or "auto" when its chain
// sets none) and spacing (points).
struct ModifyStyleForm {
    std::string id, name, font;
    float size = 0;
    bool bold = false, italic = false;
    std::string color;
    float before = 0, after = 0;
    std::optional<Box<Dialog>> back;  // the dialog to reopen when this one closes (not serialised)
    bool from_manage = false;         // opened from Manage Styles (not serialised)
};
struct ManageStylesForm {
    bool alphabetical = false;
    std::string selected;  // the selected style id
};
Json json(const NewStyleForm& f);
Json json(const ModifyStyleForm& f);
Json json(const ManageStylesForm& f);
bool draw(dialogs::DialogContext& ctx, NewStyleForm& f);
bool draw(dialogs::DialogContext& ctx, ModifyStyleForm& f);
bool draw(dialogs::DialogContext& ctx, ManageStylesForm& f);

}  // namespace quirewell::interface::dialogs
