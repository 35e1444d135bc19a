#include "doc/model/block_list.hpp"

#include <stdexcept>

#include "doc/model/block.hpp"

namespace quirewell::doc {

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
    if (pieces_.empty() || pieces_.back().chunk->size() >= chunk_max) {
        // A list's first chunk grows as a vector does: most lists (a table cell's, a note's) hold
        // a block or two, and a full chunk's room for each would cost a kilobyte a cell.
        Chunk chunk;
        chunk.reserve(pieces_.empty() ? 1 : chunk_max);
        pieces_.push_back(Piece{base::Shared<Chunk>(std::move(chunk)), size()});
    }
    pieces_.back().chunk.make_mut().push_back(std::move(block));
    ++pieces_.back().end;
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
    const std::size_t p = piece_of(i);
    Chunk& chunk = pieces_[p].chunk.make_mut();
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(i - start(p)), std::move(block));
    settle(p);
    return iterator(this, i);
}

BlockList::iterator BlockList::splice(std::size_t at, std::vector<SharedBlock> blocks) {
    if (blocks.empty()) return iterator(this, at);
    if (at == size() && (pieces_.empty() || pieces_.back().chunk->size() + blocks.size() > chunk_max)) {
        for (auto& b : blocks) push_back(std::move(b));
        return iterator(this, at);
    }
    std::size_t p = pieces_.empty() ? 0 : (at == size() ? pieces_.size() - 1 : piece_of(at));
    if (pieces_.empty()) pieces_.push_back(Piece{base::Shared<Chunk>(), 0});
    Chunk& chunk = pieces_[p].chunk.make_mut();
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(at - start(p)), std::make_move_iterator(blocks.begin()),
                 std::make_move_iterator(blocks.end()));
    settle(p);
    return iterator(this, at);
}

BlockList::iterator BlockList::erase(const_iterator first, const_iterator last) {
    std::size_t a = first.index();
    const std::size_t b = last.index();
    if (a >= b) return iterator(this, a);
    const std::size_t first_piece = piece_of(a);
    std::size_t p = first_piece;
    std::size_t left = b - a;
    while (left > 0) {
        const std::size_t s = start(p);
        const std::size_t n = pieces_[p].chunk->size();
        const std::size_t from = a - s;
        const std::size_t count = std::min(left, n - from);
        if (count == n) {
            pieces_[p].chunk = base::Shared<Chunk>(Chunk{});  // emptied: dropped by settle
        } else {
            Chunk& chunk = pieces_[p].chunk.make_mut();
            chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(from),
                        chunk.begin() + static_cast<std::ptrdiff_t>(from + count));
        }
        left -= count;
        a = s + n;  // the next piece starts where this one ended before the removal
        ++p;
    }
    // Drop the emptied pieces between, then settle around the first.
    std::size_t keep = first_piece;
    for (std::size_t q = first_piece; q < pieces_.size(); ++q) {
        if (q < p && pieces_[q].chunk->empty()) continue;
        if (keep != q) pieces_[keep] = std::move(pieces_[q]);
        ++keep;
    }
    pieces_.resize(keep);
    if (pieces_.empty()) return iterator(this, 0);
    settle(std::min(first_piece, pieces_.size() - 1));
    return iterator(this, first.index());
}

