#pragma once
// The one entry of page layout: a document, its layout cache and the options become a laid-out
// document, through one or more layout passes.
#include <memory>

#include "doc/model/document.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/options.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout {

// Lays the document out; never fails (a document without a body still gets one page).
DocLayout layout(const doc::Document& document, LayoutCache& cache, const LayoutOptions& options);
// The same, stopping early or reporting its progress as the watch asks.
DocLayout layout(const doc::Document& document, LayoutCache& cache, const LayoutOptions& options,
                 const LayoutWatch& watch);

}  // namespace quirewell::layout
