#pragma once
// The entry points of the lightweight formats for whole files, chosen by extension alone.
// Each answers three ways: unsupported (no value: no reader or writer for the extension), the
// result, or a failure with the reader's or writer's own text.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"
#include "doc/props/section_props.hpp"

namespace quirewell::formats {

using Imported = std::optional<std::expected<doc::Document, std::string>>;
using Exported = std::optional<std::expected<std::string, std::string>>;

// The tables a reader cut to the column limit are added to `losses` when one is given.
Imported import(std::string_view ext, std::string_view bytes, doc::Losses* losses = nullptr);
// Plain text on the caller's page setup; other formats on their own.
Imported import_on(std::string_view ext, std::string_view bytes, const doc::section::SectionProps& page,
                   doc::Losses* losses = nullptr);
Exported export_(std::string_view ext, const doc::Document& d);
Exported export_with(std::string_view ext, const doc::Document& d, bool with_comments);

}  // namespace quirewell::formats
