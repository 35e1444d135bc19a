#pragma once
// The Customize Ribbon and Customize Keyboard dialogs: their forms, the command chooser they
// share and their bodies inside the dialog window. Every change goes through the commands
// tools.customizeRibbon and tools.customizeKeyboard at once; the dialogs have Close only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/forward.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"
#include "interface/input.hpp"

namespace quirewell::interface {

namespace dialogs_keyboard {

using Entry = std::pair<std::string, std::string>;  // key, label

// The categories (the first part of each command's ribbon place): the standard tabs that occur,
// in the ribbon's order, then the others in byte order. The lists show "All Commands" after them.
std::vector<std::string> categories(const dialogs::DialogContext& ctx);
// The commands of a category as (id, translated title), sorted by lower-cased title, then id.
std::vector<Entry> commands(const dialogs::DialogContext& ctx, std::string_view category);
// A list box of `width` × `height` points that lays out only the rows in view; the key of
// the entry clicked in this frame.
std::optional<std::string> list(const char* name, const std::vector<Entry>& entries, float width, float height,
                                std::string_view selected);

struct KeyboardForm {
    std::string category;
    std::string command;
    std::string current;
    std::string pressed;
    bool confirmReset = false;

    static KeyboardForm read(const dialogs::DialogContext& ctx);
    nlohmann::json to_json() const;
};

// The dialog's body, each frame; true when Close was clicked or Escape pressed in the chord field.
bool customize_keyboard(dialogs::DialogContext& ctx, KeyboardForm& form);

}  // namespace dialogs_keyboard

namespace dialogs_ribbon {

// A row of the ribbon tree: a tab, a group of a tab, or a command of a group.
struct TreeItem {
    std::string tab;
    std::optional<std::string> group;
    std::optional<std::string> command;
    friend bool operator==(const TreeItem&, const TreeItem&) = default;
};

// The page shown.
enum class Page : std::uint8_t { ribbon, quickAccess };

struct RibbonForm {
    Page page = Page::ribbon;
    std::string category;
    std::string command;
    TreeItem selected;
    std::string qatSelected;
    std::optional<std::string> renaming;  // the name being typed while a rename is in progress
    bool confirmReset = false;
    std::string message;

    // "page" is "ribbon" or "quickAccess"; the members in this order.
    nlohmann::ordered_json to_json() const;
    // The form on `page`: the chooser's first category and its first command, the layout's first
    // tab selected.
    static RibbonForm read(const dialogs::DialogContext& ctx, Page page);
};

// Opens the dialog on `page` in place of whatever dialog was open.
void open(dialogs::DialogContext& ctx, Page page);
// {"tab"} plus "group" and "command" when the row has them.
nlohmann::json address(const TreeItem& item);
// Runs tools.customizeRibbon; a refusal's text becomes the form's message, a success clears it
// and gives the command's result.
std::optional<nlohmann::json> change(dialogs::DialogContext& ctx, RibbonForm& form, const nlohmann::json& params);
// The dialog's body, each frame; true when Close was clicked.
bool customize_ribbon(dialogs::DialogContext& ctx, RibbonForm& form);

}  // namespace dialogs_ribbon

}  // namespace quirewell::interface
