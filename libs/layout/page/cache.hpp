#pragma once
// The layout cache a document keeps between layouts: laid-out paragraphs and measured widths
// under the key of everything their layout depends on, the fingerprint of the last pass, the
// keys used by the current pass and the traced picture outlines.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/shared.hpp"
#include "base/siphash.hpp"
#include "doc/model/document.hpp"
#include "layout/contour/outline.hpp"
#include "layout/forward.hpp"
#include "layout/table_key.hpp"

namespace quirewell::layout {

// Equal keys mean equal layouts: the paragraph's stamp, the width it is laid out at, the
// exclusions it flows around (a hash), the first number its numbered equations take, and one
// hash of everything else its layout depends on (the page field values, the list label, the
// grid, the reading view's spacing, the cell, the notes, style references, the document
// properties its fields show, a text box, hidden deletions). The cache holds a key per layout,
// so it is kept small: a key holding each of those values apart (160 bytes instead of 32), with
// the used keys held as such keys, raised laying out bench's 5,000-page document from 21.4 to
// 27.2 KiB a page (peak 210 to 224 MB; 1,171 to 1,223 ms) and a relayout after typing from 0.22
// to 0.29 ms.
struct Key {
    std::uint64_t stamp = 0;
    std::uint64_t context = 0;
    std::uint64_t exclusions = 0;
    std::uint32_t width_bits = 0;
    std::uint32_t eq_base = 0;
    bool operator==(const Key&) const = default;
};

// The hasher of the cache's tables, keyed afresh for each table (`fresh_table_key`).
struct KeyHash {
    base::SipKey key = fresh_table_key();
    std::size_t operator()(const Key& k) const noexcept;
};

// What a pass notes of a key it used: the paragraph's stamp and the key's hash. Pruning keeps
// the entries whose key hashes alike (two keys that happen to hash alike keep both entries).
// Kept as these 16 bytes in a sorted list rather than as whole keys in a hash set (see `Key`).
struct KeyUse {
    std::uint64_t stamp = 0;
    std::uint64_t hash = 0;
    static KeyUse of(const Key& k);
    bool operator==(const KeyUse&) const = default;
};

struct KeyUseHash {
    std::size_t operator()(const KeyUse& u) const noexcept { return u.hash; }
};

// The style text of the last pass and what it was written from: a sheet holding the very same
// style list (which nothing changes while it is shared) with equal other members, equal lists,
// the same default tab and footnote format give that text again without writing it, nor hashing
// it: `hashed` is the fingerprint's hasher once the text went in. Writing and hashing the text on
// every pass makes a key typed in the 600-page document of bench/gen_docx_pages.py cost 1.9 ms
// instead of 0.21 (page_layout_bench, TypingInMixedDocument), and one in the 540 pages of
// RelayoutAfterTyping 0.27 ms instead of 0.23.
struct StyleText {
    doc::styles::StyleSheet styles;
    doc::numbering::Numbering numbering;
    std::uint32_t tab = 0;  // the default tab's bits
    doc::NumFormat format;
    std::string text;
    base::SipHasher13 hashed;
};

struct FlowRecord;
struct BodyOutline;
class HeaderMemo;
struct PageMemo;
class StyleIndex;
namespace table {
class RowMemo;
}

// What a caller asks of one `layout` call beyond the layout itself, read by its passes: to stop
// early, and how far the body's walk has come. A layout that stops early is marked `cut`.
struct LayoutWatch {
    // Stop the walk once this many pages are complete (0: lay out every page); in a continuous
    // view, which has one page, once this many times 64 body blocks are placed.
    std::size_t page_limit = 0;
    // Set from another thread to end the layout soon; what it returns then is to be dropped.
    const std::atomic<bool>* stop = nullptr;
    // The pages the current pass has begun, written as the walk goes (read from another thread).
    std::atomic<std::size_t>* pages = nullptr;
    // And the body blocks it has come to, written with the pages.
    std::atomic<std::size_t>* blocks = nullptr;
    // With more than 0: an edited paragraph whose lines behind the edit have not fallen into
    // step with its old ones after this many may leave the rest unsettled (`para::LineBudget`);
    // the layout is marked `unsettled` then. A layout without it settles every line.
    std::size_t unsettled_budget = 0;
};

struct LayoutCache {
    LayoutCache();
    LayoutCache(LayoutCache&&) noexcept;
    LayoutCache& operator=(LayoutCache&&) noexcept;
    ~LayoutCache();

