#pragma once
// Line-break opportunities and hyphenation points of a paragraph: UAX #14 over the text that
// is shown, with paths and "and/or" kept together, Myanmar syllable breaks and the East Asian
// line rules; hyphenation after soft hyphens and, when the document hyphenates, at the points
// the proofing core gives.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/para/proofing.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::para {

// Sets every cluster's `break_after` (Tab and Object clusters always break); `left_out` is the
// layout's text left out of its lines.
void set_break_flags(std::span<Cluster> clusters, std::span<const ByteRange> left_out, std::string_view text,
                     bool kinsoku, bool zuva_wrap);

// The clusters after which a line may break with a hyphen: after soft hyphens and, when
// `automatic`, at the proofing core's points of each eligible word; sets their `break_after`.
std::vector<std::uint32_t> hyphenation_points(std::span<Cluster> clusters, std::span<const ByteRange> left_out,
                                              std::string_view text, std::span<const ProofRun> runs, bool automatic,
                                              bool hyphenate_caps);

}  // namespace quirewell::layout::para