void BlockList::settle(std::size_t p) {
    if (p >= pieces_.size()) return recount(0);
    const std::size_t n = pieces_[p].chunk->size();
    if (n > chunk_max) {
        // Split into near-equal chunks of at most chunk_max.
        const std::size_t parts = (n + chunk_max - 1) / chunk_max;
        Chunk whole = std::move(pieces_[p].chunk.make_mut());
        std::vector<Piece> made;
        made.reserve(parts);
        std::size_t from = 0;
        for (std::size_t k = 0; k < parts; ++k) {
            const std::size_t take = (n - from) / (parts - k);
            Chunk chunk(std::make_move_iterator(whole.begin() + static_cast<std::ptrdiff_t>(from)),
                        std::make_move_iterator(whole.begin() + static_cast<std::ptrdiff_t>(from + take)));
            made.push_back(Piece{base::Shared<Chunk>(std::move(chunk)), 0});
            from += take;
        }
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(p));
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(p), std::make_move_iterator(made.begin()),
                       std::make_move_iterator(made.end()));
    } else if (n == 0) {
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(p));
        if (p > 0) --p;
    } else if (n < chunk_max / 4 && pieces_.size() > 1) {
        // Join a small chunk with a neighbour when both fit in one.
        const std::size_t q = p + 1 < pieces_.size() ? p + 1 : p - 1;
        const std::size_t lo = std::min(p, q), hi = std::max(p, q);
        if (pieces_[lo].chunk->size() + pieces_[hi].chunk->size() <= chunk_max) {
            Chunk& into = pieces_[lo].chunk.make_mut();
            const Chunk& from = *pieces_[hi].chunk;
            into.insert(into.end(), from.begin(), from.end());
            pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(hi));
            p = lo;
        }
    }
    recount(p);
}

void BlockList::recount(std::size_t from) {
    std::size_t end = from == 0 ? 0 : pieces_[from - 1].end;
    for (std::size_t q = from; q < pieces_.size(); ++q) {
        end += pieces_[q].chunk->size();
        pieces_[q].end = end;
    }
}

std::vector<SharedBlock> BlockList::to_vector() const {
    std::vector<SharedBlock> out;
    out.reserve(size());
    for (const Piece& piece : pieces_) out.insert(out.end(), piece.chunk->begin(), piece.chunk->end());
    return out;
}

bool BlockList::same_chunks(const BlockList& a, const BlockList& b) {
    if (a.pieces_.size() != b.pieces_.size()) return false;
    for (std::size_t p = 0; p < a.pieces_.size(); ++p)
        if (!base::Shared<Chunk>::ptr_eq(a.pieces_[p].chunk, b.pieces_[p].chunk)) return false;
    return true;
}

std::pair<std::size_t, std::size_t> BlockList::changed(const BlockList& now, const BlockList& before) {
    const std::size_t n = now.size(), m = before.size();
    // Leading blocks: whole shared chunks at the same place, then block by block.
    std::size_t first = 0;
    for (std::size_t p = 0; p < now.pieces_.size() && p < before.pieces_.size(); ++p) {
        if (!base::Shared<Chunk>::ptr_eq(now.pieces_[p].chunk, before.pieces_[p].chunk) ||
            now.pieces_[p].end != before.pieces_[p].end)
            break;
        first = now.pieces_[p].end;
    }
    while (first < n && first < m && SharedBlock::ptr_eq(now[first], before[first])) ++first;
    // Trailing blocks, not reaching back past `first` in either list.
    std::size_t kept = 0;
    for (std::size_t p = now.pieces_.size(), q = before.pieces_.size(); p > 0 && q > 0; --p, --q) {
        const std::size_t size = now.pieces_[p - 1].chunk->size();
        if (!base::Shared<Chunk>::ptr_eq(now.pieces_[p - 1].chunk, before.pieces_[q - 1].chunk) ||
            n - kept - size < first || m - kept - size < first)
            break;
        kept += size;
    }
    while (n - kept > first && m - kept > first && SharedBlock::ptr_eq(now[n - kept - 1], before[m - kept - 1])) ++kept;
    return {first, n - kept};
}

bool BlockList::operator==(const BlockList& other) const {
    if (size() != other.size()) return false;
    std::size_t p = 0, q = 0, i = 0, j = 0;  // piece and offset in each list
    while (p < pieces_.size()) {
        const Chunk& x = *pieces_[p].chunk;
        const Chunk& y = *other.pieces_[q].chunk;
        if (i == 0 && j == 0 && base::Shared<Chunk>::ptr_eq(pieces_[p].chunk, other.pieces_[q].chunk)) {
            ++p, ++q;
            continue;
        }
        if (!(x[i] == y[j])) return false;
        if (++i == x.size()) ++p, i = 0;
        if (++j == y.size()) ++q, j = 0;
    }
    return true;
}

}  // namespace quirewell::doc
