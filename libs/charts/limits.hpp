#pragma once
// The bounds the chart and diagram layer keeps on what it reads and draws, so that hostile parts
// stay small and their recursion shallow.
#include <cstddef>

namespace quirewell::charts::limits {

// A length read from drawing markup, in points either way of zero (200 inches), and in EMU.
inline constexpr double kMaxLengthPt = 14'400.0;
inline constexpr double kMaxLengthEmu = 1'000'000'000.0;
// Shapes of one diagram drawing that are drawn; the rest are left out.
inline constexpr std::size_t kMaxDiagramShapes = 10'000;
// Groups of diagram shapes nested in groups; the shapes of deeper groups are left out.
inline constexpr int kMaxDiagramGroupDepth = 8;
// Drawing items one diagram becomes (geometry, pictures and text).
inline constexpr std::size_t kMaxDiagramItems = 50'000;

}  // namespace quirewell::charts::limits
