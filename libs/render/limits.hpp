#pragma once
// How far the renderer's walks go into nested display lists. Each limit is part of the
// behaviour: changing it changes what a walk reaches.
namespace quirewell::render::limits {

// Groups nested in groups that the page-background lookup looks into.
inline constexpr int kBackgroundGroupDepth = 16;

}  // namespace quirewell::render::limits
