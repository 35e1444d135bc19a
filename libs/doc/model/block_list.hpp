#pragma once
// BlockList: the blocks of a story, with the interface of a vector of shared blocks.
//
// The handles are held in shared chunks of at most `chunk_max` blocks. Copying a list copies
// one handle per chunk, so a copy of a 10,000-paragraph document (an undo step) costs some
// eighty handles instead of ten thousand. Measured (bench/block_list_bench.cpp): 500 undo steps
// on the 5,000-page document (117 MiB) hold 6.5 MiB and take 0.013 ms a step, against 381.5 MiB
// and 1.5 ms a step with one handle per block. Write access to an element (the non-const `[]`, `at`,
// `front`, `back` and iterators) first copies the chunk holding it when another list shares it;
// reading never copies. Insertion and removal change only the chunks they touch; a chunk that
// grows past `chunk_max` splits, one that empties goes.
//
// A chunk is one allocation: its count of holders and the handles. A list of one chunk holds it
// without a table of chunks, and a list of one block (most lists: a table cell's, a note's)
// holds its handle itself: copying it copies that one handle, as copying a chunk would, and no
// other list can see a write through it.
//
// Only handles are copied here, so the list works where `Block` is only declared.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/shared.hpp"
#include "doc/apart_vec.hpp"

namespace quirewell::doc {

struct Block;
using SharedBlock = base::Shared<Block>;

class BlockList {
    // The handles of a chunk follow its head in the same allocation.
    struct alignas(SharedBlock) Chunk {
        std::atomic<std::size_t> refs{1};
        std::uint32_t size = 0;
        std::uint32_t cap = 0;
        SharedBlock* items() noexcept { return reinterpret_cast<SharedBlock*>(this + 1); }
        const SharedBlock* items() const noexcept { return reinterpret_cast<const SharedBlock*>(this + 1); }
    };
    // A counted holder of a chunk; null where a list holds none.
    class ChunkRef {
    public:
        ChunkRef() noexcept = default;
        explicit ChunkRef(Chunk* c) noexcept : c_(c) {}
        ChunkRef(const ChunkRef& o) noexcept : c_(o.c_) {
            if (c_) c_->refs.fetch_add(1, std::memory_order_relaxed);
        }
        ChunkRef(ChunkRef&& o) noexcept : c_(std::exchange(o.c_, nullptr)) {}
        ChunkRef& operator=(ChunkRef o) noexcept {
            std::swap(c_, o.c_);
            return *this;
        }
        ~ChunkRef() { release(); }
        Chunk* get() const noexcept { return c_; }
        Chunk* operator->() const noexcept { return c_; }
        explicit operator bool() const noexcept { return c_ != nullptr; }
        bool unique() const noexcept { return c_->refs.load(std::memory_order_acquire) == 1; }

    private:
        void release() noexcept;
        Chunk* c_ = nullptr;
    };
    struct Piece {
        ChunkRef chunk;
        std::size_t end = 0;  // index one past the piece's last block in the whole list
    };

public:
    static constexpr std::size_t chunk_max = 128;

    using value_type = SharedBlock;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = SharedBlock&;
    using const_reference = const SharedBlock&;

    template <bool Const>
    class Iter {
        using List = std::conditional_t<Const, const BlockList, BlockList>;

    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = SharedBlock;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const SharedBlock&, SharedBlock&>;
        using pointer = std::conditional_t<Const, const SharedBlock*, SharedBlock*>;

        Iter() = default;
        Iter(List* list, std::size_t i) : list_(list), i_(i) {}
        operator Iter<true>() const  // NOLINT: implicit like a vector's
            requires(!Const) {
            return Iter<true>(list_, i_);
        }

        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        reference operator[](difference_type n) const { return (*list_)[i_ + n]; }
        Iter& operator++() { return ++i_, *this; }
        Iter operator++(int) { return Iter(list_, i_++); }
        Iter& operator--() { return --i_, *this; }
        Iter operator--(int) { return Iter(list_, i_--); }
        Iter& operator+=(difference_type n) { return i_ += n, *this; }
        Iter& operator-=(difference_type n) { return i_ -= n, *this; }
        friend Iter operator+(Iter a, difference_type n) { return a += n; }
        friend Iter operator+(difference_type n, Iter a) { return a += n; }
        friend Iter operator-(Iter a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.i_ <=> b.i_; }

