#include "doc/control/memo.hpp"

#include <span>

#include "doc/control/ranges.hpp"
#include "doc/control/ranges_internal.hpp"
#include "doc/limits.hpp"
#include "doc/model/block.hpp"

namespace quirewell::doc::control {
namespace {

bool has_markers_at(const Block& block, std::size_t depth) {
    if (const auto* p = block.para()) return has_markers(*p);
    if (depth > limits::kTableDepth) return false;
    const auto& t = *block.table();
    if (!t.controls.is_empty()) return true;
    for (const auto& row : t.rows) {
        if (!row.controls.is_empty()) return true;
        for (const auto& cell : row.cells) {
            if (!cell.controls.is_empty()) return true;
            for (const auto& b : cell.blocks)
                if (has_markers_at(*b, depth + 1)) return true;
        }
    }
    return false;
}

// The first block in [from, to) of the list holding a marker.
std::optional<std::size_t> first_marked(const BlockList& blocks, std::size_t from, std::size_t to) {
    std::optional<std::size_t> found;
    std::size_t at = 0;
    blocks.for_each_chunk([&](std::span<const SharedBlock> chunk) {
        if (found || at + chunk.size() <= from || at >= to) {
            at += chunk.size();
            return;
        }
        for (std::size_t i = 0; i < chunk.size() && !found; ++i)
            if (at + i >= from && at + i < to && has_markers_at(*chunk[i], 1)) found = at + i;
        at += chunk.size();
    });
    return found;
}

}  // namespace

bool block_has_markers(const Block& block) { return has_markers_at(block, 1); }

ControlMemo& ControlMemo::operator=(const ControlMemo&) {
    forget();
    return *this;
}

ControlMemo::ControlMemo(ControlMemo&& other) noexcept {
    std::lock_guard hold(other.lock_);
    seen_ = std::move(other.seen_);
    first_ = other.first_;
    other.seen_.reset();
    other.first_.reset();
}

ControlMemo& ControlMemo::operator=(ControlMemo&& other) noexcept {
    if (this == &other) return *this;
    std::scoped_lock hold(lock_, other.lock_);
    seen_ = std::move(other.seen_);
    first_ = other.first_;
    other.seen_.reset();
    other.first_.reset();
    return *this;
}

ControlMemo::~ControlMemo() = default;

void ControlMemo::forget() const {
    std::lock_guard hold(lock_);
    seen_.reset();
    first_.reset();
}

bool ControlMemo::any(const BlockList& body) const {
    std::lock_guard hold(lock_);
    if (!seen_) {
        first_ = first_marked(body, 0, body.size());
    } else {
        const auto [from, to] = BlockList::changed(body, *seen_);
        // Blocks before `from` are the very blocks the memo saw there, and no block of the body
        // outside [from, to) is new; so a marker the memo knew before `from` is still there, and
        // a body the memo knew to be free of markers gains one only inside [from, to).
        const bool same = from == to && body.size() == seen_->size();
        if (!same) {
            if (!first_)
                first_ = first_marked(body, from, to);
            else if (*first_ >= from)
                first_ = first_marked(body, 0, body.size());
        }
    }
    if (!seen_ || !BlockList::same_chunks(body, *seen_)) seen_ = body;
    return first_.has_value();
}

}  // namespace quirewell::doc::control
