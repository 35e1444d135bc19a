#pragma once
// A long list of a paragraph layout's records (clusters, glyphs) kept in chunks that the
// versions of a layout share: copying the list copies its table of chunks, writing to it copies
// the one chunk written to, and an edit (`spliced`) makes new chunks only around the records it
// replaced. Each chunk of a list carries a delta added to its records as they are read, so the
// chunks after an edit are shared although the offsets they hold moved. Records are read by
// value; a chunk may keep them in any form (`Store`):
//
//   using Value, Delta;                       the record, and what moves it (additive, `{}` = none)
//   static constexpr std::size_t kSize;       records a chunk is made with
//   std::size_t size() const;  Value get(std::size_t, const Delta&) const (moved by the delta);
//   void push(const Value&);  void append(std::span<const Value>) (each pushed, at once);
//   void set(std::size_t, const Value&);  void reserve(std::size_t);
//   std::size_t bytes() const;  static bool none(const Delta&);
//   and for `read_into` only: void get_into(std::size_t i, std::size_t n, const Delta&, Value* out) const.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "base/counted.hpp"
#include "layout/para/side_list.hpp"

namespace quirewell::layout::para {

template <class Store>
class ChunkList {
public:
    using Value = typename Store::Value;
    using Delta = typename Store::Delta;
    using value_type = Value;
    using size_type = std::size_t;

    // Reads by index, remembering the chunk it read from last, so that reading along the list
    // looks each chunk up once. It stays valid while the list keeps its length.
    class Reader {
    public:
        Reader() = default;
        explicit Reader(const ChunkList& l) : l_(&l) {}
        Value operator[](std::size_t k) const {
            seek(k);
            return l_->read(part_, k - lo_);
        }
        // Record k moved by `extra` too.
        Value moved(std::size_t k, const Delta& extra) const {
            seek(k);
            const Part& p = l_->parts_[part_];
            return p.chunk->get(k - lo_, p.delta + extra);
        }

    private:
        void seek(std::size_t k) const {
            if (k >= lo_ && k < hi_) return;
            part_ = l_->part_of(k);
            lo_ = l_->start_of(part_);
            hi_ = l_->parts_[part_].end;
        }

        const ChunkList* l_ = nullptr;
        mutable std::size_t part_ = 0, lo_ = 1, hi_ = 0;
    };

    // Reads by value.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using reference = Value;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const ChunkList* l, std::size_t k) : r_(*l), k_(k) {}
        Value operator*() const { return r_[k_]; }
        Value operator[](difference_type n) const { return r_[std::size_t(difference_type(k_) + n)]; }
        const_iterator& operator++() { return ++k_, *this; }
        const_iterator operator++(int) {
            auto t = *this;
            return ++k_, t;
        }
        const_iterator& operator--() { return --k_, *this; }
        const_iterator operator--(int) {
            auto t = *this;
            return --k_, t;
        }
        const_iterator& operator+=(difference_type n) { return k_ = std::size_t(difference_type(k_) + n), *this; }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.k_) - difference_type(b.k_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.k_ == b.k_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.k_ <=> b.k_; }

