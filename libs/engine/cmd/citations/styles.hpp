#pragma once
// The citation styles the reference commands know.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::engine::cmd::citations {

// The style's name as the style table spells it, when a document's style name is known.
std::optional<std::string> find_style(std::string_view name);

}  // namespace quirewell::engine::cmd::citations
