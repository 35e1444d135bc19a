#pragma once
// The proofing-language menu's rows, worked out apart from drawing them: only the interface's own
// files and its tests use these steps.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/chrome/language_names.hpp"

namespace quirewell::interface::ribbon {

// The proofing-language menu. Its current language and "Do Not Check" switch come from the
// selection's `format.state` (null when that failed): a text "lang" as given; null "lang" at a
// caret the caret's language (English (United States) when nothing sets one); anything else none.
struct MenuState {
    std::string current;  // empty: no current language
    bool no_proof = false;
};
MenuState menu_state(const nlohmann::json* format_state, bool collapsed, const std::optional<std::string>& caret_tag);

struct MenuEntry {
    enum class Action { set_language, switch_no_proof, choose_language, preferences };
    std::string label;  // English; translated where it is drawn
    bool ticked = false;
    bool separator_before = false;
    Action action = Action::set_language;
    std::string language;  // for set_language
};
// The menu's entries, top to bottom: the current language's name when no common row names it,
// the common languages, "Do Not Check Spelling or Grammar", "Set Proofing Language…" and
// "Language Preferences…".
std::vector<MenuEntry> menu_entries(const MenuState& state);

}  // namespace quirewell::interface::ribbon