    private:
        Reader r_;
        std::size_t k_ = 0;
    };
    using iterator = const_iterator;

    ChunkList() = default;
    ChunkList(std::initializer_list<Value> v) { assign(std::span<const Value>(v.begin(), v.size())); }
    explicit ChunkList(std::span<const Value> v) { assign(v); }

    std::size_t size() const { return parts_.empty() ? 0 : parts_.back().end; }
    bool empty() const { return size() == 0; }
    Value operator[](std::size_t k) const {
        if (parts_.size() == 1) return read(0, k);  // most paragraphs: one chunk
        const std::size_t p = part_of(k);
        return read(p, k - start_of(p));
    }
    // Records [a, b) (within the list) into `out`, each chunk's in one go.
    void read_into(std::size_t a, std::size_t b, Value* out) const {
        while (a < b) {
            const std::size_t p = part_of(a);
            const std::size_t lo = start_of(p), hi = std::min<std::size_t>(parts_[p].end, b);
            parts_[p].chunk->get_into(a - lo, hi - a, parts_[p].delta, out);
            out += hi - a;
            a = hi;
        }
    }
    Value at(std::size_t k) const {
        if (k >= size()) throw std::out_of_range("ChunkList::at");
        return (*this)[k];
    }
    Value front() const { return (*this)[0]; }
    Value back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void clear() { parts_.clear(); }
    void assign(std::span<const Value> v) {
        clear();
        append(v);
    }
    void push_back(const Value& v) {
        if (parts_.empty() || parts_.back().chunk->size() >= Store::kSize || !Store::none(parts_.back().delta) ||
            !parts_.back().chunk.unique())
            new_part(std::min<std::size_t>(Store::kSize, 16));
        parts_.back().chunk->push(v);
        ++parts_.back().end;
    }
    void append(std::span<const Value> v) {
        // Whole chunks at once, each reserved to its size.
        for (std::size_t i = 0; i < v.size();) {
            if (parts_.empty() || parts_.back().chunk->size() >= Store::kSize || !Store::none(parts_.back().delta) ||
                !parts_.back().chunk.unique())
                new_part(std::min(Store::kSize, v.size() - i));
            Store& s = *parts_.back().chunk;
            const std::size_t n = std::min(Store::kSize - s.size(), v.size() - i);
            s.append(v.subspan(i, n));
            parts_.back().end += n;
            i += n;
        }
    }
    void set(std::size_t k, const Value& v) {
        const std::size_t p = part_of(k);
        own(p).set(k - start_of(p), v);
    }
    // Changes one record.
    template <class F>
    void update(std::size_t k, F&& f) {
        Value v = (*this)[k];
        f(v);
        set(k, v);
    }

    // This list with records [a, b) replaced by `mid`, the records after them moved by `after`.
    // The chunks wholly before a and from b on are shared; the records around the edit are
    // copied into new chunks of at least half the usual size (where the list has that many).
    ChunkList spliced(std::size_t a, std::size_t b, std::span<const Value> mid, const Delta& after) const {
        ChunkList out;
        const std::size_t n = size();
        a = std::min(a, n);
        b = std::clamp(b, a, n);
        // Parts [0, pa) stay; the run copied goes from `lo` (the start of part pa) to `hi`
        // (the end of part pb - 1); parts from pb on stay, moved.
        std::size_t pa = a < n ? part_of(a) : parts_.size(), pb = b < n ? part_of(b) : parts_.size();
        if (pb < parts_.size() && start_of(pb) != b) ++pb;
        auto run_len = [&] { return (a - start_of(pa)) + mid.size() + (start_of(pb) - b); };
        while (run_len() < Store::kSize / 2 && (pb < parts_.size() || pa > 0)) {
            if (pb < parts_.size())
                ++pb;
            else
                --pa;
        }
        for (std::size_t p = 0; p < pa; ++p) out.parts_.push_back(parts_[p]);
        const std::size_t len = run_len();
        const std::size_t pieces = std::max<std::size_t>((len + Store::kSize - 1) / Store::kSize, 1);
        std::vector<Value> run;
        run.reserve(len);
        Reader r(*this);
        for (std::size_t k = start_of(pa); k < a; ++k) run.push_back(r[k]);
        run.insert(run.end(), mid.begin(), mid.end());
        const std::size_t run_end = start_of(pb);
        for (std::size_t k = b; k < run_end; ++k) run.push_back(r.moved(k, after));
        for (std::size_t piece = 0, made = 0; piece < pieces; ++piece) {
            const std::size_t cut = len * (piece + 1) / pieces;
            if (cut == made) continue;
            out.new_part(cut - made);
            out.parts_.back().chunk->append(std::span<const Value>(run).subspan(made, cut - made));
            out.parts_.back().end += cut - made;
            made = cut;
        }
        for (std::size_t p = pb; p < parts_.size(); ++p) {
            const std::size_t end = out.size() + parts_[p].chunk->size();
            out.parts_.push_back({parts_[p].chunk, std::uint32_t(end), parts_[p].delta + after});
        }
        return out;
    }

    // The bytes the list holds (its chunks counted whole, shared or not).
    std::size_t bytes() const {
        std::size_t n = parts_.heap_bytes();
        for (const Part& p : parts_) n += sizeof(Store) + p.chunk->bytes();
        return n;
    }

