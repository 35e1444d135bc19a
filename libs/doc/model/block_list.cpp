#include "doc/model/block_list.hpp"

#include <new>
#include <stdexcept>

#include "doc/model/block.hpp"

namespace quirewell::doc {

void BlockList::ChunkRef::release() noexcept {
    if (!c_) return;
    if (c_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        SharedBlock* items = c_->items();
        for (std::uint32_t i = 0; i < c_->size; ++i) items[i].~SharedBlock();
        const std::size_t bytes = sizeof(Chunk) + c_->cap * sizeof(SharedBlock);
        c_->~Chunk();
        ::operator delete(static_cast<void*>(c_), bytes);
    }
    c_ = nullptr;
}

BlockList::ChunkRef BlockList::make_chunk(std::size_t cap) {
    void* at = ::operator new(sizeof(Chunk) + cap * sizeof(SharedBlock));
    Chunk* c = new (at) Chunk;
    c->cap = static_cast<std::uint32_t>(cap);
    return ChunkRef(c);
}

BlockList::ChunkRef BlockList::make_chunk(std::span<const SharedBlock> blocks, std::size_t cap) {
    ChunkRef chunk = make_chunk(std::max(cap, blocks.size()));
    SharedBlock* items = chunk->items();
    for (const SharedBlock& b : blocks) new (items + chunk->size++) SharedBlock(b);
    return chunk;
}

BlockList::Chunk& BlockList::roomy(ChunkRef& chunk) {
    Chunk& c = *chunk.get();
    if (c.size < c.cap) return writable(chunk);
    // Full: a chunk grows as a vector does, up to chunk_max. Most lists hold a block or two, and
    // a full chunk's room for each would cost a kilobyte a cell.
    ChunkRef grown = make_chunk(std::min<std::size_t>(chunk_max, 2 * std::size_t{c.cap}));
    SharedBlock* from = c.items();
    SharedBlock* to = grown->items();
    const bool alone = chunk.unique();
    for (std::uint32_t i = 0; i < c.size; ++i)
        new (to + grown->size++) SharedBlock(alone ? std::move(from[i]) : SharedBlock(from[i]));
    chunk = std::move(grown);
    return *chunk.get();
}

BlockList::BlockList(std::vector<SharedBlock> blocks) { splice(0, std::move(blocks)); }

const SharedBlock& BlockList::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("block index out of range");
    return (*this)[i];
}

SharedBlock& BlockList::at(std::size_t i) {
    if (i >= size()) throw std::out_of_range("block index out of range");
    return (*this)[i];
}

void BlockList::push_back(SharedBlock block) {
    if (pieces_.empty()) {
        if (!solo_) {
            if (!one_) {
                one_.emplace(std::move(block));
                return;
            }
            solo_ = make_chunk(2);
            new (solo_->items()) SharedBlock(std::move(*one_));
            solo_->size = 1;
            one_.reset();
        } else if (solo_->size == chunk_max) {
            spread();
            return push_back(std::move(block));
        }
        Chunk& c = roomy(solo_);
        new (c.items() + c.size) SharedBlock(std::move(block));
        ++c.size;
        return;
    }
    Piece& last = pieces_.back();
    if (last.chunk->size == chunk_max) {
        pieces_.push_back(Piece{make_chunk(chunk_max), last.end});
        return push_back(std::move(block));
    }
    Chunk& c = roomy(last.chunk);
    new (c.items() + c.size) SharedBlock(std::move(block));
    ++c.size;
    ++last.end;
}

void BlockList::resize(std::size_t n) {
    if (n < size()) {
        erase(begin() + static_cast<std::ptrdiff_t>(n), end());
        return;
    }
    while (size() < n) push_back(SharedBlock());
}

BlockList::iterator BlockList::insert(const_iterator at, SharedBlock block) {
    const std::size_t i = at.index();
    if (i == size()) {
        push_back(std::move(block));
        return iterator(this, i);
    }
    std::vector<SharedBlock> one;
    one.push_back(std::move(block));
    return splice(i, std::move(one));
}

