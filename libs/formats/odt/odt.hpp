#pragma once
// OpenDocument text packages read into documents through the interchange flow.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"

namespace quirewell::formats::odt {

// The document of an .odt file, or the reason it cannot be read ("ODT: …"). The tables cut to
// the column limit are added to `losses` when one is given.
std::expected<doc::Document, std::string> import(std::string_view bytes, doc::Losses* losses = nullptr);
// A length of the format ("2.54cm", "12pt", "1in", a bare number in points) in points.
std::optional<float> length(std::string_view text);

}  // namespace quirewell::formats::odt

namespace quirewell::formats::odt {

// The main story and metadata of a document as an OpenDocument text package, or why it cannot
// be written ("ODT: …").
std::expected<std::string, std::string> export_(const doc::Document& d);

}  // namespace quirewell::formats::odt
