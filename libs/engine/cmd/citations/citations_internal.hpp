#pragma once
// Steps the citation commands share.
#include <string_view>

#include "engine/cmd/citations/styles.hpp"

namespace quirewell::engine::cmd::citations {

// The row of the style name, or the first row when the name designates none.
const CiteStyle& style_or_first(std::string_view name);

}  // namespace quirewell::engine::cmd::citations
