#pragma once
// A package part as it was read, kept so that a save writes it back whole as long as the model
// still says what the part said: the record is a one-line summary of what the model held of it
// at reading, a line feed, then the part's bytes. The theme (kept_theme.hpp) is kept so.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/document.hpp"

namespace quirewell::docx::kept_part {

std::string record(std::string_view summary, std::string_view part);
// The part kept under `key` when its summary is still `summary`; nothing otherwise.
std::optional<std::string> part_for(const doc::Document& document, std::string_view key, std::string_view summary);

}  // namespace quirewell::docx::kept_part