private:
    friend struct Testing;

    // How many records this list keeps in chunks it shares with `other`.
    std::size_t shared_with(const ChunkList& other) const {
        std::vector<const Store*> theirs;
        for (const Part& p : other.parts_) theirs.push_back(p.chunk.get());
        std::sort(theirs.begin(), theirs.end());
        std::size_t n = 0;
        for (const Part& p : parts_)
            if (std::binary_search(theirs.begin(), theirs.end(), p.chunk.get())) n += p.chunk->size();
        return n;
    }
    // A chunk with the count of the lists that hold it (a counted pointer of its own: a list's
    // part is a pointer and not two, and a paragraph layout holds two lists).
    using ChunkRef = base::Counted<Store>;
    struct Part {
        ChunkRef chunk;
        std::uint32_t end = 0;                // the index after its last record (a list holds below 4 G)
        [[no_unique_address]] Delta delta{};  // none for glyphs: their part is 16 bytes
    };
    // The parts: most lists have one, kept in the list itself; more are kept in a list of their
    // own, apart.
    class Parts {
    public:
        std::size_t size() const { return v_.index() == 2 ? std::get<2>(v_).size() : v_.index(); }
        bool empty() const { return v_.index() == 0; }
        Part* data() {
            if (Part* one = std::get_if<1>(&v_)) return one;
            if (auto* many = std::get_if<2>(&v_)) return many->mut().data();
            return nullptr;
        }
        const Part* data() const { return const_cast<Parts*>(this)->data(); }
        Part* begin() { return data(); }
        Part* end() { return data() + size(); }
        const Part* begin() const { return data(); }
        const Part* end() const { return data() + size(); }
        Part& operator[](std::size_t i) { return data()[i]; }
        const Part& operator[](std::size_t i) const { return data()[i]; }
        Part& back() { return data()[size() - 1]; }
        const Part& back() const { return data()[size() - 1]; }
        void clear() { v_ = std::monostate{}; }
        void push_back(Part p) {
            if (v_.index() == 0) {
                v_.template emplace<1>(std::move(p));
            } else if (v_.index() == 1) {
                std::vector<Part> many;
                many.reserve(2);
                many.push_back(std::move(std::get<1>(v_)));
                many.push_back(std::move(p));
                v_ = SideList<Part>(std::move(many));
            } else {
                std::get<2>(v_).push_back(std::move(p));
            }
        }
        // The bytes of the list's allocations (none for one part).
        std::size_t heap_bytes() const { return v_.index() == 2 ? std::get<2>(v_).heap_bytes() : 0; }

    private:
        [[no_unique_address]] std::variant<std::monostate, Part, SideList<Part>> v_;
    };
    [[no_unique_address]] Parts parts_;  // whose tail padding the holder of the list may use

    std::size_t start_of(std::size_t p) const { return p == 0 ? 0 : parts_[p - 1].end; }
    std::size_t part_of(std::size_t k) const {
        const std::size_t n = parts_.size();
        if (n == 1) return 0;
        // Parts are of about one size: a guess from the index, then a few steps.
        std::size_t p = std::min(n - 1, std::size_t(double(k) / double(size()) * double(n)));
        for (int steps = 0; steps < 8; ++steps) {
            if (parts_[p].end <= k) {
                if (++p == n) return n;
            } else if (p > 0 && parts_[p - 1].end > k) {
                --p;
            } else {
                return p;
            }
        }
        return std::size_t(
            std::upper_bound(parts_.begin(), parts_.end(), k, [](std::size_t v, const Part& q) { return v < q.end; }) -
            parts_.begin());
    }
    Value read(std::size_t p, std::size_t i) const { return parts_[p].chunk->get(i, parts_[p].delta); }
    void new_part(std::size_t reserve) {
        ChunkRef s = ChunkRef::make();
        s->reserve(reserve);
        const std::size_t end = size();
        parts_.push_back({std::move(s), std::uint32_t(end), Delta{}});
    }
    // The part's chunk, held by this list alone and without a delta.
    Store& own(std::size_t p) {
        Part& part = parts_[p];
        if (part.chunk.unique() && Store::none(part.delta)) return *part.chunk;
        ChunkRef s;
        if (Store::none(part.delta)) {
            s = ChunkRef::make(*part.chunk);
        } else {
            std::vector<Value> moved;
            moved.reserve(part.chunk->size());
            for (std::size_t i = 0; i < part.chunk->size(); ++i) moved.push_back(read(p, i));
            s = ChunkRef::make();
            s->reserve(moved.size());
            s->append(moved);
        }
        part.chunk = std::move(s);
        part.delta = Delta{};
        return *part.chunk;
    }
};

}  // namespace quirewell::layout::para