    std::unordered_map<Key, base::Shared<para::ParaLayout>, KeyHash> paragraphs;
    // Of the layouts in `paragraphs` under an unsettled key (`unsettled_key`): the first line
    // left unsettled and the paragraph mark's style index, which settling them takes.
    std::unordered_map<Key, std::pair<std::uint32_t, std::uint32_t>, KeyHash> unsettled;
    std::unordered_map<Key, std::pair<float, float>, KeyHash> sizes;
    contour::OutlineCache outlines;
    // The keys the current pass used, as met (a key may come more than once) until
    // `settle_used` sorts them and leaves each once; a complete pass leaves them so, and the next
    // pass empties them.
    std::vector<KeyUse> used;
    std::uint64_t fingerprint = 0;
    std::shared_ptr<const StyleText> style_text;  // that of the last pass
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t placed_again = 0;  // body paragraphs placed from what an earlier pass recorded
    // Set on a cache that serves a single layout and goes with it (an export's): its passes keep
    // nothing only a later layout would take over (the flow's record, table rows, the page
    // lists' memo), which would otherwise be held beside every page at the layout's end.
    bool one_layout = false;
    // The bytes of the paragraph layouts made since `drop_gone` last ran, and how many may be
    // made before a complete pass runs it again. Every edit of a paragraph makes it a new stamp
    // and so a new layout; the layout of its former stamp is not used again unless an undo brings
    // that paragraph back, so these are dropped by the bytes they hold rather than by their number
    // (a paragraph of millions of characters lays out to hundreds of megabytes: pruned by count
    // alone, typing into it would keep one such layout a keystroke until the memory runs out).
    std::size_t added_bytes = 0;
    std::size_t gone_budget = std::size_t{1} << 20;
    // The style-reference index of the last pass that needed one, with the body and fingerprint
    // it was built from.
    std::shared_ptr<const StyleIndex> style_index;
    doc::Blocks style_index_body;
    std::uint64_t style_index_fingerprint = 0;
    // The last pass's pages with the flow's checkpoints, for passes that re-lay only what changed.
    std::unique_ptr<FlowRecord> flow;
    // The body's sections and note references as the last layout found them.
    std::shared_ptr<const BodyOutline> outline;
    // What finishing the last pass found for its page lists (stacking order, body blocks).
    std::shared_ptr<const PageMemo> page_memo;
    // The headers and footers of the last pass, for pages that show them alike again.
    std::unique_ptr<HeaderMemo> headers;
    // Table rows laid out by earlier passes, for tables edited in a few rows.
    std::unique_ptr<table::RowMemo> table_rows;
    // The watch of the `layout` call under way, none outside one.
    const LayoutWatch* watch = nullptr;

    // Sorts the used keys and leaves each once.
    void settle_used();
    // Empties the paragraphs, sizes and outlines and drops the last pass's pages, headers and
    // footers; the used set, fingerprint and counters stay.
    void clear();
    // After a complete pass, with the used keys settled: keeps only the used entries and those of the paragraphs stamped
    // `kept` once both tables together hold more than four times the used keys (at least 1,024).
    // `kept` is sorted.
    void prune(const std::vector<std::uint64_t>& kept = {});
    // Drops the layouts and sizes of the paragraphs whose stamp is not among `stamps` (those a
    // pass laid out or took over; a paragraph laid out at another width or in another view keeps
    // its entries), and starts counting `added_bytes` again.
    // `stamps` is sorted.
    void drop_gone(const std::vector<std::uint64_t>& stamps);
};

// SipHash-1-3 with zero keys of the text's bytes followed by 0xFF.
std::uint64_t hash_of(std::string_view text);

}  // namespace quirewell::layout
