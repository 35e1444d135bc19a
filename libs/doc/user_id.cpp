#include "doc/user_id.hpp"

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc {

std::optional<std::size_t> user_id_index(std::span<const std::string_view> keywords, std::string_view id) {
    const auto trimmed = base::trim_white_space(id);
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (base::ascii_iequal(trimmed, keywords[i])) return i;
    return std::nullopt;
}

}  // namespace quirewell::doc
