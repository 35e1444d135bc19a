#pragma once
// The document's text watermark as a header run: a legacy VML text-path shape centred on the
// page margins, behind the text. The package writer puts it at the start of each header it
// writes and picks the object number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"

namespace quirewell::docx::write::watermark {

// The run's markup, with `number` in the shape id; the section's page size fixes the shape's
// size. Nothing when the watermark has no text to show.
std::optional<std::string> run(const doc::Watermark& watermark, std::uint32_t number,
                               const doc::section::SectionProps& section);

}  // namespace quirewell::docx::write::watermark
