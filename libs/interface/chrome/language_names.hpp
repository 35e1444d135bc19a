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

// Which of the eight common proofing languages the menu ticks, in menu order, for the current
// language tag (empty: none): a tag equal to the row's ignoring ASCII case, the bare primary
// subtag of en-US, pl-PL, pt-BR, it-IT, hr-HR or tr-TR, or the tag's display name equal to the
// row's English name. `name_of` gives the display name; it is asked once, before the rows are
// tested, and not at all for an empty tag.
std::array<bool, 8> language_checks(std::string_view tag, const std::function<std::string(std::string_view)>& name_of);

}  // namespace quirewell::interface::ribbon
