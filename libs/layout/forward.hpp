#pragma once
// Declarations of the layout's records, for headers that name them without needing their
// members: the laid-out document, its pages and placed items, the options a layout is made
// with and the cache that keeps it.
namespace quirewell::layout {
struct DocLayout;
struct Page;
struct Placed;
struct LayoutOptions;
struct LayoutCache;
}  // namespace quirewell::layout
