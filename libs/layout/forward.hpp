#pragma once
// Declarations of the layout's records, for headers that name them without needing their
// members: the laid-out document, its pages and placed items, the options a layout is made
// with, the cache that keeps it, a laid-out paragraph and a laid-out equation, a display list, and
// a drawing object found on a page.
#include <vector>

namespace quirewell::layout {
struct DocLayout;
struct Page;
struct Placed;
struct LayoutOptions;
struct LayoutCache;
struct LayoutWatch;
namespace placed {
struct Lines;
struct Cell;
}  // namespace placed
namespace para {
struct ParaLayout;
}
namespace hit {
struct ObjectHit;
}
namespace math {
struct MathLayout;
}
namespace display {
struct Draw;
using DrawList = std::vector<Draw>;
}  // namespace display
}  // namespace quirewell::layout
