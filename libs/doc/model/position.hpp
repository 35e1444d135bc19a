#pragma once
// Addresses in a document: the story (`StoryRef`), the path of indices down to a block
// (`Path`) and a caret position (`Pos`).
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace quirewell::doc {

// The body, or a part by id. The body sorts before every part; parts sort by id.
struct StoryRef {
    bool body = true;
    std::uint32_t id = 0;

    static constexpr StoryRef Body() { return {}; }
    static constexpr StoryRef Part(std::uint32_t id) { return {false, id}; }
    bool is_body() const { return body; }

    // "Body" or "Part(<id>)".
    std::string debug() const;

    friend bool operator==(const StoryRef& a, const StoryRef& b) {
        return a.body == b.body && (a.body || a.id == b.id);
    }
    friend std::strong_ordering operator<=>(const StoryRef& a, const StoryRef& b) {
        if (a.body || b.body) return int(!a.body) <=> int(!b.body);
        return a.id <=> b.id;
    }
};

// The indices of a path, read and written like a `std::vector<std::uint32_t>`: up to four are
// kept in the record itself, so that the paths of body blocks and of the blocks of a table's cells
// take no allocation of their own (the layout of a long document keeps a path in each of hundreds
// of thousands of items, and positions are copied often). Longer ones are kept apart.
class PathIndices {
public:
    using value_type = std::uint32_t;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::uint32_t&;
    using const_reference = const std::uint32_t&;
    using iterator = std::uint32_t*;
    using const_iterator = const std::uint32_t*;
    using reverse_iterator = std::reverse_iterator<std::uint32_t*>;
    using const_reverse_iterator = std::reverse_iterator<const std::uint32_t*>;
    static constexpr std::size_t kInline = 4;

    PathIndices() noexcept : in_{} {}
    PathIndices(std::initializer_list<std::uint32_t> l) : PathIndices() { assign(l.begin(), l.end()); }
    PathIndices(const std::vector<std::uint32_t>& v) : PathIndices() { assign(v.begin(), v.end()); }  // NOLINT
    PathIndices(std::size_t n, std::uint32_t v) : PathIndices() { resize(n, v); }
    template <class It>
    requires(!std::is_integral_v<It>) PathIndices(It first, It last) : PathIndices() { assign(first, last); }
    PathIndices(const PathIndices& o) : PathIndices() { assign(o.begin(), o.end()); }
    PathIndices(PathIndices&& o) noexcept : n_(o.n_), cap_(o.cap_) {
        std::memcpy(in_, o.in_, sizeof in_);
        o.n_ = 0;
        o.cap_ = kInline;
    }
    PathIndices& operator=(const PathIndices& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    PathIndices& operator=(PathIndices&& o) noexcept {
        if (this != &o) {
            free_heap();
            n_ = o.n_;
            cap_ = o.cap_;
            std::memcpy(in_, o.in_, sizeof in_);
            o.n_ = 0;
            o.cap_ = kInline;
        }
        return *this;
    }
    PathIndices& operator=(std::initializer_list<std::uint32_t> l) {
        assign(l.begin(), l.end());
        return *this;
    }
    ~PathIndices() { free_heap(); }
    operator std::vector<std::uint32_t>() const { return {begin(), end()}; }  // NOLINT: implicit by design

    std::size_t size() const { return n_; }
    std::size_t capacity() const { return cap_; }
    bool empty() const { return n_ == 0; }
    std::uint32_t* data() { return heap() ? heap_ : in_; }
    const std::uint32_t* data() const { return heap() ? heap_ : in_; }
    std::uint32_t* begin() { return data(); }
    std::uint32_t* end() { return data() + n_; }
    const std::uint32_t* begin() const { return data(); }
    const std::uint32_t* end() const { return data() + n_; }
    const std::uint32_t* cbegin() const { return begin(); }
    const std::uint32_t* cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    std::uint32_t& operator[](std::size_t i) { return data()[i]; }
    std::uint32_t operator[](std::size_t i) const { return data()[i]; }
    std::uint32_t& at(std::size_t i) {
        if (i >= n_) throw std::out_of_range("PathIndices::at");
        return data()[i];
    }
    std::uint32_t at(std::size_t i) const { return const_cast<PathIndices*>(this)->at(i); }
    std::uint32_t& front() { return data()[0]; }
    std::uint32_t front() const { return data()[0]; }
    std::uint32_t& back() { return data()[n_ - 1]; }
    std::uint32_t back() const { return data()[n_ - 1]; }

    void reserve(std::size_t n) {
        if (n > cap_) regrow(n);
    }
    void push_back(std::uint32_t v) {
        if (n_ == cap_) regrow(2 * std::size_t(cap_));
        data()[n_++] = v;
    }
    std::uint32_t& emplace_back(std::uint32_t v) {
        push_back(v);
        return back();
    }
    void pop_back() { --n_; }
    void clear() { n_ = 0; }
    void resize(std::size_t n, std::uint32_t v = 0) {
        reserve(n);
        for (std::size_t i = n_; i < n; ++i) data()[i] = v;
        n_ = std::uint32_t(n);
    }
    template <class It>
    requires(!std::is_integral_v<It>) void assign(It first, It last) {
        const std::size_t n = std::size_t(std::distance(first, last));
        if (n > cap_) {
            PathIndices made;
            made.regrow(n);
            std::copy(first, last, made.data());
            made.n_ = std::uint32_t(n);
            *this = std::move(made);
            return;
        }
        std::copy(first, last, data());
        n_ = std::uint32_t(n);
    }
    void assign(std::size_t n, std::uint32_t v) {
        clear();
        resize(n, v);
    }
    void assign(std::initializer_list<std::uint32_t> l) { assign(l.begin(), l.end()); }
    std::uint32_t* insert(const std::uint32_t* pos, std::uint32_t v) { return insert(pos, &v, &v + 1); }
    std::uint32_t* insert(const std::uint32_t* pos, std::size_t n, std::uint32_t v) {
        const std::size_t at = std::size_t(pos - begin());
        make_gap(at, n);
        std::fill_n(data() + at, n, v);
        return data() + at;
    }
    template <class It>
    requires(!std::is_integral_v<It>) std::uint32_t* insert(const std::uint32_t* pos, It first, It last) {
        const std::size_t at = std::size_t(pos - begin());
        const std::vector<std::uint32_t> values(first, last);  // the range may lie in this list
        make_gap(at, values.size());
        std::copy(values.begin(), values.end(), data() + at);
        return data() + at;
    }
    std::uint32_t* insert(const std::uint32_t* pos, std::initializer_list<std::uint32_t> l) {
        return insert(pos, l.begin(), l.end());
    }
    std::uint32_t* erase(const std::uint32_t* pos) { return erase(pos, pos + 1); }
    std::uint32_t* erase(const std::uint32_t* first, const std::uint32_t* last) {
        const std::size_t a = std::size_t(first - begin()), b = std::size_t(last - begin());
        std::copy(data() + b, end(), data() + a);
        n_ -= std::uint32_t(b - a);
        return data() + a;
    }

    friend bool operator==(const PathIndices& a, const PathIndices& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend std::strong_ordering operator<=>(const PathIndices& a, const PathIndices& b) {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const PathIndices& a, const std::vector<std::uint32_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend std::strong_ordering operator<=>(const PathIndices& a, const std::vector<std::uint32_t>& b) {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    bool heap() const { return cap_ > kInline; }
    void free_heap() noexcept {
        if (heap()) delete[] heap_;
    }
    // Room for at least `n` (at least twice the inline room once apart), the indices kept.
    void regrow(std::size_t n) {
        if (n <= cap_) return;
        if (n > 0xFFFF'FFFFu) throw std::length_error("PathIndices: too many indices");
        const std::size_t cap = std::max<std::size_t>(n, 2 * kInline);
        auto* p = new std::uint32_t[cap];
        std::copy(begin(), end(), p);
        free_heap();
        heap_ = p;
        cap_ = std::uint32_t(cap);
    }
    void make_gap(std::size_t at, std::size_t n) {
        reserve(n_ + n);
        std::copy_backward(data() + at, end(), end() + n);
        n_ += std::uint32_t(n);
    }

    std::uint32_t n_ = 0;
    std::uint32_t cap_ = kInline;
    union {
        std::uint32_t in_[kInline];
        std::uint32_t* heap_;
    };
};

// Block index, then (row, cell, block) triples for each table level. The empty path means
// the same as the path holding 0. Paths compare element by element, a prefix first.
struct Path {
    PathIndices ix;

    Path() = default;
    Path(std::initializer_list<std::uint32_t> l) : ix(l) {}
    explicit Path(const std::vector<std::uint32_t>& v) : ix(v) {}
    explicit Path(PathIndices v) : ix(std::move(v)) {}

    static Path top(std::uint32_t i) { return Path{i}; }
    // For a path inside a cell: (table path, row, cell).
    std::optional<struct PathCell> cell() const;
    // A copy with the last index replaced (the empty path stays empty).
    Path with_last(std::uint32_t i) const;
    std::uint32_t last() const { return ix.empty() ? 0 : ix.back(); }
    std::size_t size() const { return ix.size(); }
    bool empty() const { return ix.empty(); }
    // The indices in decimal joined by "/".
    std::string text() const;

    friend bool operator==(const Path&, const Path&) = default;
    friend auto operator<=>(const Path& a, const Path& b) { return a.ix <=> b.ix; }
};

struct PathCell {
    Path table;
    std::uint32_t row = 0;
    std::uint32_t cell = 0;
};

struct Pos {
    StoryRef story;
    Path path;
    std::uint64_t off = 0;

    static Pos body(std::uint32_t block, std::uint64_t off) { return {StoryRef::Body(), Path::top(block), off}; }

    friend bool operator==(const Pos&, const Pos&) = default;
    friend auto operator<=>(const Pos& a, const Pos& b) {
        if (auto c = a.story <=> b.story; c != 0) return c;
        if (auto c = a.path <=> b.path; c != 0) return c;
        return a.off <=> b.off;
    }
};

}  // namespace quirewell::doc
