#pragma once
// The layout of a whole document made on a thread of its own while the window shows its first
// pages (`Session::view_layout`).
#include <atomic>
#include <memory>
#include <thread>

#include "doc/model/document.hpp"
#include "engine/session/layout_entry.hpp"
#include "layout/forward.hpp"

namespace quirewell::engine {

struct LayoutBehind {
    // What it lays out: the document's edit generation and the view's options; its `layout` is
    // the first pages, shown meanwhile.
    LayoutCacheEntry key;
    std::shared_ptr<const doc::Document> doc;    // a copy of the document of that generation
    std::shared_ptr<layout::LayoutCache> cache;  // the session's, given back once done
    double started_ms = 0;                       // steady clock
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> pages{0};  // the pages begun so far
    std::atomic<bool> done{false};
    std::shared_ptr<const layout::DocLayout> laid;  // readable once done; none when it failed
    std::jthread worker;                            // last: joined before the rest goes

    ~LayoutBehind() { stop.store(true, std::memory_order_relaxed); }
};

}  // namespace quirewell::engine