void BlockList::spread() {
    if (!pieces_.empty()) return;
    if (one_) {
        pieces_.push_back(Piece{make_chunk(std::span<const SharedBlock>(&*one_, 1), 1), 1});
        one_.reset();
        return;
    }
    if (!solo_) return;
    const std::size_t n = solo_->size;
    pieces_.push_back(Piece{std::move(solo_), n});
}

void BlockList::gather() {
    if (pieces_.size() != 1) return;
    solo_ = std::move(pieces_.front().chunk);
    pieces_.clear();
}

std::vector<SharedBlock> BlockList::take(std::size_t p) {
    ChunkRef& chunk = pieces_[p].chunk;
    std::vector<SharedBlock> out;
    out.reserve(chunk->size);
    SharedBlock* items = chunk->items();
    if (chunk.unique())
        for (std::uint32_t i = 0; i < chunk->size; ++i) out.push_back(std::move(items[i]));
    else
        out.assign(items, items + chunk->size);
    chunk = ChunkRef();
    return out;
}

void BlockList::put(std::size_t first, std::size_t last, std::vector<SharedBlock> blocks) {
    const std::size_t n = blocks.size();
    std::vector<Piece> made;
    if (n > 0) {
        // Near-equal chunks of at most chunk_max.
        const std::size_t parts = (n + chunk_max - 1) / chunk_max;
        made.reserve(parts);
        std::size_t from = 0;
        for (std::size_t k = 0; k < parts; ++k) {
            const std::size_t take = (n - from) / (parts - k);
            made.push_back(Piece{make_chunk(std::span<const SharedBlock>(blocks.data() + from, take), take), 0});
            from += take;
        }
    }
    const auto at = pieces_.begin() + static_cast<std::ptrdiff_t>(first);
    pieces_.erase(at, pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(made.begin()),
                   std::make_move_iterator(made.end()));
    // Join a small chunk with a neighbour when both fit in one.
    std::size_t p = std::min(first, pieces_.empty() ? 0 : pieces_.size() - 1);
    if (made.size() == 1 && n < chunk_max / 4 && pieces_.size() > 1) {
        const std::size_t q = p + 1 < pieces_.size() ? p + 1 : p - 1;
        const std::size_t lo = std::min(p, q), hi = std::max(p, q);
        const Chunk& a = *pieces_[lo].chunk.get();
        const Chunk& b = *pieces_[hi].chunk.get();
        if (a.size + b.size <= chunk_max) {
            std::vector<SharedBlock> both(a.items(), a.items() + a.size);
            both.insert(both.end(), b.items(), b.items() + b.size);
            pieces_[lo].chunk = make_chunk(both, both.size());
            pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(hi));
            p = lo;
        }
    }
    recount(p);
}

BlockList::iterator BlockList::splice(std::size_t at, std::vector<SharedBlock> blocks) {
    if (blocks.empty()) return iterator(this, at);
    if (at == size() && (empty() || chunk_of(chunk_count() - 1).size() + blocks.size() > chunk_max)) {
        for (auto& b : blocks) push_back(std::move(b));
        return iterator(this, at);
    }
    spread();
    const std::size_t p = at == size() ? pieces_.size() - 1 : piece_of(at);
    std::vector<SharedBlock> whole = take(p);
    whole.insert(whole.begin() + static_cast<std::ptrdiff_t>(at - start(p)), std::make_move_iterator(blocks.begin()),
                 std::make_move_iterator(blocks.end()));
    put(p, p + 1, std::move(whole));
    gather();
    return iterator(this, at);
}