        std::size_t index() const { return i_; }

    private:
        List* list_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    BlockList() = default;
    BlockList(std::initializer_list<SharedBlock> blocks) { append(blocks.begin(), blocks.end()); }
    BlockList(std::vector<SharedBlock> blocks);  // NOLINT: implicit by design
    template <class It>
    BlockList(It first, It last) {
        append(first, last);
    }

    BlockList(const BlockList&) = default;
    // A moved-from list is empty.
    BlockList(BlockList&& o) noexcept
        : one_(std::exchange(o.one_, std::nullopt)), solo_(std::move(o.solo_)), pieces_(std::move(o.pieces_)) {
        o.pieces_.clear();
    }
    BlockList& operator=(const BlockList&) = default;
    BlockList& operator=(BlockList&& o) noexcept {
        if (this != &o) {
            one_ = std::exchange(o.one_, std::nullopt);
            solo_ = std::move(o.solo_);
            pieces_ = std::move(o.pieces_);
            o.pieces_.clear();
        }
        return *this;
    }
    ~BlockList() = default;

    std::size_t size() const {
        if (!pieces_.empty()) return pieces_.back().end;
        return solo_ ? solo_->size : one_ ? 1 : 0;
    }
    bool empty() const { return !one_ && !solo_ && pieces_.empty(); }
    void reserve(std::size_t) {}

    const SharedBlock& operator[](std::size_t i) const {
        if (one_) return *one_;
        if (pieces_.empty()) return solo_->items()[i];
        const std::size_t p = piece_of(i);
        return pieces_[p].chunk->items()[i - start(p)];
    }
    SharedBlock& operator[](std::size_t i) {
        if (one_) return *one_;
        if (pieces_.empty()) return writable(solo_).items()[i];
        const std::size_t p = piece_of(i);
        return writable(pieces_[p].chunk).items()[i - start(p)];
    }
    const SharedBlock& at(std::size_t i) const;
    SharedBlock& at(std::size_t i);
    const SharedBlock& front() const { return (*this)[0]; }
    SharedBlock& front() { return (*this)[0]; }
    const SharedBlock& back() const {
        if (one_) return *one_;
        const Chunk& last = pieces_.empty() ? *solo_.get() : *pieces_.back().chunk.get();
        return last.items()[last.size - 1];
    }
    SharedBlock& back() {
        if (one_) return *one_;
        Chunk& last = writable(pieces_.empty() ? solo_ : pieces_.back().chunk);
        return last.items()[last.size - 1];
    }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
    std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

    // Calls `f` on each chunk's handles in order, without copying any chunk: the quick way to
    // read a long list.
    template <class F>
    void for_each_chunk(F&& f) const {
        if (pieces_.empty()) {
            if (one_) f(std::span<const SharedBlock>(&*one_, 1));
            if (solo_) f(std::span<const SharedBlock>(solo_->items(), solo_->size));
            return;
        }
        for (const Piece& piece : pieces_) f(std::span<const SharedBlock>(piece.chunk->items(), piece.chunk->size));
    }

    void push_back(SharedBlock block);
    template <class... A>
    SharedBlock& emplace_back(A&&... a) {
        push_back(SharedBlock(std::forward<A>(a)...));
        return back();
    }
    void pop_back() { erase(end() - 1); }
    void clear() noexcept {
        one_.reset();
        solo_ = ChunkRef();
        pieces_.clear();
    }
    void resize(std::size_t n);

