#pragma once
// The theme part as it was read, kept so that a save writes it back whole (its effect styles,
// fonts per script and colour transforms) as long as the document's theme still says what that
// part said.
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"

namespace quirewell::docx::kept_theme {

// The passthrough key of the kept part.
inline constexpr std::string_view kKey = "quirewell:theme.orig";

// What the model holds of a theme, as one line of text.
std::string summary(const doc::Settings& settings);
// The kept record: the summary at reading, a line feed, then the part's bytes.
std::string record(const doc::Settings& settings, std::string_view part);
// The kept part when the document's theme is still the one it was read with; nothing otherwise.
std::optional<std::string> part_for(const doc::Document& document);

}  // namespace quirewell::docx::kept_theme