BlockList::iterator BlockList::erase(const_iterator first, const_iterator last) {
    const std::size_t a = first.index();
    const std::size_t b = last.index();
    if (a >= b) return iterator(this, a);
    spread();
    // The pieces holding the first and the last block removed: what they keep outside the range
    // takes their place, and the pieces between go whole.
    const std::size_t p = piece_of(a);
    const std::size_t q = piece_of(b - 1);
    const std::size_t p_start = start(p), q_start = start(q);
    std::vector<SharedBlock> kept;
    if (p == q) {
        kept = take(p);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(a - p_start),
                   kept.begin() + static_cast<std::ptrdiff_t>(b - p_start));
    } else {
        kept = take(p);
        kept.resize(a - p_start);
        std::vector<SharedBlock> tail = take(q);
        kept.insert(kept.end(), std::make_move_iterator(tail.begin() + static_cast<std::ptrdiff_t>(b - q_start)),
                    std::make_move_iterator(tail.end()));
    }
    put(p, q + 1, std::move(kept));
    gather();
    return iterator(this, a);
}

void BlockList::recount(std::size_t from) {
    std::size_t end = from == 0 ? 0 : pieces_[from - 1].end;
    for (std::size_t q = from; q < pieces_.size(); ++q) {
        end += pieces_[q].chunk->size;
        pieces_[q].end = end;
    }
}

std::vector<SharedBlock> BlockList::to_vector() const {
    std::vector<SharedBlock> out;
    out.reserve(size());
    for_each_chunk([&](std::span<const SharedBlock> chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); });
    return out;
}

bool BlockList::same_chunks(const BlockList& a, const BlockList& b) {
    if (a.one_ || b.one_) return a.one_ && b.one_ && SharedBlock::ptr_eq(*a.one_, *b.one_);
    const std::size_t n = a.chunk_count();
    if (n != b.chunk_count()) return false;
    for (std::size_t p = 0; p < n; ++p)
        if (a.chunk_of(p).data() != b.chunk_of(p).data()) return false;
    return true;
}

std::pair<std::size_t, std::size_t> BlockList::changed(const BlockList& now, const BlockList& before) {
    const std::size_t n = now.size(), m = before.size();
    const std::size_t np = now.chunk_count(), mp = before.chunk_count();
    // Leading blocks: whole shared chunks at the same place, then block by block.
    std::size_t first = 0;
    for (std::size_t p = 0; p < np && p < mp; ++p) {
        if (now.chunk_of(p).data() != before.chunk_of(p).data() || now.end_of(p) != before.end_of(p)) break;
        first = now.end_of(p);
    }
    while (first < n && first < m && SharedBlock::ptr_eq(now[first], before[first])) ++first;
    // Trailing blocks, not reaching back past `first` in either list.
    std::size_t kept = 0;
    for (std::size_t p = np, q = mp; p > 0 && q > 0; --p, --q) {
        const std::size_t size = now.chunk_of(p - 1).size();
        if (now.chunk_of(p - 1).data() != before.chunk_of(q - 1).data() || n - kept - size < first ||
            m - kept - size < first)
            break;
        kept += size;
    }
    while (n - kept > first && m - kept > first && SharedBlock::ptr_eq(now[n - kept - 1], before[m - kept - 1])) ++kept;
    return {first, n - kept};
}

bool BlockList::operator==(const BlockList& other) const {
    if (size() != other.size()) return false;
    const std::size_t np = chunk_count(), nq = other.chunk_count();
    std::size_t p = 0, q = 0, i = 0, j = 0;  // piece and offset in each list
    while (p < np && q < nq) {
        // Every block is compared, also a chunk both lists share: a block holding a float that
        // is not a number equals no block, itself included.
        const std::span<const SharedBlock> x = chunk_of(p);
        const std::span<const SharedBlock> y = other.chunk_of(q);
        if (!(x[i] == y[j])) return false;
        if (++i == x.size()) ++p, i = 0;
        if (++j == y.size()) ++q, j = 0;
    }
    return true;
}

}  // namespace quirewell::doc