    iterator insert(const_iterator at, SharedBlock block);
    template <class It>
    iterator insert(const_iterator at, It first, It last) {
        return splice(at.index(), std::vector<SharedBlock>(first, last));
    }
    iterator insert(const_iterator at, std::initializer_list<SharedBlock> blocks) {
        return splice(at.index(), std::vector<SharedBlock>(blocks));
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last);
    template <class It>
    void assign(It first, It last) {
        clear();
        append(first, last);
    }
    void assign(std::size_t n, const SharedBlock& block) {
        clear();
        for (std::size_t i = 0; i < n; ++i) push_back(block);
    }
    void swap(BlockList& other) noexcept {
        std::swap(one_, other.one_);
        std::swap(solo_, other.solo_);
        pieces_.swap(other.pieces_);
    }

    // The handles as one vector.
    std::vector<SharedBlock> to_vector() const;

    // Element by element, each block by its content.
    bool operator==(const BlockList& other) const;

    // Whether both lists hold the very same chunks (a cheap test that nothing changed).
    static bool same_chunks(const BlockList& a, const BlockList& b);

    // The indices [first, end) of `now` outside which it holds the very handles of `before`
    // (the same leading blocks, and the same trailing ones); shared chunks are skipped whole,
    // so the cost follows the changed chunks, not the length. Empty when nothing changed.
    static std::pair<std::size_t, std::size_t> changed(const BlockList& now, const BlockList& before);

private:
    friend struct Testing;

    // How many chunks hold the blocks.
    std::size_t chunk_count() const { return pieces_.empty() ? (one_ || solo_ ? 1 : 0) : pieces_.size(); }

    template <class It>
    void append(It first, It last) {
        for (; first != last; ++first) push_back(SharedBlock(*first));
    }
    // A new chunk with room for `cap` handles, none held yet.
    static ChunkRef make_chunk(std::size_t cap);
    // A new chunk holding `blocks`, with room for `cap` (at least their number).
    static ChunkRef make_chunk(std::span<const SharedBlock> blocks, std::size_t cap);
    // The chunk for writing: copied first when another list holds it.
    static Chunk& writable(ChunkRef& chunk) {
        if (!chunk.unique()) chunk = make_chunk(std::span<const SharedBlock>(chunk->items(), chunk->size), chunk->cap);
        return *chunk.get();
    }
    // The chunk for appending one handle: writable, with room for it.
    static Chunk& roomy(ChunkRef& chunk);

    // Pieces are counted in `pieces_` only when there are two or more; a list of one chunk
    // holds it in `solo_`, a list of one block that block in `one_` (and nothing when empty).
    // The handles of piece `p`; the first tells chunks apart (a list's own block is its own).
    std::span<const SharedBlock> chunk_of(std::size_t p) const {
        if (one_) return {&*one_, 1};
        const Chunk& c = pieces_.empty() ? *solo_.get() : *pieces_[p].chunk.get();
        return {c.items(), c.size};
    }
    std::size_t end_of(std::size_t p) const { return pieces_.empty() ? size() : pieces_[p].end; }
    std::size_t start(std::size_t p) const { return p == 0 ? 0 : pieces_[p - 1].end; }
    std::size_t piece_of(std::size_t i) const {
        if (pieces_.size() <= 1) return 0;
        return static_cast<std::size_t>(std::upper_bound(pieces_.begin(), pieces_.end(), i,
                                                         [](std::size_t v, const Piece& p) { return v < p.end; }) -
                                        pieces_.begin());
    }
    // Edits that change the chunks work on `pieces_`: `spread` moves a sole chunk there first,
    // `gather` moves a sole remaining one back.
    void spread();
    void gather();
    // The handles of piece `p`, taken out of its chunk (moved when this list alone holds it).
    std::vector<SharedBlock> take(std::size_t p);
    // Puts the handles in place of pieces [first, last): none when empty, one chunk, or
    // near-equal chunks of at most chunk_max; then joins a small chunk with a neighbour that
    // has room and recounts the ends.
    void put(std::size_t first, std::size_t last, std::vector<SharedBlock> blocks);
    void recount(std::size_t from);
    iterator splice(std::size_t at, std::vector<SharedBlock> blocks);

    std::optional<SharedBlock> one_;
    ChunkRef solo_;
    ApartVec<Piece> pieces_;  // held apart: most lists are of one chunk
};

}  // namespace quirewell::doc
