#pragma once
// ControlMemo: remembers whether a document's body holds any content-control marker (an
// inline start or end, or a table, row or cell wrapper), so that typing in a large body does
// not look at every block on every keystroke: the control at the caret after an edit of one
// paragraph of 100,000 (some 5,000 pages) takes 13 µs instead of 780 µs when every paragraph is
// looked through again (bench_doc, BM_ControlAtAfterAnEdit). The answers are those of a fresh
// look.
//
// The memo keeps a copy of the body it last looked at (a copy shares the chunks and blocks)
// and the index of the first block holding a marker. The next question compares the body with
// that copy by identity: only the blocks changed since are looked at. Holding the copy is what
// makes the comparison sound: a block or chunk that the memo still holds cannot be changed in
// place, so the same handle means the same content.
//
// A copied or assigned memo starts empty. A lock guards the memo, so that const queries of one
// document from several threads stay safe.
#include <cstddef>
#include <mutex>
#include <optional>

#include "doc/model/block_list.hpp"

namespace quirewell::doc::control {

class ControlMemo {
public:
    ControlMemo() = default;
    ControlMemo(const ControlMemo&) {}
    // A memo moved goes with the body it was made for: the document read on one thread and
    // handed to another keeps what was found there.
    ControlMemo(ControlMemo&& other) noexcept;
    ControlMemo& operator=(const ControlMemo&);
    ControlMemo& operator=(ControlMemo&&) noexcept;
    ~ControlMemo();
    // Memos never make two documents differ.
    bool operator==(const ControlMemo&) const { return true; }

    // Whether any block of `body`, at any table depth, holds a content-control marker.
    bool any(const BlockList& body) const;

private:
    void forget() const;

    mutable std::mutex lock_;
    mutable std::optional<BlockList> seen_;
    mutable std::optional<std::size_t> first_;  // the first block of `seen_` with a marker
};

// Whether the block, at any table depth (up to the table nesting limit), holds a marker.
bool block_has_markers(const Block& block);

}  // namespace quirewell::doc::control
