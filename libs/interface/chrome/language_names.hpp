#pragma once
// Language tags as people read them ("pl-PL" → "Polish", "es-AR" → "Spanish (Argentina)"), and
// the language of the text at the caret.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/forward.hpp"

namespace quirewell::interface::languages {

// A language tag and its English name.
struct LanguageRow {
    std::string_view tag, name;
};
// The languages known by name, in the order lists offer them.
std::span<const LanguageRow> named_languages();

}  // namespace quirewell::interface::languages

namespace quirewell::proof {
enum class ProofLang : std::uint8_t;
}

namespace quirewell::interface::options {

// The English name of a proofing language that has rules of its own; empty for English,
// Bulgarian and none.
std::string_view language_name(proof::ProofLang lang);

}  // namespace quirewell::interface::options

namespace quirewell::interface::ribbon {

// The English display name of a tag; "English (United States)" for none; a tag it cannot name
// comes back unchanged.
std::string language_name(std::optional<std::string_view> tag);
// The language in force at the caret: the typing properties resolved through the style sheet
// with the caret paragraph's style.
std::optional<std::string> caret_lang_tag(const engine::Session& session);
// The caret's language name, translated.
std::string caret_language(const engine::Session& session);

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

// Which of the eight common proofing languages the menu ticks, in menu order, for the current
// language tag (empty: none): a tag equal to the row's ignoring ASCII case, the bare primary
// subtag of en-US, pl-PL, pt-BR, it-IT, hr-HR or tr-TR, or the tag's display name equal to the
// row's English name. `name_of` gives the display name; it is asked once, before the rows are
// tested, and not at all for an empty tag.
std::array<bool, 8> language_checks(std::string_view tag, const std::function<std::string(std::string_view)>& name_of);

}  // namespace quirewell::interface::ribbon
