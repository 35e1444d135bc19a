#pragma once
// The Find and Replace dialog with its Find, Replace and Go To pages.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/forward.hpp"
#include "engine/forward.hpp"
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
std::optional<Dialog> open_find(dialogs::DialogContext& ctx, const OpenContext& c);

// The form as it opens on a page: the selected text (or the last search text when the selection
// is collapsed), the remembered replacement and options; the further options shown when one of
// them is on.
FindForm find_form(const engine::Session& session, FindTab tab);

// The arguments every command of the Find and Replace pages sends, rebuilt from the form.
Json search_args(const FindForm& f);

// The Go To target read by the page rule: {"page": n}, {"pageBy": n}, or none when the text is
// not a page expression ("12", "+2", "-1", "−1"; an empty text is one page forward).
std::optional<Json> page_target(std::string_view typed);
// What Go To, Next or Enter sends for the form's target: none when there is nothing to send
// (an empty bookmark name) or the page text is unreadable, in which case `hint` is set.
struct GoToRequest {
    std::optional<Json> args;
    bool hint = false;
};
GoToRequest goto_request(GoToWhat what, const std::string& target);

// The messages the command buttons leave, from a command's result.
std::string find_next_message(const Json& result);
std::string replace_all_message(const Json& result);
std::string highlight_message(const Json& result);

// The Special menu: (English name, code) for the field it writes into.
struct SpecialEntry {
    std::string_view name, code;
};
std::span<const SpecialEntry> special_entries(const FindExtra& extra);

// The bookmarks Go To offers: the document's in reading order, without the hidden ones ("_…").
std::vector<std::string> goto_bookmarks(const doc::Document& document);

}  // namespace quirewell::interface::dialogs
