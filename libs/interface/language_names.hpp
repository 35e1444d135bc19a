#pragma once
// Language tags as people read them ("pl-PL" → "Polish", "es-AR" → "Spanish (Argentina)"), and
// the language of the text at the caret.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface::languages {

// The English name of a proofing language (`ProofLang`) that has rules of its own; empty for
// English, Bulgarian and none.
std::string_view proofing_language_name(uint8_t proof_lang);
// The English display name of a tag; "English (United States)" for none; a tag it cannot name
// comes back unchanged.
std::string language_name(std::optional<std::string_view> tag);
// The language in force at the caret: the typing properties resolved through the style sheet
// with the caret paragraph's style.
std::optional<std::string> caret_lang_tag(const engine::Session& session);
// The caret's language name, translated.
std::string caret_language(const engine::Session& session);

}  // namespace quirewell::interface::languages
