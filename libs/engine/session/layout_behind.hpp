#pragma once
// The layout of a whole document made on the session's layout thread while the window shows its
// first pages (`Session::view_layout`).
#include <atomic>
#include <future>
#include <memory>
#include <mutex>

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
    std::atomic<std::size_t> pages{0};   // the pages begun so far
    std::atomic<std::size_t> blocks{0};  // and the body blocks come to
    std::atomic<bool> done{false};
    // The longest run of first pages laid out so far, each a longer one than the last (after
    // `key.layout`), with the body blocks they took: shown until the whole layout is done.
    mutable std::mutex so_far_mutex;
    std::shared_ptr<const layout::DocLayout> so_far;
    std::size_t so_far_blocks = 0;
    std::shared_ptr<const layout::DocLayout> laid;  // readable once done; none when it failed
    // Settling the lines an edit's layout left (`view_layout`): the pages are all there already.
    bool settling = false;
    // Set when the session waits for it to end: a settling that waits for keys to stop starts.
    std::atomic<bool> waited{false};
    // Set once the window has presented the frame that asked for it (`Session::frame_presented`):
    // until then the layout waits, and leaves the processors to what draws that frame.
    std::atomic<bool> shown{false};
    // Ready once the layout thread is done with this (and with nothing else of the session):
    // waited for before the rest goes.
    std::future<void> ran;

    // Waits for the layout thread to be done with this (at once when it was never given).
    void wait() const {
        if (ran.valid()) ran.wait();
    }
    ~LayoutBehind() {
        stop.store(true, std::memory_order_relaxed);
        wait();
    }
};

// The first pages of a long document laid out on the thread that read it for file.open, with the
// layout cache that holds their paragraphs: the window shows them in the frame the document opens
// in instead of laying them out there. `key.generation` is given once the document is the
// session's; the pages count only while the view is still the one they were laid out for.
struct FirstPages {
    uint64_t document = 0;  // the session's document number once it took the document
    LayoutCacheEntry key;
    std::shared_ptr<layout::LayoutCache> cache;
    bool whole = false;  // the document had no more pages
};

// The first pages of `d` as the view with options `o` lays a document out behind the window; none
// when it is short enough to be laid out at once, or the service lays out nothing beside the window.
std::shared_ptr<FirstPages> first_pages_of(const doc::Document& d, const LayoutService& le, const LayoutOptions& o,
                                           NumeralMode numeral);

}  // namespace quirewell::engine
