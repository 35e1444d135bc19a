#pragma once
// A package part as it was read, kept so that a save writes it back whole as long as the model
// still says what the part said: the record is a one-line summary of what the model held of it
// at reading, a line feed, then the part's bytes. The theme (kept_theme.hpp) and the list of
// bibliography sources are kept so.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/document.hpp"

namespace quirewell::docx::kept_part {

// The passthrough key of the kept list of bibliography sources.
inline constexpr std::string_view kSourcesKey = "quirewell:sources.orig";
// The passthrough key of the list id another program noted at its last clean-up of the
// numbering part ("w:numIdMacAtCleanup"), in decimal; carried as it was.
inline constexpr std::string_view kNumberingCleanupKey = "quirewell:numbering.cleanup";

// The passthrough key of the picture bullets' markup (their VML pictures, with the settings the
// model does not hold: the picture's title, a lock on cropping), kept while the bullets are
// unchanged; the record's part is each bullet's markup after its length in decimal and a line feed.
inline constexpr std::string_view kPicBulletsKey = "quirewell:picBullets.orig";

std::string record(std::string_view summary, std::string_view part);
// The part kept under `key` when its summary is still `summary`; nothing otherwise.
std::optional<std::string> part_for(const doc::Document& document, std::string_view key, std::string_view summary);

// What the model holds of the bibliography sources (the sources and the style), as one line.
std::string sources_summary(const doc::Document& document);

// What the model holds of the picture bullets (id, picture, size of each), as one line.
std::string pic_bullets_summary(const doc::numbering::Numbering& numbering);
// The kept markup of each picture bullet, in order, from a record's part; nothing when damaged.
std::optional<std::vector<std::string>> pic_bullet_markup(std::string_view part);
// The record's part for the markup of the bullets, in order.
std::string pic_bullets_part(const std::vector<std::string>& markup);

}  // namespace quirewell::docx::kept_part
