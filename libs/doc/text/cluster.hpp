#pragma once
// User-perceived clusters: the unit the caret steps over and deletion removes. Extended
// grapheme clusters, with stacked consonants (Myanmar, Khmer, Tai Tham) and their dependent
// signs kept in one cluster; and line-break opportunities in Myanmar text. Offsets are byte
// offsets into UTF-8 text.
#include <cstddef>
#include <string_view>
#include <vector>

namespace quirewell::doc::cluster {

// Start offset of every cluster, ascending (0 first; the end is not included).
std::vector<std::size_t> cluster_starts(std::string_view text);

// Whether a cluster boundary lies at `offset` (0 and offsets at or past the end are).
bool is_cluster_boundary(std::string_view text, std::size_t offset);

// Offsets before Myanmar syllables where a line may break, ascending.
std::vector<std::size_t> myanmar_breaks(std::string_view text);

}  // namespace quirewell::doc::cluster
