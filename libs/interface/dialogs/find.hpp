#pragma once
// The Find and Replace dialog with its Find, Replace and Go To pages.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct FindExtra {
    bool wildcards = false, prefix = false, suffix = false, ignorePunct = false, ignoreSpace = false;
    bool more = false;       // the further options are shown
    bool toReplace = false;  // the Special menu types into the replacement
};
enum class FindTab : uint8_t { find, replace, goTo };
enum class GoToWhat : uint8_t { page, bookmark };
struct FindForm {
    std::string query, replace;
    bool match_case = false, whole_zuva = false, regex = false;
    FindExtra extra;
    FindTab tab = FindTab::find;
    GoToWhat goto_what = GoToWhat::page;
    std::string goto_target;
    std::string message;
    bool focus = true;
};
Json json(const FindForm& f);
bool draw(dialogs::DialogContext& ctx, FindForm& f);

}  // namespace quirewell::interface::dialogs
