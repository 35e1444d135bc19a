#pragma once
// Hyphenation internals: the English word list with suffix stripping, and the syllable rules that
// decide where neither a word list nor patterns do. Every rule takes a normalised word (lower case,
// apostrophes as U+0027) as characters and gives ascending break positions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::proof {

std::optional<std::vector<std::size_t>> core_breaks(std::u32string_view word);
std::vector<std::size_t> heuristic_points(std::u32string_view w);
std::vector<std::size_t> heuristic_points_pl(std::u32string_view w);

namespace bg {
std::vector<std::size_t> points(std::u32string_view w);
}
namespace ru::hyphen {
std::vector<std::size_t> points(std::u32string_view w);
}
namespace tr::hyphen {
std::vector<std::size_t> points(std::u32string_view w);
}

}  // namespace quirewell::proof
