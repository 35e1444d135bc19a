#pragma once
// The runs that drew a text watermark in the headers of a read document, kept so that a save
// writes the watermark back where it was (only in the headers that held it, with its own shape,
// text-box fallback and effects) as long as the document's watermark is still the one read.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"

namespace quirewell::docx::kept_watermark {

// The passthrough key of the kept runs.
inline constexpr std::string_view kKey = "quirewell:watermark.kept";

// The run markup ("w:r" … "</w:r>") that drew the watermark, by header or footer part id.
using Runs = std::map<std::uint32_t, std::string>;

// What the model holds of a watermark, as one line of text.
std::string summary(const doc::Watermark& watermark);
// The kept record: the summary at reading, a line feed, then per part "id length" and a line
// feed followed by that many bytes of markup.
std::string record(const doc::Watermark& watermark, const Runs& runs);
// The kept runs when the document's watermark is still the one they were read with; nothing when
// it changed, was removed, or the record is damaged.
std::optional<Runs> runs_for(const doc::Document& document);

}  // namespace quirewell::docx::kept_watermark
